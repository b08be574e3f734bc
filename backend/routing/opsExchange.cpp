// Exchange of two visits, and cross-exchange of two chains of 1 to 3 visits between routes.
#include "routing/localSearch.h"

namespace routing {

bool LocalSearch::exchange(int u, int v) {
  const int A = solution_.routeOf(u), B = solution_.routeOf(v);
  int i = solution_.posOf(u), j = solution_.posOf(v);
  if (A != B) {
    if (problem_.partner[static_cast<size_t>(u)] >= 0 || problem_.partner[static_cast<size_t>(v)] >= 0) return false;
    const int mA = static_cast<int>(solution_.route(A).visits.size());
    const int mB = static_cast<int>(solution_.route(B).visits.size());
    const Route& rA = solution_.route(A);
    const Route& rB = solution_.route(B);
    const size_t si = static_cast<size_t>(i), sj = static_cast<size_t>(j);
    const Wide delta = arc(rA.visits[si - 1], v) + arc(v, rA.visits[si + 1]) - along(rA, i - 1, i + 1, false) +
                       arc(rB.visits[sj - 1], u) + arc(u, rB.visits[sj + 1]) - along(rB, j - 1, j + 1, false);
    if (worthless(delta)) return false;
    NewRoute next[2];
    next[0].route = A;
    next[0].part(A, 0, i - 1);
    next[0].single(v);
    next[0].part(A, i + 1, mA - 1);
    next[1].route = B;
    next[1].part(B, 0, j - 1);
    next[1].single(u);
    next[1].part(B, j + 1, mB - 1);
    return engine_.improve(next, 2);
  }
  if (i > j) std::swap(i, j), std::swap(u, v);
  if (j == i + 1) return false;  // the same as moving one of them: left to the chain moves
  const int m = static_cast<int>(solution_.route(A).visits.size());
  {
    // j > i + 1: the four arcs around u and v are distinct.
    const Route& r = solution_.route(A);
    const size_t si = static_cast<size_t>(i), sj = static_cast<size_t>(j);
    const Wide delta = arc(r.visits[si - 1], v) + arc(v, r.visits[si + 1]) - along(r, i - 1, i + 1, false) +
                       arc(r.visits[sj - 1], u) + arc(u, r.visits[sj + 1]) - along(r, j - 1, j + 1, false);
    if (worthless(delta)) return false;
  }
  NewRoute next[1];
  next[0].route = A;
  next[0].part(A, 0, i - 1);
  next[0].single(v);
  next[0].part(A, i + 1, j - 1);
  next[0].single(u);
  next[0].part(A, j + 1, m - 1);
  return engine_.improve(next, 1);
}

bool LocalSearch::crossExchange(int u, int v) {
  const int A = solution_.routeOf(u), i = solution_.posOf(u);
  const int B = solution_.routeOf(v), j = solution_.posOf(v);
  const int mA = static_cast<int>(solution_.route(A).visits.size());
  const int mB = static_cast<int>(solution_.route(B).visits.size());
  auto swapChains = [&](int a1, int b1, int a2, int b2) {
    if (a1 < 1 || b1 > mA - 2 || a2 < 1 || b2 > mB - 2) return false;
    if (!chainIsClosed(A, a1, b1) || !chainIsClosed(B, a2, b2)) return false;
    const Route& rA = solution_.route(A);
    const Route& rB = solution_.route(B);
    auto at = [](const Route& route, int k) { return route.visits[static_cast<size_t>(k)]; };
    const Wide delta = arc(at(rA, a1 - 1), at(rB, a2)) + along(rB, a2, b2, false) + arc(at(rB, b2), at(rA, b1 + 1)) -
                       along(rA, a1 - 1, b1 + 1, false) + arc(at(rB, a2 - 1), at(rA, a1)) + along(rA, a1, b1, false) +
                       arc(at(rA, b1), at(rB, b2 + 1)) - along(rB, a2 - 1, b2 + 1, false);
    if (worthless(delta)) return false;
    NewRoute next[2];
    next[0].route = A;
    next[0].part(A, 0, a1 - 1);
    next[0].part(B, a2, b2);
    next[0].part(A, b1 + 1, mA - 1);
    next[1].route = B;
    next[1].part(B, 0, a2 - 1);
    next[1].part(A, a1, b1);
    next[1].part(B, b2 + 1, mB - 1);
    return engine_.improve(next, 2);
  };
  for (int l1 = 1; l1 <= 3; ++l1)
    for (int l2 = 1; l2 <= 3; ++l2) {
      // v -> u: u's chain goes after v, the chain after v goes to u's place.
      if (swapChains(i, i + l1 - 1, j + 1, j + l2)) return true;
      // u -> v: u's chain goes before v, the chain before v goes to u's place.
      if (swapChains(i - l1 + 1, i, j - l2, j - 1)) return true;
    }
  return false;
}

}  // namespace routing
