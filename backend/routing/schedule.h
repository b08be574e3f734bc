#pragma once
// Cumuls of one route on one dimension as a small system of difference constraints:
// the ranges of the visits (and the vehicle's capacity), the transit and slack of every
// arc, the vehicle's span bound and the cumul constraints of the pairs on the route.
// The least solution gives every visit its earliest cumul at once, the greatest one its
// latest; fixing a visit (a finalizer) narrows its range.
#include <cstdint>
#include <vector>

#include "routing/problem.h"

namespace routing {

class RouteSchedule {
 public:
  // positions: a scratch map of numIndices entries, all -1, left so.
  RouteSchedule(const Problem& problem, int dim, int vehicle, const std::vector<int>& visits,
                std::vector<int>& positions);

  // Least (earliest) cumuls; false when the route is infeasible on this dimension.
  bool least(std::vector<int64_t>& cumuls) const;
  // Greatest (latest) cumuls; false when infeasible.
  bool greatest(std::vector<int64_t>& cumuls) const;
  void fix(int position, int64_t value);

 private:
  struct Difference {
    int a, b;
    int64_t limit;  // t[a] - t[b] <= limit
  };
  std::vector<int64_t> lo_, hi_;
  std::vector<int64_t> transit_;  // arc k -> k + 1
  int64_t slack_;
  int64_t span_;
  std::vector<Difference> differences_;
};

}  // namespace routing
