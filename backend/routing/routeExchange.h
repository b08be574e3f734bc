#pragma once
// A crossover of two solutions by whole routes: a run of neighbouring routes of one parent takes
// the place of as many neighbouring routes of the other, the runs chosen to share as many
// customers as can be had by shifting them one route at a time. The customers that then appear
// twice keep one visit (two children: once the one in the routes taken over, once the other),
// those of the replaced routes that the run taken over lacks are put back one by one where they
// cost least (distance plus the prices of excess load and of time warp), and the cheaper child
// is the result. Routes come in an order where neighbouring routes lie close to each other.
#include "routing/budget.h"
#include "routing/loadSearch.h"

namespace routing {

struct RoutePrices {
  double load = 0;  // per unit of load above the capacity
  double warp = 0;  // per unit of time warp (with windows)
};

// Both parents hold every customer of the model once, in at most model.routes routes, at least
// one each. The child holds every customer once, in no more routes than the parent `into`.
LoadRoutes exchangeRoutes(const LoadModel& model, const LoadRoutes& from, const LoadRoutes& into,
                          const RoutePrices& prices, Rng& rng, Budget& budget);

// A child of one parent by strings: around a customer drawn at random, the routes of its nearest
// customers each lose a string of consecutive customers that holds that neighbour (a few strings
// of up to ten customers, about ten customers in all), and the removed customers are put back one
// by one where they cost least, now and then passing over a position (in a random order or the
// farthest from the depot first). The child holds every customer once, in no more routes than
// the parent.
LoadRoutes ruinStrings(const LoadModel& model, const LoadRoutes& parent, const RoutePrices& prices, Rng& rng,
                       Budget& budget);

// The penalised cost of routes: distance plus the prices of their excess load and time warp.
double penalisedCost(const LoadModel& model, const LoadRoutes& routes, const RoutePrices& prices);

}  // namespace routing
