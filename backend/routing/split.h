#pragma once
// Cutting a giant tour (every customer once, in a given order) into routes from the depot
// and back at the least total cost: Bellman's recursion over the tour, each route grown
// until its load passes a bound. A load above the limit either ends the route (hard limit)
// or costs a price per unit of excess (soft limit); with time windows a route's time warp
// costs a price per unit as well. With a bound on the number of routes
// the recursion keeps one label per route count: O(routes * customers * route length),
// else O(customers * route length).
#include <cstdint>
#include <vector>

namespace routing {

struct SplitTour {
  int size = 0;               // customers on the tour
  std::vector<double> out;    // per position: depot to the customer
  std::vector<double> back;   // per position: the customer back to the depot
  std::vector<double> next;   // per position but the last: the customer to the next one on the tour
  std::vector<int64_t> load;  // per position, never negative
  int64_t limit = 0;          // the load a route holds
  double penalty = -1;        // price per unit of load above the limit; negative: a hard limit
  int64_t most = 0;           // with a soft limit: no route loads more than this
  // Time windows, none when travelOut is empty: travel times as out, back and next (with
  // the service at the node left), per position its window, the windows of the route's start
  // and end, and the price per unit of time warp.
  std::vector<int64_t> travelOut, travelBack, travelNext, visitOpen, visitClose;
  int64_t startOpen = 0, startClose = 0, endOpen = 0, endClose = 0;
  double warpPenalty = 0;
};

struct SplitResult {
  bool found = false;
  double cost = 0;          // arcs plus the price of excess load and of time warp
  std::vector<int> starts;  // the tour position each route starts at, ascending, first 0
};

// maxRoutes < 0: no bound on the number of routes. An empty tour splits into no routes.
SplitResult splitTour(const SplitTour& tour, int maxRoutes);

}  // namespace routing
