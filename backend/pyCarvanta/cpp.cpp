// The Chinese-postman model: the checks of its input, the run of cpp.modra
// and the reading of the traversals into edge usages and a tour.
#include "pyCarvanta/cpp.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "base/paths.h"
#include "pyCarvanta/TppNumbers.h"
#include "pyCarvanta/package.h"
#include "pyCarvanta/tools.h"
#include "pyCarvanta/values.h"
#include "pyModra/pyModra.h"

namespace pyCarvanta {

using base::Json;

namespace {

[[noreturn]] void refuse(const std::string& text) { throw CarvException("Carvanta error: " + text); }

const Json& entry(const Json& list, std::size_t i) {
  static const Json none = nullptr;
  return list.is_array() && i < list.size() ? list[i] : none;
}

}  // namespace

Cpp::Cpp(const Json& edges, const Json& edgeTypes, const Json& edgeWeights, const Json& startNode, CppOptions o)
    : logger_(o.logger) {
  if (!isInteger(startNode)) refuse("Wrong start node " + base::textOf(startNode));
  startNode_ = intValue(startNode);
  setEdges(edges);
  if (edges.is_null()) refuse("Wrong edges. It is not an list or tuple.");
  edgeUsages_.assign(edges.size(), 0);
  std::set<std::int64_t> nodes;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Json& edge = edges[i];
    if (edge.size() != 2) refuse("Wrong edges " + base::textOf(edge));
    const Json& weight = entry(edgeWeights, i);
    if (!isNumber(weight)) refuse("Wrong weight of edge: " + base::textOf(weight));
    const Json& type = entry(edgeTypes, i);
    const CppArc arc{intValue(edge[0]), intValue(edge[1])};
    const bool known = isNumber(type) && (tpp::real(type) == 0 || tpp::real(type) == 1);
    if (!known) refuse("Wrong type of edge " + base::textOf(edge) + ": " + base::textOf(type));
    const int code = tpp::real(type) == 0 ? 0 : 1;
    arcs_.push_back(arc);
    if (code == 1) arcs_.push_back({arc.head, arc.tail});
    for (int k = 0; k < (code == 1 ? 2 : 1); ++k) {
      arcEdge_.push_back(i);
      arcTypes_.push_back(code);
      arcWeights_.push_back(weight);
    }
    nodes.insert(arc.tail);
    nodes.insert(arc.head);
  }
  nodes_.assign(nodes.begin(), nodes.end());
  maxSolvingTime_ = intValue(setMaxSolvingTime(o.maxSolvingTime));
  mipGap_ = setMipGap(o.mipGap).get<double>();
  const std::filesystem::path folder = o.modelFolder.empty() ? modelFolder() : o.modelFolder;
  modelName_ = std::filesystem::absolute(folder / "cpp.modra");
}

Cpp::~Cpp() {
  if (runFolder_) {
    std::error_code ec;
    std::filesystem::remove_all(*runFolder_, ec);
  }
}

Json Cpp::getEulerTour() const { return solutionStatus_ ? Json(eulerTour_) : Json::array(); }

Json Cpp::getEdgeUsages() const { return solutionStatus_ ? Json(edgeUsages_) : Json::array(); }

void Cpp::solve() {
  auto log = [this](const std::string& line) {
    if (logger_ != nullptr) logger_->info(kCppLogger, line);
  };
  log("Optimisation of CPP has been started");
  log(" ... finding optimal number of edges to create an Euler network");

  // Arcs carry their position (1, 2, ...) as a first index, so that parallel
  // arcs stay apart; twin names the other arc of a two-way edge (0: none).
  using pyModra::ModraParameter;
  using pyModra::ModraSet;
  auto nodeSet = std::make_shared<ModraSet>("Nodes");
  nodeSet->setValues(Json(nodes_));
  auto arcSet = std::make_shared<ModraSet>("Arcs", 3);
  Json arcList = Json::array(), types = Json::array(), twins = Json::array();
  for (std::size_t k = 0; k < arcs_.size(); ++k) {
    arcList.push_back(Json::array({k + 1, arcs_[k].tail, arcs_[k].head}));
    types.push_back(arcTypes_[k]);
    std::size_t twin = 0;
    if (arcTypes_[k] == 1) twin = k + 1 < arcs_.size() && arcEdge_[k + 1] == arcEdge_[k] ? k + 2 : k;
    twins.push_back(twin);
  }
  arcSet->setValues(arcList);
  auto c = std::make_shared<ModraParameter>("c", arcSet);
  c->setValues(Json(arcWeights_));
  auto f = std::make_shared<ModraParameter>("f", arcSet);
  f->setValues(types);
  auto twin = std::make_shared<ModraParameter>("twin", arcSet);
  twin->setValues(twins);
  auto s = std::make_shared<ModraParameter>("s");
  s->setValues(startNode_);

  // The run copy lies in a private folder of this model's own.
  if (runFolder_) {
    std::error_code ec;
    std::filesystem::remove_all(*runFolder_, ec);
  }
  runFolder_ = base::makeTempDir("cpp_");
  const std::filesystem::path copy = *runFolder_ / "cpp.modra";
  std::filesystem::copy_file(modelName_, copy, std::filesystem::copy_options::overwrite_existing);
  pyModra::Modra model(copy.string());
  model.setSets(nodeSet, arcSet);
  model.setParameters(c, f, twin, s);
  model.setOutput(false);
  options_ = {"-solver highs", "-opt highs time_limit=" + std::to_string(maxSolvingTime_)};
  if (mipGap_ > 0) options_.push_back("-opt highs mip_rel_gap=" + tpp::numberText(mipGap_));
  for (const std::string& option : options_) model.setOption(option);
  model.solve();

  solutionStatus_ = false;
  log(" ... done");
  if (model.solverStatus() != pyModra::SOLVER_OK) {
    log(" ... No solution has been found");
    return;
  }
  objVal_ = model.solution()->value();
  log(" ... finding Euler tour");
  const auto x = model.family("x");
  std::vector<CppArc> used;
  std::optional<CppArc> start;
  for (std::size_t k = 0; k < arcs_.size(); ++k) {
    const CppArc& arc = arcs_[k];
    const auto n = wholeNumber(x->at(Json::array({k + 1, arc.tail, arc.head}))->activityValue()).value_or(0);
    for (std::int64_t t = 0; t < n; ++t) used.push_back(arc);
    if (!start && arc.tail == startNode_ && n > 0) start = arc;
    edgeUsages_[arcEdge_[k]] += n;
  }
  eulerTour_ = eulerTour(used, start);
  solutionStatus_ = !eulerTour_.empty();
  log(" ... done");
  std::error_code ec;
  std::filesystem::remove(copy, ec);
}

}  // namespace pyCarvanta
