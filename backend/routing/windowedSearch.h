#pragma once
// The search for models with time windows that the population search serves (windowsOnly):
// vehicles first, by the engine's route elimination (the ejection pool, on long routes in turn
// with removals of strings) for a share of the budget, then the population search at that route count. With a fixed
// vehicle cost the population first tries for a while to reach one route fewer; when it cannot, a population at the
// route count reached takes the rest of the budget, half of its children bred by exchanging whole routes (on routes
// of about fifty customers a third from one parent by strings first).
#include "routing/guidedSearch.h"

namespace routing {

// Leaves the best solution found in best.
void searchWithWindows(MoveEngine& engine, LocalSearch& search, Repair& repair, const std::vector<Entity>& entities,
                       Rng& rng, BestSolution& best);

}  // namespace routing
