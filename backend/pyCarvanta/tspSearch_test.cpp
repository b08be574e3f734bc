// The TSP model end to end on the routing engine: every route mode on seeded
// random instances (asymmetric costs, forbidden arcs) against brute force, with
// an independent check of every returned route.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "pyCarvanta/tsp.h"

namespace pyCarvanta {
namespace {

using base::Json;
using Costs = std::vector<std::vector<std::int64_t>>;

constexpr std::int64_t kTestWork = 200000;  // moves per search: no clock in tests

// The input of one random case in plain C++ types, so that the checks below need nothing from the
// model's own preparation. A missing start means node 0 in a round trip, but a free end in an open
// route.
struct Instance {
  Costs cost;                           // the caller's matrix
  std::set<std::pair<int, int>> edges;  // empty: every arc allowed
  bool openRoute = false;
  std::optional<int> start, end;
};

// The cost of an arc as the model must price it: bigM outside the edges.
std::int64_t arcCost(const Instance& in, int i, int j) {
  // The diagonal and the listed arcs keep their own price, and an empty edge set restricts
  // nothing.
  if (in.edges.empty() || i == j || in.edges.count({i, j})) return in.cost[i][j];
  // The maximum runs over the whole matrix, unlisted arcs included.
  std::int64_t longest = 0;
  for (const auto& row : in.cost)
    for (std::int64_t c : row) longest = std::max(longest, c);
  // A route has at most n arcs of at most longest each, so one arc at (n + 1) * longest already
  // costs more than any route of listed arcs alone. The floor of 1 keeps a forbidden arc from
  // being free when every cost is 0.
  return std::max<std::int64_t>(1, longest) * static_cast<std::int64_t>(in.cost.size() + 1);
}

// Derives the mode a second time from the instance, to be compared with the model's own answer.
// The optionals are tested and not their values, so a start at node 0 counts as given.
int modeOf(const Instance& in) {
  if (!in.openRoute) return ROUND_TRIP;
  if (in.start && in.end) return OPEN_BOTH_FIXED;
  if (in.start) return OPEN_FIXED_OPEN;
  if (in.end) return OPEN_OPEN_FIXED;
  return OPEN_BOTH_OPEN;
}

// The price of a route in the caller's numbers, or nullopt when it is not a
// route of the instance's mode through every node.
std::optional<std::int64_t> priceOf(const Instance& in, const std::vector<std::int64_t>& route) {
  const int n = static_cast<int>(in.cost.size());
  const int mode = modeOf(in);
  const int s = in.start.value_or(0);
  // Two fixed ends at the same node also make a closed trip: four nodes from 3 to 3 give five
  // entries, with node 3 at both ends.
  const bool closed = mode == ROUND_TRIP || (mode == OPEN_BOTH_FIXED && in.start == in.end);
  if (static_cast<int>(route.size()) != n + (closed ? 1 : 0)) return std::nullopt;
  std::vector<int> seen(static_cast<std::size_t>(n), 0);
  for (std::size_t k = 0; k < route.size(); ++k) {
    if (route[k] < 0 || route[k] >= n) return std::nullopt;
    // The closing repeat of the start is not counted, so in both shapes a valid route has seen
    // every node exactly once.
    if (!(closed && k + 1 == route.size())) ++seen[static_cast<std::size_t>(route[k])];
  }
  if (std::any_of(seen.begin(), seen.end(), [](int c) { return c != 1; })) return std::nullopt;
  if ((mode == ROUND_TRIP || mode == OPEN_BOTH_FIXED || mode == OPEN_FIXED_OPEN) && route.front() != s)
    return std::nullopt;
  if (closed && route.back() != s) return std::nullopt;
  // These are the two modes in which the instance holds an end, so the optional can be read.
  if ((mode == OPEN_BOTH_FIXED || mode == OPEN_OPEN_FIXED) && route.back() != *in.end) return std::nullopt;
  // The one-node route may hold its node twice; that step to itself is not priced.
  if (n == 1) return 0;  // a route without arcs
  std::int64_t price = 0;
  for (std::size_t k = 0; k + 1 < route.size(); ++k)
    price += arcCost(in, static_cast<int>(route[k]), static_cast<int>(route[k + 1]));
  return price;
}

// Fixes the nodes that the mode prescribes and tries every order of the others. The worst case
// here is nine nodes with both ends free, 9! = 362880 routes, so larger instances would soon make
// the test slow.
std::int64_t bruteForce(const Instance& in) {
  const int n = static_cast<int>(in.cost.size());
  const int mode = modeOf(in);
  std::vector<std::int64_t> fixedFront, fixedBack, middle;
  if (mode == ROUND_TRIP || mode == OPEN_BOTH_FIXED || mode == OPEN_FIXED_OPEN)
    fixedFront.push_back(in.start.value_or(0));
  if (mode == ROUND_TRIP) fixedBack.push_back(in.start.value_or(0));
  if (mode == OPEN_BOTH_FIXED || mode == OPEN_OPEN_FIXED) fixedBack.push_back(*in.end);
  // The nodes are collected in ascending order, which next_permutation needs to run through all
  // orders before it returns false. With nothing left in the middle the loop below still tries its
  // one route.
  for (int v = 0; v < n; ++v)
    if (std::find(fixedFront.begin(), fixedFront.end(), v) == fixedFront.end() &&
        std::find(fixedBack.begin(), fixedBack.end(), v) == fixedBack.end())
      middle.push_back(v);
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  do {
    std::vector<std::int64_t> route = fixedFront;
    route.insert(route.end(), middle.begin(), middle.end());
    route.insert(route.end(), fixedBack.begin(), fixedBack.end());
    if (auto p = priceOf(in, route)) best = std::min(best, *p);
  } while (std::next_permutation(middle.begin(), middle.end()));
  return best;
}

Json toJson(const Costs& c) {
  Json m = Json::array();
  for (const auto& row : c) m.push_back(Json(row));
  return m;
}

// Draws matrix, edges and ends in this order from the shared generator, so an added or moved draw
// changes every later instance of the series.
Instance randomInstance(std::mt19937_64& rng, int n, int mode) {
  auto below = [&](std::uint64_t k) { return static_cast<int>(rng() % k); };
  Instance in;
  in.cost.assign(static_cast<std::size_t>(n), std::vector<std::int64_t>(static_cast<std::size_t>(n), 0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) in.cost[i][j] = 1 + below(100);  // asymmetric
  // One instance in three gets a restriction that lists about 60 percent of the arcs. Those need
  // not hold a whole route, so the optimum may contain bigM arcs. A single node has no arcs to
  // list and stays unrestricted.
  if (below(3) == 0)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (i != j && below(10) < 6) in.edges.insert({i, j});
  in.openRoute = mode != ROUND_TRIP;
  if (mode == ROUND_TRIP || mode == OPEN_BOTH_FIXED || mode == OPEN_FIXED_OPEN)
    in.start = below(static_cast<std::uint64_t>(n));
  // The end is drawn independently of the start, so both can be the same node and give the closed
  // form of OPEN_BOTH_FIXED.
  if (mode == OPEN_BOTH_FIXED || mode == OPEN_OPEN_FIXED) in.end = below(static_cast<std::uint64_t>(n));
  return in;
}

TEST(TspSearchTest, FindsTheBruteForceOptimumInEveryRouteMode) {
  std::mt19937_64 rng(20240501);
  for (int mode : {ROUND_TRIP, OPEN_BOTH_FIXED, OPEN_FIXED_OPEN, OPEN_OPEN_FIXED, OPEN_BOTH_OPEN}) {
    for (int round = 0; round < 12; ++round) {
      // Rounds 0 to 8 use 1 to 9 nodes, and rounds 9 to 11 repeat 1 to 3.
      const int n = 1 + round % 9;
      const Instance in = randomInstance(rng, n, mode);
      Json edges = nullptr;
      if (!in.edges.empty()) {
        edges = Json::array();
        for (const auto& [i, j] : in.edges) edges.push_back(Json::array({i, j}));
      }
      const Json distances = toJson(in.cost);
      TspMaster model(distances, {.edges = edges,
                                  .startNode = in.start ? Json(*in.start) : Json(nullptr),
                                  .endNode = in.end ? Json(*in.end) : Json(nullptr),
                                  .openRoute = in.openRoute});
      // Checked first, because priceOf judges the route by the mode of the instance.
      ASSERT_EQ(model.routeMode(), mode);
      model.setWorkBudget(kTestWork);
      model.solve();
      SCOPED_TRACE("mode " + std::to_string(mode) + ", n " + std::to_string(n) + ", round " + std::to_string(round));
      ASSERT_TRUE(model.isSolution());
      const TspSolution s = model.solution();
      ASSERT_TRUE(s.route.has_value());
      // The drawn costs are whole, so costFactor is 1 and the model's objective compares directly
      // with prices in the caller's numbers. The route must first be valid, then cost what the
      // model reports, and then match the best of all orders.
      const auto price = priceOf(in, *s.route);
      ASSERT_TRUE(price.has_value()) << "not a route of the mode: " << Json(*s.route).dump();
      EXPECT_EQ(*s.objective, *price);
      EXPECT_EQ(*s.objective, bruteForce(in));
      EXPECT_EQ(distances, toJson(in.cost)) << "the caller's matrix is not changed";
    }
  }
}

TEST(TspSearchTest, WorkedExamplesOfTheRouteShapes) {
  const Json m4 = Json::parse("[[0, 3, 9, 4], [3, 0, 5, 8], [9, 5, 0, 2], [4, 8, 2, 0]]");
  // An empty first or last marks an end that the mode leaves free. The matrix is symmetric, so 1 0
  // 3 2 and its reverse both cost 3 + 4 + 2 = 9 and either may come back when both ends are free.
  struct {
    TspOptions options;
    std::size_t entries;
    std::optional<std::int64_t> first, last;
    std::int64_t objective;
  } cases[] = {
      {{}, 5, 0, 0, 14},                                                                 // 0 1 2 3 0
      {{.startNode = 1, .openRoute = true}, 4, 1, std::nullopt, 9},                      // 1 0 3 2, no way back
      {{.startNode = nullptr, .endNode = 2, .openRoute = true}, 4, std::nullopt, 2, 9},  // 1 0 3 2
      {{.startNode = 0, .endNode = 2, .openRoute = true}, 4, 0, 2, 13},                  // 0 1 3 2
      {{.startNode = 3, .endNode = 3, .openRoute = true}, 5, 3, 3, 14},
      {{.startNode = nullptr, .openRoute = true}, 4, std::nullopt, std::nullopt, 9},
  };
  for (const auto& c : cases) {
    TspMaster model(m4, c.options);
    model.setWorkBudget(kTestWork);
    model.solve();
    ASSERT_TRUE(model.isSolution());
    const TspSolution s = model.solution();
    SCOPED_TRACE(Json(*s.route).dump());
    // Closed trips have one entry more than the matrix has nodes, open ones exactly as many; a
    // dummy node left in the route would show here.
    EXPECT_EQ(s.route->size(), c.entries);
    if (c.first) {
      EXPECT_EQ(s.route->front(), *c.first);
    }
    if (c.last) {
      EXPECT_EQ(s.route->back(), *c.last);
    }
    EXPECT_EQ(*s.objective, c.objective);
  }
}

TEST(TspSearchTest, EdgeRestrictedRoundTripOfThreeNodes) {
  TspMaster model(Json::parse("[[0, 5, 7], [5, 0, 3], [7, 3, 0]]"), {.edges = Json::parse("[[0, 1], [1, 2], [2, 0]]")});
  model.setWorkBudget(kTestWork);
  model.solve();
  const TspSolution s = model.solution();
  // The reverse trip 0 2 1 0 would also sum to 15 in the caller's costs, but its arcs are unlisted
  // and cost bigM, so the direction is determined.
  EXPECT_EQ(*s.route, (std::vector<std::int64_t>{0, 1, 2, 0}));
  EXPECT_EQ(*s.objective, 15);
}

TEST(TspSearchTest, SaturatedCostsStillGiveARoute) {
  // By the rule in arcCost bigM would be 2^62 * 5, which is beyond int64, so the search has to
  // cope with arcs priced at the limit.
  const std::int64_t huge = std::int64_t{1} << 62;
  Json m = Json::parse("[[0, 1, 1, 1], [1, 0, 1, 1], [1, 1, 0, 1], [1, 1, 1, 0]]");
  m[0][1] = huge;
  m[1][0] = huge;
  TspMaster model(m, {.edges = Json::parse("[[0, 2], [2, 1], [1, 3], [3, 0]]")});
  model.setWorkBudget(kTestWork);
  model.solve();
  ASSERT_TRUE(model.isSolution());
  EXPECT_EQ(*model.solution().objective, 4);  // 0 2 1 3 0 uses listed arcs only
}

}  // namespace
}  // namespace pyCarvanta
