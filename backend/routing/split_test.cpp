// The split of a giant tour against brute force over every set of cuts: random tours with
// loads and costs, hard and priced capacity limits, with and without a bound on routes, with
// and without priced time warp (walked here visit by visit).
#include "routing/split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "routing/budget.h"

namespace routing {
namespace {

SplitTour randomTour(Rng& rng, int size) {
  SplitTour t;
  t.size = size;
  for (int k = 0; k < size; ++k) {
    t.out.push_back(1 + rng.below(40));
    t.back.push_back(1 + rng.below(40));
    if (k + 1 < size) t.next.push_back(rng.below(30));
    t.load.push_back(1 + rng.below(9));
  }
  t.limit = 10 + rng.below(10);
  return t;
}

// Windows over the first 150 time units, travel times apart from the costs.
void addWindows(Rng& rng, SplitTour& t, double warpPenalty) {
  for (int k = 0; k < t.size; ++k) {
    t.travelOut.push_back(1 + rng.below(40));
    t.travelBack.push_back(1 + rng.below(40));
    if (k + 1 < t.size) t.travelNext.push_back(rng.below(30));
    t.visitOpen.push_back(rng.below(150));
    t.visitClose.push_back(t.visitOpen.back() + 10 + rng.below(60));
  }
  t.startOpen = rng.below(10);
  t.startClose = t.startOpen + rng.below(20);
  t.endOpen = 0;
  t.endClose = 150 + rng.below(100);
  t.warpPenalty = warpPenalty;
}

// The time warp of the route over positions i .. j: leave at the start's opening, wait for a
// window that has not opened, go back in time to the end of one that has closed.
int64_t walkedWarp(const SplitTour& t, int i, int j) {
  int64_t time = t.startOpen, warp = 0;
  auto reach = [&](int64_t arrival, int64_t open, int64_t close) {
    time = std::max(arrival, open);
    if (time > close) {
      warp += time - close;
      time = close;
    }
  };
  reach(time + t.travelOut[static_cast<size_t>(i)], t.visitOpen[static_cast<size_t>(i)],
        t.visitClose[static_cast<size_t>(i)]);
  for (int k = i + 1; k <= j; ++k)
    reach(time + t.travelNext[static_cast<size_t>(k - 1)], t.visitOpen[static_cast<size_t>(k)],
          t.visitClose[static_cast<size_t>(k)]);
  reach(time + t.travelBack[static_cast<size_t>(j)], t.endOpen, t.endClose);
  return warp;
}

// The cost of cutting the tour before every position whose bit is set (position 0 always
// starts a route), or infinity when a route breaks a bound.
double cutCost(const SplitTour& t, unsigned cuts, int maxRoutes, int* routes) {
  const int64_t bound = t.penalty >= 0 ? std::max(t.most, t.limit) : t.limit;
  double total = 0;
  *routes = 0;
  for (int i = 0; i < t.size;) {
    int j = i;
    while (j + 1 < t.size && !(cuts >> (j + 1) & 1u)) ++j;
    int64_t load = 0;
    double cost = t.out[static_cast<size_t>(i)] + t.back[static_cast<size_t>(j)];
    for (int k = i; k <= j; ++k) {
      load += t.load[static_cast<size_t>(k)];
      if (k > i) cost += t.next[static_cast<size_t>(k - 1)];
    }
    if (load > bound) return std::numeric_limits<double>::infinity();
    if (t.penalty >= 0 && load > t.limit) cost += t.penalty * static_cast<double>(load - t.limit);
    if (!t.travelOut.empty()) cost += t.warpPenalty * static_cast<double>(walkedWarp(t, i, j));
    total += cost;
    ++*routes;
    i = j + 1;
  }
  if (maxRoutes >= 0 && *routes > maxRoutes) return std::numeric_limits<double>::infinity();
  return total;
}

unsigned cutsOf(const SplitResult& result) {
  unsigned cuts = 0;
  for (int start : result.starts) cuts |= 1u << start;
  return cuts;
}

struct Case {
  const char* name;
  double penalty;           // negative: hard limit
  int maxRoutes;            // negative: no bound
  double warpPenalty = -1;  // negative: no windows
};

TEST(Split, FindsTheCheapestCutsAsBruteForceDoes) {
  const Case cases[] = {
      {"hard limit, open fleet", -1, -1},
      {"hard limit, three routes", -1, 3},
      {"hard limit, two routes", -1, 2},
      {"priced excess, open fleet", 3.5, -1},
      {"priced excess, two routes", 2, 2},
      {"priced excess, one route", 1, 1},
      {"time warp, hard limit, open fleet", -1, -1, 2},
      {"time warp, priced excess, three routes", 3, 3, 0.5},
      {"time warp, priced excess, one route", 1, 1, 4},
  };
  Rng rng(7);
  for (const Case& c : cases)
    for (int size = 1; size <= 9; ++size)
      for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(std::string(c.name) + ", size " + std::to_string(size) + ", round " + std::to_string(round));
        SplitTour t = randomTour(rng, size);
        t.penalty = c.penalty;
        t.most = t.limit + t.limit / 2;
        if (c.warpPenalty >= 0) addWindows(rng, t, c.warpPenalty);
        double best = std::numeric_limits<double>::infinity();
        int routes = 0;
        for (unsigned cuts = 0; cuts < (1u << size); cuts += 2)  // bit 0 is always a start
          best = std::min(best, cutCost(t, cuts | 1u, c.maxRoutes, &routes));
        const SplitResult result = splitTour(t, c.maxRoutes);
        ASSERT_EQ(result.found, best < std::numeric_limits<double>::infinity());
        if (!result.found) continue;
        EXPECT_DOUBLE_EQ(result.cost, best);
        ASSERT_FALSE(result.starts.empty());
        EXPECT_EQ(result.starts.front(), 0);
        EXPECT_TRUE(std::is_sorted(result.starts.begin(), result.starts.end()));
        // The cuts it names cost what it says and keep every bound.
        EXPECT_DOUBLE_EQ(cutCost(t, cutsOf(result), c.maxRoutes, &routes), result.cost);
        EXPECT_EQ(routes, static_cast<int>(result.starts.size()));
      }
}

TEST(Split, EdgeCases) {
  SplitTour empty;
  const SplitResult none = splitTour(empty, 0);
  EXPECT_TRUE(none.found);
  EXPECT_TRUE(none.starts.empty());

  // A customer heavier than the hard limit: no split at all.
  Rng rng(3);
  SplitTour heavy = randomTour(rng, 4);
  heavy.load[2] = heavy.limit + 1;
  EXPECT_FALSE(splitTour(heavy, -1).found);
  EXPECT_FALSE(splitTour(heavy, 4).found);
  // Priced, it rides at its price.
  heavy.penalty = 10;
  heavy.most = heavy.limit * 2;
  EXPECT_TRUE(splitTour(heavy, -1).found);
  // No route at all for customers.
  EXPECT_FALSE(splitTour(heavy, 0).found);
}

}  // namespace
}  // namespace routing
