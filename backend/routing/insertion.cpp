/*
 * Finds where a customer or a pair can go into a route at the least added search cost.
 * PlacementScan tries positions on a VisitSegments summary of the route, which decides what the
 * dimensions allow, and Inserter::best turns the winning Placement into a NewRoute through placed.
 * When the problem has differences, that summary does not settle feasibility, so best sorts the
 * listed placements and asks the engine about them until one passes. The work is charged to the
 * engine's budget.
 */
#include "routing/insertion.h"

#include <algorithm>
#include <climits>

namespace routing {

std::vector<Entity> makeEntities(const Problem& p) {
  std::vector<Entity> entities;
  // A pair is met twice here, once per partner, but must be listed once: an ordered pair at its
  // first index, an unordered one at the smaller index.
  for (int c : p.customers) {
    const int partner = p.partner[static_cast<size_t>(c)];
    if (partner < 0) {
      entities.push_back({c, -1, false});
    } else if (p.ordered[static_cast<size_t>(c)]) {
      if (p.pairFirst[static_cast<size_t>(c)]) entities.push_back({c, partner, true});
    } else if (c < partner) {
      entities.push_back({c, partner, false});
    }
  }
  return entities;
}

NewRoute placed(int r, int routeSize, const Entity& entity, const Placement& at) {
  const int a = at.swapped ? entity.second : entity.first;
  const int b = at.swapped ? entity.first : entity.second;
  NewRoute next;
  next.route = r;
  next.part(r, 0, at.i);
  next.single(a);
  if (b >= 0) {
    // With i == k this range is empty and b follows a directly. For routeSize 5, i = 1 and k = 2
    // the result is visits 0-1, a, visit 2, b, visits 3-4.
    next.part(r, at.i + 1, at.k);
    next.single(b);
  }
  next.part(r, (b >= 0 ? at.k : at.i) + 1, routeSize - 1);
  return next;
}

// The returned list is a member that the next scan clears, so a caller that needs it longer must
// copy it.
const std::vector<Placement>& PlacementScan::scan(const Entity& entity, int r, bool adjacentPairs) {
  const Solution& solution = engine_.solution();
  const CostModel& c = solution.costs();
  const Route& route = solution.route(r);
  const std::vector<int>& v = route.visits;
  const int m = static_cast<int>(v.size());
  placements_.clear();
  segments_.use(route);
  if (entity.second < 0) {
    const int x = entity.first;
    engine_.budget().spend(m - 1);
    // The last visit has no successor, so i stops at m - 2 and nothing is placed behind the
    // route's end.
    for (int i = 0; i <= m - 2; ++i) {
      if (!segments_.singleFeasible(i, x)) continue;
      const int a = v[static_cast<size_t>(i)], b = v[static_cast<size_t>(i + 1)];
      placements_.push_back({c.arc(a, x) + c.arc(x, b) - c.arc(a, b), i, i, false});
    }
    return placements_;
  }
  for (int order = 0; order < (entity.ordered ? 1 : 2); ++order) {
    const int x = order == 0 ? entity.first : entity.second;
    const int y = order == 0 ? entity.second : entity.first;
    // Positions with i <= k: for m = 5 there are 4 values of i and 4 * 5 / 2 = 10 combinations.
    engine_.budget().spend(adjacentPairs ? m - 1 : static_cast<int64_t>(m - 1) * m / 2);
    for (int i = 0; i <= m - 2; ++i)
      segments_.pairScan(
          i, x, y,
          [&](int k) {
            const int a = v[static_cast<size_t>(i)], b = v[static_cast<size_t>(i + 1)];
            Wide change;
            if (i == k) {
              // Side by side, x and y replace the single arc a-b by three arcs; apart, they are
              // two separate detours, the second on the arc d-f.
              change = c.arc(a, x) + c.arc(x, y) + c.arc(y, b) - c.arc(a, b);
            } else {
              const int d = v[static_cast<size_t>(k)], f = v[static_cast<size_t>(k + 1)];
              change = c.arc(a, x) + c.arc(x, b) - c.arc(a, b) + c.arc(d, y) + c.arc(y, f) - c.arc(d, f);
            }
            placements_.push_back({change, i, k, order == 1});
          },
          adjacentPairs ? i : INT_MAX);
  }
  return placements_;
}

bool PlacementScan::cheapest(const Entity& entity, int r, Placement& out, const std::vector<char>& blocked) {
  const Solution& solution = engine_.solution();
  const CostModel& c = solution.costs();
  const Route& route = solution.route(r);
  const std::vector<int>& v = route.visits;
  const int m = static_cast<int>(v.size());
  segments_.use(route);
  bool found = false;
  if (entity.second < 0) {
    const int x = entity.first;
    engine_.budget().spend(m - 1);
    for (int i = 0; i <= m - 2; ++i) {
      if ((!blocked.empty() && blocked[static_cast<size_t>(i)]) || !segments_.singleFeasible(i, x)) continue;
      const int a = v[static_cast<size_t>(i)], b = v[static_cast<size_t>(i + 1)];
      const Wide change = c.arc(a, x) + c.arc(x, b) - c.arc(a, b);
      // The strict comparison keeps the first of equal placements.
      if (!found || change < out.delta) out = {change, i, i, false};
      found = true;
    }
    return found;
  }
  int64_t tried = 0;
  found = cheapestPair(segments_, c, entity, blocked, tried, out);
  engine_.budget().spend(tried);
  return found;
}

bool cheapestPair(const VisitSegments& segments, const CostModel& costs, const Entity& pair,
                  const std::vector<char>& blocked, int64_t& tried, Placement& out) {
  bool found = false;
  for (int order = 0; order < (pair.ordered ? 1 : 2); ++order) {
    const PairChoice choice = order == 0 ? segments.cheapestPair(costs, pair.first, pair.second, blocked, tried)
                                         : segments.cheapestPair(costs, pair.second, pair.first, blocked, tried);
    if (choice.found && (!found || choice.delta < out.delta)) {
      out = {choice.delta, choice.i, choice.k, order == 1};
      found = true;
    }
  }
  return found;
}

Insertion Inserter::best(const Entity& entity, int r, bool adjacentPairs) {
  Insertion result;
  const int m = static_cast<int>(engine_.solution().route(r).visits.size());
  if (!adjacentPairs && engine_.solution().problem().differences.empty()) {
    // The dimensions decide: the cheapest, the first of equal ones.
    Placement at{};
    if (!scan_.cheapest(entity, r, at)) return result;
    result.found = true;
    result.delta = at.delta;
    result.route = placed(r, m, entity, at);
    return result;
  }
  const std::vector<Placement>& placements = scan_.scan(entity, r, adjacentPairs);
  if (placements.empty()) return result;
  if (engine_.solution().problem().differences.empty()) {
    // The dimensions decide: the cheapest, the first of equal ones.
    const Placement* best = &placements.front();
    for (const Placement& at : placements)
      if (at.delta < best->delta) best = &at;
    result.found = true;
    result.delta = best->delta;
    result.route = placed(r, m, entity, *best);
    return result;
  }
  sorted_ = placements;
  // Stable, so equal costs stay in scan order; the first placement the engine accepts is then the
  // cheapest feasible one and the loop can stop.
  std::stable_sort(sorted_.begin(), sorted_.end(),
                   [](const Placement& x, const Placement& y) { return x.delta < y.delta; });
  for (const Placement& at : sorted_) {
    const NewRoute next = placed(r, m, entity, at);
    if (engine_.feasible(&next, 1)) {
      result.found = true;
      result.delta = at.delta;
      result.route = next;
      break;
    }
  }
  return result;
}

}  // namespace routing
