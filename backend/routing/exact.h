#pragma once
// Proven optima for small problems, so that they return at once instead of searching for
// the whole time limit: a dynamic programme over subsets for a single route without
// dimensions, and a bounded depth-first enumeration of all routes otherwise; and the best
// routes per set of customers, split among the vehicles. The last two also end where the
// budget's clock reaches its time limit (Budget::late), as they end at their own limits: with
// what they found, proving nothing.
#include <cstdint>
#include <vector>

#include "routing/budget.h"
#include "routing/costModel.h"
#include "routing/routeChecker.h"

namespace routing {

struct ExactResult {
  bool complete = false;  // the enumeration ended within its limits: found is proven
  bool found = false;
  Wide cost = 0;
  std::vector<std::vector<int>> routes;  // per vehicle
  int64_t nodes = 0;                     // nodes the enumeration visited
};

// Held-Karp for one vehicle, no checked dimension and no pair; up to kMaxSubsetCustomers.
inline constexpr int kMaxSubsetCustomers = 13;
bool subsetProgrammeApplies(const Problem& problem);
ExactResult solveBySubsets(const Problem& problem, const CostModel& costs);

// Depth-first enumeration with feasibility and cost pruning, at most nodeLimit nodes,
// for up to kMaxEnumeratedCustomers customers and kMaxEnumeratedClasses vehicle classes
// (its depth grows with the classes: an unused vehicle closes its class).
inline constexpr int kMaxEnumeratedCustomers = 9;
inline constexpr int kMaxEnumeratedClasses = 256;
bool enumerationApplies(const Problem& problem);
ExactResult solveByEnumeration(const Problem& problem, const CostModel& costs, RouteChecker& checker, int64_t nodeLimit,
                               Budget& budget);

// Per vehicle class, the cheapest feasible route over every set of customers (partial routes
// grown one customer at a time, those that another dominates dropped; at most nodeLimit steps
// over all classes), then the cheapest split of all customers into one such set per vehicle,
// over the sets a route can serve. Its work is the sum of the routes' trees rather than their
// product, so it finds the solutions of models whose routes have many orders each. Up to
// kMaxSubsetRouteCustomers customers and kMostSubsetSplitEntries vehicles times sets of
// customers; the split is left out (the answer unknown) where its work would exceed
// kMostSubsetSplitWork. compareBounded: partial routes over sets that hold an index of a cumul
// constraint between two visits are compared as the others are, by summaries that leave that
// constraint out; every route found still keeps it (each is checked in full), but one that a
// compared route displaced may be missed, so the answer proves nothing (it is never complete).
inline constexpr int kMaxSubsetRouteCustomers = 16;
inline constexpr int64_t kMostSubsetSplitEntries = int64_t{1} << 20;
inline constexpr int64_t kMostSubsetSplitWork = 50000000;
bool subsetRoutesApply(const Problem& problem);
ExactResult solveBySubsetRoutes(const Problem& problem, const CostModel& costs, RouteChecker& checker,
                                int64_t nodeLimit, Budget& budget, bool compareBounded = false);

}  // namespace routing
