// Relocate and or-opt: a chain of 1 to 3 visits moved next to a neighbour, forward or reversed.
#include "routing/localSearch.h"

namespace routing {

bool LocalSearch::moveChain(int a_route, int a, int b, bool reversed, int target, int after) {
  const Route& A = solution_.route(a_route);
  const int mA = static_cast<int>(A.visits.size());
  if (a < 1 || b > mA - 2 || a > b) return false;
  if (a_route != target) {
    if (!chainIsClosed(a_route, a, b)) return false;
    const Route& B = solution_.route(target);
    const int mB = static_cast<int>(B.visits.size());
    if (after < 0 || after > mB - 2) return false;
    const size_t x = static_cast<size_t>(after);
    const int first = A.visits[static_cast<size_t>(reversed ? b : a)];
    const int last = A.visits[static_cast<size_t>(reversed ? a : b)];
    const Wide delta = arc(A.visits[static_cast<size_t>(a - 1)], A.visits[static_cast<size_t>(b + 1)]) -
                       along(A, a - 1, b + 1, false) + arc(B.visits[x], first) + along(A, a, b, reversed) +
                       arc(last, B.visits[x + 1]) - along(B, after, after + 1, false);
    if (worthless(delta)) return false;
    NewRoute next[2];
    next[0].route = a_route;
    next[0].part(a_route, 0, a - 1);
    next[0].part(a_route, b + 1, mA - 1);
    next[1].route = target;
    next[1].part(target, 0, after);
    next[1].part(a_route, a, b, reversed);
    next[1].part(target, after + 1, mB - 1);
    return engine_.improve(next, 2);
  }
  if (after >= a - 1 && after <= b) return false;
  if (after < 0 || after > mA - 2) return false;
  {
    // The same arcs change on either side: (a-1, a), (b, b+1) and (after, after+1) leave.
    const std::vector<int>& v = A.visits;
    const size_t x = static_cast<size_t>(after);
    const int first = v[static_cast<size_t>(reversed ? b : a)], last = v[static_cast<size_t>(reversed ? a : b)];
    const Wide delta = arc(v[static_cast<size_t>(a - 1)], v[static_cast<size_t>(b + 1)]) + arc(v[x], first) +
                       arc(last, v[x + 1]) + along(A, a, b, reversed) - along(A, a - 1, a, false) -
                       along(A, a, b + 1, false) - along(A, after, after + 1, false);
    if (worthless(delta)) return false;
  }
  NewRoute next[1];
  next[0].route = a_route;
  if (after < a - 1) {
    next[0].part(a_route, 0, after);
    next[0].part(a_route, a, b, reversed);
    next[0].part(a_route, after + 1, a - 1);
    next[0].part(a_route, b + 1, mA - 1);
  } else {
    next[0].part(a_route, 0, a - 1);
    next[0].part(a_route, b + 1, after);
    next[0].part(a_route, a, b, reversed);
    next[0].part(a_route, after + 1, mA - 1);
  }
  return engine_.improve(next, 1);
}

bool LocalSearch::chainMoves(int u, int v) {
  const int A = solution_.routeOf(u), i = solution_.posOf(u);
  const int B = solution_.routeOf(v), j = solution_.posOf(v);
  for (int length = 1; length <= 3; ++length) {
    // v -> u: the chain follows v, starting with u.
    if (moveChain(A, i, i + length - 1, false, B, j)) return true;
    if (length > 1 && moveChain(A, i - length + 1, i, true, B, j)) return true;
    // u -> v: the chain precedes v, ending with u.
    if (moveChain(A, i - length + 1, i, false, B, j - 1)) return true;
    if (length > 1 && moveChain(A, i, i + length - 1, true, B, j - 1)) return true;
  }
  return false;
}

bool LocalSearch::intoEmptyRoute(int u) {
  if (problem_.partner[static_cast<size_t>(u)] >= 0) return false;
  const int A = solution_.routeOf(u), i = solution_.posOf(u);
  const Route& route = solution_.route(A);
  const int mA = static_cast<int>(route.visits.size());
  for (int c = 0; c < problem_.numClasses; ++c) {
    // Thousands of vehicle classes make this one look long: the budget ends it between classes.
    if (c > 0 && engine_.budget().exhausted()) return false;
    if (route.customers() == 1 && problem_.vehicleClass[static_cast<size_t>(route.vehicle)] == c) continue;
    const int E = emptyRouteOfClass(c);
    if (E < 0) continue;
    NewRoute next[2];
    next[0].route = A;
    next[0].part(A, 0, i - 1);
    next[0].part(A, i + 1, mA - 1);
    next[1].route = E;
    next[1].part(E, 0, 0);
    next[1].single(u);
    next[1].part(E, 1, 1);
    if (engine_.improve(next, 2)) return true;
  }
  return false;
}

}  // namespace routing
