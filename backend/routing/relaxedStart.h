#pragma once
// A first solution for models whose routes are bounded in duration (spans), in waiting
// (slack caps) or between paired visits (cumul differences such as ride limits), where the
// construction and the ejections leave entities unplaced: a plan often exists only among
// routes that are short in every such sense at once, and ejections that only keep every
// route feasible do not walk there. The model is built again with those limits relaxed by
// an amount t (the same for each of them); a route's excess is the least t under which it
// is feasible, and a descent (relocating entities, exchanging customers, reversing parts of
// a route, with random kicks at its local optima) lowers the total excess first and the
// cost second, until no route exceeds any limit; where a slack cap is relaxed, routes of one
// excess are told apart by their total wait first (a route of excess t may wait t at every
// visit, so one excess covers routes that lack much and routes that lack little). Windows,
// capacities and pairs are never relaxed. A route of excess 0 meets every limit of the model
// itself. The relaxed model is placed as the model's own start is, by a round of repair and
// then the turns of the two strategies' starts.
#include <cstdint>
#include <vector>

#include "routing/budget.h"
#include "routing/insertion.h"
#include "routing/problem.h"
#include "routing/searchParameters.h"

namespace routing {

// Some limit that the relaxation loosens: a span, a slack cap below a dimension's capacity,
// or a cumul difference (those that the order of a pair's visits keeps are not compiled); on
// models of up to a few hundred customers.
bool relaxedStartApplies(const Problem& problem);

// The routes (one per vehicle, as Solution::snapshot gives them) of a solution that places
// every entity, uses every vehicle that must be used and keeps every limit of the problem;
// empty where none was met before the budget reached shareEnd (or where the relaxed model
// got no first solution). seed: of the relaxed search's own generator.
std::vector<std::vector<int>> relaxedStart(const Problem& problem, const std::vector<Entity>& entities, Budget& budget,
                                           uint64_t seed, FirstSolutionStrategy::Value strategy, double shareEnd);

}  // namespace routing
