/*
 * Folds a sequence of segments, first to last, into its total time warp.
 */
#include "routing/timeWarp.h"

namespace routing {

int64_t scheduleWarp(const std::vector<WarpSegment>& visits, const std::vector<int64_t>& travel) {
  if (visits.empty()) return 0;
  WarpSegment s = visits.front();
  // Needs at least visits.size() - 1 travel entries.
  for (std::size_t k = 1; k < visits.size(); ++k) s = join(s, travel[k - 1], visits[k]);
  return s.warp;
}

}  // namespace routing
