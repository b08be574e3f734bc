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

  candidates_.clear();
  NewRoute next[2];
  next[0] = without;
  for (int B : targets) {
    const int mB = static_cast<int>(solution_.route(B).visits.size());
    for (int order = 0; order < (ordered ? 1 : 2); ++order) {
      const int first = order == 0 ? x : y, second = order == 0 ? y : x;
      for (int i = 0; i <= mB - 2; ++i)
        for (int k = i; k <= mB - 2; ++k) {
          next[1] = NewRoute{};
          next[1].route = B;
          next[1].part(B, 0, i);
          next[1].single(first);
          next[1].part(B, i + 1, k);
          next[1].single(second);
          next[1].part(B, k + 1, mB - 1);
          engine_.budget().spend();
          const Wide change = engine_.delta(next, 2);
          if (change < 0) candidates_.emplace_back(change, next[1]);
        }
    }
  }
  std::stable_sort(candidates_.begin(), candidates_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& candidate : candidates_) {
    next[1] = candidate.second;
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
