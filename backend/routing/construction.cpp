#include "routing/construction.h"

#include <algorithm>
#include <limits>

namespace routing {

std::vector<int> emptyRoutesByClass(const Solution& solution) {
  const Problem& p = solution.problem();
  std::vector<int> empty(static_cast<size_t>(p.numClasses), -1);
  for (int r = 0; r < solution.numRoutes(); ++r) {
    const int c = p.vehicleClass[static_cast<size_t>(solution.route(r).vehicle)];
    if (solution.route(r).empty() && empty[static_cast<size_t>(c)] < 0) empty[static_cast<size_t>(c)] = r;
  }
  return empty;
}

void pathCheapestArc(MoveEngine& engine, const std::vector<Entity>& entities) {
  Solution& solution = engine.solution();
  const Problem& p = solution.problem();
  const CostModel& costs = solution.costs();
  std::vector<char> done(entities.size(), 0);
  size_t left = entities.size();
  std::vector<std::pair<Wide, int>> order;
  std::vector<char> classFailed(static_cast<size_t>(p.numClasses), 0);
  for (int r = 0; r < solution.numRoutes() && left > 0; ++r) {
    const int vehicleClass = p.vehicleClass[static_cast<size_t>(solution.route(r).vehicle)];
    // A route of a class that could not take any entity will not take one now either.
    if (classFailed[static_cast<size_t>(vehicleClass)]) continue;
    bool extended = false;
    while (left > 0) {
      const Route& route = solution.route(r);
      const int m = static_cast<int>(route.visits.size());
      const int last = route.visits[static_cast<size_t>(m - 2)];
      order.clear();
      for (size_t e = 0; e < entities.size(); ++e)
        if (!done[e]) order.emplace_back(costs.arc(last, entities[e].first), static_cast<int>(e));
      std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      bool appended = false;
      for (const auto& [arcCost, e] : order) {
        const Entity& entity = entities[static_cast<size_t>(e)];
        NewRoute next;
        next.route = r;
        next.part(r, 0, m - 2);
        next.single(entity.first);
        if (entity.second >= 0) next.single(entity.second);
        next.part(r, m - 1, m - 1);
        engine.budget().spend();
        if (!engine.feasible(&next, 1)) continue;
        engine.apply(&next, 1);
        done[static_cast<size_t>(e)] = 1;
        --left;
        appended = extended = true;
        break;
      }
      if (!appended) break;
    }
    if (!extended && solution.route(r).empty()) classFailed[static_cast<size_t>(vehicleClass)] = 1;
  }
}

void parallelCheapestInsertion(MoveEngine& engine, const std::vector<Entity>& entities) {
  Solution& solution = engine.solution();
  const Problem& p = solution.problem();
  Inserter inserter(engine);
  const size_t count = entities.size();
  // Per entity: its best insertion and the route it goes to. An empty route stands for its class.
  std::vector<Insertion> best(count);
  std::vector<int> bestRoute(count, -1);
  std::vector<char> done(count, 0);
  std::vector<int> empty = emptyRoutesByClass(solution);

  auto consider = [&](size_t e, int r) {
    Insertion insertion = inserter.best(entities[e], r);
    if (insertion.found && (!best[e].found || insertion.delta < best[e].delta)) {
      best[e] = insertion;
      bestRoute[e] = r;
    }
  };
  // The open routes and (with newRoutes) one empty route per class; adjacentPairs: see PlacementScan.
  auto evaluateAll = [&](size_t e, bool adjacentPairs = false, bool openRoutes = true, bool newRoutes = true) {
    best[e] = Insertion{};
    bestRoute[e] = -1;
    auto look = [&](int r) {
      if (!adjacentPairs) return consider(e, r);
      Insertion insertion = inserter.best(entities[e], r, true);
      if (insertion.found && (!best[e].found || insertion.delta < best[e].delta)) {
        best[e] = insertion;
        bestRoute[e] = r;
      }
    };
    if (openRoutes)
      for (int r = 0; r < solution.numRoutes(); ++r)
        if (!solution.route(r).empty()) look(r);
    if (newRoutes)
      for (int r : empty)
        if (r >= 0) look(r);
  };
  for (size_t e = 0; e < count; ++e) evaluateAll(e);

  for (;;) {
    // The clock is read at every insertion here: one insertion looks at every entity again.
    if (engine.budget().beyond(1.0)) {
      // Past the budget the entities left go in one after another, cheapest first, each at
      // its cheapest place when its turn comes: one look at every route per entity instead
      // of a new look at the changed route for every entity after every insertion. An entity
      // opens a route only where no open route takes it (one empty route per vehicle class
      // can be thousands), and a pair goes where its two indices can stand together; only
      // where they cannot anywhere are they placed apart (a look at all such places of a
      // long route costs its square).
      std::vector<size_t> left;
      for (size_t e = 0; e < count; ++e)
        if (!done[e]) left.push_back(e);
      std::stable_sort(left.begin(), left.end(), [&](size_t a, size_t b) {
        return best[a].found && (!best[b].found || best[a].delta < best[b].delta);
      });
      for (size_t e : left) {
        const bool pair = entities[e].second >= 0;
        evaluateAll(e, pair, true, false);
        if (!best[e].found) evaluateAll(e, pair, false, true);
        if (!best[e].found && pair) evaluateAll(e);
        if (!best[e].found) continue;
        const bool wasEmpty = solution.route(bestRoute[e]).empty();
        engine.apply(&best[e].route, 1);
        done[e] = 1;
        if (wasEmpty) empty = emptyRoutesByClass(solution);
      }
      return;
    }
    size_t pick = count;
    for (size_t e = 0; e < count; ++e)
      if (!done[e] && best[e].found && (pick == count || best[e].delta < best[pick].delta)) pick = e;
    if (pick == count) break;
    const int r = bestRoute[pick];
    const bool wasEmpty = solution.route(r).empty();
    engine.apply(&best[pick].route, 1);
    done[pick] = 1;
    if (wasEmpty) empty = emptyRoutesByClass(solution);
    const int newEmpty =
        wasEmpty ? empty[static_cast<size_t>(p.vehicleClass[static_cast<size_t>(solution.route(r).vehicle)])] : -1;
    for (size_t e = 0; e < count; ++e) {
      if (done[e]) continue;
      if (bestRoute[e] == r) {
        evaluateAll(e);
      } else {
        consider(e, r);
        if (newEmpty >= 0 && !best[e].found) consider(e, newEmpty);
      }
    }
  }
}

}  // namespace routing
