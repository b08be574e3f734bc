// The Chinese-postman model: the checks of its input, the run of cpp.modra
// and the reading of the traversals into edge usages and a tour.
#include "pyCarvanta/cpp.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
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

// What one traversal takes at least on its way to the user: its arc in the
// used-arc list and on the walk's stack, its node in the tour, in the job's
// answer and in the text of the answer, in the solver process and the host.
constexpr std::int64_t kBytesPerTraversal = 128;
// How far the weight of the traversals may lie from the objective value of the
// answer, relative to the objective and to the weights of the arcs (a whole
// count read from a solver's value that was a little off).
constexpr double kWeightTolerance = 1e-5;

// The most traversals whose tour fits in the memory of this machine.
std::int64_t traversalLimit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return kMaxInt;
  return static_cast<std::int64_t>(static_cast<double>(pages) * static_cast<double>(pageSize) /
                                   static_cast<double>(kBytesPerTraversal));
}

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

std::string Cpp::arcText(std::size_t k) const {
  return "(" + std::to_string(arcs_[k].tail) + ", " + std::to_string(arcs_[k].head) + ")";
}

void Cpp::checkTraversals(const std::vector<std::int64_t>& counts) const {
  const std::int64_t limit = traversalLimit();
  std::int64_t total = 0;
  double weight = 0, weightScale = std::fabs(tpp::real(objVal_));
  for (std::size_t k = 0; k < counts.size(); ++k) {
    const std::int64_t n = counts[k];
    const std::string arc = arcText(k);
    if (n < 0) refuse("the solver's answer traverses the arc " + arc + " " + std::to_string(n) + " times");
    if (n > limit - total)
      refuse("the solver's answer traverses the arcs more than " + std::to_string(limit) +
             " times in all, more than a tour in memory can hold (the arc " + arc + " alone " + std::to_string(n) +
             " times)");
    total += n;
    const double c = tpp::real(arcWeights_[k]);
    weight += c * static_cast<double>(n);
    weightScale += std::fabs(c);
  }
  // Every edge at least once, and at every node as many traversals in as out.
  std::vector<std::int64_t> perEdge(edgeUsages_.size(), 0);
  std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> inOut;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    perEdge[arcEdge_[k]] += counts[k];
    inOut[arcs_[k].head].first += counts[k];
    inOut[arcs_[k].tail].second += counts[k];
  }
  for (std::size_t k = 0; k < counts.size(); ++k)
    if (perEdge[arcEdge_[k]] == 0) refuse("the solver's answer leaves the edge " + arcText(k) + " out");
  for (const auto& [node, counted] : inOut)
    if (counted.first != counted.second)
      refuse("the solver's answer enters the node " + std::to_string(node) + " " + std::to_string(counted.first) +
             " times and leaves it " + std::to_string(counted.second) + " times");
  // The objective is the weight of the traversals: counts that weigh otherwise
  // are no answer to this model. (A NaN objective is left to the caller.)
  const double objective = tpp::real(objVal_);
  if (std::isfinite(objective) && !(std::fabs(weight - objective) <= kWeightTolerance * weightScale))
    refuse("the traversals of the solver's answer weigh " + base::formatReal(weight) + ", not its objective value " +
           base::formatReal(objective));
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
  // 1 when some edge is one-way: the model then keeps some of the solver's cuts off.
  auto hasOneWay = std::make_shared<ModraParameter>("hasOneWay");
  hasOneWay->setValues(std::find(arcTypes_.begin(), arcTypes_.end(), 0) != arcTypes_.end() ? 1 : 0);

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
  model.setParameters(c, f, twin, s, hasOneWay);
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
  std::vector<std::int64_t> counts;
  for (std::size_t k = 0; k < arcs_.size(); ++k) {
    const CppArc& arc = arcs_[k];
    counts.push_back(wholeNumber(x->at(Json::array({k + 1, arc.tail, arc.head}))->activityValue()).value_or(0));
  }
  checkTraversals(counts);
  std::vector<CppArc> used;
  std::optional<CppArc> start;
  for (std::size_t k = 0; k < arcs_.size(); ++k) {
    const CppArc& arc = arcs_[k];
    const std::int64_t n = counts[k];
    used.insert(used.end(), static_cast<std::size_t>(n), arc);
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
