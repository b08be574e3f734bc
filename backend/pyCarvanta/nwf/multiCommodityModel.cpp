/*
 * Computes the cheapest joint routing of several commodities by handing a mathematical model to
 * the modra program. The constructor brings all inputs to full matrices and vectors, checks them,
 * and replaces unlimited capacities by a finite bound derived from the data. solve first refuses
 * negative cycles without a limit, then builds sets and parameters, runs the model and copies the
 * activities into the flow matrix. Limits per commodity are read only in solve, so they have to be
 * set before it is called.
 */
#include "pyCarvanta/nwf/multiCommodityModel.h"

#include <cmath>

#include "pyCarvanta/nwf/checks.h"
#include "pyCarvanta/nwf/negativeCycle.h"

namespace pyCarvanta::nwf {

using base::Json;

namespace {

// Whether any cost rate of the [edges x commodities] rows is below 0.
bool anyNegative(const Json& costs) {
  // Relies on numbers_ having checked the costs before, so that each entry has a numeric value.
  for (const Json& row : costs)
    for (const Json& cost : row)
      if (realValue(cost) < 0) return true;
  return false;
}

}  // namespace

// Looks only at the first row to find the number of commodities. Rows of another length are caught
// later by matrix_: [[1], [0, 1]] gives the shape 2 x 1 here and is refused there.
MultiCommodityModel::Shape MultiCommodityModel::checkShape(const Json& supplies) {
  if (!supplies.is_array() || supplies.empty() || !supplies[0].is_array())
    throw CarvException("Carvanta error: Wrong supplies - matrix [nodes x commodities] expected");
  return {static_cast<std::int64_t>(supplies.size()), static_cast<std::int64_t>(supplies[0].size())};
}

// Delegates so that the shape is checked before the base class is constructed, which already needs
// the number of nodes.
MultiCommodityModel::MultiCommodityModel(const Json& edges, const Json& costs, const Json& supplies,
                                         const Json& demands, const Json& minCaps, const Json& maxCaps,
                                         const Json& capacityFactors, const Json& maxSolvingTime, const Json& isInteger,
                                         const Json& mipGap, Logger* logger)
    : MultiCommodityModel(checkShape(supplies), edges, costs, supplies, demands, minCaps, maxCaps, capacityFactors,
                          maxSolvingTime, isInteger, mipGap, logger) {}

// Without integer flows the given gap is replaced by 0.0 and so never checked: a gap of integer 0
// is accepted for the linear program but refused with isInteger.
MultiCommodityModel::MultiCommodityModel(Shape shape, const Json& edges, const Json& costs, const Json& supplies,
                                         const Json& demands, const Json& minCaps, const Json& maxCaps,
                                         const Json& capacityFactors, const Json& maxSolvingTime, const Json& isInteger,
                                         const Json& mipGap, Logger* logger)
    : ModraFlow(edges, shape.nodes, "multiCommodity.modra", truthy(isInteger) ? mipGap : Json(0.0), maxSolvingTime,
                logger),
      nrOfCommodities_(shape.commodities),
      isInteger_(truthy(isInteger)) {
  const std::int64_t n = shape.nodes, K = shape.commodities;
  supplies_ = matrix_(supplies, n, K, "supplies", 0);
  demands_ = matrix_(demands, n, K, "demands", 0);
  costs_ = matrix_(costs, nrOfEdges_, K, "costs", nullptr);
  capacityFactors_ = matrix_(capacityFactors, nrOfEdges_, K, "capacity factors", 1);
  for (const Json& row : supplies_) numbers_(row, "supply");
  for (const Json& row : demands_) numbers_(row, "demand");
  for (const Json& row : costs_) numbers_(row, "cost");
  for (const Json& row : capacityFactors_) numbers_(row, "capacity factor");
  // Each commodity has to balance by itself; a surplus of one cannot cover what another lacks. The
  // columns are gathered here because the matrices are stored by node.
  for (std::int64_t k = 0; k < K; ++k) {
    Json supply = Json::array(), demand = Json::array();
    for (std::int64_t v = 0; v < n; ++v) {
      supply.push_back(supplies_[v][k]);
      demand.push_back(demands_[v][k]);
    }
    checkBalance_(supply, demand, " of commodity " + std::to_string(k));
  }
  minCaps_ = vector_(minCaps, nrOfEdges_, "minimal capacities", 0);
  // Null entries are kept for now, as they mark unlimited edges until the bound is known.
  Json given = vector_(maxCaps, nrOfEdges_, "maximal capacities", nullptr);
  numbers_(minCaps_, "minimal capacity");
  numbers_(given, "maximal capacity", true);

  // Per edge, the most joint capacity that one unit of flow can take, whichever commodity it
  // belongs to.
  Json largest = Json::array();
  for (const Json& row : capacityFactors_) {
    Json top = row.empty() ? Json(0) : row[0];
    for (const Json& f : row)
      if (realValue(f) > realValue(top)) top = f;
    largest.push_back(top);
  }
  Json total = Json::array();
  for (const Json& row : supplies_)
    for (const Json& s : row) total.push_back(s);
  // Beside the supplies, flow that minimal capacities force round a cycle
  // passes an edge too: the bound covers both, or a forced circulation without
  // any supply would find its unlimited edges limited to 1. Flow round a cycle
  // of negative cost is limited only by the finite capacities on it: a unit of
  // a commodity uses its factor of them, so a capacity carries at most its
  // value over the smallest positive factor of its edge.
  Json carried = plus(sumOf(total), sumOf(minCaps_));
  if (anyNegative(costs_)) {
    for (std::int64_t e = 0; e < nrOfEdges_; ++e) {
      // Only finite positive capacities add to the bound. With capacity 6 and factors 2 and 0.5,
      // up to 6 / 0.5 = 12 units may pass. An edge without a positive factor adds nothing, since
      // no commodity uses up its capacity.
      const Json& cap = given[e];
      if (isUnlimited_(cap) || !std::isfinite(realValue(cap)) || realValue(cap) <= 0) continue;
      double smallest = 0;
      for (const Json& f : capacityFactors_[e])
        if (realValue(f) > 0 && (smallest == 0 || realValue(f) < smallest)) smallest = realValue(f);
      if (smallest > 0) carried = plus(carried, smallest == 1 ? cap : Json(realValue(cap) / smallest));
    }
  }
  // One edge with largest factor 2, total supply 5 and minimal capacity 3 gives 2 x (5 + 3) + 1 =
  // 17. The added 1 keeps the bound positive when nothing is supplied.
  bound_ = plus(times(sumOf(largest), carried), 1);
  maxCaps_ = Json::array();
  for (const Json& cap : given) {
    // Recorded before the bound takes the place of the missing capacity; afterwards maxCaps_ no
    // longer tells which edges were unlimited, and solve needs to know.
    unlimited_.push_back(isUnlimited_(cap));
    maxCaps_.push_back(unlimited_.back() ? bound_ : cap);
  }
  flows_ = Json::array();
  for (std::int64_t e = 0; e < nrOfEdges_; ++e)
    flows_.push_back(Json(std::vector<int>(static_cast<std::size_t>(K), 0)));
}

void MultiCommodityModel::solve() {
  info_("    ... solving multi-commodity flow problem");
  // Each commodity gets its own arc list, because costs and factors differ by commodity. Without
  // this refusal, flow round a negative cycle of unlimited edges would grow until it met the
  // substituted bound, and the result would depend on that figure.
  for (std::int64_t k = 0; k < nrOfCommodities_; ++k) {
    std::vector<CostArc> arcs;
    // A commodity whose unit uses no capacity of an edge is not limited there.
    for (std::int64_t e = 0; e < nrOfEdges_; ++e)
      if (unlimited_[e] || realValue(capacityFactors_[e][k]) <= 0)
        arcs.push_back({edges_[e][0].get<std::int64_t>(), edges_[e][1].get<std::int64_t>(), realValue(costs_[e][k])});
    if (hasNegativeCycle(nrOfNodes_, arcs)) throw CarvException(kNegativeCycleMessage);
  }
  auto sets = sets_(nrOfCommodities_, "K");
  const auto &nodes = sets[0], &arcs = sets[1], &commodities = sets[2];
  Json kap = Json::array();
  for (std::int64_t e = 0; e < nrOfEdges_; ++e) {
    Json row = Json::array();
    for (std::int64_t k = 0; k < nrOfCommodities_; ++k) {
      // The range checks let commodityCaps_ be null, shorter than the edge list or hold null rows;
      // every cell not given counts as unlimited and is passed as -1.
      const Json cap = commodityCaps_.is_array() && e < static_cast<std::int64_t>(commodityCaps_.size()) &&
                               commodityCaps_[e].is_array() && k < static_cast<std::int64_t>(commodityCaps_[e].size())
                           ? commodityCaps_[e][k]
                           : Json(nullptr);
      row.push_back(isUnlimited_(cap) ? Json(-1) : cap);
    }
    kap.push_back(std::move(row));
  }
  // The index sets must match the layout of each value table: rows by edge or node, columns by
  // commodity. isInteger is a scalar and has no index set.
  const std::vector<Definition> definitions{
      {"c", {arcs, commodities}, costs_},    {"cf", {arcs, commodities}, capacityFactors_},
      {"kap", {arcs, commodities}, kap},     {"a", {nodes, commodities}, supplies_},
      {"b", {nodes, commodities}, demands_}, {"minKap", {arcs}, minCaps_},
      {"maxKap", {arcs}, maxCaps_},          {"isInteger", {}, isInteger_ ? 1 : 0}};
  // After a run without a solution flows_ stays as it was.
  if (!run_(sets, parameters_(definitions))) return;
  const pyModra::ElementFamily* x = variable_("x");
  // Filled apart and moved in at the end, so an exception while reading leaves the former flows
  // intact. Entries the run did not list are read as 0.
  Json flows = Json::array();
  for (const Json& edge : edges_) {
    Json row = Json::array();
    for (std::int64_t k = 0; k < nrOfCommodities_; ++k) row.push_back(activity_(x, edgeKey(edge, k)));
    flows.push_back(std::move(row));
  }
  flows_ = std::move(flows);
}

}  // namespace pyCarvanta::nwf
