#include "routing/firstSolution.h"

#include <utility>

#include "routing/construction.h"
#include "routing/relaxedStart.h"
#include "routing/routeCover.h"

namespace routing {
namespace {

void construct(MoveEngine& engine, const std::vector<Entity>& entities, FirstSolutionStrategy::Value strategy) {
  if (strategy == FirstSolutionStrategy::PARALLEL_CHEAPEST_INSERTION)
    parallelCheapestInsertion(engine, entities);
  else
    pathCheapestArc(engine, entities);
}

// Where a relaxed start may follow, the first round of repair ends at this share of the budget.
constexpr double kFirstRoundShare = 0.2;

bool completionApplies(const Problem& p) {
  return static_cast<int>(p.customers.size()) <= kMaxCompletedCustomers && p.numClasses <= kMaxEnumeratedClasses;
}

}  // namespace

void repairInTurns(MoveEngine& engine, const std::vector<Entity>& entities, Repair& repair, uint64_t seed,
                   FirstSolutionStrategy::Value strategy, const std::vector<std::vector<int>>& empty, double shareEnd) {
  Solution& solution = engine.solution();
  Budget& budget = engine.budget();
  const int64_t steps = 1000 + 100 * static_cast<int64_t>(entities.size());
  // What a state lacks: entities unplaced, then vehicles that must be used left idle.
  auto shortfall = [&solution] { return std::make_pair(solution.unplacedCount(), solution.idleMustUse()); };
  auto over = [&budget, shareEnd] { return budget.exhausted() || (shareEnd < 1.0 && budget.beyond(shareEnd)); };
  if (solution.complete() || over()) return;
  // The other strategy's start gets a repair and a generator of its own, so that it is the
  // start a search with that strategy makes (the weights the failed round raised would steer
  // it). Both starts are then repaired in turn, the one that lacks less first.
  std::vector<std::vector<int>> kept = solution.snapshot();
  const auto keptShortfall = shortfall();
  solution.restore(empty);
  engine.resync();
  construct(engine, entities,
            strategy == FirstSolutionStrategy::PARALLEL_CHEAPEST_INSERTION
                ? FirstSolutionStrategy::PATH_CHEAPEST_ARC
                : FirstSolutionStrategy::PARALLEL_CHEAPEST_INSERTION);
  Rng otherRng(seed);
  Repair fresh(engine, entities, otherRng);
  Repair* turns[2] = {&repair, &fresh};
  if (solution.unplacedCount() > 0 && !over()) fresh.run(true, steps, shareEnd);
  std::vector<std::vector<int>> parked;  // the start whose turn is next
  if (keptShortfall <= shortfall()) {
    parked = solution.snapshot();
    solution.restore(kept);
    engine.resync();
  } else {
    parked = std::move(kept);
    std::swap(turns[0], turns[1]);
  }
  while (solution.unplacedCount() > 0 && !over()) {
    turns[0]->run(true, steps, shareEnd);
    if (solution.unplacedCount() == 0) break;
    std::vector<std::vector<int>> current = solution.snapshot();
    solution.restore(parked);
    engine.resync();
    parked = std::move(current);
    std::swap(turns[0], turns[1]);
  }
}

FirstSolution buildFirstSolution(MoveEngine& engine, const std::vector<Entity>& entities, Repair& repair, uint64_t seed,
                                 FirstSolutionStrategy::Value strategy, const ExactResult* tried,
                                 const ExactResult* triedBySets) {
  Solution& solution = engine.solution();
  const Problem& p = solution.problem();
  Budget& budget = engine.budget();
  const int64_t steps = 1000 + 100 * static_cast<int64_t>(entities.size());
  FirstSolution first;
  const std::vector<std::vector<int>> empty = solution.snapshot();
  construct(engine, entities, strategy);
  const double built = budget.fraction();
  const bool relaxable = relaxedStartApplies(p);
  if (solution.unplacedCount() > 0 && !budget.exhausted()) repair.run(true, steps, relaxable ? kFirstRoundShare : 1.0);
  // The enumeration is bounded and small models are cheap to enumerate: it runs whatever the work
  // spent, and ends at the time limit.
  if (!solution.complete()) {
    if (tried && tried->found) {
      first.exact = *tried;
    } else {
      if (subsetRoutesApply(p)) {
        // Bounds between paired visits (ride limits) keep the routes per set from comparing
        // partial routes: on routes of many orders they keep them all and run out of work, and
        // slowly. Compared all the same (every route is still checked in full) they often meet
        // a solution where ejections do not, a tightly packed fleet's among them, though it
        // proves nothing; only where that meets none do all partial routes count.
        if (!p.differences.empty()) {
          first.exact = solveBySubsetRoutes(p, solution.costs(), engine.checker(), kCompletionNodes, budget, true);
          budget.spend(first.exact.nodes);
        }
        if (!first.exact.found) {
          first.exact = triedBySets
                            ? *triedBySets
                            : solveBySubsetRoutes(p, solution.costs(), engine.checker(), kCompletionNodes, budget);
          budget.spend(first.exact.nodes);
        }
      }
      // Where the routes per set found nothing and did not end, the enumeration may still meet a solution.
      if (!tried && !first.exact.found && !first.exact.complete && completionApplies(p)) {
        first.exact = solveByEnumeration(p, solution.costs(), engine.checker(), kCompletionNodes, budget);
        budget.spend(first.exact.nodes);
      }
    }
    if (first.exact.found) {
      solution.restore(first.exact.routes);
      engine.resync();
    }
  }
  // Where windows and waiting caps leave few routes feasible, a cover of the customers by a list
  // of all of them: the list within a quarter of the budget left, the cover within half of it.
  bool cyclic = false;
  if (!solution.complete() && !first.exact.complete && routeCoverApplies(p) && !budget.exhausted()) {
    const double left = 1.0 - budget.fraction();
    std::vector<std::vector<int>> routes = routeCover(p, solution.costs(), engine.checker(), budget,
                                                      budget.fraction() + left / 4, budget.fraction() + left / 2, false,
                                                      cyclic);
    if (!routes.empty()) {
      solution.restore(routes);
      engine.resync();
    }
  }
  // Where limits on route durations, waits or ride times are what the start could not meet,
  // the routes are built with those limits relaxed and their excess searched away.
  // It builds a start of its own, which takes about as long as the first did: only where that
  // fits the budget; it takes at most three quarters of what is left (the turns below the rest).
  if (!solution.complete() && !first.exact.complete && relaxable && !budget.exhausted() &&
      budget.fraction() + built < 1.0) {
    const double shareEnd = budget.fraction() + (1.0 - budget.fraction()) * 3 / 4;
    std::vector<std::vector<int>> routes = relaxedStart(p, entities, budget, seed, strategy, shareEnd);
    if (!routes.empty()) {
      solution.restore(routes);
      engine.resync();
    }
  }
  // Where customers of wide windows may follow one another either way, the routes are listed
  // (their orders that reach a visit no better than another left out) only after the turns had
  // three quarters of the budget left: the list gives up more often there. The list and the cover
  // within the rest, then the turns again where it found nothing.
  const bool coverLast = cyclic && !first.exact.complete;
  if (!solution.complete() && !first.exact.complete && !budget.exhausted())
    repairInTurns(engine, entities, repair, seed, strategy, empty,
                  coverLast ? budget.fraction() + (1.0 - budget.fraction()) * 3 / 4 : 1.0);
  if (!solution.complete() && coverLast && !budget.exhausted()) {
    const double left = 1.0 - budget.fraction();
    std::vector<std::vector<int>> routes = routeCover(p, solution.costs(), engine.checker(), budget,
                                                      budget.fraction() + left * 3 / 4, 1.0, true, cyclic);
    if (!routes.empty()) {
      solution.restore(routes);
      engine.resync();
    }
    if (!solution.complete() && !budget.exhausted())
      repairInTurns(engine, entities, repair, seed, strategy, empty, 1.0);
  }
  first.complete = solution.unplacedCount() == 0;
  return first;
}

}  // namespace routing
