#pragma once
// The first solution of a search: the chosen strategy's construction, then the repair of
// what it left unplaced. Where one round of repair leaves an entity unplaced or a vehicle
// that must be used idle (a greedy start can leave a tightly timed model in a corner that
// ejections do not leave), a small model is completed exactly within a bound: the best route
// per set of customers split among the vehicles, and where that does not apply, or finds
// nothing without running to its end, the enumeration vehicle after vehicle; it takes the best solution it meets and
// proves the answer where it runs to its end (an enumeration the search already ran is not run again). On a model
// with limits on route durations, waits or paired visits the first round of repair ends at a share of the
// budget; where it left something lacking and waits are capped, the customers are covered by a list of every
// feasible route (routeCover.h) within half of the budget left, and where that found nothing the routes are
// built with those limits relaxed and their excess searched away (relaxedStart.h), within three quarters of the
// budget left. A model too
// large for that, or one that nothing so far found a solution for, is built again by the other
// strategy with a repair of its own, and the two starts are repaired in turn (the one that
// lacks less first) until one of them has every entity placed or the budget ends. The
// enumeration runs whatever the work spent (it is bounded) and ends at the time limit; the other
// strategy only within the budget. Where customers of wide windows may follow one another either way
// (the list gives up more often there), the turns end at three quarters of the budget left, the customers
// are covered by listed routes within the rest, and where that found nothing the turns go on.
// Where the first round leaves nothing lacking nothing else runs: the search is as before.
#include <cstdint>
#include <vector>

#include "routing/exact.h"
#include "routing/repair.h"
#include "routing/searchParameters.h"

namespace routing {

// The enumeration completes models of up to so many customers, within so many nodes.
inline constexpr int kMaxCompletedCustomers = 16;
inline constexpr int64_t kCompletionNodes = 1000000;

struct FirstSolution {
  bool complete = false;  // every entity placed
  ExactResult exact;      // the completion's enumeration, where it ran; complete: its answer is proven
};

// tried: an enumeration of the same problem already run (it did not end within its limit),
// or null; triedBySets likewise for the routes per set of customers with all their partial
// routes kept. Neither is run again.
// repair: the search's own; seed: that of the search's generator.
FirstSolution buildFirstSolution(MoveEngine& engine, const std::vector<Entity>& entities, Repair& repair, uint64_t seed,
                                 FirstSolutionStrategy::Value strategy, const ExactResult* tried,
                                 const ExactResult* triedBySets = nullptr);

// Where the solution lacks something: the other strategy's start, built from empty (the
// solution before any construction) with a repair of its own (its generator seeded by seed),
// and the solution (repaired by repair) are repaired in turn, the one that lacks less first,
// until one has every entity placed, the budget ends or it reaches the share shareEnd. The
// solution is then the start whose turn it was.
void repairInTurns(MoveEngine& engine, const std::vector<Entity>& entities, Repair& repair, uint64_t seed,
                   FirstSolutionStrategy::Value strategy, const std::vector<std::vector<int>>& empty, double shareEnd);

}  // namespace routing
