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

template <class Found>
void VisitSegments::pairScan(int i, int x, int y, Found found, int lastK) const {
  const Problem& p = problem_;
  const std::vector<int>& v = *visits_;
  const int m = static_cast<int>(v.size());
  run_.resize(nd_);
  for (size_t j = 0; j < nd_; ++j) {
    const int dim = p.checkedDims[j];
    const DimensionData& d = p.dims[static_cast<size_t>(dim)];
    run_[j] = concat(pre(i, j), p.transit(dim, v[static_cast<size_t>(i)], x), d.slackMax, visitOf(j, x));
    if (!run_[j].feasible()) return;
  }
  for (int k = i; k <= std::min(m - 2, lastK); ++k) {
    const int last = k == i ? x : v[static_cast<size_t>(k)];
    if (k > i) {
      for (size_t j = 0; j < nd_; ++j) {
        const int dim = p.checkedDims[j];
        const DimensionData& d = p.dims[static_cast<size_t>(dim)];
        run_[j] = concat(run_[j], p.transit(dim, k == i + 1 ? x : v[static_cast<size_t>(k - 1)], last), d.slackMax,
                         visitOf(j, last));
        if (!run_[j].feasible()) return;
      }
    }
    bool ok = true;
    for (size_t j = 0; j < nd_ && ok; ++j) {
      const int dim = p.checkedDims[j];
      const DimensionData& d = p.dims[static_cast<size_t>(dim)];
      const DimSegment withY = concat(run_[j], p.transit(dim, last, y), d.slackMax, visitOf(j, y));
      ok = closes(j, concat(withY, p.transit(dim, y, v[static_cast<size_t>(k + 1)]), d.slackMax, suf(k + 1, j)));
    }
    if (ok) found(k);
  }
}

}  // namespace routing
