/*
 * Improves a set of vehicle routes by local moves on distance plus priced excess load plus priced
 * time warp, the time gone back to still meet a window that was missed. run loads the routes into
 * linked lists and calls descend, which tries moves of a customer u around nearby customers v and
 * exchanges between routes. A move prices itself from distances cached by setU and setV and from
 * route sums kept by update; when it gains, it relinks nodes and calls applied, which refreshes
 * the routes it touched. Move counts stamped on routes and customers let later rounds skip
 * unchanged ones.
 */
#include "routing/loadSearch.h"

#include <algorithm>
#include <limits>

namespace routing {
namespace {

// A move must gain at least this much: costs are sums of whole arcs, so this only keeps
// rounding from cycling.
constexpr double kGain = 1e-6;

}  // namespace

// Each route is closed over depot 0; an empty one adds nothing, not even an arc from the depot to
// itself.
double routesDistance(const LoadModel& model, const LoadRoutes& routes) {
  double total = 0;
  for (const std::vector<int>& route : routes) {
    int last = 0;
    for (int c : route) {
      total += model.d(last, c);
      last = c;
    }
    if (!route.empty()) total += model.d(last, 0);
  }
  return total;
}

// Summed per route, so spare room in one does not offset overload in another: with capacity 10,
// loads of 13 and 6 give 3.
int64_t routesExcess(const LoadModel& model, const LoadRoutes& routes) {
  int64_t excess = 0;
  for (const std::vector<int>& route : routes) {
    int64_t load = 0;
    for (int c : route) load += model.demand[static_cast<size_t>(c)];
    excess += std::max<int64_t>(0, load - model.capacity);
  }
  return excess;
}

// Joins the visits one by one onto the depot's opening segment, with the travel time between them.
// The route's end has a window of its own, apart from the start's.
int64_t routesWarp(const LoadModel& model, const LoadRoutes& routes) {
  if (!model.windowed()) return 0;
  int64_t warp = 0;
  for (const std::vector<int>& route : routes) {
    if (route.empty()) continue;
    WarpSegment s = WarpSegment::visit(model.open[0], model.close[0]);
    int last = 0;
    for (int c : route) {
      s = join(s, model.t(last, c),
               WarpSegment::visit(model.open[static_cast<size_t>(c)], model.close[static_cast<size_t>(c)]));
      last = c;
    }
    warp += join(s, model.t(last, 0), WarpSegment::visit(model.endOpen, model.endClose)).warp;
  }
  return warp;
}

LoadSearch::LoadSearch(const LoadModel& model, Rng& rng, Budget& budget)
    : model_(model),
      rng_(rng),
      budget_(budget),
      n_(model.customers),
      routes_(model.routes),
      windowed_(model.windowed()),
      stretches_(windowed_ ? model.routes : 0) {
  // One slot for depot 0, one per customer 1 to n_, and a start and an end node for each route: 7
  // customers and 2 routes need 12 slots.
  const size_t nodes = static_cast<size_t>(n_ + 1 + 2 * routes_);
  if (windowed_) {
    forward_.assign(nodes, WarpSegment{});
    backward_.assign(nodes, WarpSegment{});
    warp_.assign(static_cast<size_t>(routes_), 0);
    nodes_.resize(static_cast<size_t>(routes_));
    gaps_.resize(static_cast<size_t>(routes_));
    windows_.resize(nodes);
    for (int c = 1; c <= n_; ++c)
      windows_[static_cast<size_t>(c)] =
          WarpSegment::visit(model_.open[static_cast<size_t>(c)], model_.close[static_cast<size_t>(c)]);
    for (int r = 0; r < routes_; ++r) {
      windows_[static_cast<size_t>(startOf(r))] = WarpSegment::visit(model_.open[0], model_.close[0]);
      windows_[static_cast<size_t>(endOf(r))] = WarpSegment::visit(model_.endOpen, model_.endClose);
    }
    // Row u of arcsTo_ holds the arcs into u and row u of arcsFrom_ those out of it, so
    // cheapestInsertions reads two contiguous rows per customer. With n_ = 3 the row length is 4
    // and the arc from 1 to 2 sits at arcsTo_[9].
    const size_t stride = static_cast<size_t>(n_ + 1);
    arcsTo_.resize(stride * stride);
    arcsFrom_.resize(stride * stride);
    for (int u = 0; u <= n_; ++u)
      for (int p = 0; p <= n_; ++p) {
        const size_t at = static_cast<size_t>(u) * stride + static_cast<size_t>(p);
        arcsTo_[at] = Arc{model_.d(p, u), model_.t(p, u)};
        arcsFrom_[at] = Arc{model_.d(u, p), model_.t(u, p)};
      }
  }
  next_.assign(nodes, 0);
  prev_.assign(nodes, 0);
  route_.assign(nodes, -1);
  pos_.assign(nodes, 0);
  cumLoad_.assign(nodes, 0);
  along_.assign(nodes, 0);
  against_.assign(nodes, 0);
  // -1 lies below the move counts, so a customer not tested yet counts as due.
  tested_.assign(static_cast<size_t>(n_ + 1), -1);
  load_.assign(static_cast<size_t>(routes_), 0);
  size_.assign(static_cast<size_t>(routes_), 0);
  modified_.assign(static_cast<size_t>(routes_), 0);
  for (int c = 1; c <= n_; ++c) order_.push_back(c);
  swapTested_.assign(static_cast<size_t>(routes_), -1);
  mark_.assign(static_cast<size_t>(routes_), -1);
}

void LoadSearch::setRoute(int r, const std::vector<int>& customers) {
  link(r, customers);
  update(r);
}

// Sets the links alone; route_, positions and sums stay stale until update walks the route. The
// list is closed into a ring, end to start, so that setU and setV can look two nodes ahead even
// when the next one is the end. An empty route is start, end, start.
void LoadSearch::link(int r, const std::vector<int>& customers) {
  int last = startOf(r);
  for (int c : customers) {
    next_[static_cast<size_t>(last)] = c;
    prev_[static_cast<size_t>(c)] = last;
    last = c;
  }
  next_[static_cast<size_t>(last)] = endOf(r);
  prev_[static_cast<size_t>(endOf(r))] = last;
  next_[static_cast<size_t>(endOf(r))] = startOf(r);
  prev_[static_cast<size_t>(startOf(r))] = endOf(r);
}

// Rebuilds from the links what the moves read about route r: loads and distances in one pass and,
// with windows, the segments in further ones. Sums at a node include the node itself.
void LoadSearch::update(int r) {
  int64_t load = 0;
  int position = 0;
  double along = 0, against = 0;
  for (int node = startOf(r), last = -1;; last = node, node = next_[static_cast<size_t>(node)]) {
    const size_t i = static_cast<size_t>(node);
    load += demand(node);
    if (last >= 0) {
      // along_ sums the arcs as driven, against_ the same arcs taken the other way; their
      // differences give the cost of turning a stretch round when costs are not symmetric.
      along += cost(last, node);
      against += cost(node, last);
    }
    route_[i] = r;
    pos_[i] = position++;
    cumLoad_[i] = load;
    along_[i] = along;
    against_[i] = against;
    if (node == endOf(r)) break;
  }
  const size_t ri = static_cast<size_t>(r);
  if (windowed_) {
    std::vector<int>& nodes = nodes_[ri];
    nodes.clear();
    for (int node = startOf(r);; node = next_[static_cast<size_t>(node)]) {
      nodes.push_back(node);
      if (node == endOf(r)) break;
    }
    // forward_ at a node summarises the route from its start up to that node, backward_ from that
    // node to the end. A changed route can then be priced by joining a kept prefix, a few nodes
    // and a kept suffix.
    forward_[static_cast<size_t>(nodes.front())] = window(nodes.front());
    for (size_t k = 1; k < nodes.size(); ++k)
      forward_[static_cast<size_t>(nodes[k])] =
          join(forward_[static_cast<size_t>(nodes[k - 1])], travel(nodes[k - 1], nodes[k]), window(nodes[k]));
    backward_[static_cast<size_t>(nodes.back())] = window(nodes.back());
    for (size_t k = nodes.size() - 1; k-- > 0;)
      backward_[static_cast<size_t>(nodes[k])] =
          join(window(nodes[k]), travel(nodes[k], nodes[k + 1]), backward_[static_cast<size_t>(nodes[k + 1])]);
    warp_[ri] = forward_[static_cast<size_t>(nodes.back())].warp;
    std::vector<Gap>& gaps = gaps_[ri];
    // One gap per arc: a route with 3 customers has 5 nodes and 4 gaps. Each stores what an
    // insertion there needs, so cheapestInsertions does not go back to the segments.
    gaps.resize(nodes.size() - 1);
    for (size_t k = 0; k + 1 < nodes.size(); ++k) {
      const int p = nodes[k], q = nodes[k + 1];
      const WarpFront front = WarpFront::of(forward_[static_cast<size_t>(p)]);
      const WarpSegment& back = backward_[static_cast<size_t>(q)];
      gaps[k] = Gap{p, client(p), client(q), front.end, front.warp + back.warp, back.latest, cost(p, q)};
    }
    stretches_.reset(
        r, nodes, [this](int node) { return window(node); }, [this](int a, int b) { return travel(a, b); });
  }
  load_[ri] = load;
  // The start and the end were counted too: 3 customers leave position at 5.
  size_[ri] = position - 2;
  modified_[ri] = moves_;
  if (size_[ri] == 0)
    empty_.insert(r);
  else
    empty_.erase(r);
}

std::vector<int> LoadSearch::sequence(int r) const {
  std::vector<int> customers;
  for (int node = next_[static_cast<size_t>(startOf(r))]; node != endOf(r); node = next_[static_cast<size_t>(node)])
    customers.push_back(node);
  return customers;
}

// Fetches a stretch inside route r from the cached lines. The choice between row and column reads
// u_, so setU must have run for the move being priced. The budget is charged when the lookup
// started a line, not when it reused one.
const WarpSegment& LoadSearch::between(int r, int from, int to) const {
  // A stretch that starts just after u is one of a row that the moves with each v share; one
  // that ends before u, of a column.
  const int64_t started = stretches_.started();
  const WarpSegment& part =
      pos(u_) < from && from <= pos(u_) + 2 ? stretches_.row(r, from, to) : stretches_.column(r, from, to);
  if (stretches_.started() != started) budget_.spend(static_cast<int64_t>(nodes_[static_cast<size_t>(r)].size() / 8));
  return part;
}

// Warp of a route made of the kept prefix up to p, the middle nodes and the kept suffix from q.
// The work grows with the middle nodes, not with the route's length, and p and q may lie on
// different routes, as in twoOptStar.
[[gnu::always_inline]] inline int64_t LoadSearch::warpThrough(int p, std::initializer_list<int> middle, int q) const {
  WarpFront front = WarpFront::of(forward_[static_cast<size_t>(p)]);
  int last = p;
  for (int m : middle) {
    const WarpSegment& w = window(m);
    front.visit(travel(last, m), w.earliest, w.latest);
    last = m;
  }
  return front.warpBefore(travel(last, q), backward_[static_cast<size_t>(q)]);
}

// Joins the pieces in the order given; a piece whose from exceeds its to is travelled backwards.
// An empty stretch would look the same, so the moves rule out adjacent positions before they build
// their pieces.
int64_t LoadSearch::warpOf(std::initializer_list<Piece> pieces) const {
  // A route's prefix and suffix are kept; the other pieces within a route come from its lines
  // of stretches, forwards or backwards. The budget counts a reversed piece by its length and a
  // line by an eighth of its route's length when it is started, however far it is built: the
  // steps taken under a work budget do not depend on how much work the lines save.
  auto part = [this](const Piece& piece) -> const WarpSegment& {
    const std::vector<int>& nodes = nodes_[static_cast<size_t>(piece.route)];
    if (piece.from > piece.to) {
      budget_.spend(piece.from - piece.to);
      return stretches_.reversed(piece.route, piece.from, piece.to);
    }
    if (piece.from == 0) return forward_[static_cast<size_t>(nodes[static_cast<size_t>(piece.to)])];
    if (piece.to == static_cast<int>(nodes.size()) - 1)
      return backward_[static_cast<size_t>(nodes[static_cast<size_t>(piece.from)])];
    if (piece.from == piece.to) return window(nodes[static_cast<size_t>(piece.from)]);
    return between(piece.route, piece.from, piece.to);
  };
  auto node = [this](const Piece& piece, int at) {
    return nodes_[static_cast<size_t>(piece.route)][static_cast<size_t>(at)];
  };
  budget_.spend();
  const Piece* piece = pieces.begin();
  WarpSegment s = part(*piece);
  // Of the last join only the warp counts.
  for (++piece; piece != pieces.end(); ++piece) {
    // The to of a piece is the last node driven in it, also when the piece is reversed.
    const int64_t t = travel(node(piece[-1], piece[-1].to), node(*piece, piece->from));
    if (piece + 1 == pieces.end()) return joinedWarp(s, t, part(*piece));
    s = join(s, t, part(*piece));
  }
  return s.warp;
}

// Returns the priced change of warp alone, for the caller to add to delta.
double LoadSearch::intraWarpChange(double delta, std::initializer_list<Piece> pieces) const {
  // The first piece is a prefix of the route and the last a suffix: their warps stay.
  const Piece& first = *pieces.begin();
  const Piece& last = *(pieces.end() - 1);
  const std::vector<int>& nodes = nodes_[static_cast<size_t>(first.route)];
  const double now = warpPrice(warp_[static_cast<size_t>(first.route)]);
  const int64_t kept = forward_[static_cast<size_t>(nodes[static_cast<size_t>(first.to)])].warp +
                       backward_[static_cast<size_t>(nodes[static_cast<size_t>(last.from)])].warp;
  // Joining does not lower warp, so the new route has at least the warps of its prefix and suffix.
  // If even these leave no gain, the pieces are not joined, and the infinity returned makes the
  // caller's delta fail its gain test.
  if (delta + warpPrice(kept) - now > -kGain) return std::numeric_limits<double>::infinity();
  return warpPrice(warpOf(pieces)) - now;
}

double LoadSearch::warpChange(int a, int64_t warpA, int b, int64_t warpB) const {
  double change = warpPrice(warpA) - warpPrice(warp_[static_cast<size_t>(a)]);
  // A route passed twice must be counted once.
  if (b != a) change += warpPrice(warpB) - warpPrice(warp_[static_cast<size_t>(b)]);
  return change;
}

void LoadSearch::insertAfter(int u, int after) {
  const size_t iu = static_cast<size_t>(u);
  next_[static_cast<size_t>(prev_[iu])] = next_[iu];
  prev_[static_cast<size_t>(next_[iu])] = prev_[iu];
  // Read after u has been unlinked: if after was u's predecessor, its next_ was u until then, and
  // u would be linked to itself.
  const int following = next_[static_cast<size_t>(after)];
  next_[iu] = following;
  prev_[iu] = after;
  prev_[static_cast<size_t>(following)] = u;
  next_[static_cast<size_t>(after)] = u;
  route_[iu] = route_[static_cast<size_t>(after)];
}

// Exchanges two nodes through their four neighbours, read beforehand. If u and v were adjacent,
// those would include u and v themselves and the links would break, which is why the swap moves
// return early then.
void LoadSearch::swapNodes(int u, int v) {
  const size_t iu = static_cast<size_t>(u), iv = static_cast<size_t>(v);
  const int uPrev = prev_[iu], uNext = next_[iu], vPrev = prev_[iv], vNext = next_[iv];
  next_[static_cast<size_t>(uPrev)] = v;
  prev_[static_cast<size_t>(uNext)] = v;
  next_[static_cast<size_t>(vPrev)] = u;
  prev_[static_cast<size_t>(vNext)] = u;
  prev_[iu] = vPrev;
  next_[iu] = vNext;
  prev_[iv] = uPrev;
  next_[iv] = uNext;
  std::swap(route_[iu], route_[iv]);
}

// The count goes up before update stamps the routes with it. A customer tested at count 7 then
// finds 8 on a route changed by the next move and is due again; stamped first, the route would
// look untouched.
void LoadSearch::applied(int r1, int r2) {
  ++moves_;
  improved_ = true;
  update(r1);
  if (r2 != r1) update(r2);
}

// Reads u's surroundings once for the many v it is paired with. The values are snapshots: after a
// move they must be read again before the next pricing.
void LoadSearch::setU(int u) {
  u_ = u;
  x_ = next_[static_cast<size_t>(u)];
  uPrev_ = prev_[static_cast<size_t>(u)];
  xNext_ = next_[static_cast<size_t>(x_)];
  ru_ = route_[static_cast<size_t>(u)];
  du_ = demand(u);
  dx_ = demand(x_);
  uPrevU_ = cost(uPrev_, u_);
  uX_ = cost(u_, x_);
  xU_ = cost(x_, u_);
  xXNext_ = cost(x_, xNext_);
  uPrevX_ = cost(uPrev_, x_);
  uPrevXNext_ = cost(uPrev_, xNext_);
}

// Also fills the distances between the surroundings of u and v, so setU has to come first.
void LoadSearch::setV(int v) {
  v_ = v;
  y_ = next_[static_cast<size_t>(v)];
  vPrev_ = prev_[static_cast<size_t>(v)];
  yNext_ = next_[static_cast<size_t>(y_)];
  rv_ = route_[static_cast<size_t>(v)];
  dv_ = demand(v);
  dy_ = demand(y_);
  vPrevV_ = cost(vPrev_, v_);
  vY_ = cost(v_, y_);
  yYNext_ = cost(y_, yNext_);
  vU_ = cost(v_, u_);
  uY_ = cost(u_, y_);
  xY_ = cost(x_, y_);
  vX_ = cost(v_, x_);
  uPrevV_ = cost(uPrev_, v_);
  vPrevU_ = cost(vPrev_, u_);
}

// Puts u straight after v. The moves below are priced by the same pattern: distance first, then a
// quick exit if it cannot lead to a gain, then loads and warp between two routes, or warp alone
// within one, whose load stays the same. The lists are touched once the whole change has passed
// the gain test.
template <bool W>
bool LoadSearch::relocate() {
  if (u_ == y_) return false;
  const double outU = uPrevX_ - uPrevU_ - uX_;
  const double inV = vU_ + uY_ - vY_;
  double delta = outU + inV;
  if (ru_ != rv_) {
    if (interPrune<W>(delta)) return false;
    const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
    delta += price(load_[a] - du_) - price(load_[a]) + price(load_[b] + du_) - price(load_[b]);
    if (W) delta += warpChange(ru_, warpThrough(uPrev_, {}, x_), rv_, warpThrough(v_, {u_}, y_));
  } else if (W) {
    if (delta - warpAtStake() > -kGain) return false;
    const int pu = pos(u_), pv = pos(v_), end = pos(endOf(ru_)), r = ru_;
    // The new order as stretches of old positions. With pu = 2, pv = 4 and the end at 6 it is 0-1,
    // 3-4, 2, 5-6; with pu = 4 and pv = 1 it is 0-1, 4, 2-3, 5-6.
    delta += pu < pv ? intraWarpChange(delta, {{r, 0, pu - 1}, {r, pu + 1, pv}, {r, pu, pu}, {r, pv + 1, end}})
                     : intraWarpChange(delta, {{r, 0, pv}, {r, pu, pu}, {r, pv + 1, pu - 1}, {r, pu + 1, end}});
  }
  if (delta > -kGain) return false;
  insertAfter(u_, v_);
  applied(ru_, rv_);
  return true;
}

// Moves u and its successor x behind v in the same order. x must be a customer, and v must not be
// x, since the pair cannot follow itself.
template <bool W>
bool LoadSearch::relocatePair() {
  if (u_ == y_ || v_ == x_ || isDepot(x_)) return false;
  // The arc from u to x moves along with the pair, so it appears in neither sum.
  const double outU = uPrevXNext_ - uPrevU_ - xXNext_;
  const double inV = vU_ + xY_ - vY_;
  double delta = outU + inV;
  if (ru_ != rv_) {
    if (interPrune<W>(delta)) return false;
    const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
    delta += price(load_[a] - du_ - dx_) - price(load_[a]) + price(load_[b] + du_ + dx_) - price(load_[b]);
    if (W) delta += warpChange(ru_, warpThrough(uPrev_, {}, xNext_), rv_, warpThrough(v_, {u_, x_}, y_));
  } else if (W) {
    if (delta - warpAtStake() > -kGain) return false;
    const int pu = pos(u_), pv = pos(v_), end = pos(endOf(ru_)), r = ru_;
    delta += pu < pv ? intraWarpChange(delta, {{r, 0, pu - 1}, {r, pu + 2, pv}, {r, pu, pu + 1}, {r, pv + 1, end}})
                     : intraWarpChange(delta, {{r, 0, pv}, {r, pu, pu + 1}, {r, pv + 1, pu - 1}, {r, pu + 2, end}});
  }
  if (delta > -kGain) return false;
  const int x = x_;
  // u goes first, so that x can be hung behind it: v, u, x, y.
  insertAfter(u_, v_);
  insertAfter(x, u_);
  applied(ru_, rv_);
  return true;
}

// Like relocatePair, but the two arrive as v, x, u, y: the arc u to x is given up and x to u paid
// instead, which cancels out on symmetric costs.
template <bool W>
bool LoadSearch::relocateReversed() {
  if (u_ == y_ || v_ == x_ || isDepot(x_)) return false;
  const double outU = uPrevXNext_ - uPrevU_ - uX_ - xXNext_;
  const double inV = vX_ + xU_ + uY_ - vY_;
  double delta = outU + inV;
  if (ru_ != rv_) {
    if (interPrune<W>(delta)) return false;
    const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
    delta += price(load_[a] - du_ - dx_) - price(load_[a]) + price(load_[b] + du_ + dx_) - price(load_[b]);
    if (W) delta += warpChange(ru_, warpThrough(uPrev_, {}, xNext_), rv_, warpThrough(v_, {x_, u_}, y_));
  } else if (W) {
    if (delta - warpAtStake() > -kGain) return false;
    const int pu = pos(u_), pv = pos(v_), end = pos(endOf(ru_)), r = ru_;
    // The piece from pu + 1 to pu runs downwards, which tells warpOf to reverse the pair.
    delta += pu < pv ? intraWarpChange(delta, {{r, 0, pu - 1}, {r, pu + 2, pv}, {r, pu + 1, pu}, {r, pv + 1, end}})
                     : intraWarpChange(delta, {{r, 0, pv}, {r, pu + 1, pu}, {r, pv + 1, pu - 1}, {r, pu + 2, end}});
  }
  if (delta > -kGain) return false;
  const int x = x_;
  insertAfter(x, v_);
  insertAfter(u_, x);
  applied(ru_, rv_);
  return true;
}

// Exchanges u and v. Adjacent customers are left out: when v follows u, relocate of u behind v
// gives the same order.
template <bool W>
bool LoadSearch::swapOne() {
  if (u_ == vPrev_ || u_ == y_) return false;
  const double atU = uPrevV_ + vX_ - uPrevU_ - uX_;
  const double atV = vPrevU_ + uY_ - vPrevV_ - vY_;
  double delta = atU + atV;
  if (ru_ != rv_) {
    if (interPrune<W>(delta)) return false;
    const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
    delta += price(load_[a] + dv_ - du_) - price(load_[a]) + price(load_[b] + du_ - dv_) - price(load_[b]);
    if (W) delta += warpChange(ru_, warpThrough(uPrev_, {v_}, x_), rv_, warpThrough(vPrev_, {u_}, y_));
  } else if (W) {
    if (delta - warpAtStake() > -kGain) return false;
    // The exchange looks the same whichever customer comes first, so one list of pieces on the
    // sorted positions covers both cases.
    const int a = std::min(pos(u_), pos(v_)), b = std::max(pos(u_), pos(v_)), end = pos(endOf(ru_)), r = ru_;
    delta += intraWarpChange(delta, {{r, 0, a - 1}, {r, b, b}, {r, a + 1, b - 1}, {r, a, a}, {r, b + 1, end}});
  }
  if (delta > -kGain) return false;
  swapNodes(u_, v_);
  applied(ru_, rv_);
  return true;
}

// Exchanges the pair u, x with the single v. The roles differ, so unlike swapOne it is a different
// move when u and v trade places.
template <bool W>
bool LoadSearch::swapPairOne() {
  if (u_ == vPrev_ || x_ == vPrev_ || u_ == y_ || isDepot(x_)) return false;
  const double atU = uPrevV_ + cost(v_, xNext_) - uPrevU_ - xXNext_;
  const double atV = vPrevU_ + xY_ - vPrevV_ - vY_;
  double delta = atU + atV;
  if (ru_ != rv_) {
    if (interPrune<W>(delta)) return false;
    const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
    delta += price(load_[a] + dv_ - du_ - dx_) - price(load_[a]) + price(load_[b] + du_ + dx_ - dv_) - price(load_[b]);
    if (W) delta += warpChange(ru_, warpThrough(uPrev_, {v_}, xNext_), rv_, warpThrough(vPrev_, {u_, x_}, y_));
  } else if (W) {
    if (delta - warpAtStake() > -kGain) return false;
    const int pu = pos(u_), pv = pos(v_), end = pos(endOf(ru_)), r = ru_;
    // The two sides differ in length, so the pieces depend on which comes first. With pu = 1, pv =
    // 5 and the end at 7 they are 0, 5, 3-4, 1-2, 6-7.
    delta += pu < pv
                 ? intraWarpChange(
                       delta, {{r, 0, pu - 1}, {r, pv, pv}, {r, pu + 2, pv - 1}, {r, pu, pu + 1}, {r, pv + 1, end}})
                 : intraWarpChange(
                       delta, {{r, 0, pv - 1}, {r, pu, pu + 1}, {r, pv + 1, pu - 1}, {r, pv, pv}, {r, pu + 2, end}});
  }
  if (delta > -kGain) return false;
  const int x = x_;
  // After the swap x still follows v at u's old place, and is then moved behind u.
  swapNodes(u_, v_);
  insertAfter(x, u_);
  applied(ru_, rv_);
  return true;
}

// Exchanges u, x with v, y. The pairs must neither overlap nor touch within a route, or the
// stretch between them would be empty.
template <bool W>
bool LoadSearch::swapPairs() {
  if (isDepot(x_) || isDepot(y_) || y_ == uPrev_ || u_ == y_ || x_ == v_ || v_ == xNext_) return false;
  const double atU = uPrevV_ + cost(y_, xNext_) - uPrevU_ - xXNext_;
  const double atV = vPrevU_ + cost(x_, yNext_) - vPrevV_ - yYNext_;
  double delta = atU + atV;
  if (ru_ != rv_) {
    if (interPrune<W>(delta)) return false;
    const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
    delta += price(load_[a] + dv_ + dy_ - du_ - dx_) - price(load_[a]) + price(load_[b] + du_ + dx_ - dv_ - dy_) -
             price(load_[b]);
    if (W) delta += warpChange(ru_, warpThrough(uPrev_, {v_, y_}, xNext_), rv_, warpThrough(vPrev_, {u_, x_}, yNext_));
  } else if (W) {
    if (delta - warpAtStake() > -kGain) return false;
    const int a = std::min(pos(u_), pos(v_)), b = std::max(pos(u_), pos(v_)), end = pos(endOf(ru_)), r = ru_;
    delta += intraWarpChange(delta, {{r, 0, a - 1}, {r, b, b + 1}, {r, a + 2, b - 1}, {r, a, a + 1}, {r, b + 2, end}});
  }
  if (delta > -kGain) return false;
  const int x = x_, y = y_;
  // After the first swap v stands before x and u before y; the second puts y behind v and x behind
  // u.
  swapNodes(u_, v_);
  swapNodes(x, y);
  applied(ru_, rv_);
  return true;
}

// Within one route, replaces the arcs u-x and v-y by u-v and x-y and turns the stretch from x to v
// round. u has to stand before v, and with x == v there would be a single node to reverse, which
// changes nothing.
template <bool W>
bool LoadSearch::twoOpt() {
  if (pos_[static_cast<size_t>(u_)] >= pos_[static_cast<size_t>(v_)] || x_ == v_) return false;
  // x .. v travelled backwards instead of forwards (nothing changes on symmetric costs).
  const double reversal = (against_[static_cast<size_t>(v_)] - against_[static_cast<size_t>(x_)]) -
                          (along_[static_cast<size_t>(v_)] - along_[static_cast<size_t>(x_)]);
  double delta = cost(u_, v_) + xY_ - uX_ - vY_ + reversal;
  if (W) {
    if (delta - warpAtStake() > -kGain) return false;
    const int pu = pos(u_), pv = pos(v_), end = pos(endOf(ru_)), r = ru_;
    delta += intraWarpChange(delta, {{r, 0, pu}, {r, pv, pu + 1}, {r, pv + 1, end}});
  }
  if (delta > -kGain) return false;
  std::vector<int> customers = sequence(ru_);
  // List indices are one below positions, as the start node holds position 0. With x at 2 and v at
  // 4, elements 1 to 3 are reversed.
  std::reverse(customers.begin() + pos_[static_cast<size_t>(x_)] - 1,
               customers.begin() + pos_[static_cast<size_t>(v_)]);
  link(ru_, customers);
  applied(ru_, ru_);
  return true;
}

// Joins u's route up to u with v's route up to v turned round, and the rest of u's route turned
// round with what follows v. Routes 1 2 3 and 4 5 6 with u = 1 and v = 5 become 1 5 4 and 3 2 6.
template <bool W>
bool LoadSearch::twoOptStarReversed() {
  if (W) return false;  // reversed route parts are rarely on time
  const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
  const int64_t headU = cumLoad_[static_cast<size_t>(u_)], headV = cumLoad_[static_cast<size_t>(v_)];
  // v's route up to v and u's route from x on are travelled backwards.
  const size_t iv = static_cast<size_t>(v_), ix = static_cast<size_t>(x_), endU = static_cast<size_t>(endOf(ru_));
  const double reversal = (against_[iv] - along_[iv]) + (against_[endU] - against_[ix]) - (along_[endU] - along_[ix]);
  double delta = cost(u_, v_) + xY_ - uX_ - vY_ + reversal;
  if (interPrune<W>(delta)) return false;
  delta += price(headU + headV) + price(load_[a] + load_[b] - headU - headV) - price(load_[a]) - price(load_[b]);
  if (delta > -kGain) return false;
  const std::vector<int> su = sequence(ru_), sv = sequence(rv_);
  const size_t cutU = static_cast<size_t>(pos_[static_cast<size_t>(u_)]);  // customers up to u
  const size_t cutV = static_cast<size_t>(pos_[static_cast<size_t>(v_)]);
  std::vector<int> newU(su.begin(), su.begin() + static_cast<std::ptrdiff_t>(cutU));
  newU.insert(newU.end(), sv.rend() - static_cast<std::ptrdiff_t>(cutV), sv.rend());
  std::vector<int> newV(su.rbegin(), su.rend() - static_cast<std::ptrdiff_t>(cutU));
  newV.insert(newV.end(), sv.begin() + static_cast<std::ptrdiff_t>(cutV), sv.end());
  link(ru_, newU);
  link(rv_, newV);
  applied(ru_, rv_);
  return true;
}

// Exchanges the tails behind u and v, keeping their direction: routes 1 2 3 and 4 5 6 with u = 1
// and v = 5 become 1 6 and 4 5 2 3. When v is the start of an empty route, u's route is cut in
// two.
template <bool W>
bool LoadSearch::twoOptStar() {
  const size_t a = static_cast<size_t>(ru_), b = static_cast<size_t>(rv_);
  const int64_t headU = cumLoad_[static_cast<size_t>(u_)], headV = cumLoad_[static_cast<size_t>(v_)];
  double delta = uY_ + vX_ - uX_ - vY_;
  if (interPrune<W>(delta)) return false;
  delta += price(headU + load_[b] - headV) + price(headV + load_[a] - headU) - price(load_[a]) - price(load_[b]);
  if (W) delta += warpChange(ru_, warpThrough(u_, {}, y_), rv_, warpThrough(v_, {}, x_));
  if (delta > -kGain) return false;
  const std::vector<int> su = sequence(ru_), sv = sequence(rv_);
  const std::ptrdiff_t cutU = pos_[static_cast<size_t>(u_)], cutV = pos_[static_cast<size_t>(v_)];
  std::vector<int> newU(su.begin(), su.begin() + cutU);
  newU.insert(newU.end(), sv.begin() + cutV, sv.end());
  std::vector<int> newV(sv.begin(), sv.begin() + cutV);
  newV.insert(newV.end(), su.begin() + cutU, su.end());
  link(ru_, newU);
  link(rv_, newV);
  applied(ru_, rv_);
  return true;
}

// Lists the three cheapest places for u in route r as it stands. Three suffice for swapStar: the
// customer that leaves r touches two places, before and behind it, so of three listed one remains.
// Unfilled slots stay at infinity and -1.
template <bool W>
void LoadSearch::cheapestInsertions(int u, int r, Insertions& out) const {
  for (int k = 0; k < 3; ++k) {
    out.cost[k] = std::numeric_limits<double>::infinity();
    out.after[k] = -1;
  }
  // Swaps the newcomer in and pushes the others down: with 4, 7, 9 listed, a 5 gives 4, 5, 7 and
  // drops the 9.
  auto keep = [&out](double c, int at) {
    if (!(c < out.cost[2])) return;  // the places are kept cheapest first
    for (int k = 0; k < 3; ++k)
      if (c < out.cost[k]) {
        std::swap(c, out.cost[k]);
        std::swap(at, out.after[k]);
      }
  };
  if (!W) {
    for (int p = startOf(r); p != endOf(r); p = next_[static_cast<size_t>(p)]) {
      const int q = next_[static_cast<size_t>(p)];
      keep(cost(p, u) + cost(u, q) - cost(p, q), p);
    }
    return;
  }
  // The same sums as cost(p, u) + cost(u, q) - cost(p, q) + warpPrice(warpThrough(p, {u}, q)) - now,
  // read from the gaps of r and from u's two rows of arcs.
  const double now = warpPrice(warp_[static_cast<size_t>(r)]);
  const size_t stride = static_cast<size_t>(n_ + 1), iu = static_cast<size_t>(u);
  const Arc* into = arcsTo_.data() + iu * stride;
  const Arc* from = arcsFrom_.data() + iu * stride;
  const int64_t open = windows_[iu].earliest, close = windows_[iu].latest;
  for (const Gap& g : gaps_[static_cast<size_t>(r)]) {
    const Arc& in = into[g.fromClient];
    const Arc& out = from[g.toClient];
    // With g.end 40, a drive of 15 and a window from 20 to 50, arrival is 55, late is 5 and end is
    // set back to 50. A further drive of 10 reaches 60, 2 past a g.latest of 58, so the warp is
    // g.warp + 5 + 2.
    const int64_t arrival = g.end + in.time;
    const int64_t late = arrival - close > 0 ? arrival - close : 0;
    const int64_t end = (arrival > open ? arrival : open) - late;
    const int64_t lateAfter = end + out.time - g.latest;
    const int64_t warp = g.warp + late + (lateAfter > 0 ? lateAfter : 0);
    keep(in.dist + out.dist - g.arc + warpPrice(warp) - now, g.from);
  }
}

// Skips the two places that the leaving customer touches, as their listed costs include arcs to
// it. Returns -1 when the list holds no other.
int LoadSearch::firstUsable(const Insertions& options, int removed, const Leaving& gap) {
  for (int k = 0; k < 3 && options.after[k] >= 0; ++k)
    if (options.after[k] != removed && options.after[k] != gap.prev) return k;
  return -1;
}

// Chooses between the place the other customer leaves, whose distance comes in as inPlace, and the
// listed place that firstUsable found. after receives the node to insert behind; a listed place
// must be strictly cheaper to win.
template <bool W>
double LoadSearch::insertionWithout(const Insertions& options, int listed, int u, const Leaving& gap, double inPlace,
                                    int& after) const {
  // With windows the place of the removed customer is priced in full only when its distance
  // alone beats the listed places (which are priced in full).
  double best = inPlace;
  if (W && best < options.cost[0]) best += warpPrice(warpThrough(gap.prev, {u}, gap.next)) - gap.now;
  after = gap.prev;
  if (listed >= 0 && options.cost[listed] < best) {
    best = options.cost[listed];
    after = options.after[listed];
  }
  return best;
}

// For each customer, the change in its route's cost when it leaves and the gap that stays behind,
// worked out once so that the pairs in swapStar can share it.
template <bool W>
void LoadSearch::leaving(const std::vector<int>& customers, std::vector<Leaving>& out) const {
  out.resize(customers.size());
  for (size_t k = 0; k < customers.size(); ++k) {
    const int u = customers[k];
    const int p = prev_[static_cast<size_t>(u)], q = next_[static_cast<size_t>(u)];
    const double arc = cost(p, q);
    double change = arc - cost(p, u) - cost(u, q);
    double now = 0, relief = 0;
    if (W) {
      const size_t r = static_cast<size_t>(route_[static_cast<size_t>(u)]);
      now = warpPrice(warp_[r]);
      change += warpPrice(warpThrough(p, {}, q)) - now;
      // A join never lowers warp: whatever takes u's place, the route keeps the warps of the
      // prefix up to p and of the suffix from q.
      relief = std::min(
          0.0, warpPrice(forward_[static_cast<size_t>(p)].warp + backward_[static_cast<size_t>(q)].warp) - now);
    }
    out[k] = Leaving{p, q, arc, change, now, relief};
  }
}

// Looks for the best exchange of one customer of a with one of b, each free to land elsewhere in
// the other route than where its counterpart stood, or the best move of a single customer across.
// Candidates are compared on costs worked out beforehand; the lists change once, for the winner.
template <bool W>
bool LoadSearch::swapStar(int a, int b) {
  seqA_.clear();
  seqB_.clear();
  for (int u = next_[static_cast<size_t>(startOf(a))]; u != endOf(a); u = next_[static_cast<size_t>(u)])
    seqA_.push_back(u);
  for (int v = next_[static_cast<size_t>(startOf(b))]; v != endOf(b); v = next_[static_cast<size_t>(v)])
    seqB_.push_back(v);
  intoB_.resize(seqA_.size());
  intoA_.resize(seqB_.size());
  for (size_t i = 0; i < seqA_.size(); ++i) cheapestInsertions<W>(seqA_[i], b, intoB_[i]);
  for (size_t j = 0; j < seqB_.size(); ++j) cheapestInsertions<W>(seqB_[j], a, intoA_[j]);
  budget_.spend(static_cast<int64_t>(seqA_.size() * seqB_.size()));
  leaving<W>(seqA_, outA_);
  leaving<W>(seqB_, outB_);
  const size_t ia = static_cast<size_t>(a), ib = static_cast<size_t>(b);
  const double priceA = price(load_[ia]), priceB = price(load_[ib]);
  // Starting at -kGain makes a candidate gain enough before it is recorded.
  double best = -kGain;
  int bestU = -1, bestV = -1, afterU = -1, afterV = -1;
  for (size_t i = 0; i < seqA_.size(); ++i) {
    const int u = seqA_[i];
    const double outU = outA_[i].change;
    const int64_t du = demand(u);
    // u alone into b.
    const double moveU = outU + intoB_[i].cost[0] + price(load_[ia] - du) - priceA + price(load_[ib] + du) - priceB;
    if (moveU < best) {
      best = moveU;
      bestU = u;
      bestV = -1;
      afterU = intoB_[i].after[0];
    }
    for (size_t j = 0; j < seqB_.size(); ++j) {
      const int v = seqB_[j];
      const int64_t dv = demand(v);
      const double outV = outB_[j].change;
      const double loads = price(load_[ia] - du + dv) - priceA + price(load_[ib] + du - dv) - priceB;
      const double out = loads + outU + outV;
      if (out >= best) continue;  // insertions cost at least nothing
      // Each of u and v goes to the other's place or to its first listed place that does not
      // touch it. With windows the warp of the other's place is joined only when the exchange
      // can still gain with the least that place can cost.
      const Leaving &gapU = outA_[i], &gapV = outB_[j];
      const int listedU = firstUsable(intoB_[i], v, gapV), listedV = firstUsable(intoA_[j], u, gapU);
      // u between v's neighbours; gapV.arc is taken off because v's change already paid for
      // closing that gap.
      const double inPlaceU = cost(gapV.prev, u) + cost(u, gapV.next) - gapV.arc;
      const double inPlaceV = cost(gapU.prev, v) + cost(v, gapU.next) - gapU.arc;
      if (W) {
        auto least = [](const Insertions& options, int listed, double inPlace, const Leaving& gap) {
          return std::min(listed >= 0 ? options.cost[listed] : std::numeric_limits<double>::infinity(),
                          inPlace + gap.relief);
        };
        if (out + least(intoB_[i], listedU, inPlaceU, gapV) + least(intoA_[j], listedV, inPlaceV, gapU) >= best)
          continue;
      }
      int atU = -1, atV = -1;
      const double delta = out + insertionWithout<W>(intoB_[i], listedU, u, gapV, inPlaceU, atU) +
                           insertionWithout<W>(intoA_[j], listedV, v, gapU, inPlaceV, atV);
      if (delta < best) {
        best = delta;
        bestU = u;
        bestV = v;
        afterU = atU;
        afterV = atV;
      }
    }
  }
  for (size_t j = 0; j < seqB_.size(); ++j) {
    const int v = seqB_[j];
    const int64_t dv = demand(v);
    const double moveV =
        outB_[j].change + intoA_[j].cost[0] + price(load_[ib] - dv) - priceB + price(load_[ia] + dv) - priceA;
    if (moveV < best) {
      best = moveV;
      bestU = -1;
      bestV = v;
      afterV = intoA_[j].after[0];
    }
  }
  if (bestU < 0 && bestV < 0) return false;
  // Both moved: the windows were priced for each insertion alone.
  if (W && bestU >= 0 && bestV >= 0 && exactSwapStar(a, b, bestU, afterU, bestV, afterV) > -kGain) return false;
  // Neither chosen place is behind the customer that leaves, so the node to insert after is still
  // in its route when the second insertion runs.
  if (bestU >= 0) insertAfter(bestU, afterU);
  if (bestV >= 0) insertAfter(bestV, afterV);
  applied(a, b);
  return true;
}

// Prices the exchange by walking both routes as they would be, since a removal and an insertion in
// the same route can affect each other's warp.
double LoadSearch::exactSwapStar(int a, int b, int u, int afterU, int v, int afterV) {
  // Route a loses u and takes v after afterV; route b loses v and takes u after afterU.
  auto priced = [&](int r, int out, int in, int after) {
    double distance = 0;
    WarpSegment s;
    int last = -1;
    auto visit = [&](int node) {
      if (last >= 0) distance += cost(last, node);
      s = last < 0 ? window(node) : join(s, travel(last, node), window(node));
      last = node;
    };
    for (int node : nodes_[static_cast<size_t>(r)]) {
      if (node != out) visit(node);
      if (node == after) visit(in);
    }
    budget_.spend(static_cast<int64_t>(nodes_[static_cast<size_t>(r)].size()));
    // along_ at the end node is the route's present length, so the result is a change, not a
    // total.
    return distance - along_[static_cast<size_t>(endOf(r))] + warpPrice(s.warp) -
           warpPrice(warp_[static_cast<size_t>(r)]);
  };
  const size_t ia = static_cast<size_t>(a), ib = static_cast<size_t>(b);
  const int64_t du = demand(u), dv = demand(v);
  return priced(a, u, v, afterV) + priced(b, v, u, afterU) + price(load_[ia] - du + dv) - price(load_[ia]) +
         price(load_[ib] + du - dv) - price(load_[ib]);
}

// Runs swapStar on routes a < b that hold customers near each other, so a pair comes up once per
// pass. In later rounds a pair is skipped unless one of the two has changed since a was last
// tested.
template <bool W>
void LoadSearch::swapStarPass(int loop) {
  for (int a = 0; a < routes_; ++a) {
    if (size_[static_cast<size_t>(a)] == 0 || budget_.exhausted()) continue;
    const int lastTested = swapTested_[static_cast<size_t>(a)];
    swapTested_[static_cast<size_t>(a)] = moves_;
    if (loop > 0 && modified_[static_cast<size_t>(a)] <= lastTested) {
      // Only the routes after a that changed since can make a pair due.
      bool due = false;
      for (int b = a + 1; b < routes_ && !due; ++b)
        due = size_[static_cast<size_t>(b)] > 0 && modified_[static_cast<size_t>(b)] > lastTested;
      if (!due) continue;
    }
    // The routes after a that hold a neighbour of one of a's customers.
    std::vector<int> others;
    for (int u = next_[static_cast<size_t>(startOf(a))]; u != endOf(a); u = next_[static_cast<size_t>(u)])
      for (int v : model_.near[static_cast<size_t>(u)]) {
        const int b = route_[static_cast<size_t>(v)];
        // mark_ equal to a means that b is already listed; without it b would be added once per
        // near customer.
        if (b <= a || mark_[static_cast<size_t>(b)] == a) continue;
        mark_[static_cast<size_t>(b)] = a;
        others.push_back(b);
      }
    std::sort(others.begin(), others.end());
    for (int b : others) {
      mark_[static_cast<size_t>(b)] = -1;
      // An earlier exchange in this loop may have moved a's last customer away.
      if (size_[static_cast<size_t>(a)] == 0 || size_[static_cast<size_t>(b)] == 0) continue;
      if (loop > 0 && std::max(modified_[static_cast<size_t>(a)], modified_[static_cast<size_t>(b)]) <= lastTested)
        continue;
      swapStar<W>(a, b);
    }
  }
}

// The first move that gains is carried out at once and the search goes on from the changed routes.
// It ends after a round without a gain or with the budget. A move has to gain at least kGain,
// which keeps the search from going round in circles.
template <bool W>
void LoadSearch::descend() {
  improved_ = true;
  // At least two rounds: the moves into an empty route start in the second.
  for (int loop = 0; improved_ || loop < 2; ++loop) {
    improved_ = false;
    for (int u : order_) {
      if (budget_.exhausted()) break;
      const int lastTested = tested_[static_cast<size_t>(u)];
      // Stamped before the moves are tried: a move made in this turn gives its routes a higher
      // count, so u is tried against them again in the next round.
      tested_[static_cast<size_t>(u)] = moves_;
      int uSet = -1;  // the move count when u's context was read: only a move changes it
      for (int v : model_.near[static_cast<size_t>(u)]) {
        budget_.spend();
        const size_t iu = static_cast<size_t>(route_[static_cast<size_t>(u)]);
        const size_t iv = static_cast<size_t>(route_[static_cast<size_t>(v)]);
        // Two routes that are as they were at u's last test offer it nothing new. The first round
        // has no such test to go by and skips nothing.
        if (loop > 0 && std::max(modified_[iu], modified_[iv]) <= lastTested) continue;
        if (uSet != moves_) {
          setU(u);
          uSet = moves_;
        }
        setV(v);
        if (relocate<W>() || relocatePair<W>() || relocateReversed<W>()) continue;
        // This exchange and swapPairs give the same result with u and v traded, so one order is
        // enough.
        if (u <= v && swapOne<W>()) continue;
        if (swapPairOne<W>()) continue;
        if (u <= v && swapPairs<W>()) continue;
        if (ru_ == rv_ ? twoOpt<W>() : (twoOptStarReversed<W>() || twoOptStar<W>())) continue;
        // u straight after the depot of v's route.
        if (isDepot(vPrev_)) {
          // Moves insert behind v, so the front of a route is reached by taking its start node as
          // v.
          setV(vPrev_);
          if (relocate<W>() || relocatePair<W>() || relocateReversed<W>()) continue;
          if (ru_ != rv_ && (twoOptStarReversed<W>() || twoOptStar<W>())) continue;
        }
      }
      if (loop > 0 && !empty_.empty()) {
        // One empty route stands for the others: they share the capacity and the depot's windows.
        setU(u);
        setV(startOf(*empty_.begin()));
        if (relocate<W>() || relocatePair<W>() || relocateReversed<W>() || twoOptStar<W>()) continue;
      }
    }
    if (!budget_.exhausted()) swapStarPass<W>(loop);
    if (budget_.exhausted()) break;
  }
}

// Improves the routes in place and writes them back without the empty ones, so their numbers can
// shift. Each customer has to be in one of the first routes_ routes, as descend looks up the route
// of each. The result may still be overloaded or late, since both are priced and not forbidden.
void LoadSearch::run(LoadRoutes& routes, double penalty, double warpPenalty) {
  penalty_ = penalty;
  warpPenalty_ = warpPenalty;
  empty_.clear();
  for (int r = 0; r < routes_; ++r)
    setRoute(r, r < static_cast<int>(routes.size()) ? routes[static_cast<size_t>(r)] : std::vector<int>{});
  // Stamps left from an earlier run would make the new routes look already tested.
  std::fill(tested_.begin(), tested_.end(), -1);
  std::fill(swapTested_.begin(), swapTested_.end(), -1);
  // The order of the customers decides which gaining moves are found first, so the result depends
  // on the random state.
  rng_.shuffle(order_.begin(), order_.end());
  if (windowed_)
    descend<true>();
  else
    descend<false>();
  routes.clear();
  for (int r = 0; r < routes_; ++r)
    if (size_[static_cast<size_t>(r)] > 0) routes.push_back(sequence(r));
}

}  // namespace routing
