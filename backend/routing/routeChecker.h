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

  bool feasible(const Solution& solution, int vehicle, const Piece* pieces, int count);
  // The same for a route given by its visits (start and end included).
  bool feasibleVisits(int vehicle, const std::vector<int>& visits);

 private:
  bool dimensionsFeasible(const Solution& solution, int vehicle, const Piece* pieces, int count) const;
  bool pairsFeasible(const std::vector<int>& visits);
  bool differencesFeasible(int vehicle, const std::vector<int>& visits);

  const Problem& problem_;
  std::vector<int> dimsWithDifferences_;
  std::vector<int> visits_;
  std::vector<int> positions_;  // scratch, all -1 between calls
  std::vector<int64_t> cumuls_;
};

}  // namespace routing
