/*
 * Checks and completes the [edges x modes] matrices of a multi-modal flow, hands them to a
 * mixed-integer program and reads the result back. The constructor turns absent data into plain
 * numbers: an unavailable mode becomes a row entry of zeros, an unlimited maximal flow becomes a
 * computed bound. solve() relies on that, but needs the separate record of unlimited modes for its
 * cycle check. The cost getters only multiply the stored matrices with the current flows and
 * usages, which are zeros until a run succeeds.
 */
#include "pyCarvanta/nwf/multiModalModel.h"

#include <cmath>
#include <limits>

#include "pyCarvanta/nwf/checks.h"
#include "pyCarvanta/nwf/negativeCycle.h"
#include "pyCarvanta/tools.h"

namespace pyCarvanta::nwf {

using base::Json;

// Only the first row is measured here; rows of another length are refused later, when matrix_ is
// asked for E rows of m entries.
std::int64_t modesOf(const Json& costs) {
  if (!costs.is_array() || costs.empty() || !costs[0].is_array())
    throw CarvException("Carvanta error: Wrong costs - matrix [edges x modes] expected");
  return static_cast<std::int64_t>(costs[0].size());
}

// Static and run through the delegating constructor, because the base class already needs the node
// count. An unbalanced problem is therefore refused before the edges and costs are looked at. The
// supplies set the count, and absent demands become 0 for each node.
MultiModalModel::Nodes MultiModalModel::checkNodes(const Json& supplies, const Json& demands) {
  Nodes nodes;
  nodes.supplies = numVector_(supplies);
  nodes.count = static_cast<std::int64_t>(supplies.size());
  nodes.demands = vector_(demands, nodes.count, "demands", 0);
  numbers_(nodes.demands, "demand");
  checkBalance_(nodes.supplies, nodes.demands);
  return nodes;
}

MultiModalModel::MultiModalModel(const Json& edges, const Json& costs, const Json& supplies, const Json& demands,
                                 const Json& fixedCosts, const Json& minCaps, const Json& maxCaps, const Json& mipGap,
                                 const Json& maxSolvingTime, Logger* logger)
    : MultiModalModel(checkNodes(supplies, demands), edges, costs, fixedCosts, minCaps, maxCaps, mipGap, maxSolvingTime,
                      logger) {}

MultiModalModel::MultiModalModel(Nodes nodes, const Json& edges, const Json& costs, const Json& fixedCosts,
                                 const Json& minCaps, const Json& maxCaps, const Json& mipGap,
                                 const Json& maxSolvingTime, Logger* logger)
    : ModraFlow(edges, nodes.count, "multimodal.modra", mipGap, maxSolvingTime, logger),
      supplies_(std::move(nodes.supplies)),
      demands_(std::move(nodes.demands)) {
  nrOfModes_ = modesOf(costs);
  const std::int64_t E = nrOfEdges_, m = nrOfModes_;
  // A null cost has to survive this step: it marks the mode as unavailable until the matrices are
  // normalised below.
  costs_ = matrix_(costs, E, m, "costs", nullptr);
  fixedCosts_ = matrix_(fixedCosts, E, m, "fixed costs", 0);
  minCaps_ = matrix_(minCaps, E, m, "minimal capacities", 0);
  maxCaps_ = matrix_(maxCaps, E, m, "maximal capacities", nullptr);
  for (const Json& row : costs_) {
    Json given = Json::array();
    for (const Json& c : row)
      if (!c.is_null()) given.push_back(c);
    numbers_(given, "cost");
  }
  // These checks cover unavailable modes too, so a null fixed cost is refused even where the cost
  // is null. They must run before the zeros are written below, which would hide such entries.
  for (const Json& row : fixedCosts_) numbers_(row, "fixed cost");
  for (const Json& row : minCaps_) numbers_(row, "minimal capacity");
  for (const Json& row : maxCaps_) numbers_(row, "maximal capacity", true);

  // The stand-in of unlimited flows is the total supply and the minimal flows
  // (a used mode's minimal flow may have to go round a cycle to be reached);
  // flow round a cycle of negative cost is limited only by the finite flows on it.
  bound_ = sumOf(supplies_);
  // Supplies [6, 0] and one available mode with a minimal flow of 5 give 6 + 5 = 11. Minimal flows
  // of unavailable modes do not count.
  for (std::int64_t e = 0; e < E; ++e)
    for (std::int64_t k = 0; k < m; ++k)
      if (!costs_[e][k].is_null()) bound_ = plus(bound_, minCaps_[e][k]);
  bool anyNegative = false;
  Json finite = Json::array();
  for (std::int64_t e = 0; e < E; ++e)
    for (std::int64_t k = 0; k < m; ++k) {
      if (costs_[e][k].is_null()) continue;
      anyNegative = anyNegative || realValue(costs_[e][k]) < 0;
      if (!isUnlimited_(maxCaps_[e][k])) finite.push_back(maxCaps_[e][k]);
    }
  // Must come before the loop below, which writes bound_ into the unlimited entries.
  if (anyNegative) bound_ = plus(bound_, sumOf(finite));

  // Once maxCaps_ holds the bound, an unlimited mode looks like a limited one, so the difference
  // is kept here for solve().
  unlimited_.assign(static_cast<std::size_t>(E), std::vector<bool>(static_cast<std::size_t>(m), false));
  for (std::int64_t e = 0; e < E; ++e)
    for (std::int64_t k = 0; k < m; ++k) {
      // The maximal flow of 0 is what closes the mode; the other zeros keep the matrices numeric
      // and let the mode add nothing to the cost sums.
      if (costs_[e][k].is_null()) {
        costs_[e][k] = 0;
        fixedCosts_[e][k] = 0;
        minCaps_[e][k] = 0;
        maxCaps_[e][k] = 0;
      } else if (isUnlimited_(maxCaps_[e][k])) {
        unlimited_[e][k] = true;
        maxCaps_[e][k] = bound_;
      }
    }
  flows_ = Json::array();
  for (std::int64_t e = 0; e < E; ++e) flows_.push_back(Json(std::vector<int>(static_cast<std::size_t>(m), 0)));
  usages_ = flows_;
}

void MultiModalModel::solve() {
  info_("    ... solving multi-modal flow problem");
  std::vector<CostArc> arcs;
  for (std::int64_t e = 0; e < nrOfEdges_; ++e) {
    // Modes of one edge run in parallel, so the cheapest unlimited one stands for them all: if it
    // closes no negative cycle, a dearer one cannot either. Limited modes are left out, since they
    // cannot carry endless flow. An edge without unlimited modes stays at infinity and gives no
    // arc.
    double cheapest = std::numeric_limits<double>::infinity();
    for (std::int64_t k = 0; k < nrOfModes_; ++k)
      if (unlimited_[e][k]) cheapest = std::min(cheapest, realValue(costs_[e][k]));
    if (std::isfinite(cheapest))
      arcs.push_back({edges_[e][0].get<std::int64_t>(), edges_[e][1].get<std::int64_t>(), cheapest});
  }
  if (hasNegativeCycle(nrOfNodes_, arcs)) throw CarvException(kNegativeCycleMessage);

  // Without negative supplies and minimal flows no flow exceeds the bound, and a capacity above it
  // limits none either; as given, a large one widens x <= maxKap * y so far that a y within the
  // solver's integer tolerance of 0 carries flow (the fixed cost goes unpaid).
  bool boundLimitsEveryFlow = true;
  for (const Json& supply : supplies_) boundLimitsEveryFlow = boundLimitsEveryFlow && supply.get<double>() >= 0;
  for (const Json& row : minCaps_)
    for (const Json& minCap : row) boundLimitsEveryFlow = boundLimitsEveryFlow && minCap.get<double>() >= 0;
  // The cut is made on a copy, so maxCaps() keeps reporting the larger value: with a bound of 8, a
  // capacity of 100 goes to the model as 8.
  Json capacities = maxCaps_;
  for (Json& row : capacities)
    for (Json& cap : row)
      if (boundLimitsEveryFlow && cap.get<double>() > bound_.get<double>()) cap = bound_;
  auto sets = sets_(nrOfModes_, "V");
  const auto &nodes = sets[0], &edgeSet = sets[1], &modes = sets[2];
  const std::vector<Definition> definitions{{"c", {edgeSet, modes}, costs_},
                                            {"F", {edgeSet, modes}, fixedCosts_},
                                            {"minKap", {edgeSet, modes}, minCaps_},
                                            {"maxKap", {edgeSet, modes}, capacities},
                                            {"a", {nodes}, supplies_},
                                            {"b", {nodes}, demands_}};
  // After a run without a result, flows_ and usages_ keep what they held before.
  if (!run_(sets, parameters_(definitions))) return;
  const pyModra::ElementFamily* x = variable_("x");
  const pyModra::ElementFamily* y = variable_("y");
  Json flows = Json::array(), usages = Json::array();
  for (std::int64_t e = 0; e < nrOfEdges_; ++e) {
    Json flowRow = Json::array(), usageRow = Json::array();
    for (std::int64_t k = 0; k < nrOfModes_; ++k) {
      const Json flow = activity_(x, edgeKey(edges_[e], k));
      // The y activity is passed as a callable, so it is looked up only if usageOf asks for it.
      usageRow.push_back(usageOf(flow, true, fixedCosts_[e][k], [&] { return activity_(y, edgeKey(edges_[e], k)); }));
      flowRow.push_back(flow);
    }
    flows.push_back(std::move(flowRow));
    usages.push_back(std::move(usageRow));
  }
  flows_ = std::move(flows);
  usages_ = std::move(usages);
}

// Needs no test for unavailable modes, whose cost was set to 0.
Json MultiModalModel::getVarCosts() const {
  Json total = 0;
  for (std::int64_t e = 0; e < nrOfEdges_; ++e)
    for (std::int64_t k = 0; k < nrOfModes_; ++k) total = plus(total, times(costs_[e][k], flows_[e][k]));
  return total;
}

Json MultiModalModel::getFixedCosts() const {
  Json total = 0;
  for (std::int64_t e = 0; e < nrOfEdges_; ++e)
    for (std::int64_t k = 0; k < nrOfModes_; ++k) total = plus(total, times(fixedCosts_[e][k], usages_[e][k]));
  return total;
}

}  // namespace pyCarvanta::nwf
