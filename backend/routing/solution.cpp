/*
 * Holds the routes as visit lists with cached sums and segments, so that a new route assembled
 * from pieces of old ones can be priced without walking it. After construction, visits change
 * through setRoute or whole-object assignment; setRoute updates the position maps, counters and
 * version and then calls rebuild for the caches. pieceCost and pieceSegment read those caches, and
 * spell turns chosen pieces into a visit list that setRoute accepts. The cached search costs go
 * stale when the cost model's penalties change, until refreshCosts runs for the route.
 */
#include "routing/solution.h"

#include <utility>

namespace routing {

// Starts with routes of just a start and an end, so every customer counts as unplaced and every
// must-use vehicle as idle. The problem and cost model are kept by pointer and must outlive this
// object.
Solution::Solution(const Problem& problem, const CostModel& costs)
    : problem_(&problem),
      costs_(&costs),
      routeOf_(static_cast<size_t>(problem.numIndices), -1),
      posOf_(static_cast<size_t>(problem.numIndices), -1) {
  unplaced_ = static_cast<int>(problem.customers.size());
  idleMustUse_ = problem.mustUseCount;
  routes_.resize(static_cast<size_t>(problem.numVehicles));
  version_.assign(static_cast<size_t>(problem.numVehicles), 0);
  for (int v = 0; v < problem.numVehicles; ++v) {
    Route& route = routes_[static_cast<size_t>(v)];
    route.vehicle = v;
    route.visits = {problem.startOf[static_cast<size_t>(v)], problem.endOf[static_cast<size_t>(v)]};
    for (int k = 0; k < 2; ++k) {
      routeOf_[static_cast<size_t>(route.visits[static_cast<size_t>(k)])] = v;
      posOf_[static_cast<size_t>(route.visits[static_cast<size_t>(k)])] = k;
    }
    rebuild(route);
  }
}

// Copies member by member, so a field added to the class must be added here as well.
Solution& Solution::operator=(const Solution& other) {
  if (this == &other) return *this;
  problem_ = other.problem_;
  costs_ = other.costs_;
  routes_ = other.routes_;
  routeOf_ = other.routeOf_;
  posOf_ = other.posOf_;
  version_ = other.version_;
  changes_ = other.changes_;
  unplaced_ = other.unplaced_;
  idleMustUse_ = other.idleMustUse_;
  return *this;
}

void Solution::setRoute(int r, std::vector<int> visits) {
  Route& route = routes_[static_cast<size_t>(r)];
  const bool wasEmpty = route.empty();
  for (size_t k = 1; k + 1 < route.visits.size(); ++k) {
    const size_t index = static_cast<size_t>(route.visits[k]);
    // A visit that another route has already claimed is left alone. To move customer 7 from route
    // 1 to route 2, setRoute(2) may run first: it points 7 at route 2, and setRoute(1) then skips
    // it here.
    if (routeOf_[index] == r) {
      routeOf_[index] = -1;
      posOf_[index] = -1;
      ++unplaced_;
    }
  }
  route.visits = std::move(visits);
  // One counter serves all routes, so a later change gets a higher number than any earlier one,
  // whichever route it touches.
  version_[static_cast<size_t>(r)] = ++changes_;
  for (size_t k = 0; k < route.visits.size(); ++k) {
    const size_t index = static_cast<size_t>(route.visits[k]);
    // Ends are not customers, and a visit taken over from another route was not unplaced. One kept
    // in this route was released above and is counted back here, a net change of zero.
    if (k > 0 && k + 1 < route.visits.size() && routeOf_[index] < 0) --unplaced_;
    routeOf_[index] = r;
    posOf_[index] = static_cast<int>(k);
  }
  // The count moves only when the route switches between empty and used.
  if (wasEmpty != route.empty() && problem_->mustUseVehicle(route.vehicle)) idleMustUse_ += route.empty() ? 1 : -1;
  rebuild(route);
}

void Solution::rebuild(Route& route) {
  const Problem& p = *problem_;
  const CostModel& c = *costs_;
  const std::vector<int>& v = route.visits;
  const size_t m = v.size();
  route.fwd.resize(m);
  route.bwd.resize(m);
  route.fwd[0] = route.bwd[0] = 0;
  Wide cost = 0;
  for (size_t k = 1; k < m; ++k) {
    // fwd and bwd sum the search cost, arc, while route.cost sums trueArc. bwd needs its own sums
    // because arc(a, b) may differ from arc(b, a).
    route.fwd[k] = route.fwd[k - 1] + c.arc(v[k - 1], v[k]);
    route.bwd[k] = route.bwd[k - 1] + c.arc(v[k], v[k - 1]);
    cost += c.trueArc(v[k - 1], v[k]);
  }
  route.cost = cost;
  route.paired = route.limited = false;
  for (size_t k = 1; k + 1 < m; ++k) {
    route.paired = route.paired || p.partner[static_cast<size_t>(v[k])] >= 0;
    route.limited = route.limited || p.hasDifference[static_cast<size_t>(v[k])] != 0;
  }
  const size_t nd = p.checkedDims.size();
  route.pre.resize(m * nd);
  route.suf.resize(m * nd);
  // Row 0 is the empty prefix, hence m + 1 rows. Dimensions that are not unary keep their zeros.
  route.loadBefore.assign((m + 1) * nd, 0);
  for (size_t j = 0; j < nd; ++j) {
    const DimensionData& d = p.dims[static_cast<size_t>(p.checkedDims[j])];
    if (!d.unary) continue;
    // Transits 0, 3, 5, 0 give rows 0, 0, 3, 8, 8; visits 1..2 then carry row 3 minus row 1, 8 - 0
    // = 8.
    for (size_t k = 0; k < m; ++k)
      route.loadBefore[(k + 1) * nd + j] =
          capAdd(route.loadBefore[k * nd + j], d.transit[static_cast<size_t>(p.nodeOf[static_cast<size_t>(v[k])])]);
  }
  for (size_t j = 0; j < nd; ++j) {
    const int dim = p.checkedDims[j];
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    auto visit = [&](size_t k) {
      const size_t index = static_cast<size_t>(v[k]);
      return DimSegment::visit(d.lo[index], d.hi[index]);
    };
    route.pre[j] = visit(0);
    for (size_t k = 1; k < m; ++k)
      route.pre[k * nd + j] = concat(route.pre[(k - 1) * nd + j], p.transit(dim, v[k - 1], v[k]), d.slackMax, visit(k));
    route.suf[(m - 1) * nd + j] = visit(m - 1);
    // Suffixes grow from the end, as each one extends the suffix after it. The test decrements k
    // before the body, which therefore sees m - 2 down to 0 in spite of the unsigned type.
    for (size_t k = m - 1; k-- > 0;)
      route.suf[k * nd + j] = concat(visit(k), p.transit(dim, v[k], v[k + 1]), d.slackMax, route.suf[(k + 1) * nd + j]);
  }
}

// Leaves route.cost, the segments and the version alone: the visits are the same, so existing
// snapshots stay current.
void Solution::refreshCosts(int r) {
  Route& route = routes_[static_cast<size_t>(r)];
  const std::vector<int>& v = route.visits;
  for (size_t k = 1; k < v.size(); ++k) {
    route.fwd[k] = route.fwd[k - 1] + costs_->arc(v[k - 1], v[k]);
    route.bwd[k] = route.bwd[k - 1] + costs_->arc(v[k], v[k - 1]);
  }
}

Wide Solution::cost() const {
  Wide total = 0;
  for (const Route& route : routes_) total += route.cost;
  return total;
}

// Positions run from <= to even in a reversed piece, whose first visit is therefore the one at to.
int Solution::firstOf(const Piece& piece) const {
  if (piece.route < 0) return piece.from;
  const Route& route = routes_[static_cast<size_t>(piece.route)];
  return route.visits[static_cast<size_t>(piece.reversed ? piece.to : piece.from)];
}

int Solution::lastOf(const Piece& piece) const {
  if (piece.route < 0) return piece.from;
  const Route& route = routes_[static_cast<size_t>(piece.route)];
  return route.visits[static_cast<size_t>(piece.reversed ? piece.from : piece.to)];
}

Wide Solution::pieceCost(const Piece* pieces, int count) const {
  Wide total = 0;
  for (int i = 0; i < count; ++i) {
    const Piece& piece = pieces[i];
    if (piece.route >= 0) {
      const Route& route = routes_[static_cast<size_t>(piece.route)];
      const size_t from = static_cast<size_t>(piece.from), to = static_cast<size_t>(piece.to);
      // Differences of prefix sums: with fwd = 0, 4, 9, 15 the piece 1..3 costs 15 - 4 = 11. The
      // arcs between pieces are added separately below.
      total += piece.reversed ? route.bwd[to] - route.bwd[from] : route.fwd[to] - route.fwd[from];
    }
    if (i > 0) total += costs_->arc(lastOf(pieces[i - 1]), firstOf(piece));
  }
  return total;
}

void Solution::spell(const Piece* pieces, int count, std::vector<int>& out) const {
  out.clear();
  for (int i = 0; i < count; ++i) {
    const Piece& piece = pieces[i];
    if (piece.route < 0) {
      out.push_back(piece.from);
      continue;
    }
    const std::vector<int>& v = routes_[static_cast<size_t>(piece.route)].visits;
    if (piece.reversed) {
      for (int k = piece.to; k >= piece.from; --k) out.push_back(v[static_cast<size_t>(k)]);
    } else {
      for (int k = piece.from; k <= piece.to; ++k) out.push_back(v[static_cast<size_t>(k)]);
    }
  }
}

// j counts within checkedDims and is not a dimension number. Single visits, prefixes and suffixes
// take constant time; inner and reversed pieces are joined visit by visit.
DimSegment Solution::pieceSegment(const Piece& piece, int j) const {
  const Problem& p = *problem_;
  const size_t nd = p.checkedDims.size();
  const int dim = p.checkedDims[static_cast<size_t>(j)];
  const DimensionData& d = p.dims[static_cast<size_t>(dim)];
  auto visit = [&](int index) {
    return DimSegment::visit(d.lo[static_cast<size_t>(index)], d.hi[static_cast<size_t>(index)]);
  };
  if (piece.route < 0) return visit(piece.from);
  const Route& route = routes_[static_cast<size_t>(piece.route)];
  const int last = static_cast<int>(route.visits.size()) - 1;
  if (!piece.reversed && piece.from == 0) return route.pre[static_cast<size_t>(piece.to) * nd + static_cast<size_t>(j)];
  if (!piece.reversed && piece.to == last)
    return route.suf[static_cast<size_t>(piece.from) * nd + static_cast<size_t>(j)];
  const std::vector<int>& v = route.visits;
  if (!piece.reversed) {
    DimSegment s = visit(v[static_cast<size_t>(piece.from)]);
    // Joining onto an infeasible segment stays infeasible, so the walk can stop early.
    for (int k = piece.from + 1; k <= piece.to && s.feasible(); ++k)
      s = concat(s, p.transit(dim, v[static_cast<size_t>(k - 1)], v[static_cast<size_t>(k)]), d.slackMax,
                 visit(v[static_cast<size_t>(k)]));
    return s;
  }
  // No segments are cached against the direction of travel, so this walks from to down to from,
  // with transits taken in that direction.
  DimSegment s = visit(v[static_cast<size_t>(piece.to)]);
  for (int k = piece.to - 1; k >= piece.from && s.feasible(); --k)
    s = concat(s, p.transit(dim, v[static_cast<size_t>(k + 1)], v[static_cast<size_t>(k)]), d.slackMax,
               visit(v[static_cast<size_t>(k)]));
  return s;
}

std::vector<std::vector<int>> Solution::snapshot() const {
  std::vector<std::vector<int>> routes;
  routes.reserve(routes_.size());
  for (const Route& route : routes_) routes.push_back(route.visits);
  return routes;
}

void Solution::snapshotInto(std::vector<std::vector<int>>& routes, std::vector<uint64_t>& versions) const {
  routes.resize(routes_.size());
  // Only new entries get the all-ones value, which differs from any version counted up from 0, so
  // their routes are copied. The buffers belong to one Solution: two copies that diverge can give
  // the same number to different visits.
  versions.resize(routes_.size(), ~uint64_t{0});
  for (size_t r = 0; r < routes_.size(); ++r) {
    if (versions[r] == version_[r]) continue;
    routes[r] = routes_[r].visits;
    versions[r] = version_[r];
  }
}

// The position in routes is the vehicle number, and a list of two visits or fewer counts as
// unused.
bool mustUseVehiclesUsed(const Problem& problem, const std::vector<std::vector<int>>& routes) {
  if (problem.mustUseCount == 0) return true;
  for (size_t v = 0; v < routes.size(); ++v)
    if (routes[v].size() <= 2 && problem.mustUseVehicle(static_cast<int>(v))) return false;
  return true;
}

// A customer may sit in two routes midway, but setRoute leaves visits claimed by another route
// alone, so the maps come out right. Every route restored gets a new version, even if its visits
// are the same.
void Solution::restore(const std::vector<std::vector<int>>& routes) {
  for (size_t r = 0; r < routes.size(); ++r) setRoute(static_cast<int>(r), routes[r]);
}

}  // namespace routing
