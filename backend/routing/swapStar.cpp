/*
 * Improves pairs of routes by exchanging one customer of each for the other. A pass walks the
 * routes in order, collects the partners of each, and for every due pair fills position tables,
 * removal costs and load totals before pricing all exchanges; the best one is spelled out as route
 * pieces for the move engine. Which pairs are due rests on a shared clock: the caller must report
 * each altered route through changed(), also from within the applied callback, or later passes
 * skip its pairs. The tables are scratch members, refilled for each pair.
 */
#include "routing/swapStar.h"

#include <algorithm>

namespace routing {

SwapStar::SwapStar(MoveEngine& engine, const Neighbours& neighbours)
    : engine_(engine),
      solution_(engine.solution()),
      problem_(engine.solution().problem()),
      neighbours_(neighbours),
      enabled_(applies(engine.solution().problem())) {
  // A disabled object leaves its per-route vectors empty, which is why changed() and pass() test
  // enabled_ before they index them.
  if (!enabled_) return;
  const size_t routes = static_cast<size_t>(solution_.numRoutes());
  // All stamps and the clock start at 0, so no pair is due until changed() has been called for a
  // route.
  modified_.assign(routes, 0);
  tested_.assign(routes, 0);
  adjacent_.assign(routes, 0);
  reverse_.resize(static_cast<size_t>(problem_.numIndices));
  for (int u : problem_.customers)
    for (int v : neighbours_.of(u)) reverse_[static_cast<size_t>(v)].push_back(u);
  loadA_.resize(problem_.checkedDims.size());
  loadB_.resize(problem_.checkedDims.size());
}

bool SwapStar::applies(const Problem& p) {
  if (!p.differences.empty()) return false;
  for (int c : p.customers)
    if (p.partner[static_cast<size_t>(c)] >= 0) return false;
  for (int dim : p.checkedDims)
    if (!RouteChecker::isLoad(p, dim)) return false;
  return true;
}

// The clock is raised before it is stored, so the new stamp is greater than every value tested_
// holds so far. A negative r is ignored.
void SwapStar::changed(int r) {
  if (enabled_ && r >= 0) modified_[static_cast<size_t>(r)] = ++clock_;
}

// One step of an insertion sort over three slots, with empty slots kept at the back. With costs 5,
// 8, 12 stored, adding 7 leaves 5, 7, 8. On equal costs the position added first stays ahead.
void SwapStar::Cheapest::add(Wide cost, int after) {
  if (slot[2].after >= 0 && cost >= slot[2].cost) return;
  int k = 2;
  while (k > 0 && (slot[k - 1].after < 0 || cost < slot[k - 1].cost)) {
    slot[k] = slot[k - 1];
    --k;
  }
  slot[k] = Slot{cost, after};
}

// Only routes numbered above a are collected, so a pair is met once per pass, from its lower
// route. That is why both neighbour directions are scanned. A negative route number also fails the
// r > a test.
void SwapStar::markAdjacent(int a) {
  adjacentList_.clear();
  const std::vector<int>& visits = solution_.route(a).visits;
  auto mark = [&](int v) {
    const int r = solution_.routeOf(v);
    if (r > a && !adjacent_[static_cast<size_t>(r)]) {
      adjacent_[static_cast<size_t>(r)] = 1;
      adjacentList_.push_back(r);
    }
  };
  for (size_t k = 1; k + 1 < visits.size(); ++k) {
    for (int v : neighbours_.of(visits[k])) mark(v);
    for (int v : reverse_[static_cast<size_t>(visits[k])]) mark(v);
  }
  // Sorting makes the order of the pairs independent of the order of visits and neighbour lists.
  std::sort(adjacentList_.begin(), adjacentList_.end());
  // Only the flags that were set are cleared, which leaves the scratch vector all zero for the
  // next call.
  for (int r : adjacentList_) adjacent_[static_cast<size_t>(r)] = 0;
}

bool SwapStar::pass(const std::function<void()>& applied) {
  if (!enabled_) return false;
  bool any = false;
  for (int a = 0; a < solution_.numRoutes(); ++a) {
    if (solution_.route(a).empty()) continue;
    // The old stamp is read before it is replaced. The new one is taken before any pair is tried,
    // so a change reported during this loop gets a later stamp and makes the pair due again in the
    // next pass.
    const uint64_t since = tested_[static_cast<size_t>(a)];
    tested_[static_cast<size_t>(a)] = clock_;
    markAdjacent(a);
    for (int b : adjacentList_) {
      if (engine_.budget().exhausted()) return any;
      if (solution_.route(a).empty()) break;
      if (solution_.route(b).empty()) continue;
      // With since = 3, a pair whose routes changed at 2 and 4 is tried, while one whose routes
      // changed at 2 and 3 is skipped.
      if (modified_[static_cast<size_t>(a)] <= since && modified_[static_cast<size_t>(b)] <= since) continue;
      if (tryPair(a, b)) {
        any = true;
        applied();
      }
    }
  }
  return any;
}

// Entry i of out belongs to the customer at position i of the source route; the entries of the two
// end visits stay empty.
void SwapStar::cheapestPositions(int from, int into, std::vector<Cheapest>& out) const {
  const CostModel& costs = solution_.costs();
  const Route& source = solution_.route(from);
  const Route& target = solution_.route(into);
  const std::vector<int>& t = target.visits;
  const int m = static_cast<int>(t.size());
  out.assign(source.visits.size(), Cheapest{{{0, -1}, {0, -1}, {0, -1}}});
  for (size_t i = 1; i + 1 < source.visits.size(); ++i) {
    const int x = source.visits[i];
    Cheapest& cheapest = out[i];
    for (int k = 0; k + 1 < m; ++k) {
      const size_t ks = static_cast<size_t>(k);
      // The price is the detour: two new arcs less the arc they replace, which is read as a
      // difference of prefix sums. Arcs of 4 and 5 in place of one of 6 cost 3.
      const Wide cost = costs.arc(t[ks], x) + costs.arc(x, t[ks + 1]) - (target.fwd[ks + 1] - target.fwd[ks]);
      cheapest.add(cost, k);
    }
  }
}

// The cached slots were priced with the visit at `gone` still in the route, so they hold only
// where the arcs are untouched by its removal. `gone` must be an inner position, as both its
// neighbours are read.
Wide SwapStar::bestPlace(const Cheapest& cached, int r, int gone, int x, int& after) const {
  const CostModel& costs = solution_.costs();
  const Route& route = solution_.route(r);
  const size_t g = static_cast<size_t>(gone);
  const int before = route.visits[g - 1], next = route.visits[g + 1];
  // The removal cost already includes the arc that closes the gap, so taking the vacated place
  // subtracts that arc again.
  Wide best = costs.arc(before, x) + costs.arc(x, next) - costs.arc(before, next);
  after = gone - 1;
  for (const Slot& slot : cached.slot) {
    if (slot.after < 0) break;
    // These two positions name the arcs into and out of the removed visit, which no longer exist.
    // They can rule out two slots at most, so a full set of three still has one to offer.
    if (slot.after == gone - 1 || slot.after == gone) continue;
    if (slot.cost < best) {
      best = slot.cost;
      after = slot.after;
    }
    break;  // the first usable slot is the cheapest one
  }
  return best;
}

// The figures are stored row by row, one row per position, and the row of the end visit covers the
// whole route. With 5 visits and 2 dimensions, dimension 1 is read at 4 * 2 + 1 = 9.
void SwapStar::totalLoad(int r, std::vector<int64_t>& load) const {
  const Route& route = solution_.route(r);
  const size_t nd = problem_.checkedDims.size(), last = route.visits.size() - 1;
  for (size_t j = 0; j < nd; ++j) load[j] = route.loadBefore[last * nd + j];
}

bool SwapStar::loadFits(int r, const std::vector<int64_t>& load, int out, int in) const {
  const Route& route = solution_.route(r);
  const size_t v = static_cast<size_t>(route.vehicle);
  const size_t start = static_cast<size_t>(route.visits.front()), end = static_cast<size_t>(route.visits.back());
  for (size_t j = 0; j < problem_.checkedDims.size(); ++j) {
    const DimensionData& d = problem_.dims[static_cast<size_t>(problem_.checkedDims[j])];
    // A load of 20 that loses 6 and gains 9 becomes 23; the whole route is then checked as one
    // step of that size from its start to its end.
    const int64_t total =
        capAdd(capSub(load[j], d.transit[static_cast<size_t>(problem_.nodeOf[static_cast<size_t>(out)])]),
               d.transit[static_cast<size_t>(problem_.nodeOf[static_cast<size_t>(in)])]);
    const DimSegment s =
        concat(DimSegment::visit(d.lo[start], d.hi[start]), total, 0, DimSegment::visit(d.lo[end], d.hi[end]));
    if (!routeFeasible(s, d.span[v], d.capacity[v], d.uniformCapacity, true)) return false;
  }
  return true;
}

bool SwapStar::tryPair(int a, int b) {
  const CostModel& costs = solution_.costs();
  const Route& A = solution_.route(a);
  const Route& B = solution_.route(b);
  const int mA = static_cast<int>(A.visits.size()), mB = static_cast<int>(B.visits.size());
  // The work is charged up front, whether or not an exchange is found: routes of 6 and 4 customers
  // cost 1 + 24 / 4 = 7.
  engine_.budget().spend(1 + static_cast<int64_t>(mA - 2) * (mB - 2) / 4);
  cheapestPositions(a, b, intoB_);
  cheapestPositions(b, a, intoA_);
  // Usually negative: arcs of 7 and 5 closed by one of 8 give 8 - 12 = -4.
  auto removal = [&costs](const Route& route, std::vector<Wide>& out) {
    out.assign(route.visits.size(), 0);
    for (size_t i = 1; i + 1 < route.visits.size(); ++i)
      out[i] = costs.arc(route.visits[i - 1], route.visits[i + 1]) - (route.fwd[i + 1] - route.fwd[i - 1]);
  };
  removal(A, removalA_);
  removal(B, removalB_);
  totalLoad(a, loadA_);
  totalLoad(b, loadB_);
  Exchange best;
  for (int i = 1; i + 1 < mA; ++i) {
    const int u = A.visits[static_cast<size_t>(i)];
    for (int j = 1; j + 1 < mB; ++j) {
      const int v = B.visits[static_cast<size_t>(j)];
      int uAfter = -1, vAfter = -1;
      const Wide delta = removalA_[static_cast<size_t>(i)] + removalB_[static_cast<size_t>(j)] +
                         bestPlace(intoB_[static_cast<size_t>(i)], b, j, u, uAfter) +
                         bestPlace(intoA_[static_cast<size_t>(j)], a, i, v, vAfter);
      // best.delta starts at 0, so only a strict gain passes, and loads are checked just for
      // exchanges that beat the best feasible one so far.
      if (delta >= best.delta) continue;
      if (!loadFits(a, loadA_, u, v) || !loadFits(b, loadB_, v, u)) continue;
      best = Exchange{delta, i, j, uAfter, vAfter};
    }
  }
  if (best.i < 0) return false;
  NewRoute next[2];
  spellOut(a, b, best, next);
  // The engine has the last word: if it turns the exchange down, the pair counts as not improved.
  return engine_.improve(next, 2);
}

void SwapStar::spellOut(int a, int b, const Exchange& e, NewRoute* next) const {
  // Route r without its visit at `gone`, with x after position `after` (gone - 1: in its place).
  auto build = [this](NewRoute& out, int r, int gone, int x, int after) {
    const int m = static_cast<int>(solution_.route(r).visits.size());
    out.route = r;
    // Positions refer to the route as it was before the exchange. With 6 visits, gone = 3 and
    // after = 1 give 0..1, x, 2..2, 4..5. When after is gone - 1, the middle piece is the empty
    // range gone..gone - 1.
    if (after < gone) {
      out.part(r, 0, after);
      out.single(x);
      out.part(r, after + 1, gone - 1);
      out.part(r, gone + 1, m - 1);
    } else {
      // With 6 visits, gone = 3 and after = 4 give 0..2, 4..4, x, 5..5.
      out.part(r, 0, gone - 1);
      out.part(r, gone + 1, after);
      out.single(x);
      out.part(r, after + 1, m - 1);
    }
  };
  const int u = solution_.route(a).visits[static_cast<size_t>(e.i)];
  const int v = solution_.route(b).visits[static_cast<size_t>(e.j)];
  build(next[0], a, e.i, v, e.vAfter);
  build(next[1], b, e.j, u, e.uAfter);
}

}  // namespace routing
