#pragma once
// Summary of a sequence of visits on one dimension, for feasibility in O(1) by
// concatenation. For a cumul x at the first visit, the cumuls that the last visit can
// take form the interval [max(e, x + d), min(h, x + D)]; the sequence is feasible for
// exactly the x in [A, B]. maxOffset is the largest x-relative cumul of any visit, exact
// on dimensions without slack, where it applies a vehicle's own capacity.
#include <algorithm>
#include <cstdint>

#include "routing/saturating.h"

namespace routing {

struct DimSegment {
  int64_t A = 0, B = -1;  // B < A: infeasible
  int64_t e = 0, d = 0;
  int64_t h = 0, D = 0;
  int64_t maxOffset = 0;

  bool feasible() const { return A <= B; }

  static DimSegment visit(int64_t lo, int64_t hi) {
    DimSegment s;
    s.A = lo;
    s.B = hi;
    s.e = lo;
    s.h = hi;
    s.d = s.D = 0;
    s.maxOffset = 0;
    return s;
  }
};

// first, then an arc with transit t and the slack [0, slack] of first's last visit, then second.
inline DimSegment concat(const DimSegment& first, int64_t t, int64_t slack, const DimSegment& second) {
  DimSegment r;
  if (!first.feasible() || !second.feasible()) return r;
  const int64_t ts = capAdd(t, slack);
  // Cumuls reachable at the first visit of second must meet its feasible interval.
  if (capAdd(first.e, t) > second.B || capAdd(first.h, ts) < second.A) return r;
  r.A = std::max(first.A, capSub(capSub(second.A, ts), first.D));
  r.B = std::min(first.B, capSub(capSub(second.B, t), first.d));
  if (r.A > r.B) {
    r.B = r.A - 1;
    return r;
  }
  r.d = capAdd(capAdd(first.d, t), second.d);
  r.e = std::max({second.e, capAdd(second.A, second.d), capAdd(capAdd(first.e, t), second.d)});
  r.D = capAdd(capAdd(first.D, ts), second.D);
  r.h = std::min({second.h, capAdd(second.B, second.D), capAdd(capAdd(first.h, ts), second.D)});
  r.maxOffset = std::max(first.maxOffset, capAdd(capAdd(first.d, t), second.maxOffset));
  return r;
}

// concat(first, t, slack, DimSegment::visit(lo, hi)): first, then an arc and first's slack,
// then one visit whose cumul lies in [lo, hi], without the terms a single visit makes zero.
inline DimSegment concatVisit(const DimSegment& first, int64_t t, int64_t slack, int64_t lo, int64_t hi) {
  DimSegment r;
  if (!first.feasible() || lo > hi) return r;
  const int64_t ts = capAdd(t, slack);
  const int64_t reach = capAdd(first.e, t);
  const int64_t stretch = capAdd(first.h, ts);
  if (reach > hi || stretch < lo) return r;
  r.A = std::max(first.A, capSub(capSub(lo, ts), first.D));
  r.B = std::min(first.B, capSub(capSub(hi, t), first.d));
  if (r.A > r.B) {
    r.B = r.A - 1;
    return r;
  }
  r.d = capAdd(first.d, t);
  r.e = std::max(lo, reach);
  r.D = capAdd(first.D, ts);
  r.h = std::min(hi, stretch);
  r.maxOffset = std::max(first.maxOffset, r.d);
  return r;
}

// A whole route on a dimension: its span bound and the vehicle's capacity when that is
// not already part of the ranges (slack 0: every visit; otherwise transits are not
// negative and the end bounds every visit).
inline bool routeFeasible(const DimSegment& s, int64_t span, int64_t capacity, bool capacityInRanges, bool noSlack) {
  if (!s.feasible()) return false;
  int64_t lo = s.A, hi = s.B;
  if (span != kInt64Max) {
    if (s.d > span) return false;
    lo = std::max(lo, capSub(s.e, span));
  }
  if (!capacityInRanges) {
    if (noSlack) {
      hi = std::min(hi, capSub(capacity, s.maxOffset));
    } else {
      if (s.e > capacity) return false;
      hi = std::min(hi, capSub(capacity, s.d));
    }
  }
  return lo <= hi;
}

// routeFeasible(concat(first, t, slack, second), span, capacity, capacityInRanges, noSlack),
// reading only the parts of the joined summary that the route's bounds look at.
inline bool joinFeasible(const DimSegment& first, int64_t t, int64_t slack, const DimSegment& second, int64_t span,
                         int64_t capacity, bool capacityInRanges, bool noSlack) {
  if (!first.feasible() || !second.feasible()) return false;
  const int64_t ts = capAdd(t, slack);
  if (capAdd(first.e, t) > second.B || capAdd(first.h, ts) < second.A) return false;
  int64_t lo = std::max(first.A, capSub(capSub(second.A, ts), first.D));
  int64_t hi = std::min(first.B, capSub(capSub(second.B, t), first.d));
  if (lo > hi) return false;
  const int64_t reach = capAdd(first.d, t);
  auto earliest = [&] { return std::max({second.e, capAdd(second.A, second.d), capAdd(capAdd(first.e, t), second.d)}); };
  if (span != kInt64Max) {
    if (capAdd(reach, second.d) > span) return false;
    lo = std::max(lo, capSub(earliest(), span));
  }
  if (!capacityInRanges) {
    if (noSlack) {
      hi = std::min(hi, capSub(capacity, std::max(first.maxOffset, capAdd(reach, second.maxOffset))));
    } else {
      if (earliest() > capacity) return false;
      hi = std::min(hi, capSub(capacity, capAdd(reach, second.d)));
    }
  }
  return lo <= hi;
}

}  // namespace routing
