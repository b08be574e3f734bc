// The Chinese-postman model without a run: the Euler tour in its fixed order,
// on the worked examples and on seeded random multigraphs, and the checks of
// the constructor with the arcs they give.
#include "pyCarvanta/cpp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>

namespace pyCarvanta {
namespace {

using base::Json;
using base::parseJson;
using Tour = std::vector<std::int64_t>;

// Pairs become arcs in the order written. That order matters, because the expected tours depend on
// list positions as well as on the set of arcs.
std::vector<CppArc> arcsOf(std::initializer_list<std::pair<std::int64_t, std::int64_t>> pairs) {
  std::vector<CppArc> out;
  for (const auto& [a, b] : pairs) out.push_back({a, b});
  return out;
}

// The start arc as the model finds it: the first arc that leaves the start.
std::optional<CppArc> startArc(const std::vector<CppArc>& arcs, std::int64_t start) {
  // Of several arcs leaving the start, the one earliest in the list wins. Without a match the
  // result is nullopt, which eulerTour accepts only for an empty list.
  for (const CppArc& a : arcs)
    if (a.tail == start) return a;
  return std::nullopt;
}

Tour tourOf(std::vector<CppArc> arcs, std::int64_t start) {
  // The list is this function's own copy. A successful eulerTour empties it, as checked below,
  // while the caller's arcs stay available for isTourOf.
  const auto s = startArc(arcs, start);
  Tour tour = eulerTour(arcs, s);
  EXPECT_TRUE(arcs.empty());
  return tour;
}

// A closed walk from start that takes every arc exactly once.
bool isTourOf(const Tour& tour, const std::vector<CppArc>& arcs, std::int64_t start) {
  // n arcs give n + 1 nodes. The size test comes first, so front and back are not read on an empty
  // tour.
  if (tour.size() != arcs.size() + 1 || tour.front() != start || tour.back() != start) return false;
  std::map<std::pair<std::int64_t, std::int64_t>, int> left;
  for (const CppArc& a : arcs) ++left[{a.tail, a.head}];
  // A pair that is no arc starts at count 0 and drops to -1. With exactly n steps over n counted
  // arcs and none overdrawn, every arc must have been used, so no final scan of the counts is
  // needed.
  for (std::size_t i = 0; i + 1 < tour.size(); ++i)
    if (--left[{tour[i], tour[i + 1]}] < 0) return false;
  return true;
}

// In the first case the walk takes 1-3 and 3-1 and ends as 1, 3, 1, because node 3's scan has
// passed 3-0. The first arc left is 0-3; its tail is off the tour, so its head 3 is the splice
// node, and 3, 0, 3 replaces the 3.
TEST(EulerTour, WorkedExamplesAndSmallCases) {
  struct Case {
    std::vector<CppArc> arcs;
    std::int64_t start;
    Tour tour;
  } cases[] = {
      {arcsOf({{1, 3}, {0, 3}, {3, 1}, {3, 0}}), 1, {1, 3, 0, 3, 1}},  // a skipped arc, one splice
      {arcsOf({{1, 4}, {0, 3}, {4, 3}, {4, 0}, {3, 1}, {3, 4}}), 1, {1, 4, 3, 4, 0, 3, 1}},  // the head decides
      {arcsOf({{0, 1}, {1, 0}, {0, 2}, {2, 0}}), 0, {0, 1, 0, 2, 0}},                        // no skip
      {arcsOf({{0, 5}, {5, 0}}), 0, {0, 5, 0}},                                              // a two-way edge
      {arcsOf({{2, 2}, {2, 3}, {3, 2}}), 2, {2, 2, 3, 2}},                                   // a loop
      {arcsOf({{0, 1}, {1, 2}, {2, 0}}), 1, {1, 2, 0, 1}},
      {arcsOf({{0, 1}, {0, 1}, {1, 0}, {1, 0}}), 0, {0, 1, 0, 1, 0}},  // arcs used twice
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tourOf(c.arcs, c.start), c.tour);
    // Checks the table itself: an expected tour with a wrong entry fails here even if eulerTour
    // returned the same nodes.
    EXPECT_TRUE(isTourOf(c.tour, c.arcs, c.start));
  }
  std::vector<CppArc> none;
  // With no arcs the building loop is not entered, so the missing start is no error.
  EXPECT_TRUE(eulerTour(none, std::nullopt).empty());
}

TEST(EulerTour, RefusesArcsWithoutOneClosedTour) {
  // The walk from 0 uses up the first two arcs. Neither arc left touches 0 or 1, so there is no
  // splice node.
  std::vector<CppArc> split = arcsOf({{0, 1}, {1, 0}, {2, 3}, {3, 2}});
  EXPECT_THROW(eulerTour(split, CppArc{0, 1}), EulerTourError);
  std::vector<CppArc> noStart = arcsOf({{2, 3}, {3, 2}});
  EXPECT_THROW(eulerTour(noStart, std::nullopt), EulerTourError);
  // Not balanced: a walk would find no arc to go on with.
  std::vector<CppArc> unbalanced = arcsOf({{0, 1}, {1, 0}, {2, 1}});
  // After 0, 1, 0 the arc 2-1 remains and names node 1 for the splice, but no arc leaves 1. That
  // walk takes nothing, which ends the loop with an arc left over.
  EXPECT_THROW(eulerTour(unbalanced, CppArc{0, 1}), EulerTourError);
}

TEST(EulerTour, EveryTourIsValidOnRandomBalancedMultigraphs) {
  // The fixed seed repeats the same rounds in each run, so the round number in a failure message
  // is enough to find the case again.
  std::mt19937_64 rng(20);
  auto below = [&](std::int64_t n) { return static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(n)); };
  for (int round = 0; round < 10000; ++round) {
    const std::int64_t n = 1 + below(7);
    std::vector<CppArc> arcs;
    Tour visited{0};
    // Closed walks, each from a node an earlier one visited: connected and balanced.
    for (int w = 0, walks = 1 + static_cast<int>(below(3)); w < walks; ++w) {
      const std::int64_t from = visited[static_cast<std::size_t>(below(static_cast<std::int64_t>(visited.size())))];
      std::int64_t at = from;
      for (std::int64_t step = 0, len = 1 + below(8); step < len; ++step) {
        // The last step returns to the walk's own start, so every node is entered as often as it
        // is left. A walk of length 1 is a loop.
        const std::int64_t next = step + 1 == len ? from : below(n);
        arcs.push_back({at, next});
        visited.push_back(next);
        at = next;
      }
    }
    // Mixes the arcs of the walks, since in generated order the scan would rarely have to skip an
    // arc.
    std::shuffle(arcs.begin(), arcs.end(), rng);
    // Drawing the start from the tails guarantees that startArc finds an arc.
    const std::int64_t start = arcs[static_cast<std::size_t>(below(static_cast<std::int64_t>(arcs.size())))].tail;
    std::vector<CppArc> graph = arcs;
    const Tour tour = eulerTour(graph, startArc(arcs, start));
    ASSERT_TRUE(isTourOf(tour, arcs, start)) << "round " << round;
    ASSERT_TRUE(graph.empty());
  }
}

std::optional<std::string> failure(const std::function<void()>& call) {
  try {
    // Only CarvException becomes a message. Another exception type passes through and fails the
    // test, and nullopt never equals an expected text.
    call();
  } catch (const CarvException& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

TEST(CppConstruction, ArcsOfOneWayAndTwoWayEdges) {
  Cpp model(parseJson("[[0, 1], [1, 2], [2, 0], [0, 1]]"), parseJson("[1, 0, 0, 1]"), parseJson("[5, 2.5, 1, 7]"), 0);
  const std::vector<CppArc> arcs = arcsOf({{0, 1}, {1, 0}, {1, 2}, {2, 0}, {0, 1}, {1, 0}});
  EXPECT_EQ(model.arcs(), arcs);
  // A two-way edge gives two neighbouring arcs with the same edge index. Edge 3 repeats edge 0 and
  // still keeps its own arcs.
  EXPECT_EQ(model.arcEdges(), (std::vector<std::size_t>{0, 0, 1, 2, 3, 3}));
  EXPECT_FALSE(model.isEulerTour());
  EXPECT_EQ(model.getEulerTour(), Json::array());
  EXPECT_EQ(model.getEdgeUsages(), Json::array());
  EXPECT_EQ(model.getObjValue(), 0);
}

TEST(CppConstruction, RefusalsInTheirOrder) {
  const Json edges = parseJson("[[0, 1], [1, 2]]"), types = parseJson("[1, 1]"), weights = parseJson("[1, 2]");
  struct Case {
    // Construction is wrapped in a function so that it throws inside failure() and not while the
    // table is being built.
    std::function<void()> build;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[&] { Cpp(edges, types, weights, "3"); }, "Carvanta error: Wrong start node 3"},
      {[&] { Cpp(edges, types, weights, 3.0); }, "Carvanta error: Wrong start node 3.0"},
      {[&] { Cpp(parseJson("[[0, 1.5]]"), types, weights, 3.0); }, "Carvanta error: Wrong start node 3.0"},
      {[&] { Cpp(parseJson("[[0, 1.5]]"), types, weights, 0); }, "Carvanta error: Wrong edges [0, 1.5]"},
      {[&] { Cpp(3, types, weights, 0); }, "Carvanta error: Wrong edges. It is not an list or tuple."},
      {[&] { Cpp(edges, types, parseJson(R"([1, "a"])"), 0); }, "Carvanta error: Wrong weight of edge: a"},
      {[&] { Cpp(edges, parseJson("[1, 2]"), weights, 0); }, "Carvanta error: Wrong type of edge [1, 2]: 2"},
      {[&] { Cpp(edges, types, weights, 0, {.maxSolvingTime = 30.0}); },
       "Carvanta error: Wrong maximal solving time: 30.0"},
      {[&] { Cpp(edges, types, weights, 0, {.mipGap = 0}); }, "Carvanta error: Wrong mipGap: 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.build), c.message);
}

}  // namespace
}  // namespace pyCarvanta
