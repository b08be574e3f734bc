/*
 * Finds the cheapest way to cut a tour into consecutive routes by a shortest-path recursion over
 * tour positions. routesFrom lists the routes that start at one position with their costs, and
 * splitTour uses them to relax labels at the positions where they end. Predecessors recorded on
 * the way are then followed back from the end of the tour to recover the route starts.
 */
#include "routing/split.h"

#include <algorithm>
#include <limits>

#include "routing/timeWarp.h"

namespace routing {
namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();

// Calls relax(end, cost) for every route that starts at position i: routes i..end-1 for
// growing end until the load passes its bound.
template <typename Relax>
void routesFrom(const SplitTour& t, int i, Relax relax) {
  const bool soft = t.penalty >= 0;
  // A most below limit must not cut off routes that fit without excess.
  const int64_t bound = soft ? std::max(t.most, t.limit) : t.limit;
  const bool windows = !t.travelOut.empty();
  int64_t load = 0;
  double inner = 0;
  WarpSegment schedule;  // from the route start to position j
  const WarpSegment end = WarpSegment::visit(t.endOpen, t.endClose);
  for (int j = i; j < t.size; ++j) {
    const size_t at = static_cast<size_t>(j);
    load += t.load[at];
    // Loads are never negative, so no longer route from i can fit again.
    if (load > bound) return;
    if (j > i) inner += t.next[at - 1];
    double cost = t.out[static_cast<size_t>(i)] + inner + t.back[at];
    if (soft && load > t.limit) cost += t.penalty * static_cast<double>(load - t.limit);
    if (windows) {
      const WarpSegment visit = WarpSegment::visit(t.visitOpen[at], t.visitClose[at]);
      schedule = j == i ? join(WarpSegment::visit(t.startOpen, t.startClose), t.travelOut[at], visit)
                        : join(schedule, t.travelNext[at - 1], visit);
      // The return to the depot is joined to a temporary, leaving schedule open for the next
      // customer.
      cost += t.warpPenalty * static_cast<double>(join(schedule, t.travelBack[at], end).warp);
    }
    relax(j + 1, cost);
  }
}

}  // namespace

SplitResult splitTour(const SplitTour& t, int maxRoutes) {
  const int n = t.size;
  if (n == 0) return SplitResult{true, 0, {}};
  // Each route takes at least one customer, so a bound of n or more cannot bind and one row is
  // enough.
  const bool bounded = maxRoutes >= 0 && maxRoutes < n;
  if (bounded && maxRoutes == 0) return {};
  // label[r][j]: the least cost of the first j customers in r routes (one row when unbounded).
  const size_t stride = static_cast<size_t>(n) + 1;
  const size_t layers = bounded ? static_cast<size_t>(maxRoutes) + 1 : 1;
  std::vector<double> label(layers * stride, kNone);
  std::vector<int> pred(layers * stride, -1);
  label[0] = 0;
  for (size_t r = 0; r < layers; ++r) {
    // Unbounded, labels are relaxed within a single row; routes end after they start, so the label
    // at i is final when read.
    const size_t to = bounded ? r + 1 : 0;
    if (bounded && to >= layers) break;
    for (int i = 0; i < n; ++i) {
      const double base = label[r * stride + static_cast<size_t>(i)];
      if (base == kNone) continue;
      routesFrom(t, i, [&](int end, double cost) {
        const size_t at = to * stride + static_cast<size_t>(end);
        if (base + cost < label[at]) {
          label[at] = base + cost;
          pred[at] = i;
        }
      });
    }
  }
  size_t layer = 0;
  if (bounded) {
    bool any = false;
    for (size_t r = 1; r < layers; ++r) {
      const double value = label[r * stride + static_cast<size_t>(n)];
      // The strict comparison keeps the fewest routes among equal costs.
      if (value < kNone && (!any || value < label[layer * stride + static_cast<size_t>(n)])) {
        layer = r;
        any = true;
      }
    }
    if (!any) return {};
  } else if (label[static_cast<size_t>(n)] == kNone) {
    return {};
  }
  SplitResult result;
  result.found = true;
  result.cost = label[layer * stride + static_cast<size_t>(n)];
  // With n = 5, pred 3 at 5 and pred 0 at 3, this collects 3, 0, reversed below to 0, 3.
  for (int j = n; j > 0;) {
    j = pred[layer * stride + static_cast<size_t>(j)];
    result.starts.push_back(j);
    // A label for r routes was reached from one for r - 1.
    if (bounded) --layer;
  }
  std::reverse(result.starts.begin(), result.starts.end());
  return result;
}

}  // namespace routing
