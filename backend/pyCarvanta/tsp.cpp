#include "pyCarvanta/tsp.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "pyCarvanta/loads.h"
#include "pyCarvanta/tools.h"
#include "pyCarvanta/values.h"

namespace pyCarvanta {

namespace {

const std::string kSolveFailure = "Carvanta: Something went wrong while solving TSP: ";

bool hasDummyNode(int mode) { return mode == OPEN_OPEN_FIXED || mode == OPEN_BOTH_OPEN; }
bool hasEndList(int mode) { return mode == OPEN_BOTH_FIXED || mode == OPEN_OPEN_FIXED; }

}  // namespace

TspMaster::TspMaster(const base::Json& distances, const TspOptions& options) {
  // Without rows there is nothing to count; the matrix check says what is wrong.
  if (!isArray(distances)) setDistMatrix(distances);
  nrOfNodes_ = static_cast<std::int64_t>(distances.size());
  base::Json s = setStartEndNode(options.startNode);
  base::Json e = setStartEndNode(options.endNode);
  isOpenRoute_ = options.openRoute;
  if (!isOpenRoute_) {
    routeMode_ = ROUND_TRIP;
    start_ = s.is_null() ? 0 : intValue(s);
  } else if (!s.is_null() && e.is_null()) {
    routeMode_ = OPEN_FIXED_OPEN;
    start_ = intValue(s);
  } else if (s.is_null() && !e.is_null()) {
    routeMode_ = OPEN_OPEN_FIXED;
    start_ = 0;
    end_ = intValue(e) + 1;
  } else if (!s.is_null()) {
    routeMode_ = OPEN_BOTH_FIXED;
    start_ = intValue(s);
    end_ = intValue(e);
  } else {
    routeMode_ = OPEN_BOTH_OPEN;
    start_ = 0;
  }
  edges_ = setEdges(options.edges, nrOfNodes_);
  setDistances(distances);
}

TspMaster::~TspMaster() = default;

base::Json TspMaster::setStartEndNode(const base::Json& seNode) const {
  if (seNode.is_null()) return seNode;
  if (!isInteger(seNode)) throw CarvException("Carvanta error: Wrong start or end node " + base::textOf(seNode));
  if (!intInRange(seNode, nrOfNodes_)) throw CarvException("Carvanta error: Wrong start node " + base::textOf(seNode));
  return seNode;
}

void TspMaster::setDistances(const base::Json& distances) {
  setDistMatrix(distances);
  const std::size_t n = distances.size();
  // The working copy as whole-number arc costs. Costs with decimals are counted
  // in one common finer unit (as loads are) rather than rounded one by one, so
  // that the tour is the shortest in the caller's units and its length exact;
  // values with more decimals are rounded at the finest scale, out-of-range
  // values saturate.
  base::Json entries = base::Json::array();
  for (const auto& row : distances)
    if (row.is_array())
      for (const auto& entry : row) entries.push_back(entry);
  const ScaledLoads scaled = scaleLoads(entries, base::Json::array());
  costFactor_ = scaled.factor;
  std::vector<std::vector<std::int64_t>> work(n);
  bool hasEntry = false;
  std::int64_t longest = 0;
  std::size_t at = 0;  // position of the entry in the scaled entries
  for (std::size_t i = 0; i < n; ++i) {
    const base::Json& row = distances[i];
    // A row longer than the node count would have its extra entries ignored: the matrix is square or wrong.
    if (row.size() != n && !matrixFault_)
      matrixFault_ = "row " + std::to_string(i) + " of the cost matrix has " + std::to_string(row.size()) +
                     " entries, " + std::to_string(n) + " expected";
    work[i].reserve(row.size());
    for (std::size_t j = 0; j < row.size(); ++j, ++at) {
      std::optional<std::int64_t> cost = wholeNumber(scaled.demands[at]);
      // An infinite cost would saturate and make any tour through it look like a solution.
      const bool infinite = isReal(row[j]) && std::isinf(row[j].get<double>());
      if (!cost || infinite) {
        if (!matrixFault_)
          matrixFault_ = "entry [" + std::to_string(i) + "][" + std::to_string(j) + "] of the cost matrix is not a " +
                         (infinite ? "finite number" : "number");
        cost = 0;
      }
      longest = hasEntry ? std::max(longest, *cost) : *cost;
      hasEntry = true;
      work[i].push_back(*cost);
    }
  }
  if (matrixFault_) {  // solve reports it; the rows stay as they are
    distance_matrix_ = std::move(work);
    return;
  }

  if (isArray(edges_) && !edges_.empty()) {
    std::vector<std::vector<bool>> listed(n, std::vector<bool>(n, false));
    for (const auto& edge : edges_)
      if (edge.size() >= 2 && intInRange(edge[0], static_cast<std::int64_t>(n)) &&
          intInRange(edge[1], static_cast<std::int64_t>(n)))
        listed[intValue(edge[0])][intValue(edge[1])] = true;
    // At least one unit of the caller's per node and arc, whatever the scale.
    const std::int64_t bigM = satMul(std::max<std::int64_t>(costFactor_, longest), static_cast<std::int64_t>(n) + 1);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        if (i != j && !listed[i][j]) work[i][j] = bigM;
  }

  switch (routeMode_) {
    case OPEN_FIXED_OPEN:
      for (auto& row : work) row[start_] = 0;  // the way back to the start is free
      break;
    case OPEN_OPEN_FIXED:
    case OPEN_BOTH_OPEN: {
      // Node 0 is the dummy node, the caller's node k becomes k + 1.
      const std::int64_t endRow = routeMode_ == OPEN_OPEN_FIXED ? *end_ - 1 : -1;
      std::vector<std::vector<std::int64_t>> withDummy;
      withDummy.reserve(n + 1);
      withDummy.emplace_back(n + 1, 0);
      for (std::size_t k = 0; k < n; ++k) {
        if (static_cast<std::int64_t>(k) == endRow) {
          withDummy.emplace_back(n + 1, 0);
          continue;
        }
        std::vector<std::int64_t> row;
        row.reserve(work[k].size() + 1);
        row.push_back(0);
        row.insert(row.end(), work[k].begin(), work[k].end());
        withDummy.push_back(std::move(row));
      }
      work = std::move(withDummy);
      break;
    }
    default: break;
  }
  distance_matrix_ = std::move(work);
}

base::Json TspMaster::startNode() const {
  if (hasEndList(routeMode_)) return base::Json::array({start_});
  return start_;
}

base::Json TspMaster::endNode() const {
  if (hasEndList(routeMode_)) return base::Json::array({*end_});
  return nullptr;
}

std::int64_t TspMaster::timeLimitSeconds() const {
  const auto rows = static_cast<std::int64_t>(distance_matrix_.size());
  return std::max<std::int64_t>(1, std::min<std::int64_t>(30, rows / 20));
}

routing::RoutingSearchParameters TspMaster::searchParameters() const {
  routing::RoutingSearchParameters parameters = routing::DefaultRoutingSearchParameters();
  parameters.first_solution_strategy = routing::FirstSolutionStrategy::PATH_CHEAPEST_ARC;
  parameters.local_search_metaheuristic = routing::LocalSearchMetaheuristic::GUIDED_LOCAL_SEARCH;
  if (workBudget_)
    parameters.work_limit = *workBudget_;  // tests: no clock at all
  else
    parameters.time_limit.seconds = timeLimitSeconds();
  return parameters;
}

std::int64_t TspMaster::distance_callback(std::int64_t from_index, std::int64_t to_index) const {
  const auto from = static_cast<std::size_t>(manager_->IndexToNode(from_index));
  const auto to = static_cast<std::size_t>(manager_->IndexToNode(to_index));
  if (from >= distance_matrix_.size() || to >= distance_matrix_[from].size())
    throw std::out_of_range("no cost from node " + std::to_string(from) + " to node " + std::to_string(to));
  return distance_matrix_[from][to];
}

void TspMaster::solve() {
  solution_ = nullptr;
  routing_.reset();
  manager_.reset();
  try {
    if (matrixFault_) throw std::invalid_argument(*matrixFault_);
    const auto N = static_cast<int>(distance_matrix_.size());
    if (hasEndList(routeMode_))
      manager_ = std::make_unique<routing::RoutingIndexManager>(
          N, num_vehicles_, std::vector<int>{static_cast<int>(start_)}, std::vector<int>{static_cast<int>(*end_)});
    else
      manager_ = std::make_unique<routing::RoutingIndexManager>(N, num_vehicles_, static_cast<int>(start_));
    routing_ = std::make_unique<routing::RoutingModel>(*manager_);
    const int transit = routing_->RegisterTransitCallback(
        [this](std::int64_t from, std::int64_t to) { return distance_callback(from, to); });
    routing_->SetArcCostEvaluatorOfAllVehicles(transit);
    const routing::RoutingSearchParameters parameters = searchParameters();
    solution_ = routing_->SolveWithParameters(parameters);
  } catch (const std::exception& failure) {
    solution_ = nullptr;
    throw CarvException(kSolveFailure + failureText(failure));
  }
}

bool TspMaster::isSolution() const { return solution_ != nullptr; }

TspSolution TspMaster::solution() {
  if (solution_ == nullptr) return {};
  const bool dummy = hasDummyNode(routeMode_);
  // The objective is the sum of the arcs driven. The engine's objective is the
  // same, except that it counts a route from a start straight to its end as
  // empty (cost 0), which a two-node route between two fixed ends is not.
  std::int64_t objective = 0;
  std::int64_t index = routing_->Start(0);
  while (!routing_->IsEnd(index)) {
    const int node = manager_->IndexToNode(index);
    if (!dummy)
      route_.push_back(node);
    else if (index != routing_->Start(0))
      route_.push_back(node - 1);
    index = solution_->Value(routing_->NextVar(index));
    const int next = manager_->IndexToNode(index);
    // A cost at an end of the range stands for one beyond it (reals and integers saturate there),
    // so a tour over it has no length in the range, however short its other arcs are.
    const std::int64_t arc = distance_matrix_[node][next];
    if (next != node && (arc == kMinInt || arc == kMaxInt || __builtin_add_overflow(objective, arc, &objective)))
      throw CarvException(kSolveFailure +
                          "the length of the tour overflows the range of whole numbers - the costs are too large");
  }
  if (routeMode_ == ROUND_TRIP || routeMode_ == OPEN_BOTH_FIXED)
    route_.push_back(manager_->IndexToNode(index));
  else if (routeMode_ == OPEN_OPEN_FIXED)
    route_.push_back(manager_->IndexToNode(index) - 1);
  return {objective, route_};
}

OpenTsp::OpenTsp(const base::Json& distances, const base::Json& edges, const base::Json& startNode,
                 const base::Json& endNode)
    : TspMaster(distances, {.edges = edges, .startNode = startNode, .endNode = endNode, .openRoute = true}) {}

Tsp::Tsp(const base::Json& distances, const base::Json& edges, const base::Json& startNode)
    : TspMaster(distances, {.edges = edges, .startNode = startNode, .endNode = nullptr, .openRoute = false}) {}

}  // namespace pyCarvanta
