#pragma once
// Prefix and suffix summaries of a route given by its visits, so that inserting one index,
// or two indices in order, at any positions is checked on the dimensions in O(1) per
// position instead of walking the whole route. Pairs and cumul constraints between
// indices are not part of it: the caller checks those on the few candidates it keeps.
#include <algorithm>
#include <climits>
#include <vector>

#include "routing/costModel.h"
#include "routing/problem.h"
#include "routing/segment.h"
#include "routing/solution.h"

namespace routing {

// The cheapest placement of a pair on one route: x after position i, y after position k.
struct PairChoice {
  bool found = false;
  Wide delta = 0;
  int i = 0, k = 0;
};

class VisitSegments {
 public:
  explicit VisitSegments(const Problem& problem) : problem_(problem) {}

  // Summarises the visits (start and end included) for a route of this vehicle.
  void build(int vehicle, const std::vector<int>& visits);
  // Reads the summaries a route of the solution keeps (the same layout) instead of building them.
  void use(const Route& route);
  // x inserted after position i.
  bool singleFeasible(int i, int x) const;
  // x after position i and y after position k (i <= k; with i == k, x then y together),
  // for every k from i to lastK, in order: calls found(k) for each feasible k. Stops early
  // once no later k can be feasible.
  template <class Found>
  void pairScan(int i, int x, int y, Found found, int lastK = INT_MAX) const;
  // The cheapest of the placements that pairScan finds over every i (the first in (i, k)
  // order of equal ones), in one sweep over k instead of one scan per i. blocked: per
  // position (the route's size - 1 entries) or empty; nothing goes after a blocked position.
  // Adds the placements it examined to tried.
  PairChoice cheapestPair(const CostModel& costs, int x, int y, const std::vector<char>& blocked, int64_t& tried) const;

 private:
  DimSegment visitOf(size_t j, int index) const;
  bool closes(size_t j, const DimSegment& s) const;  // the whole route is feasible
  // closes(j, concat(first, t, the dimension's slack, second)).
  bool closesJoined(size_t j, const DimSegment& first, int64_t t, const DimSegment& second) const;
  const DimSegment& pre(int k, size_t j) const { return preData_[static_cast<size_t>(k) * nd_ + j]; }
  const DimSegment& suf(int k, size_t j) const { return sufData_[static_cast<size_t>(k) * nd_ + j]; }

  const Problem& problem_;
  int vehicle_ = 0;
  const std::vector<int>* visits_ = nullptr;
  size_t nd_ = 0;
  std::vector<DimSegment> pre_, suf_;
  const DimSegment* preData_ = nullptr;  // pre_ and suf_, or a route's own
  const DimSegment* sufData_ = nullptr;
  mutable std::vector<DimSegment> run_;  // per dimension: prefix, x and the visits after i
  // The sweep's pickup places, cheapest first, each with its visits up to the current
  // position summarised per dimension (nd_ entries per place).
  struct Pickup {
    Wide cost;
    int i;
  };
  bool dominates(size_t a, size_t b) const;
  void dropPickup(size_t f) const;
  mutable std::vector<Pickup> pickups_;
  mutable std::vector<DimSegment> pickupRuns_;
};

inline bool VisitSegments::closesJoined(size_t j, const DimSegment& first, int64_t t, const DimSegment& second) const {
  const DimensionData& d = problem_.dims[static_cast<size_t>(problem_.checkedDims[j])];
  const size_t v = static_cast<size_t>(vehicle_);
  return joinFeasible(first, t, d.slackMax, second, d.span[v], d.capacity[v], d.uniformCapacity, d.slackMax == 0);
}

template <class Found>
void VisitSegments::pairScan(int i, int x, int y, Found found, int lastK) const {
  const Problem& p = problem_;
  const std::vector<int>& v = *visits_;
  const int m = static_cast<int>(v.size());
  run_.resize(nd_);
  for (size_t j = 0; j < nd_; ++j) {
    const int dim = p.checkedDims[j];
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    run_[j] = concatVisit(pre(i, j), p.transit(dim, v[static_cast<size_t>(i)], x), d.slackMax,
                          d.lo[static_cast<size_t>(x)], d.hi[static_cast<size_t>(x)]);
    if (!run_[j].feasible()) return;
  }
  for (int k = i; k <= std::min(m - 2, lastK); ++k) {
    const int last = k == i ? x : v[static_cast<size_t>(k)];
    if (k > i) {
      for (size_t j = 0; j < nd_; ++j) {
        const int dim = p.checkedDims[j];
        const DimensionData& d = p.dims[static_cast<size_t>(dim)];
        run_[j] = concatVisit(run_[j], p.transit(dim, k == i + 1 ? x : v[static_cast<size_t>(k - 1)], last),
                              d.slackMax, d.lo[static_cast<size_t>(last)], d.hi[static_cast<size_t>(last)]);
        if (!run_[j].feasible()) return;
      }
    }
    bool ok = true;
    for (size_t j = 0; j < nd_ && ok; ++j) {
      const int dim = p.checkedDims[j];
      const DimensionData& d = p.dims[static_cast<size_t>(dim)];
      const DimSegment withY = concatVisit(run_[j], p.transit(dim, last, y), d.slackMax, d.lo[static_cast<size_t>(y)],
                                           d.hi[static_cast<size_t>(y)]);
      ok = closesJoined(j, withY, p.transit(dim, y, v[static_cast<size_t>(k + 1)]), suf(k + 1, j));
    }
    if (ok) found(k);
  }
}

}  // namespace routing
