#include "routing/firstSolution.h"

#include <utility>

#include "routing/construction.h"

namespace routing {
namespace {

void construct(MoveEngine& engine, const std::vector<Entity>& entities, FirstSolutionStrategy::Value strategy) {
  if (strategy == FirstSolutionStrategy::PARALLEL_CHEAPEST_INSERTION)
    parallelCheapestInsertion(engine, entities);
  else
    pathCheapestArc(engine, entities);
}

bool completionApplies(const Problem& p) {
  return static_cast<int>(p.customers.size()) <= kMaxCompletedCustomers && p.numClasses <= kMaxEnumeratedClasses;
}

}  // namespace

FirstSolution buildFirstSolution(MoveEngine& engine, const std::vector<Entity>& entities, Repair& repair,
                                 FirstSolutionStrategy::Value strategy, const ExactResult* tried) {
  Solution& solution = engine.solution();
  const Problem& p = solution.problem();
  Budget& budget = engine.budget();
  const int64_t steps = 1000 + 100 * static_cast<int64_t>(entities.size());
  // What a state lacks: entities unplaced, then vehicles that must be used left idle.
  auto shortfall = [&solution] { return std::make_pair(solution.unplacedCount(), solution.idleMustUse()); };
  FirstSolution first;
  const std::vector<std::vector<int>> empty = solution.snapshot();
  construct(engine, entities, strategy);
  if (solution.unplacedCount() > 0 && !budget.exhausted()) repair.run(true, steps);
  // The enumeration is bounded and small models are cheap to enumerate: it runs whatever the budget.
  if (!solution.complete()) {
    if (tried) {
      first.exact = *tried;
    } else if (completionApplies(p)) {
      first.exact = solveByEnumeration(p, solution.costs(), engine.checker(), kCompletionNodes);
      budget.spend(first.exact.nodes);
    }
    if (first.exact.found) {
      solution.restore(first.exact.routes);
      engine.resync();
    }
  }
  if (!solution.complete() && !first.exact.complete && !budget.exhausted()) {
    const std::vector<std::vector<int>> kept = solution.snapshot();
    const auto keptShortfall = shortfall();
    solution.restore(empty);
    engine.resync();
    construct(engine, entities,
              strategy == FirstSolutionStrategy::PARALLEL_CHEAPEST_INSERTION
                  ? FirstSolutionStrategy::PATH_CHEAPEST_ARC
                  : FirstSolutionStrategy::PARALLEL_CHEAPEST_INSERTION);
    if (solution.unplacedCount() > 0 && !budget.exhausted()) repair.run(true, steps);
    if (keptShortfall <= shortfall()) {
      solution.restore(kept);
      engine.resync();
    }
  }
  while (solution.unplacedCount() > 0 && !first.exact.complete && !budget.exhausted()) repair.run(true, steps);
  first.complete = solution.unplacedCount() == 0;
  return first;
}

}  // namespace routing
