// Pickup and delivery: a pair relocated to the best positions of another route, and two
// pairs of two routes exchanged in place.
#include <algorithm>

#include "routing/localSearch.h"

namespace routing {

bool LocalSearch::pairRelocate(int u) {
  const int partner = problem_.partner[static_cast<size_t>(u)];
  const int A = solution_.routeOf(u);
  int x = u, y = partner;
  if (solution_.posOf(x) > solution_.posOf(y)) std::swap(x, y);
  const int px = solution_.posOf(x), py = solution_.posOf(y);
  const int mA = static_cast<int>(solution_.route(A).visits.size());
  const bool ordered = problem_.ordered[static_cast<size_t>(u)] != 0;

  NewRoute without;
  without.route = A;
  without.part(A, 0, px - 1);
  without.part(A, px + 1, py - 1);
  without.part(A, py + 1, mA - 1);

  std::vector<int> targets;
  for (int w : {x, y})
    for (int v : neighbours_.of(w))
      if (solution_.placed(v)) {
        const int r = solution_.routeOf(v);
        if (r != A && std::find(targets.begin(), targets.end(), r) == targets.end()) targets.push_back(r);
      }
  const bool alone = solution_.route(A).customers() == 2;
  for (int c = 0; c < problem_.numClasses; ++c) {
    if (alone && problem_.vehicleClass[static_cast<size_t>(solution_.route(A).vehicle)] == c) continue;
    const int e = emptyRouteOfClass(c);
    if (e >= 0) targets.push_back(e);
  }

  // Every place the dimensions allow in every target route, cheapest first; the emptied
  // route and cumul constraints are checked on the few that lower the cost. Without cumul
  // constraints between indices a target's other places pass or fail that check with its
  // cheapest one, so each target offers only that.
  const Wide removal = engine_.delta(&without, 1);
  const Entity entity{x, y, ordered};
  moves_.clear();
  const bool cheapestOnly = problem_.differences.empty();
  for (int B : targets) {
    Placement at{};
    if (cheapestOnly) {
      if (scan_.cheapest(entity, B, at) && removal + at.delta < 0) moves_.push_back({removal + at.delta, B, at});
      continue;
    }
    for (const Placement& place : scan_.scan(entity, B))
      if (removal + place.delta < 0) moves_.push_back({removal + place.delta, B, place});
  }
  std::stable_sort(moves_.begin(), moves_.end(),
                   [](const PairMove& p, const PairMove& q) { return p.delta < q.delta; });
  NewRoute next[2];
  next[0] = without;
  for (const PairMove& move : moves_) {
    next[1] = placed(move.route, static_cast<int>(solution_.route(move.route).visits.size()), entity, move.at);
    if (engine_.feasible(next, 2)) {
      engine_.apply(next, 2);
      return true;
    }
    if (engine_.budget().exhausted()) return false;
  }
  return false;
}

bool LocalSearch::pairExchange(int u, int v) {
  const int pu = problem_.partner[static_cast<size_t>(u)], pv = problem_.partner[static_cast<size_t>(v)];
  if (pv < 0) return false;
  const int A = solution_.routeOf(u), B = solution_.routeOf(v);
  if (A == B) return false;
  // Positions in route order; each pair takes the other's two places.
  int x1 = u, y1 = pu, x2 = v, y2 = pv;
  if (solution_.posOf(x1) > solution_.posOf(y1)) std::swap(x1, y1);
  if (solution_.posOf(x2) > solution_.posOf(y2)) std::swap(x2, y2);
  auto fill = [&](NewRoute& next, int r, int a, int b, int first, int second) {
    const int m = static_cast<int>(solution_.route(r).visits.size());
    const int pa = solution_.posOf(a), pb = solution_.posOf(b);
    next.route = r;
    next.part(r, 0, pa - 1);
    next.single(first);
    next.part(r, pa + 1, pb - 1);
    next.single(second);
    next.part(r, pb + 1, m - 1);
  };
  NewRoute next[2];
  fill(next[0], A, x1, y1, x2, y2);
  fill(next[1], B, x2, y2, x1, y1);
  return engine_.improve(next, 2);
}

}  // namespace routing
