#pragma once
// Proven optima for small problems, so that they return at once instead of searching for
// the whole time limit: a dynamic programme over subsets for a single route without
// dimensions, and a bounded depth-first enumeration of all routes otherwise.
#include <cstdint>
#include <vector>

#include "routing/costModel.h"
#include "routing/routeChecker.h"

namespace routing {

struct ExactResult {
  bool complete = false;  // the enumeration ended within its limit: found is proven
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
ExactResult solveByEnumeration(const Problem& problem, const CostModel& costs, RouteChecker& checker,
                               int64_t nodeLimit);

}  // namespace routing
