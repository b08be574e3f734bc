// The schedule summaries of visit sequences: joined in any grouping they give the time warp of
// the whole sequence as a direct walk along it counts it (so does the warp of a last join
// alone, also after visits added one by one to a prefix kept only as its front), and a
// sequence has no warp exactly when some start time reaches every visit within its window
// (waiting allowed).
#include "routing/timeWarp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "routing/budget.h"

namespace routing {
namespace {

struct Visits {
  std::vector<WarpSegment> windows;
  std::vector<int64_t> travel;  // from visit k to k + 1
};

// The warp of the visits joined one after another, from the first.
int64_t foldedWarp(const Visits& v) {
  WarpSegment s = v.windows.front();
  for (size_t k = 1; k < v.windows.size(); ++k) s = join(s, v.travel[k - 1], v.windows[k]);
  return s.warp;
}

// The warp of a direct walk: start at the first window's opening, wait for a window that has
// not opened, and go back in time to the end of a window that has closed.
int64_t walkedWarp(const Visits& v) {
  int64_t time = v.windows.front().earliest, warp = 0;
  for (size_t k = 1; k < v.windows.size(); ++k) {
    time = std::max(time + v.travel[k - 1], v.windows[k].earliest);
    if (time > v.windows[k].latest) {
      warp += time - v.windows[k].latest;
      time = v.windows[k].latest;
    }
  }
  return warp;
}

// Whether some start time within the first window reaches every visit in its window.
bool someStartOnTime(const Visits& v) {
  for (int64_t start = v.windows.front().earliest; start <= v.windows.front().latest; ++start) {
    int64_t time = start;
    bool onTime = true;
    for (size_t k = 1; k < v.windows.size() && onTime; ++k) {
      time = std::max(time + v.travel[k - 1], v.windows[k].earliest);
      onTime = time <= v.windows[k].latest;
    }
    if (onTime) return true;
  }
  return false;
}

// Joins visits from .. to in a random grouping.
WarpSegment joined(const Visits& v, size_t from, size_t to, Rng& rng) {
  if (from == to) return v.windows[from];
  const size_t cut = from + static_cast<size_t>(rng.below(static_cast<int>(to - from)));
  return join(joined(v, from, cut, rng), v.travel[cut], joined(v, cut + 1, to, rng));
}

TEST(TimeWarp, HandMadeSchedules) {
  struct Case {
    const char* name;
    Visits visits;
    int64_t warp;
  };
  const Case cases[] = {
      {"on time", {{WarpSegment::visit(0, 10), WarpSegment::visit(5, 20)}, {4}}, 0},
      {"late at the second", {{WarpSegment::visit(0, 10), WarpSegment::visit(5, 8)}, {12}}, 4},
      // The wait at the second visit makes the third late.
      {"a wait then late",
       {{WarpSegment::visit(0, 10), WarpSegment::visit(20, 30), WarpSegment::visit(0, 30)}, {5, 15}},
       5},
      // Leaving late from the first is possible, but the wait at the second is not avoided.
      {"a late start does not help",
       {{WarpSegment::visit(0, 100), WarpSegment::visit(50, 60), WarpSegment::visit(0, 55)}, {5, 10}},
       5},
      // After going back in time at the second, the third is reached from that window's end.
      {"warp resets the clock",
       {{WarpSegment::visit(0, 0), WarpSegment::visit(0, 5), WarpSegment::visit(0, 20)}, {10, 15}},
       5},
      {"two late visits",
       {{WarpSegment::visit(0, 0), WarpSegment::visit(0, 5), WarpSegment::visit(0, 10)}, {10, 15}},
       5 + 10},
  };
  Rng rng(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(walkedWarp(c.visits), c.warp);
    EXPECT_EQ(foldedWarp(c.visits), c.warp);
    for (int grouping = 0; grouping < 8; ++grouping)
      EXPECT_EQ(joined(c.visits, 0, c.visits.windows.size() - 1, rng).warp, c.warp);
  }
}

TEST(TimeWarp, AnyGroupingOfRandomSequencesMatchesTheWalk) {
  Rng rng(7);
  int late = 0, onTime = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    Visits v;
    const int size = 1 + rng.below(7);
    for (int k = 0; k < size; ++k) {
      const int64_t open = rng.below(60);
      v.windows.push_back(WarpSegment::visit(open, open + rng.below(25)));
      if (k + 1 < size) v.travel.push_back(rng.below(15));
    }
    const int64_t warp = walkedWarp(v);
    (warp > 0 ? late : onTime) += 1;
    EXPECT_EQ(foldedWarp(v), warp);
    const WarpSegment whole = joined(v, 0, v.windows.size() - 1, rng);
    ASSERT_EQ(whole.warp, warp) << "trial " << trial;
    EXPECT_EQ(whole.warp == 0, someStartOnTime(v)) << "trial " << trial;
    // The warp of a last join alone, at any cut.
    if (size > 1) {
      const size_t cut = static_cast<size_t>(rng.below(size - 1));
      EXPECT_EQ(joinedWarp(joined(v, 0, cut, rng), v.travel[cut], joined(v, cut + 1, v.windows.size() - 1, rng)), warp)
          << "trial " << trial;
    }
    // From a prefix kept only as its front, a few visits added one by one, then the rest.
    if (size > 1) {
      const size_t cut = static_cast<size_t>(rng.below(size - 1));
      const size_t last = cut + static_cast<size_t>(rng.below(size - 1 - static_cast<int>(cut)));
      WarpFront front = WarpFront::of(joined(v, 0, cut, rng));
      for (size_t k = cut + 1; k <= last; ++k)
        front.visit(v.travel[k - 1], v.windows[k].earliest, v.windows[k].latest);
      EXPECT_EQ(front.warpBefore(v.travel[last], joined(v, last + 1, v.windows.size() - 1, rng)), warp)
          << "trial " << trial;
    }
    // The latest start adds no warp and a later one does (the first window allowing).
    if (whole.warp == 0 && whole.latest < v.windows.front().latest) {
      Visits later = v;
      later.windows.front() = WarpSegment::visit(whole.latest + 1, whole.latest + 1);
      EXPECT_GT(walkedWarp(later), 0) << "trial " << trial;
    }
  }
  EXPECT_GT(late, 500);
  EXPECT_GT(onTime, 500);
}

}  // namespace
}  // namespace routing
