#include "routing/windowedSearch.h"

#include <algorithm>
#include <cmath>

#include "routing/genetic.h"

namespace routing {
namespace {

// Route elimination ends at this share of the budget or after so many failed attempts in a
// row (on short routes hardly one elimination in a hundred came after more than two failures in
// a row, none after six), the try for one route fewer after this share more, counted from its
// start on short routes, where its first members take little, and after them on long routes,
// where they take up to a sixth of the budget. That try stops after its first members when their
// least time warp is this share of the depot's window or more: on short routes the tries that
// could not succeed started at a third of the window or more, those that did at a twentieth or
// less (on time as late as 0.19 of the budget in). On long routes all of it is shorter: a child
// takes several times as long there and the population at the count reached needs the time; the
// tries that succeeded started within a sixtieth of the window, those that could not at a
// thirtieth or more. On long routes a member of that try takes up to a hundredth of the budget
// (under 30 M moves, where the first members end at their share of a sixth), and ten of them
// already tell: their least warp was a twenty-fourth of the window at most where the try then
// succeeded, a fifteenth or more where it was out of reach; at a sixteenth it makes no more.
struct Schedule {
  double reduction;
  int failures;
  double fewer;
  bool fewerAfterFirst;
  double outOfReach;
  int firstCheck;  // members made before the early look at their least warp (0: none)
  double firstOutOfReach;
};
constexpr Schedule kShortRoutes{0.3, 6, 0.3, false, 0.15, 0, 0.0}, kLongRoutes{0.15, 4, 0.1, true, 0.025, 10, 0.0625};
// The population at the count reached breeds half of its children by whole routes (on long
// routes see atCountOnLongRoutes); on short routes its local search tries 40 neighbours per
// customer (a move to one of the 20 nearest fails the windows more often there), on long routes
// the usual 20 (every move costs more).
constexpr Breeding kShortBreeding{.byRoutes = true, .neighbours = 40},
    kLongBreeding{.byRoutes = true, .neighbours = 20};
// At the bound of so many routes or fewer per this many customers (two routes of about fifty
// customers), a third of the children come from one parent by strings: there a crossover's
// child took half as long a descent as a new member and few came within half a percent of the
// best, while the ruin of a few strings keeps most of a good parent (three routes of thirty-odd
// did better without).
constexpr double kStringCustomers = 40.0;

Breeding withStrings(Breeding breeding, const Problem& p, int routes) {
  breeding.byStrings = static_cast<double>(p.customers.size()) >= kStringCustomers * routes;
  return breeding;
}

// On long routes a child of the parents' giant tours took two to three times the descent of one
// by routes or by strings (80 k moves against 25-35 k on two routes of fifty, 45 k against 21 k
// on three of thirty-odd) and came to a better solution less often than either. The population
// at the count reached there breeds fewer from the tours: where it breeds by strings, half of its
// children by strings, a third by routes and a sixth from the tours; where not, three quarters
// by routes and a quarter from the tours. The try for one route fewer breeds as kLongBreeding
// until it succeeds (with fewer children from the tours it reached two routes less often), then
// as the population at the count it reached.
Breeding atCountOnLongRoutes(const Problem& p, int routes) {
  Breeding breeding = withStrings(kLongBreeding, p, routes);
  breeding.stringOdds = 2;
  breeding.tourOdds = breeding.byStrings ? 3 : 4;
  return breeding;
}

// One attempt ends after this share of the budget.
constexpr double kAttemptShare = 0.1;
// Ejection steps per attempt: a base and a share per customer.
constexpr int64_t kSteps = 50, kStepsPerCustomer = 40;

void record(MoveEngine& engine, BestSolution& best) {
  if (engine.solution().complete()) best.offer(engine.solution(), engine.trueCost());
}

int routesUsed(const BestSolution& best) {
  int used = 0;
  for (const std::vector<int>& route : best.routes) used += route.size() > 2 ? 1 : 0;
  return used;
}

// Routes are long when the load alone would allow at least so many customers per route.
constexpr double kLongRouteCustomers = 20.0;

bool longRoutes(const Problem& p) {
  return static_cast<double>(p.customers.size()) / p.fewestRoutes() >= kLongRouteCustomers;
}

void reduceRoutes(MoveEngine& engine, LocalSearch& search, Repair& repair, RuinRecreate& ruin, BestSolution& best,
                  double shareEnd, int failuresAllowed) {
  Solution& solution = engine.solution();
  const Problem& problem = solution.problem();
  Budget& budget = engine.budget();
  search.activateAll();
  search.descend();
  record(engine, best);
  if (problem.fixedCost <= 0) return;
  const int64_t steps = kSteps + kStepsPerCustomer * static_cast<int64_t>(problem.customers.size());
  // On long routes removals of strings take turns with the ejection pool.
  const bool strings = longRoutes(problem);
  int failures = 0;
  // No attempt below the fewest routes that the loads allow.
  const double fewest = problem.fewestRoutes();
  for (int attempt = 0; failures < failuresAllowed && !budget.exhausted() && !budget.beyond(shareEnd) &&
                        static_cast<double>(routesUsed(best)) > fewest;
       ++attempt) {
    const double end = std::min(shareEnd, budget.fraction() + kAttemptShare);
    bool fewer = false;
    if (!strings || attempt % 2 == 0) {
      fewer = repair.eliminateRoute(strings ? attempt / 2 : attempt, steps, end);
    } else {
      const Wide before = engine.trueCost();
      fewer = ruin.removeRoute(end) && solution.unplacedCount() == 0 && engine.trueCost() < before;
      if (!fewer) {
        solution.restore(best.routes);
        engine.resync();
      }
    }
    if (!fewer) {
      ++failures;
      continue;
    }
    failures = 0;
    search.activateAll();
    search.descend();
    record(engine, best);
  }
  solution.restore(best.routes);
  engine.resync();
}

}  // namespace

void searchWithWindows(MoveEngine& engine, LocalSearch& search, Repair& repair, const std::vector<Entity>& entities,
                       Rng& rng, BestSolution& best) {
  Budget& budget = engine.budget();
  RuinRecreate ruin(engine, entities, rng);
  const Problem& problem = engine.solution().problem();
  const bool longRouted = longRoutes(problem);
  const Schedule& schedule = longRouted ? kLongRoutes : kShortRoutes;
  reduceRoutes(engine, search, repair, ruin, best, schedule.reduction, schedule.failures);
  const bool countFirst = vehiclesFirst(problem);
  const int routes = countFirst ? routesUsed(best) : 0;  // 0: the fleet
  if (budget.exhausted()) return;
  if (countFirst && routes - 1 >= problem.fewestRoutes()) {
    GeneticSearch fewer(engine, search, rng, best, routes - 1,
                        withStrings(longRouted ? kLongBreeding : Breeding{}, problem, routes - 1));
    const double start = budget.fraction();
    fewer.firstMembers(schedule.firstCheck, schedule.firstOutOfReach);
    const double end = std::min(1.0, (schedule.fewerAfterFirst ? budget.fraction() : start) + schedule.fewer);
    if (routesUsed(best) < routes || fewer.leastWarpShare() < schedule.outOfReach) fewer.run(end);
    if (routesUsed(best) < routes) {
      // The try goes on as the population at the count it reached.
      if (longRouted) fewer.breedAs(atCountOnLongRoutes(problem, routes - 1));
      fewer.run();
      return;
    }
    engine.solution().restore(best.routes);
    engine.resync();
  }
  if (budget.exhausted()) return;
  const int bound = routes > 0 ? routes : problem.numVehicles;
  GeneticSearch(engine, search, rng, best, routes,
                longRouted ? atCountOnLongRoutes(problem, bound) : withStrings(kShortBreeding, problem, bound))
      .run();
}

}  // namespace routing
