/*
 * Checks a network and its solver settings, builds sets and parameters from them, and runs a copy
 * of a model file in a temporary folder. A derived model calls sets_() and parameters_(), passes
 * both to run_(), and after a true result reads values with variable_() and activity_(). model_
 * outlives the run and its folder so that the values can still be read; the next run_() replaces
 * it.
 */
#include "pyCarvanta/nwf/modraFlow.h"

#include <filesystem>
#include <system_error>

#include "base/paths.h"
#include "base/text.h"
#include "pyCarvanta/nwf/checks.h"
#include "pyCarvanta/package.h"
#include "pyCarvanta/tools.h"
#include "pyCarvanta/values.h"

namespace pyCarvanta::nwf {

using base::Json;
namespace fs = std::filesystem;

namespace {

// The run's own folder, removed with everything in it on every way out.
class RunFolder {
 public:
  // The error code overload keeps the destructor from throwing when the folder cannot be removed,
  // which would end the program during the unwinding of another exception.
  RunFolder() : path_(base::makeTempDir("nwf_")) {}
  ~RunFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would be a second owner, and the first one destroyed would delete the folder under the
  // other.
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

// Takes only the two ends, so that further entries of an edge never reach the key.
Json edgeKey(const Json& edge) { return Json::array({edge[0], edge[1]}); }

Json edgeKey(const Json& edge, std::int64_t index) { return Json::array({edge[0], edge[1], index}); }

ModraFlow::ModraFlow(const Json& edges, std::int64_t nrOfNodes, std::string modraFile, const Json& mipGap,
                     const Json& maxSolvingTime, Logger* logger)
    : nrOfNodes_(nrOfNodes), logger_(logger) {
  setEdges(edges, nrOfNodes);
  // Without nodes no edge has ends in range (the edge check tests ranges only
  // for a node count above 0).
  if (nrOfNodes <= 0 && edges.is_array() && !edges.empty())
    throw CarvException("Carvanta error: Wrong edges " + base::textOf(edges[0]));
  // Node numbers as integers (a truth value is one here).
  edges_ = Json::array();
  // Edges that are not a list and got through setEdges() leave edges_ empty and the count 0.
  if (edges.is_array())
    for (const Json& edge : edges) {
      Json pair = Json::array();
      for (const Json& item : edge) pair.push_back(intValue(item));
      edges_.push_back(std::move(pair));
    }
  // Runs on the converted pairs, so [0, true] and [0, 1] are compared as the same numbers.
  checkUniqueEdges_(edges_);
  nrOfEdges_ = static_cast<std::int64_t>(edges_.size());
  mipGap_ = setMipGap(mipGap);
  maxSolvingTime_ = setMaxSolvingTime(maxSolvingTime);
  setModraFile(std::move(modraFile));
}

ModraFlow::~ModraFlow() = default;

// Both names must change together: run_() copies from modelName_ and names the copy modraFile_.
void ModraFlow::setModraFile(std::string modraFile) {
  modraFile_ = std::move(modraFile);
  modelName_ = (modelFolder() / modraFile_).string();
}

void ModraFlow::info_(const std::string& message) const {
  if (logger_) logger_->info(kLogModule, message);
}

// Callers pick the sets by position: N first, A second, the optional index set last. Ranges
// include both ends, so 3 nodes give 0 to 2.
std::vector<pyModra::ModraSetPtr> ModraFlow::sets_(std::int64_t nrOfIndices,
                                                   const std::optional<std::string>& name) const {
  auto nodes = std::make_shared<pyModra::ModraSet>("N");
  nodes->setValues(0, nrOfNodes_ - 1);
  auto arcs = std::make_shared<pyModra::ModraSet>("A", 2);
  Json pairs = Json::array();
  for (const Json& edge : edges_) pairs.push_back(edgeKey(edge));
  arcs->setValues(pairs);
  std::vector<pyModra::ModraSetPtr> sets{nodes, arcs};
  if (name) {
    auto index = std::make_shared<pyModra::ModraSet>(*name);
    index->setValues(0, nrOfIndices - 1);
    sets.push_back(index);
  }
  return sets;
}

std::vector<pyModra::ModraParameterPtr> ModraFlow::parameters_(const std::vector<Definition>& definitions) const {
  std::vector<pyModra::ModraParameterPtr> parameters;
  for (const Definition& d : definitions) {
    auto parameter = std::make_shared<pyModra::ModraParameter>(d.name, d.sets);
    parameter->setValues(d.values);
    parameters.push_back(std::move(parameter));
  }
  return parameters;
}

// The status is cleared first, so an exception that leaves this method, such as a failed file
// copy, cannot leave isSolution() true from an earlier run. Setup errors before the try block
// propagate; a ModraException from the solve becomes a false result with a message.
bool ModraFlow::run_(const std::vector<pyModra::ModraSetPtr>& sets,
                     const std::vector<pyModra::ModraParameterPtr>& parameters) {
  solutionStatus_ = false;
  lastRun_ = RunInput{sets, parameters, {}};
  RunFolder folder;
  const fs::path copy = folder.path() / modraFile_;
  fs::copy_file(modelName_, copy);
  model_ = std::make_unique<pyModra::Modra>(copy.string());
  model_->setSets(sets);
  model_->setParameters(parameters);
  model_->setOutput(false);
  lastRun_.options.push_back("-solver highs");
  lastRun_.options.push_back("-opt highs time_limit=" + base::textOf(maxSolvingTime_));
  // A gap of 0 means no option at all, which is how models without integer variables pass 0.0.
  if (mipGap_.get<double>() > 0) lastRun_.options.push_back("-opt highs mip_rel_gap=" + base::textOf(mipGap_));
  for (const std::string& option : lastRun_.options) model_->setOption(option);

  bool ok = false;
  try {
    model_->solve();
    ok = model_->solverStatus() == pyModra::SOLVER_OK;
    message_ = ok ? "optimal" : model_->solverMessage();
  } catch (const pyModra::ModraException& e) {
    ok = false;
    message_ = base::trimmed(e.what());
    if (message_.empty()) message_ = "infeasible or no solution within the time limit";
  }
  solutionStatus_ = ok;
  // objValue_ is written only on success, so after a failed run it holds the value from before;
  // check isSolution() first.
  if (ok)
    objValue_ = model_->solution()->value();
  else
    info_("    ... no solution has been found (" + message_ + ")");
  return ok;
}

// Fetch the pointer again after each run_(), because that replaces model_.
const pyModra::ElementFamily* ModraFlow::variable_(const std::string& name) const {
  if (!model_ || !model_->hasModelAttr(name)) return nullptr;
  try {
    return model_->family(name).get();
  } catch (const std::exception&) {
    return nullptr;
  }
}

// A null family counts as all zeros, so callers need not test whether the model has the variable.
Json ModraFlow::activity_(const pyModra::ElementFamily* var, const Json& key) {
  if (var == nullptr) return 0;
  try {
    auto element = var->find(key);
    return element ? element->activityValue() : Json(0);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace pyCarvanta::nwf
