#pragma once
// Feasibility of a new route made of pieces of the current solution: O(1) per piece and
// dimension by concatenating cached segments; pairs and cumul constraints are checked on
// the spelled-out route only where the pieces hold such visits.
#include <vector>

#include "routing/solution.h"

namespace routing {

class RouteChecker {
 public:
  explicit RouteChecker(const Problem& problem);

  // Whether checked dimension `dim` is a load: a value per visit, never negative, no slack,
  // customer ranges that hold every cumul the routes' starts and ends allow, and totals far
  // from the int64 limits. A route is then feasible on it exactly when its start, its end
  // and its total load are, which is checked in O(pieces).
  static bool isLoad(const Problem& problem, int dim);

  bool feasible(const Solution& solution, int vehicle, const Piece* pieces, int count);
  // The same for a route given by its visits (start and end included).
  bool feasibleVisits(int vehicle, const std::vector<int>& visits);
  // Whether the ranges of the visits so far (from the start, the end not yet reached) admit
  // cumuls: a prefix that fails stays infeasible however the route goes on.
  bool prefixFeasible(const std::vector<int>& visits) const;

 private:
  bool dimensionsFeasible(const Solution& solution, int vehicle, const Piece* pieces, int count) const;
  bool pairsFeasible(const std::vector<int>& visits);
  bool differencesFeasible(int vehicle, const std::vector<int>& visits);

  const Problem& problem_;
  std::vector<int> dimsWithDifferences_;
  std::vector<char> load_;  // per checked dimension: isLoad
  std::vector<int> visits_;
  std::vector<int> positions_;  // scratch, all -1 between calls
  std::vector<int64_t> cumuls_;
};

}  // namespace routing
