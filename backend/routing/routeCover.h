#pragma once
// A first solution for models whose windows and waiting caps leave few routes feasible
// (windows of no or little width with short waits): there a route is a chain of customers that
// follow one another in time, the greedy starts and their repairs build chains that leave some
// customers where no vehicle can reach them, and moving a few customers at a time seldom mends
// that. Instead the cheapest feasible route of every set of customers is listed for every vehicle
// class (a depth-first search over prefixes, cut where a prefix breaks a window, a cap, a span or
// a capacity: on dimensions whose transits are not negative no longer route mends that, and where
// another prefix over the same customers ended at the same one no dearer and with at least as
// much room on every dimension), and the customers are then
// covered by routes of that list, each route by a vehicle of its class (a depth-first search
// that takes the customer with the fewest routes left first, the routes of its list cheapest
// first, cut by the cost of the best cover met; until a first cover is met it starts again
// after a growing number of nodes, every other time with the routes of its lists in another
// order). Both searches are bounded; a list that does not end within its bound is given up,
// and nothing is proven by a cover not found.
#include <cstdint>
#include <vector>

#include "routing/budget.h"
#include "routing/costModel.h"
#include "routing/problem.h"
#include "routing/routeChecker.h"

namespace routing {

// No pairs and no cumul differences, no vehicle that must be used, transits that are not
// negative on every checked dimension, and some slack cap below a dimension's capacity on a
// dimension that is no load; on models of up to a few hundred customers.
bool routeCoverApplies(const Problem& problem);

// The routes (one per vehicle, as Solution::snapshot gives them) of the cheapest cover found
// before the budget reaches shareEnd, each route feasible; empty where none was found or where
// the list did not end before listEnd. overCycles: only where the graph of customers that may
// follow one another has cycles (customers of wide windows), else only where it has none; a
// list over cycles gives up more often, so a search tries it after the other starts. cyclic:
// set to whether that graph has cycles (left as it was where the customers cannot be listed).
std::vector<std::vector<int>> routeCover(const Problem& problem, const CostModel& costs, RouteChecker& checker,
                                         Budget& budget, double listEnd, double shareEnd, bool overCycles,
                                         bool& cyclic);

}  // namespace routing
