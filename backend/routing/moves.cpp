/*
 * Prices, checks and applies moves given as new routes, each spelled as a list of pieces of the
 * current ones. A move passes from the cost change to the closed arc table and then to the route
 * checker, and is applied only if it lowers the cost and passes both. When vehicle classes differ
 * and a route fails its check, the same visits are tried on other vehicles: swapped between the
 * two routes, moved to an empty route, or traded with a third. Applying a move also updates the
 * true cost, the touched nodes and the empty route kept per class.
 */
#include "routing/moves.h"

namespace routing {
namespace {

// The table of closed arcs costs numIndices² bytes; larger problems go without it.
constexpr int kClosedArcIndices = 2048;

// Arcs a -> b between customers where, on some checked dimension, leaving a at the start of
// its range and adding the transit passes the end of b's range: no cumuls satisfy both.
std::vector<char> closedArcs(const Problem& p) {
  // An empty table means that nothing is filtered here, and the route checker alone decides. At
  // the limit the table takes 2048 * 2048 bytes, or 4 MiB.
  if (p.numIndices > kClosedArcIndices) return {};
  const size_t n = static_cast<size_t>(p.numIndices);
  std::vector<char> closed(n * n, 0);
  bool any = false;
  for (int dim : p.checkedDims) {
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    for (int a : p.customers)
      for (int b : p.customers) {
        const size_t ia = static_cast<size_t>(a), ib = static_cast<size_t>(b);
        // With lo[a] = 50, a transit of 30 and hi[b] = 70, the earliest value at b is 80, so the
        // arc is closed. The sum is taken in Wide, not in the type of the bounds.
        if (a == b || static_cast<Wide>(d.lo[ia]) + p.transit(dim, a, b) <= static_cast<Wide>(d.hi[ib])) continue;
        closed[ia * n + ib] = 1;
        any = true;
      }
  }
  if (!any) closed.clear();
  return closed;
}

}  // namespace

MoveEngine::MoveEngine(Solution& solution, RouteChecker& checker, Budget& budget)
    : solution_(solution),
      checker_(checker),
      budget_(budget),
      trueCost_(solution.cost()),
      closedArc_(closedArcs(solution.problem())) {
  refreshEmpty();
}

// Looks only at the joints between consecutive pieces, so its cost grows with the number of pieces
// and not with the length of the routes. False does not mean feasible: arcs inside a piece are
// left to the checker.
bool MoveEngine::joinsClosedArc(const NewRoute* routes, int count) const {
  if (closedArc_.empty()) return false;
  const size_t n = static_cast<size_t>(solution_.problem().numIndices);
  for (int k = 0; k < count; ++k) {
    const NewRoute& next = routes[k];
    for (int i = 1; i < next.count; ++i) {
      const size_t a = static_cast<size_t>(solution_.lastOf(next.pieces[static_cast<size_t>(i - 1)]));
      const size_t b = static_cast<size_t>(solution_.firstOf(next.pieces[static_cast<size_t>(i)]));
      // Only customers have entries: start and end indices stay 0.
      if (closedArc_[a * n + b]) return true;
    }
  }
  return false;
}

// Keeps the lowest numbered empty route of each class, or -1 where the class has none.
void MoveEngine::refreshEmpty() {
  const Problem& p = solution_.problem();
  emptyByClass_.assign(static_cast<size_t>(p.numClasses), -1);
  for (int r = 0; r < solution_.numRoutes(); ++r) {
    const size_t c = static_cast<size_t>(p.vehicleClass[static_cast<size_t>(solution_.route(r).vehicle)]);
    if (solution_.route(r).empty() && emptyByClass_[c] < 0) emptyByClass_[c] = r;
  }
}

// New cost minus current cost over the routes named in the move, so a negative result is a gain. A
// route that the move changes but does not list would be missed.
Wide MoveEngine::delta(const NewRoute* routes, int count) const {
  Wide change = 0;
  for (int k = 0; k < count; ++k) {
    change += solution_.pieceCost(routes[k].pieces.data(), routes[k].count);
    change -= solution_.route(routes[k].route).fwd.back();
  }
  return change;
}

bool MoveEngine::feasible(const NewRoute* routes, int count) {
  if (joinsClosedArc(routes, count)) return false;
  for (int k = 0; k < count; ++k) {
    const Route& route = solution_.route(routes[k].route);
    if (!checker_.feasible(solution_, route.vehicle, routes[k].pieces.data(), routes[k].count)) return false;
  }
  return true;
}

// Returns true only after applying a move, which may be a variant on other vehicles rather than
// the one passed in.
bool MoveEngine::improve(const NewRoute* routes, int count) {
  budget_.spend();
  if (delta(routes, count) >= 0) return false;
  // The same arc joins the customers in any vehicle, so no other class is tried either.
  if (joinsClosedArc(routes, count)) return false;
  const bool classes = solution_.problem().numClasses > 1;
  int bad = -1, bads = 0;
  for (int k = 0; k < count; ++k) {
    const Route& route = solution_.route(routes[k].route);
    if (checker_.feasible(solution_, route.vehicle, routes[k].pieces.data(), routes[k].count)) continue;
    // With a single class, another vehicle cannot cure the failure, so the first failing route
    // ends the attempt.
    if (!classes) return false;
    bad = k;
    ++bads;
  }
  if (bads == 0) {
    apply(routes, count);
    return true;
  }
  // Two routes of different classes may trade their vehicles along with the move.
  if (count == 2 && classOf(routes[0].route) != classOf(routes[1].route) && swapVehicles(routes)) return true;
  // The two fallbacks below replace the vehicle of one route only, so they cannot help when two
  // routes fail. From here on, bad is the only failing route.
  if (bads > 1) return false;
  return rehome(routes, count, bad) || trade(routes, count, bad);
}

int MoveEngine::classOf(int route) const {
  return solution_.problem().vehicleClass[static_cast<size_t>(solution_.route(route).vehicle)];
}

// Respells content so that it runs between target's start and end. The content must begin with a
// forward piece from position 0 of a route and finish with a forward piece reaching a route's last
// position, so that those two visits can be cut off; any other shape returns false.
bool MoveEngine::onVehicleOf(const NewRoute& content, int target, NewRoute& out) const {
  if (content.count < 2 || content.count > 6) return false;
  const Piece& first = content.pieces[0];
  const Piece& last = content.pieces[static_cast<size_t>(content.count - 1)];
  if (first.route < 0 || first.reversed || first.from != 0) return false;
  if (last.route < 0 || last.reversed) return false;
  const int lastSize = static_cast<int>(solution_.route(last.route).visits.size());
  if (last.to != lastSize - 1) return false;
  const int targetSize = static_cast<int>(solution_.route(target).visits.size());
  out = NewRoute{};
  out.route = target;
  out.part(target, 0, 0);
  out.part(first.route, 1, first.to);
  for (int i = 1; i + 1 < content.count; ++i)
    out.pieces[static_cast<size_t>(out.count++)] = content.pieces[static_cast<size_t>(i)];
  // The end visit is left out: in a route of 6 visits the last position is 5, so this piece stops
  // at 4.
  out.part(last.route, last.from, lastSize - 2);
  out.part(target, targetSize - 1, targetSize - 1);
  return true;
}

bool MoveEngine::swapVehicles(const NewRoute* routes) {
  budget_.spend();
  NewRoute next[2];
  if (!onVehicleOf(routes[0], routes[1].route, next[0]) || !onVehicleOf(routes[1], routes[0].route, next[1]))
    return false;
  if (delta(next, 2) >= 0 || !feasible(next, 2)) return false;
  apply(next, 2);
  return true;
}

// Tries the non-empty routes of other classes in index order and takes the first trade that gains
// and is feasible. Routes already in the move are skipped, since a route may be rewritten only
// once per move.
bool MoveEngine::trade(const NewRoute* routes, int count, int bad) {
  const int own = routes[bad].route;
  const int ownClass = classOf(own);
  for (int r = 0; r < solution_.numRoutes(); ++r) {
    const Route& other = solution_.route(r);
    if (other.empty() || classOf(r) == ownClass) continue;
    bool involved = false;
    for (int k = 0; k < count; ++k) involved = involved || routes[k].route == r;
    if (involved) continue;
    if (budget_.exhausted()) return false;
    budget_.spend();
    // The move's content of the bad route goes to r's vehicle and r's visits to its own.
    NewRoute next[3];
    // The list ends up with count + 1 routes: the good ones, r and the bad route's own. Its three
    // places therefore allow a count of at most 2.
    int n = 0;
    for (int k = 0; k < count; ++k)
      if (k != bad) next[n++] = routes[k];
    NewRoute whole;
    whole.route = r;
    // Cut in two because onVehicleOf refuses content of fewer than two pieces.
    whole.part(r, 0, 0);
    whole.part(r, 1, static_cast<int>(other.visits.size()) - 1);
    if (!onVehicleOf(routes[bad], r, next[n]) || !onVehicleOf(whole, own, next[n + 1])) return false;
    n += 2;
    if (delta(next, n) >= 0 || !feasible(next, n)) continue;
    apply(next, n);
    return true;
  }
  return false;
}

// Moves the bad route's new content to an empty route of another class and leaves its own route
// empty. The first class that gains and is feasible wins, not the cheapest.
bool MoveEngine::rehome(const NewRoute* routes, int count, int bad) {
  const Problem& p = solution_.problem();
  const int own = routes[bad].route;
  const int ownClass = classOf(own);
  const int ownSize = static_cast<int>(solution_.route(own).visits.size());
  for (int c = 0; c < p.numClasses; ++c) {
    // Thousands of vehicle classes make this one look long: the budget ends it between classes.
    if (c > 0 && budget_.exhausted()) return false;
    const int target = emptyByClass_[static_cast<size_t>(c)];
    if (c == ownClass || target < 0) continue;
    bool involved = false;
    for (int k = 0; k < count; ++k) involved = involved || routes[k].route == target;
    if (involved) continue;
    NewRoute next[3];
    int n = 0;
    for (int k = 0; k < count; ++k)
      if (k != bad) next[n++] = routes[k];
    // The test depends on the shape of the content, not on the target, so a failure here would
    // repeat for every class.
    if (!onVehicleOf(routes[bad], target, next[n++])) return false;
    NewRoute& emptied = next[n++];
    emptied.route = own;
    emptied.part(own, 0, 0);
    emptied.part(own, ownSize - 1, ownSize - 1);
    if (delta(next, n) >= 0) continue;
    if (!feasible(next, n)) continue;
    apply(next, n);
    return true;
  }
  return false;
}

// All new routes are spelled out before any is stored. Pieces refer to positions in the current
// routes, so storing the first result early would change what the second one reads.
void MoveEngine::apply(const NewRoute* routes, int count) {
  const Problem& p = solution_.problem();
  touched_.clear();
  for (int k = 0; k < count; ++k) {
    const NewRoute& next = routes[k];
    for (int i = 0; i < next.count; ++i) {
      touched_.push_back(solution_.firstOf(next.pieces[static_cast<size_t>(i)]));
      touched_.push_back(solution_.lastOf(next.pieces[static_cast<size_t>(i)]));
    }
    std::vector<int>& visits = spelled_[static_cast<size_t>(k)];
    solution_.spell(next.pieces.data(), next.count, visits);
    // A piece may carry another vehicle's start or end of the same class: each route keeps its own.
    const int vehicle = solution_.route(next.route).vehicle;
    visits.front() = p.startOf[static_cast<size_t>(vehicle)];
    visits.back() = p.endOf[static_cast<size_t>(vehicle)];
  }
  bool emptiness = false;
  for (int k = 0; k < count; ++k) {
    const bool wasEmpty = solution_.route(routes[k].route).empty();
    // Uses each route's own cost field, not the prefix sums that delta prices with, so trueCost_
    // can change by a different amount than delta gave.
    trueCost_ -= solution_.route(routes[k].route).cost;
    solution_.setRoute(routes[k].route, spelled_[static_cast<size_t>(k)]);
    trueCost_ += solution_.route(routes[k].route).cost;
    emptiness = emptiness || wasEmpty != solution_.route(routes[k].route).empty();
  }
  // Needed when a route empties or gains its first visits, or rehome could be sent to a route that
  // is no longer empty.
  if (emptiness) refreshEmpty();
}

}  // namespace routing
