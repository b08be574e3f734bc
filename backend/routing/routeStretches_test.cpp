// The stretches of routes against schedules walked visit by visit: random routes (windows
// narrow and wide, asymmetric travel), asked for in random order by rows, columns and reversed
// lines, so that lines are started, extended and read again, with routes changing in between
// (growing, shrinking, another route left alone).
#include "routing/routeStretches.h"

#include <gtest/gtest.h>

#include <string>

#include "routing/budget.h"

namespace routing {
namespace {

struct Network {
  int nodes = 0;
  std::vector<WarpSegment> windows;  // per node
  std::vector<int64_t> travel;       // nodes * nodes

  WarpSegment window(int node) const { return windows[static_cast<size_t>(node)]; }
  int64_t time(int a, int b) const { return travel[static_cast<size_t>(a * nodes + b)]; }
};

Network randomNetwork(Rng& rng, int nodes, int widest) {
  Network n;
  n.nodes = nodes;
  for (int k = 0; k < nodes; ++k) {
    const int64_t open = rng.below(400);
    n.windows.push_back(WarpSegment::visit(open, open + rng.below(widest)));
  }
  for (int a = 0; a < nodes; ++a)
    for (int b = 0; b < nodes; ++b) n.travel.push_back(a == b ? 0 : 1 + rng.below(60));
  return n;
}

std::vector<int> randomRoute(Rng& rng, const Network& n, int size) {
  std::vector<int> route;
  for (int k = 0; k < size; ++k) route.push_back(rng.below(n.nodes));
  return route;
}

// Positions from .. to, forwards (from <= to) or backwards (from > to), one visit after another.
WarpSegment walked(const Network& n, const std::vector<int>& route, int from, int to) {
  const int step = from <= to ? 1 : -1;
  WarpSegment s = n.window(route[static_cast<size_t>(from)]);
  for (int k = from + step; k != to + step; k += step)
    s = join(s, n.time(route[static_cast<size_t>(k - step)], route[static_cast<size_t>(k)]),
             n.window(route[static_cast<size_t>(k)]));
  return s;
}

void expectSame(const WarpSegment& got, const WarpSegment& want) {
  EXPECT_EQ(got.duration, want.duration);
  EXPECT_EQ(got.warp, want.warp);
  EXPECT_EQ(got.earliest, want.earliest);
  EXPECT_EQ(got.latest, want.latest);
}

TEST(RouteStretches, EveryStretchAskedForInAnyOrderIsTheWalkedSchedule) {
  struct Case {
    const char* name;
    int widest;     // windows up to this wide
    int longest;    // routes up to this many visits
    int questions;  // per route content
  };
  const Case cases[] = {
      {"narrow windows, short routes", 40, 6, 30},
      {"narrow windows, long routes", 40, 60, 400},
      {"wide windows, long routes", 600, 60, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rng rng(7);
    const Network n = randomNetwork(rng, 30, c.widest);
    auto window = [&n](int node) { return n.window(node); };
    auto travel = [&n](int a, int b) { return n.time(a, b); };
    constexpr int kRoutes = 2;
    RouteStretches stretches(kRoutes);
    std::vector<std::vector<int>> routes(kRoutes);
    for (int r = 0; r < kRoutes; ++r) {
      routes[static_cast<size_t>(r)] = randomRoute(rng, n, 1 + rng.below(c.longest));
      stretches.reset(r, routes[static_cast<size_t>(r)], window, travel);
    }
    for (int change = 0; change < 12; ++change) {
      // One route takes new content (of a new length); the other keeps its lines.
      const int changed = rng.below(kRoutes);
      routes[static_cast<size_t>(changed)] = randomRoute(rng, n, 1 + rng.below(c.longest));
      stretches.reset(changed, routes[static_cast<size_t>(changed)], window, travel);
      for (int q = 0; q < c.questions; ++q) {
        const int r = rng.below(kRoutes);
        const std::vector<int>& route = routes[static_cast<size_t>(r)];
        const int size = static_cast<int>(route.size());
        int a = rng.below(size), b = rng.below(size);
        if (a > b) std::swap(a, b);
        SCOPED_TRACE("change " + std::to_string(change) + ", route " + std::to_string(r) + " of " +
                     std::to_string(size) + ", positions " + std::to_string(a) + " and " + std::to_string(b));
        const int64_t before = stretches.joins();
        switch (rng.below(3)) {
          case 0: expectSame(stretches.row(r, a, b), walked(n, route, a, b)); break;
          case 1: expectSame(stretches.column(r, a, b), walked(n, route, a, b)); break;
          default: expectSame(stretches.reversed(r, b, a), walked(n, route, b, a));
        }
        // A line grows by at most the stretch asked for.
        EXPECT_LE(stretches.joins() - before, b - a);
      }
    }
  }
}

TEST(RouteStretches, ALineIsBuiltOncePerRouteContentAndOnlyAsFarAsAskedFor) {
  Rng rng(3);
  const Network n = randomNetwork(rng, 20, 100);
  auto window = [&n](int node) { return n.window(node); };
  auto travel = [&n](int a, int b) { return n.time(a, b); };
  RouteStretches stretches(1);
  const std::vector<int> route = randomRoute(rng, n, 40);
  stretches.reset(0, route, window, travel);
  // The moves of the customer at position 4 with neighbours further on: one row from 5.
  for (int to : {12, 7, 30, 12, 30, 20}) expectSame(stretches.row(0, 5, to), walked(n, route, 5, to));
  EXPECT_EQ(stretches.joins(), 30 - 5);
  // Columns and reversed lines of their own.
  expectSame(stretches.column(0, 2, 9), walked(n, route, 2, 9));
  expectSame(stretches.reversed(0, 9, 2), walked(n, route, 9, 2));
  EXPECT_EQ(stretches.joins(), 25 + 7 + 7);
  // The same content again: every line starts anew.
  stretches.reset(0, route, window, travel);
  expectSame(stretches.row(0, 5, 30), walked(n, route, 5, 30));
  EXPECT_EQ(stretches.joins(), 39 + 25);
}

}  // namespace
}  // namespace routing
