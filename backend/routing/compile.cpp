// Compiling a RoutingModel into the flat Problem.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "routing/errors.h"
#include "routing/problem.h"
#include "routing/routeChecker.h"
#include "routing/routingModel.h"

namespace routing {
namespace {

// Dense matrices beyond this many entries are refused instead of exhausting memory.
constexpr size_t kMaxMatrixEntries = size_t{1} << 27;

struct NodeMatrix {
  bool unary = false;
  std::vector<int64_t> values;
};

// One index per node through which the callbacks are read.
std::vector<int64_t> representatives(const RoutingIndexManager& manager) {
  std::vector<int64_t> rep(static_cast<size_t>(manager.num_nodes()), -1);
  for (int64_t index = manager.num_indices() - 1; index >= 0; --index)
    rep[static_cast<size_t>(manager.IndexToNode(index))] = index;
  for (int node = 0; node < manager.num_nodes(); ++node) {
    const int64_t index = manager.NodeToIndex(node);
    if (index >= 0) rep[static_cast<size_t>(node)] = index;
  }
  return rep;
}

NodeMatrix evaluate(const RoutingModel::Evaluator& evaluator, const std::vector<int64_t>& rep) {
  NodeMatrix matrix;
  const size_t n = rep.size();
  if (evaluator.unary) {
    matrix.unary = true;
    matrix.values.resize(n, 0);
    for (size_t a = 0; a < n; ++a)
      if (rep[a] >= 0) matrix.values[a] = evaluator.unary(rep[a]);
    return matrix;
  }
  if (n != 0 && n > kMaxMatrixEntries / n) throw RoutingError("too many nodes for the routing engine");
  matrix.values.resize(n * n, 0);
  for (size_t a = 0; a < n; ++a) {
    if (rep[a] < 0) continue;
    for (size_t b = 0; b < n; ++b)
      if (rep[b] >= 0) matrix.values[a * n + b] = evaluator.binary(rep[a], rep[b]);
  }
  return matrix;
}

class Compiler {
 public:
  explicit Compiler(const RoutingModel& model) : model_(model), manager_(model.manager()) {}

  Problem run() {
    layout();
    rep_ = representatives(manager_);
    costs();
    dimensions();
    pairs();
    cumulConstraints();
    finalizers();
    markUncheckedDimensions();
    vehicleClasses();
    mustUseVehicles();
    return std::move(problem_);
  }

 private:
  const NodeMatrix& matrixOf(int evaluator) {
    auto found = matrices_.find(evaluator);
    if (found != matrices_.end()) return found->second;
    return matrices_.emplace(evaluator, evaluate(model_.evaluators()[static_cast<size_t>(evaluator)], rep_))
        .first->second;
  }

  void layout() {
    Problem& p = problem_;
    p.numNodes = manager_.num_nodes();
    p.numIndices = manager_.num_indices();
    p.numVehicles = manager_.num_vehicles();
    p.nodeOf.resize(static_cast<size_t>(p.numIndices));
    for (int i = 0; i < p.numIndices; ++i) p.nodeOf[static_cast<size_t>(i)] = manager_.IndexToNode(i);
    p.vehicleOf.assign(static_cast<size_t>(p.numIndices), -1);
    for (int v = 0; v < p.numVehicles; ++v) {
      const int start = static_cast<int>(manager_.GetStartIndex(v));
      const int end = static_cast<int>(manager_.GetEndIndex(v));
      p.startOf.push_back(start);
      p.endOf.push_back(end);
      p.vehicleOf[static_cast<size_t>(start)] = v;
      p.vehicleOf[static_cast<size_t>(end)] = v;
    }
    for (int i = 0; i < p.numIndices; ++i)
      if (p.vehicleOf[static_cast<size_t>(i)] < 0) p.customers.push_back(i);
  }

  void costs() {
    Problem& p = problem_;
    p.fixedCost = model_.fixedCost();
    if (model_.arcCostEvaluator() < 0) return;
    const NodeMatrix& matrix = matrixOf(model_.arcCostEvaluator());
    p.cost = matrix.values;
    p.unaryCost = matrix.unary;
    const size_t n = static_cast<size_t>(p.numNodes);
    p.symmetricCost = !p.unaryCost;
    for (size_t a = 0; a < n && p.symmetricCost; ++a)
      for (size_t b = a + 1; b < n; ++b)
        if (p.cost[a * n + b] != p.cost[b * n + a]) {
          p.symmetricCost = false;
          break;
        }
  }

  void dimensions() {
    Problem& p = problem_;
    for (const auto& source : model_.dimensions()) {
      DimensionData d;
      d.source = source.get();
      d.name = source->name();
      const NodeMatrix& matrix = matrixOf(source->evaluator());
      d.unary = matrix.unary;
      d.transit = matrix.values;
      d.numNodes = p.numNodes;
      d.slackMax = source->slackMax();
      d.capacity = source->capacities();
      d.span = source->spanUpperBounds();
      d.nonNegativeTransits = std::all_of(d.transit.begin(), d.transit.end(), [](int64_t t) { return t >= 0; });
      int64_t maxCapacity = 0;
      for (int64_t c : d.capacity) maxCapacity = std::max(maxCapacity, c);
      d.uniformCapacity =
          std::all_of(d.capacity.begin(), d.capacity.end(), [&](int64_t c) { return c == d.capacity.front(); });
      if (!d.uniformCapacity && d.slackMax > 0 && !d.nonNegativeTransits)
        throw RoutingError("dimension " + d.name +
                           ": capacities per vehicle need slack max 0 or transits that are not negative");
      d.lo.resize(static_cast<size_t>(p.numIndices));
      d.hi.resize(static_cast<size_t>(p.numIndices));
      for (int i = 0; i < p.numIndices; ++i) {
        const auto& range = source->cumulRanges()[static_cast<size_t>(i)];
        const int vehicle = p.vehicleOf[static_cast<size_t>(i)];
        const int64_t capacity = vehicle >= 0 ? d.capacity[static_cast<size_t>(vehicle)] : maxCapacity;
        int64_t lo = std::max<int64_t>(range.lo, 0);
        int64_t hi = std::min(range.hi, capacity);
        if (vehicle >= 0 && i == p.startOf[static_cast<size_t>(vehicle)] && source->fixStartCumulToZero())
          hi = std::min<int64_t>(hi, 0);
        if (lo > hi) p.emptyRange = true;
        d.lo[static_cast<size_t>(i)] = lo;
        d.hi[static_cast<size_t>(i)] = hi;
      }
      p.dims.push_back(std::move(d));
    }
  }

  int dimensionOf(const RoutingDimension* dimension) const {
    for (size_t k = 0; k < problem_.dims.size(); ++k)
      if (problem_.dims[k].source == dimension) return static_cast<int>(k);
    throw RoutingError("a cumul variable of a dimension of another model");
  }

  void checkCustomer(int64_t index, const char* what) const {
    if (index < 0 || index >= problem_.numIndices)
      throw RoutingError(std::string(what) + " index " + std::to_string(index) + " out of range");
    if (problem_.isEndpoint(static_cast<int>(index)))
      throw RoutingError(std::string(what) + " index " + std::to_string(index) + " is a route start or end");
  }

  void addPair(int64_t a, int64_t b, bool ordered) {
    Problem& p = problem_;
    checkCustomer(a, "paired");
    checkCustomer(b, "paired");
    if (a == b) {
      if (ordered) throw RoutingError("pickup and delivery at one index " + std::to_string(a));
      return;
    }
    const size_t ia = static_cast<size_t>(a), ib = static_cast<size_t>(b);
    if (p.partner[ia] == b && p.partner[ib] == a) {  // the same pair again: at most it becomes ordered
      if (ordered && !p.ordered[ia]) {
        p.ordered[ia] = p.ordered[ib] = 1;
        p.pairFirst[ia] = 1;
        p.pairFirst[ib] = 0;
      } else if (ordered && p.pairFirst[ib]) {
        throw RoutingError("indices " + std::to_string(a) + " and " + std::to_string(b) + " ordered both ways");
      }
      return;
    }
    if (p.partner[ia] >= 0 || p.partner[ib] >= 0)
      throw RoutingError("an index in more than one pair: " + std::to_string(p.partner[ia] >= 0 ? a : b));
    p.partner[ia] = static_cast<int>(b);
    p.partner[ib] = static_cast<int>(a);
    p.ordered[ia] = p.ordered[ib] = ordered ? 1 : 0;
    p.pairFirst[ia] = ordered ? 1 : 0;
    p.pairFirst[ib] = 0;
  }

  void pairs() {
    Problem& p = problem_;
    p.partner.assign(static_cast<size_t>(p.numIndices), -1);
    p.pairFirst.assign(static_cast<size_t>(p.numIndices), 0);
    p.ordered.assign(static_cast<size_t>(p.numIndices), 0);
    for (const auto& pair : model_.pairs()) addPair(pair.pickup, pair.delivery, true);
    for (const auto& same : model_.constraints().sameVehicle()) {
      if (same.a < 0 || same.a >= p.numIndices || same.b < 0 || same.b >= p.numIndices)
        throw RoutingError("same-vehicle constraint on an index out of range");
      if (same.a == same.b) continue;
      addPair(same.a, same.b, false);
    }
  }

  void requirePair(int64_t a, int64_t b) const {
    const Problem& p = problem_;
    if (a < 0 || a >= p.numIndices || b < 0 || b >= p.numIndices)
      throw RoutingError("cumul constraint on an index out of range");
    if (a != b && p.partner[static_cast<size_t>(a)] != b)
      throw RoutingError("cumul constraint between indices " + std::to_string(a) + " and " + std::to_string(b) +
                         " that are not a pair on one vehicle");
  }

  void cumulConstraints() {
    Problem& p = problem_;
    p.hasDifference.assign(static_cast<size_t>(p.numIndices), 0);
    p.differencesOf.assign(static_cast<size_t>(p.numIndices), {});
    auto addDifference = [&](int dim, int64_t a, int64_t b, int64_t limit) {
      if (a == b) {
        if (limit < 0) p.emptyRange = true;
        return;
      }
      // A bound that the cumul ranges keep by themselves (a ride limit longer than the horizon)
      // is left out: it would only slow every check and keep the exact completions from
      // comparing partial routes.
      const DimensionData& d = p.dims[static_cast<size_t>(dim)];
      if (static_cast<Wide>(d.hi[static_cast<size_t>(a)]) - d.lo[static_cast<size_t>(b)] <= limit) return;
      const int id = static_cast<int>(p.differences.size());
      p.differences.push_back({dim, static_cast<int>(a), static_cast<int>(b), limit});
      p.hasDifference[static_cast<size_t>(a)] = p.hasDifference[static_cast<size_t>(b)] = 1;
      p.differencesOf[static_cast<size_t>(a)].push_back(id);
      p.differencesOf[static_cast<size_t>(b)].push_back(id);
    };
    for (const auto& c : model_.constraints().lessOrEqual()) {
      const int dim = dimensionOf(c.dimension);
      requirePair(c.a, c.b);
      if (c.a == c.b) continue;
      const size_t ia = static_cast<size_t>(c.a), ib = static_cast<size_t>(c.b);
      if (!p.ordered[ia]) {  // a same-vehicle pair that this constraint orders
        p.ordered[ia] = p.ordered[ib] = 1;
        p.pairFirst[ia] = 1;
        p.pairFirst[ib] = 0;
      }
      // With a before b and transits that are not negative, cumul(a) <= cumul(b) holds by itself.
      const bool implied = p.pairFirst[ia] && p.dims[static_cast<size_t>(dim)].nonNegativeTransits;
      if (!implied) addDifference(dim, c.a, c.b, 0);
    }
    for (const auto& c : model_.constraints().differences()) {
      const int dim = dimensionOf(c.dimension);
      requirePair(c.a, c.b);
      addDifference(dim, c.a, c.b, c.limit);
    }
  }

  void finalizers() {
    Problem& p = problem_;
    for (const auto& f : model_.finalizers()) {
      const int dim = dimensionOf(f.var.dimension());
      const int64_t index = f.var.index();
      if (index < 0 || index >= p.numIndices || !p.isEndpoint(static_cast<int>(index)))
        throw RoutingError("finalizers take the cumul of a route start or end only");
      p.finalizers.push_back({dim, static_cast<int>(index), f.minimize});
    }
  }

  // A dimension that no route can violate is left out of the feasibility checks: transits
  // not negative, every range starting at 0, no span bound, and the longest possible route
  // (each index left once by its largest transit, from cumul 0 at the start) within every
  // upper bound after the start.
  void markUncheckedDimensions() {
    Problem& p = problem_;
    std::vector<char> inDifference(p.dims.size(), 0);
    for (const auto& d : p.differences) inDifference[static_cast<size_t>(d.dim)] = 1;
    for (size_t k = 0; k < p.dims.size(); ++k) {
      DimensionData& d = p.dims[k];
      d.checked = true;
      if (inDifference[k] || !d.nonNegativeTransits) continue;
      if (std::any_of(d.span.begin(), d.span.end(), [](int64_t s) { return s != kInt64Max; })) continue;
      bool lowZero = true;
      int64_t minHigh = kInt64Max;
      for (int i = 0; i < p.numIndices; ++i) {
        lowZero = lowZero && d.lo[static_cast<size_t>(i)] == 0;
        // Every route can start at cumul 0; only the visits after the start must stay below their bounds.
        const int vehicle = p.vehicleOf[static_cast<size_t>(i)];
        if (vehicle < 0 || p.startOf[static_cast<size_t>(vehicle)] != i)
          minHigh = std::min(minHigh, d.hi[static_cast<size_t>(i)]);
      }
      for (int64_t c : d.capacity) minHigh = std::min(minHigh, c);
      if (!lowZero) continue;
      Wide longest = 0;
      Wide longestStart = 0;
      const size_t n = static_cast<size_t>(p.numNodes);
      auto rowMax = [&](int node) {
        if (d.unary) return d.transit[static_cast<size_t>(node)];
        int64_t best = 0;
        for (size_t b = 0; b < n; ++b) best = std::max(best, d.transit[static_cast<size_t>(node) * n + b]);
        return best;
      };
      for (int c : p.customers) longest += rowMax(p.nodeOf[static_cast<size_t>(c)]);
      for (int v = 0; v < p.numVehicles; ++v)
        longestStart =
            std::max<Wide>(longestStart, rowMax(p.nodeOf[static_cast<size_t>(p.startOf[static_cast<size_t>(v)])]));
      if (longest + longestStart <= minHigh) d.checked = false;
    }
    for (size_t k = 0; k < p.dims.size(); ++k)
      if (p.dims[k].checked) p.checkedDims.push_back(static_cast<int>(k));
  }

  void vehicleClasses() {
    Problem& p = problem_;
    using Key = std::vector<int64_t>;
    std::map<Key, int> classes;
    for (int v = 0; v < p.numVehicles; ++v) {
      const size_t start = static_cast<size_t>(p.startOf[static_cast<size_t>(v)]);
      const size_t end = static_cast<size_t>(p.endOf[static_cast<size_t>(v)]);
      Key key{p.nodeOf[start], p.nodeOf[end]};
      for (const DimensionData& d : p.dims) {
        const size_t vi = static_cast<size_t>(v);
        for (int64_t x : {d.capacity[vi], d.span[vi], d.lo[start], d.hi[start], d.lo[end], d.hi[end]}) key.push_back(x);
      }
      auto [it, added] = classes.emplace(key, static_cast<int>(classes.size()));
      (void)added;
      p.vehicleClass.push_back(it->second);
    }
    p.numClasses = static_cast<int>(classes.size());
  }

  // A vehicle whose empty route is infeasible must be used. Vehicles of one class share
  // start, end, capacities, spans and the ranges at both ends: one check per class.
  void mustUseVehicles() {
    Problem& p = problem_;
    p.mustUse.assign(static_cast<size_t>(p.numVehicles), 0);
    p.mustUseCount = 0;
    if (p.emptyRange) return;
    RouteChecker checker(p);
    std::vector<int> byClass(static_cast<size_t>(p.numClasses), -1);  // -1 unknown, else 0 or 1
    for (int v = 0; v < p.numVehicles; ++v) {
      int& known = byClass[static_cast<size_t>(p.vehicleClass[static_cast<size_t>(v)])];
      if (known < 0)
        known = checker.feasibleVisits(v, {p.startOf[static_cast<size_t>(v)], p.endOf[static_cast<size_t>(v)]}) ? 0 : 1;
      p.mustUse[static_cast<size_t>(v)] = static_cast<char>(known);
      p.mustUseCount += known;
    }
  }

  const RoutingModel& model_;
  const RoutingIndexManager& manager_;
  Problem problem_;
  std::vector<int64_t> rep_;
  std::map<int, NodeMatrix> matrices_;
};

}  // namespace

Problem compileProblem(const RoutingModel& model) { return Compiler(model).run(); }

}  // namespace routing
