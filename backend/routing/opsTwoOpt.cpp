// 2-opt inside a route (reversing the visits between two neighbours) and 2-opt* between
// routes (exchanging their tails).
#include <algorithm>

#include "routing/localSearch.h"

namespace routing {

// Expects two customers of one route, in either order. The pieces reach from x - 1 to y + 1, so a
// start or end index would run off the visits.
bool LocalSearch::twoOpt(int u, int v) {
  const int A = solution_.routeOf(u);
  const int x = std::min(solution_.posOf(u), solution_.posOf(v));
  const int y = std::max(solution_.posOf(u), solution_.posOf(v));
  const int m = static_cast<int>(solution_.route(A).visits.size());
  const Route& r = solution_.route(A);
  auto at = [&r](int k) { return r.visits[static_cast<size_t>(k)]; };
  // With x = 1 and y = 4 in seven visits the order becomes 0 1 4 3 2 5 6. For neighbours the
  // pieces would give back the same route.
  if (x + 1 < y && !worthless(arc(at(x), at(y)) + arc(at(x + 1), at(y + 1)) + along(r, x + 1, y, true) -
                              along(r, x, y + 1, false))) {  // x -> y becomes an arc
    NewRoute next[1];
    next[0].route = A;
    next[0].part(A, 0, x);
    next[0].part(A, x + 1, y, true);
    next[0].part(A, y + 1, m - 1);
    if (engine_.improve(next, 1)) return true;
  }
  // The same x and y now give 0 3 2 1 4 5 6.
  if (x < y - 1 && !worthless(arc(at(x - 1), at(y - 1)) + arc(at(x), at(y)) + along(r, x, y - 1, true) -
                              along(r, x - 1, y, false))) {  // x -> y as well, keeping y in place
    NewRoute next[1];
    next[0].route = A;
    next[0].part(A, 0, x - 1);
    next[0].part(A, x, y - 1, true);
    next[0].part(A, y, m - 1);
    if (engine_.improve(next, 1)) return true;
  }
  return false;
}

bool LocalSearch::twoOptStar(int u, int v) {
  const int A = solution_.routeOf(u), i = solution_.posOf(u);
  const int B = solution_.routeOf(v), j = solution_.posOf(v);
  const int mA = static_cast<int>(solution_.route(A).visits.size());
  const int mB = static_cast<int>(solution_.route(B).visits.size());
  const bool same = sameClass(A, B);
  // A keeps visits 0..ca and takes B's visits after cb; B the other way round.
  auto tails = [&](int ca, int cb) {
    if (ca < 0 || cb < 0 || ca > mA - 2 || cb > mB - 2) return false;
    // Both tails hold no customer here, so nothing would move.
    if (ca == mA - 2 && cb == mB - 2) return false;
    // Between interchangeable vehicles, cutting both right after the start only swaps whole
    // routes; between different classes that can pay off.
    if (ca == 0 && cb == 0 && same) return false;
    // Two new arcs against two old ones settle the cost only when each tail can take its end visit
    // along.
    if (same) {
      const Route& rA = solution_.route(A);
      const Route& rB = solution_.route(B);
      const size_t sa = static_cast<size_t>(ca), sb = static_cast<size_t>(cb);
      const Wide delta = arc(rA.visits[sa], rB.visits[sb + 1]) + arc(rB.visits[sb], rA.visits[sa + 1]) -
                         along(rA, ca, ca + 1, false) - along(rB, cb, cb + 1, false);
      if (worthless(delta)) return false;
    }
    NewRoute next[2];
    next[0].route = A;
    next[1].route = B;
    next[0].part(A, 0, ca);
    next[1].part(B, 0, cb);
    if (same) {
      next[0].part(B, cb + 1, mB - 1);
      next[1].part(A, ca + 1, mA - 1);
    } else {
      // Each route keeps its own end. With cb == mB - 2 this piece is empty: mB = 5 and cb = 3
      // give 4 to 3.
      next[0].part(B, cb + 1, mB - 2);
      next[0].part(A, mA - 1, mA - 1);
      next[1].part(A, ca + 1, mA - 2);
      next[1].part(B, mB - 1, mB - 1);
    }
    return engine_.improve(next, 2);
  };
  if (tails(i, j - 1)) return true;  // u -> v
  return tails(i - 1, j);            // v -> u
}

}  // namespace routing
