#include "routing/visitSegments.h"

namespace routing {

namespace {

// Every route that goes on from the end of b also goes on from the end of a: concat and
// routeFeasible never get worse with a smaller A, e, d or maxOffset, or a larger B, h or D.
bool noWorse(const DimSegment& a, const DimSegment& b) {
  return a.A <= b.A && a.B >= b.B && a.e <= b.e && a.d <= b.d && a.h >= b.h && a.D >= b.D && a.maxOffset <= b.maxOffset;
}

}  // namespace

// Pickup a makes b useless when it costs less (or as much and comes first) and no route
// that b completes fails with a.
bool VisitSegments::dominates(size_t a, size_t b) const {
  const Pickup& x = pickups_[a];
  const Pickup& y = pickups_[b];
  if (x.cost > y.cost || (x.cost == y.cost && x.i > y.i)) return false;
  for (size_t j = 0; j < nd_; ++j)
    if (!noWorse(pickupRuns_[a * nd_ + j], pickupRuns_[b * nd_ + j])) return false;
  return true;
}

void VisitSegments::dropPickup(size_t f) const {
  pickups_.erase(pickups_.begin() + static_cast<std::ptrdiff_t>(f));
  pickupRuns_.erase(pickupRuns_.begin() + static_cast<std::ptrdiff_t>(f * nd_),
                    pickupRuns_.begin() + static_cast<std::ptrdiff_t>((f + 1) * nd_));
}

// The cost of (i, k) is the cost of x after i plus that of y after k, and whether y fits
// after k depends on i only through the summary of the visits from the start to k with x
// among them. So the sweep over k carries the pickup places that are still open, extended
// by one visit per step, and drops a place as soon as another is at least as cheap and its
// summary at least as good on every dimension: the dropped one can never be the better
// choice at a later k. On routes with windows a handful of places stay open at a time.
PairChoice VisitSegments::cheapestPair(const CostModel& c, int x, int y, const std::vector<char>& blocked,
                                       int64_t& tried) const {
  const Problem& p = problem_;
  const std::vector<int>& v = *visits_;
  const int m = static_cast<int>(v.size());
  PairChoice best;
  pickups_.clear();
  pickupRuns_.clear();
  run_.resize(nd_);
  auto better = [&best](Wide delta, int i, int k) {
    return !best.found || delta < best.delta || (delta == best.delta && (i < best.i || (i == best.i && k < best.k)));
  };
  const size_t iy = static_cast<size_t>(y), ix = static_cast<size_t>(x);
  const Wide xy = c.arc(x, y);
  // seg, then y, then the route after k: a whole feasible route.
  auto closesWithY = [&](const DimSegment* seg, int last, int k) {
    for (size_t j = 0; j < nd_; ++j) {
      const int dim = p.checkedDims[j];
      const DimensionData& d = p.dims[static_cast<size_t>(dim)];
      const DimSegment withY = concatVisit(seg[j], p.transit(dim, last, y), d.slackMax, d.lo[iy], d.hi[iy]);
      if (!closesJoined(j, withY, p.transit(dim, y, v[static_cast<size_t>(k + 1)]), suf(k + 1, j))) return false;
    }
    return true;
  };
  for (int k = 0; k <= m - 2; ++k) {
    const int a = v[static_cast<size_t>(k)], b = v[static_cast<size_t>(k + 1)];
    if (k > 0) {
      // The open places reach visit k; the one opened at k - 1 is compared with the others.
      size_t fresh = pickups_.size();
      for (size_t f = 0; f < pickups_.size();) {
        const bool opened = pickups_[f].i == k - 1;
        const int from = opened ? x : v[static_cast<size_t>(k - 1)];
        bool ok = true;
        for (size_t j = 0; j < nd_ && ok; ++j) {
          const int dim = p.checkedDims[j];
          const DimensionData& d = p.dims[static_cast<size_t>(dim)];
          DimSegment& s = pickupRuns_[f * nd_ + j];
          s = concatVisit(s, p.transit(dim, from, a), d.slackMax, d.lo[static_cast<size_t>(a)],
                          d.hi[static_cast<size_t>(a)]);
          ok = s.feasible();
        }
        ++tried;
        if (!ok) {
          dropPickup(f);
          continue;
        }
        if (opened) fresh = f;
        ++f;
      }
      if (fresh < pickups_.size()) {
        bool dropped = false;
        for (size_t f = 0; f < pickups_.size() && !dropped; ++f) dropped = f != fresh && dominates(f, fresh);
        if (dropped) {
          dropPickup(fresh);
        } else {
          for (size_t f = pickups_.size(); f-- > 0;)
            if (f != fresh && dominates(fresh, f)) {
              dropPickup(f);
              if (f < fresh) --fresh;
            }
        }
      }
    }
    if (!blocked.empty() && blocked[static_cast<size_t>(k)]) continue;
    const Wide ab = c.arc(a, b), yb = c.arc(y, b);
    const Wide yCost = c.arc(a, y) + yb - ab;
    // y after k with x earlier: the open places cheapest first, up to the first that fits.
    for (size_t f = 0; f < pickups_.size(); ++f) {
      const Wide delta = pickups_[f].cost + yCost;
      if (best.found && (delta > best.delta || (delta == best.delta && pickups_[f].i >= best.i))) break;
      ++tried;
      if (closesWithY(&pickupRuns_[f * nd_], a, k)) {
        best = {true, delta, pickups_[f].i, k};
        break;
      }
    }
    // x after k, then at once y or a place left open.
    bool open = true;
    for (size_t j = 0; j < nd_ && open; ++j) {
      const int dim = p.checkedDims[j];
      const DimensionData& d = p.dims[static_cast<size_t>(dim)];
      run_[j] = concatVisit(pre(k, j), p.transit(dim, a, x), d.slackMax, d.lo[ix], d.hi[ix]);
      open = run_[j].feasible();
    }
    ++tried;
    if (!open) continue;
    const Wide ax = c.arc(a, x);
    const Wide both = ax + xy + yb - ab;
    if (better(both, k, k) && closesWithY(run_.data(), x, k)) best = {true, both, k, k};
    const Pickup opened{ax + c.arc(x, b) - ab, k};
    size_t at = pickups_.size();
    while (at > 0 && pickups_[at - 1].cost > opened.cost) --at;
    pickups_.insert(pickups_.begin() + static_cast<std::ptrdiff_t>(at), opened);
    pickupRuns_.insert(pickupRuns_.begin() + static_cast<std::ptrdiff_t>(at * nd_), run_.begin(), run_.end());
  }
  return best;
}

DimSegment VisitSegments::visitOf(size_t j, int index) const {
  const DimensionData& d = problem_.dims[static_cast<size_t>(problem_.checkedDims[j])];
  return DimSegment::visit(d.lo[static_cast<size_t>(index)], d.hi[static_cast<size_t>(index)]);
}

bool VisitSegments::closes(size_t j, const DimSegment& s) const {
  const DimensionData& d = problem_.dims[static_cast<size_t>(problem_.checkedDims[j])];
  const size_t v = static_cast<size_t>(vehicle_);
  return routeFeasible(s, d.span[v], d.capacity[v], d.uniformCapacity, d.slackMax == 0);
}

void VisitSegments::build(int vehicle, const std::vector<int>& visits) {
  const Problem& p = problem_;
  vehicle_ = vehicle;
  visits_ = &visits;
  nd_ = p.checkedDims.size();
  const size_t m = visits.size();
  pre_.resize(m * nd_);
  suf_.resize(m * nd_);
  for (size_t j = 0; j < nd_; ++j) {
    const int dim = p.checkedDims[j];
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    pre_[j] = visitOf(j, visits[0]);
    for (size_t k = 1; k < m; ++k)
      pre_[k * nd_ + j] = concatVisit(pre_[(k - 1) * nd_ + j], p.transit(dim, visits[k - 1], visits[k]), d.slackMax,
                                      d.lo[static_cast<size_t>(visits[k])], d.hi[static_cast<size_t>(visits[k])]);
    suf_[(m - 1) * nd_ + j] = visitOf(j, visits[m - 1]);
    for (size_t k = m - 1; k-- > 0;)
      suf_[k * nd_ + j] =
          concat(visitOf(j, visits[k]), p.transit(dim, visits[k], visits[k + 1]), d.slackMax, suf_[(k + 1) * nd_ + j]);
  }
  preData_ = pre_.data();
  sufData_ = suf_.data();
}

void VisitSegments::use(const Route& route) {
  vehicle_ = route.vehicle;
  visits_ = &route.visits;
  nd_ = problem_.checkedDims.size();
  preData_ = route.pre.data();
  sufData_ = route.suf.data();
}

bool VisitSegments::singleFeasible(int i, int x) const {
  const Problem& p = problem_;
  const std::vector<int>& v = *visits_;
  for (size_t j = 0; j < nd_; ++j) {
    const int dim = p.checkedDims[j];
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    const DimSegment withX = concatVisit(pre(i, j), p.transit(dim, v[static_cast<size_t>(i)], x), d.slackMax,
                                         d.lo[static_cast<size_t>(x)], d.hi[static_cast<size_t>(x)]);
    if (!closesJoined(j, withX, p.transit(dim, x, v[static_cast<size_t>(i + 1)]), suf(i + 1, j))) return false;
  }
  return true;
}

}  // namespace routing
