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
  const Route& rA = solution_.route(A);
  const Route& rB = solution_.route(B);
  const int mA = static_cast<int>(rA.visits.size());
  const int mB = static_cast<int>(rB.visits.size());
  auto at = [](const Route& route, int k) { return route.visits[static_cast<size_t>(k)]; };
  auto leaving = [](const Route& route, int k) { return along(route, k, k + 1, false); };  // the arc after k
  // A's visits a1..b1 and B's visits a2..b2 change places: four arcs leave, four come in,
  // the chains keep their inner arcs. Each direction has two of each that do not depend on
  // the chain lengths.
  auto swapChains = [&](int a1, int b1, int a2, int b2, Wide delta) {
    if (!chainIsClosed(A, a1, b1) || !chainIsClosed(B, a2, b2)) return false;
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
  // v -> u: u's chain goes after v, the chain after v goes to u's place.
  const Wide afterV =
      j + 1 <= mB - 2 ? arc(at(rA, i - 1), at(rB, j + 1)) + arc(v, u) - leaving(rA, i - 1) - leaving(rB, j) : 0;
  // u -> v: u's chain goes before v, the chain before v goes to u's place.
  const Wide beforeV =
      j - 1 >= 1 ? arc(u, v) + arc(at(rB, j - 1), at(rA, i + 1)) - leaving(rA, i) - leaving(rB, j - 1) : 0;
  for (int l1 = 1; l1 <= 3; ++l1)
    for (int l2 = 1; l2 <= 3; ++l2) {
      const int b1 = i + l1 - 1, b2 = j + l2;
      if (b1 <= mA - 2 && b2 <= mB - 2 &&
          swapChains(i, b1, j + 1, b2,
                     afterV + arc(at(rB, b2), at(rA, b1 + 1)) + arc(at(rA, b1), at(rB, b2 + 1)) - leaving(rA, b1) -
                         leaving(rB, b2)))
        return true;
      const int a1 = i - l1 + 1, a2 = j - l2;
      if (a1 >= 1 && a2 >= 1 &&
          swapChains(a1, i, a2, j - 1,
                     beforeV + arc(at(rA, a1 - 1), at(rB, a2)) + arc(at(rB, a2 - 1), at(rA, a1)) - leaving(rA, a1 - 1) -
                         leaving(rB, a2 - 1)))
        return true;
    }
  return false;
}

}  // namespace routing
