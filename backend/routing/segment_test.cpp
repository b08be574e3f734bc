// The O(1) segment concatenation against the route schedule (difference constraints solved
// by sweeps) on random routes: both must agree on feasibility, for every split of the route.
#include "routing/segment.h"

#include <gtest/gtest.h>

#include <utility>

#include "routing/schedule.h"

namespace routing {
namespace {

// A linear congruential generator modulo 2^64. Draws use bits 33 and up, because the low bits of
// such a generator repeat with short periods. hi must be at least lo, since hi = lo - 1 would
// divide by zero. Fixed seeds make each run replay the same cases.
struct Lcg {
  uint64_t state;
  int64_t operator()(int64_t lo, int64_t hi) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return lo + static_cast<int64_t>((state >> 33) % static_cast<uint64_t>(hi - lo + 1));
  }
};

// One route of m visits on one dimension: a problem whose indices are the visits in order.
Problem routeProblem(Lcg& rnd, int m, bool negative, bool capacityPerVehicle) {
  Problem p;
  p.numNodes = p.numIndices = m;
  p.numVehicles = 1;
  p.nodeOf.resize(static_cast<size_t>(m));
  for (int k = 0; k < m; ++k) p.nodeOf[static_cast<size_t>(k)] = k;
  p.startOf = {0};
  p.endOf = {m - 1};
  p.vehicleOf.assign(static_cast<size_t>(m), -1);
  // Just the two ends belong to vehicle 0 from the start; the visits between them keep -1.
  p.vehicleOf[0] = p.vehicleOf[static_cast<size_t>(m - 1)] = 0;
  p.hasDifference.assign(static_cast<size_t>(m), 0);
  p.differencesOf.assign(static_cast<size_t>(m), {});
  DimensionData d;
  d.numNodes = m;
  d.transit.assign(static_cast<size_t>(m * m), 0);
  // Negative transits come with zero slack, where routeFeasible bounds each visit through
  // maxOffset. With slack it checks capacity at the end alone, which covers earlier visits only if
  // no transit is negative.
  for (auto& t : d.transit) t = negative ? rnd(-8, 10) : rnd(0, 20);
  // Without negative transits, about one slack in four is 1000, wider than any window drawn here;
  // the rest lie in 0 to 15.
  d.slackMax = negative ? 0 : rnd(0, 3) == 0 ? 1000 : rnd(0, 15);
  d.capacity = {capacityPerVehicle ? rnd(20, 80) : 1000};
  d.uniformCapacity = !capacityPerVehicle;
  d.span = {rnd(0, 2) == 0 ? rnd(20, 80) : kInt64Max};
  d.lo.resize(static_cast<size_t>(m));
  d.hi.resize(static_cast<size_t>(m));
  for (int k = 0; k < m; ++k) {
    const int64_t lo = negative ? 0 : rnd(0, 60);
    d.lo[static_cast<size_t>(k)] = lo;
    d.hi[static_cast<size_t>(k)] = negative ? 1000 : lo + rnd(0, 60);
    // A uniform capacity is folded into the ranges, which is what passing uniformCapacity as
    // capacityInRanges claims. A per-vehicle capacity stays out of them, so the route check has to
    // apply it.
    if (!capacityPerVehicle) d.hi[static_cast<size_t>(k)] = std::min(d.hi[static_cast<size_t>(k)], d.capacity[0]);
  }
  d.nonNegativeTransits = !negative;
  p.dims.push_back(d);
  p.checkedDims = {0};
  return p;
}

TEST(DimSegment, ConcatenationAgreesWithTheRouteSchedule) {
  Lcg rnd{12345};
  int feasible = 0, infeasible = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const int m = static_cast<int>(rnd(2, 8));
    // The remainders by 3 and by 2 run through all four combinations of sign and capacity kind
    // within six trials.
    const bool negative = trial % 3 == 0;
    const bool perVehicle = trial % 2 == 0;
    const Problem p = routeProblem(rnd, m, negative, perVehicle);
    const DimensionData& d = p.dims[0];
    std::vector<int> visits(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k) visits[static_cast<size_t>(k)] = k;
    std::vector<int> positions(static_cast<size_t>(m), -1);
    std::vector<int64_t> cumuls;
    const bool expected = RouteSchedule(p, 0, 0, visits, positions).least(cumuls);
    (expected ? feasible : infeasible)++;
    // Summarises visits from..to by appending one visit at a time, so the tail of a split is
    // itself a joined segment and not a lone visit.
    auto seg = [&](int from, int to) {
      DimSegment s = DimSegment::visit(d.lo[static_cast<size_t>(from)], d.hi[static_cast<size_t>(from)]);
      for (int k = from + 1; k <= to; ++k)
        s = concat(s, d.transitByNode(k - 1, k), d.slackMax,
                   DimSegment::visit(d.lo[static_cast<size_t>(k)], d.hi[static_cast<size_t>(k)]));
      return s;
    };
    // Both parts hold at least one visit; with m = 2 the single split is 0 | 1.
    for (int split = 0; split + 1 < m; ++split) {
      const DimSegment head = seg(0, split), tail = seg(split + 1, m - 1);
      const int64_t t = d.transitByNode(split, split + 1);
      const DimSegment s = concat(head, t, d.slackMax, tail);
      const bool got = routeFeasible(s, d.span[0], d.capacity[0], d.uniformCapacity, d.slackMax == 0);
      ASSERT_EQ(got, expected) << "trial " << trial << " split " << split;
      // The shortcut must reach the verdict of the full join followed by routeFeasible.
      ASSERT_EQ(joinFeasible(head, t, d.slackMax, tail, d.span[0], d.capacity[0], d.uniformCapacity, d.slackMax == 0),
                got)
          << "trial " << trial << " split " << split;
    }
  }
  // Agreement would prove little if nearly every random route had the same verdict, so both kinds
  // must be frequent.
  EXPECT_GT(feasible, 400);
  EXPECT_GT(infeasible, 400);
}

// Compares infeasible summaries exactly too: an early return leaves A = 0 and B = -1, while
// crossed bounds leave B = A - 1 with the other fields at zero.
bool same(const DimSegment& a, const DimSegment& b) {
  return a.A == b.A && a.B == b.B && a.e == b.e && a.d == b.d && a.h == b.h && a.D == b.D && a.maxOffset == b.maxOffset;
}

// The shortcuts for a single visit and for a closing join give what the general join gives,
// down to every field and where sums saturate.
TEST(DimSegment, ShortcutsAgreeWithTheGeneralJoin) {
  Lcg rnd{777};
  // Two of kInt64Max / 2 + 7 already add up past the int64_t maximum, so sums saturate midway
  // through a join and not just at its inputs.
  const int64_t huge[] = {kInt64Max, kInt64Min, kInt64Max / 2 + 7, -(kInt64Max / 2)};
  auto value = [&](int64_t lo, int64_t hi) { return rnd(0, 7) == 0 ? huge[rnd(0, 3)] : rnd(lo, hi); };
  for (int trial = 0; trial < 20000; ++trial) {
    // A segment of a few visits, so that its fields are not those of one visit.
    const int64_t slack = rnd(0, 3) == 0 ? kInt64Max : rnd(0, 20);
    auto visit = [&] {  // now and then one that no cumul fits
      int64_t lo = value(-20, 60), hi = value(-20, 120);
      if (hi < lo && rnd(0, 4) != 0) std::swap(lo, hi);
      return std::pair{lo, hi};
    };
    auto [lo0, hi0] = visit();
    DimSegment first = DimSegment::visit(lo0, hi0);
    // Zero to three further visits; first may turn infeasible on the way, which the joins below
    // must handle alike.
    for (int k = static_cast<int>(rnd(0, 3)); k > 0; --k) {
      auto [lo, hi] = visit();
      first = concat(first, value(-10, 30), slack, DimSegment::visit(lo, hi));
    }
    auto [lo, hi] = visit();
    const int64_t t = value(-10, 30);
    const DimSegment general = concat(first, t, slack, DimSegment::visit(lo, hi));
    ASSERT_TRUE(same(concatVisit(first, t, slack, lo, hi), general)) << "trial " << trial;
    // Puts first on the right-hand side, so second usually has several visits and differing d and
    // D.
    const DimSegment second = concat(DimSegment::visit(lo, hi), value(-10, 30), slack, first);
    const int64_t span = rnd(0, 1) ? kInt64Max : value(0, 200), capacity = value(0, 200);
    // The two bits give the four flag combinations. noSlack need not match slack here, as both
    // sides of the comparison just have to take the same branch.
    for (int bounds = 0; bounds < 4; ++bounds) {
      const bool inRanges = bounds & 1, noSlack = bounds & 2;
      ASSERT_EQ(joinFeasible(first, t, slack, second, span, capacity, inRanges, noSlack),
                routeFeasible(concat(first, t, slack, second), span, capacity, inRanges, noSlack))
          << "trial " << trial << " bounds " << bounds;
    }
  }
}

}  // namespace
}  // namespace routing
