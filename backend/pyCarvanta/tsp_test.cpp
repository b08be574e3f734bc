/*
 * Checks what the TspMaster constructor derives and refuses, and how solve() reports a faulty
 * matrix. Small matrices go in as JSON, and the accessors for mode, ends, prepared matrix, cost
 * factor and time limit show the result without a search. constructionError turns a refusal into
 * text, so that tables can hold the expected messages. Input faults are raised by the constructor,
 * whereas faults of the matrix shape pass it and appear only in solve().
 */
#include "pyCarvanta/tsp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pyCarvanta/values.h"

namespace pyCarvanta {
namespace {

using base::Json;
using base::parseJson;

// Zero on the diagonal and the same value elsewhere; n = 0 gives an empty array.
Json squareMatrix(int n, std::int64_t value = 1) {
  Json m = Json::array();
  for (int i = 0; i < n; ++i) {
    Json row = Json::array();
    for (int j = 0; j < n; ++j) row.push_back(i == j ? 0 : value);
    m.push_back(std::move(row));
  }
  return m;
}

// Returns nullopt when construction succeeds. Only CarvException is caught, so an exception of
// another type escapes to the test instead of passing as a message.
std::optional<std::string> constructionError(const Json& distances, const TspOptions& options) {
  try {
    TspMaster model(distances, options);
    return std::nullopt;
  } catch (const CarvException& e) {
    return std::string(e.what());
  }
}

TEST(TspMasterTest, RouteModeAndEndsFollowOpenRouteAndTheGivenNodes) {
  struct {
    bool openRoute;
    Json start, end;
    int mode;
    // Expected ends as JSON text, which tells a bare node number from a list of one. The modes
    // with a fixed end give lists, the others a bare start and null. With a free start the dummy
    // node is 0 and the caller's nodes move up by one, so end node 2 appears as 3.
    const char* startField;
    const char* endField;
  } cases[] = {
      {false, 2, 3, ROUND_TRIP, "2", "null"},  // the end node is range-tested, then dropped
      {false, nullptr, 1, ROUND_TRIP, "0", "null"},
      {true, 1, nullptr, OPEN_FIXED_OPEN, "1", "null"},
      {true, nullptr, 2, OPEN_OPEN_FIXED, "[0]", "[3]"},
      {true, 1, 3, OPEN_BOTH_FIXED, "[1]", "[3]"},
      {true, 2, 2, OPEN_BOTH_FIXED, "[2]", "[2]"},
      {true, nullptr, nullptr, OPEN_BOTH_OPEN, "0", "null"},
      {true, true, nullptr, OPEN_FIXED_OPEN, "1", "null"},  // a truth value counts as node 1
  };
  for (const auto& c : cases) {
    TspMaster model(squareMatrix(4), {.startNode = c.start, .endNode = c.end, .openRoute = c.openRoute});
    SCOPED_TRACE(base::textOf(c.start) + " " + base::textOf(c.end));
    EXPECT_EQ(model.routeMode(), c.mode);
    EXPECT_EQ(model.startNode(), parseJson(c.startField));
    EXPECT_EQ(model.endNode(), parseJson(c.endField));
  }
  // The default start is node 0 and not null, so an open route without further arguments has a
  // fixed start.
  EXPECT_EQ(OpenTsp(squareMatrix(4)).routeMode(), OPEN_FIXED_OPEN);
  EXPECT_EQ(OpenTsp(squareMatrix(4)).startNode(), Json(0));
  EXPECT_EQ(Tsp(squareMatrix(4), nullptr, 3).routeMode(), ROUND_TRIP);
  EXPECT_EQ(Tsp(squareMatrix(4), nullptr, 3).startNode(), Json(3));
}

TEST(TspMasterTest, ChecksRunStartEndEdgesMatrixInThisOrder) {
  const Json five = squareMatrix(5);
  const std::string e = "Carvanta error: ";
  // Cases with two faults determine the order of the checks, since the first check to fail names
  // the error. A range fault of the end node also reads "Wrong start node". The default start 0 is
  // out of range in an empty matrix, and a missing message means that construction must succeed.
  struct {
    const char* name;
    Json distances;
    TspOptions options;
    std::optional<std::string> message;
  } cases[] = {
      {"start out of range", five, {.startNode = 5}, e + "Wrong start node 5"},
      {"end out of range", five, {.endNode = -1, .openRoute = true}, e + "Wrong start node -1"},
      {"end of a round trip is tested", five, {.endNode = 7}, e + "Wrong start node 7"},
      {"start not an integer", five, {.startNode = 1.5}, e + "Wrong start or end node 1.5"},
      {"start text", five, {.startNode = "a"}, e + "Wrong start or end node a"},
      {"both wrong: the start is named", five, {.startNode = 9, .endNode = 1.5}, e + "Wrong start node 9"},
      {"nodes before edges", five, {.edges = "x", .startNode = 6}, e + "Wrong start node 6"},
      {"edges in node range", five, {.edges = parseJson("[[0, 5]]")}, e + "Wrong edges [0, 5]"},
      {"edges before matrix",
       parseJson("[[0, \"M\"], [1, 0]]"),
       {.edges = "x"},
       e + "Wrong edges. It is not an list or tuple."},
      {"matrix entries", parseJson("[[0, \"M\"], [1, 0]]"), {}, e + "Wrong matrix. Contains more than just numbers."},
      {"matrix not an array", Json("abc"), {}, e + "Wrong matrix. It is not an array."},
      {"empty matrix, default start", Json::array(), {}, e + "Wrong start node 0"},
      {"empty edges restrict nothing", five, {.edges = Json::array()}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(constructionError(c.distances, c.options), c.message) << c.name;
}

TEST(TspMasterTest, ArcsOutsideTheEdgesCostBigM) {
  TspMaster model(parseJson("[[0, 5, 7], [5, 0, 3], [7, 3, 0]]"), {.edges = parseJson("[[0, 1], [1, 2], [2, 0]]")});
  // longest 7, bigM = 7 * (3 + 1)
  EXPECT_EQ(model.distanceMatrix(), (std::vector<std::vector<std::int64_t>>{{0, 5, 28}, {28, 0, 3}, {7, 28, 0}}));

  // Every arc but the one from 2 to 1 is listed, so only that entry is raised.
  TspMaster zeros(parseJson("[[0, 0, 0], [0, 0, 0], [0, 0, 0]]"),
                  {.edges = parseJson("[[0, 1], [1, 0], [0, 2], [2, 0], [1, 2]]")});
  EXPECT_EQ(zeros.distanceMatrix()[2][1], 4);  // max(1, 0) * 4
  EXPECT_EQ(zeros.distanceMatrix()[1][2], 0);
}

TEST(TspMasterTest, BigMSaturatesInsteadOfOverflowing) {
  // The product 2^62 * (3 + 1) is 2^64; wrapped around it would be 0 and make the forbidden arcs
  // free.
  const std::int64_t huge = std::int64_t{1} << 62;
  Json m = parseJson("[[0, 1, 1], [1, 0, 1], [1, 1, 0]]");
  m[0][1] = huge;
  TspMaster model(m, {.edges = parseJson("[[0, 1], [1, 2], [2, 0]]")});
  EXPECT_EQ(model.distanceMatrix()[1][0], kMaxInt);
}

TEST(TspMasterTest, DummyNodeAndFreeEndsShapeThePreparedMatrix) {
  const Json m = parseJson("[[0, 1, 2], [3, 0, 4], [5, 6, 0]]");
  // The dummy takes row and column 0 at no cost. The caller's end node 2 becomes row 3, and that
  // row is all zeros, so closing the tour behind the end costs nothing.
  TspMaster freeStart(m, {.startNode = nullptr, .endNode = 2, .openRoute = true});
  EXPECT_EQ(freeStart.distanceMatrix(),
            (std::vector<std::vector<std::int64_t>>{{0, 0, 0, 0}, {0, 0, 1, 2}, {0, 3, 0, 4}, {0, 0, 0, 0}}));
  EXPECT_EQ(freeStart.startNode(), parseJson("[0]"));
  EXPECT_EQ(freeStart.endNode(), parseJson("[3]"));

  // No dummy is needed here: column 1 is zeroed, so the way back to the start is free from every
  // node and the route can end anywhere.
  TspMaster freeEnd(m, {.startNode = 1, .openRoute = true});
  EXPECT_EQ(freeEnd.distanceMatrix(), (std::vector<std::vector<std::int64_t>>{{0, 0, 2}, {3, 0, 4}, {5, 0, 0}}));

  // The caller's costs stay whole behind the dummy, which is entered and left for free.
  TspMaster bothFree(m, {.startNode = nullptr, .openRoute = true});
  EXPECT_EQ(bothFree.distanceMatrix(),
            (std::vector<std::vector<std::int64_t>>{{0, 0, 0, 0}, {0, 0, 1, 2}, {0, 3, 0, 4}, {0, 5, 6, 0}}));
}

TEST(TspMasterTest, RealEntriesAreCountedInOneFinerUnit) {
  // One factor serves the whole matrix: 0.25 needs 100, so the 3 beside it becomes 300. A real
  // that is whole, such as 2.0, needs no factor. The factor stops at 1000000, where 0.00000025
  // becomes 0.25 and rounds to 0.
  const struct {
    const char* matrix;
    std::vector<std::vector<std::int64_t>> costs;
    std::int64_t factor;
  } cases[] = {
      {"[[0, 2.5], [3.5, 0.0]]", {{0, 25}, {35, 0}}, 10},
      {"[[0, 0.25], [3, 0]]", {{0, 25}, {300, 0}}, 100},
      {"[[0, 2.0], [3, 0]]", {{0, 2}, {3, 0}}, 1},
      // Beyond six decimals the finest unit rounds, halves to even.
      {"[[0, 0.00000025], [1, 0]]", {{0, 0}, {1000000, 0}}, 1000000},
  };
  for (const auto& c : cases) {
    TspMaster model(parseJson(c.matrix));
    EXPECT_EQ(model.distanceMatrix(), c.costs) << c.matrix;
    EXPECT_EQ(model.costFactor(), c.factor) << c.matrix;
  }
}

TEST(TspMasterTest, TimeLimitGrowsOneSecondPerTwentyPreparedRows) {
  // The division is whole: 39 rows give 1 second and 40 give 2, and the dummy node lifts 39 to 40.
  // Three rows give 0, raised to 1, and 700 give 35, cut to 30.
  struct {
    int n;
    bool dummy;
    std::int64_t seconds;
  } cases[] = {{3, false, 1}, {39, false, 1}, {40, false, 2}, {100, false, 5}, {39, true, 2}, {700, false, 30}};
  for (const auto& c : cases) {
    TspOptions options;
    if (c.dummy) options = {.startNode = nullptr, .openRoute = true};
    TspMaster model(squareMatrix(c.n), options);
    EXPECT_EQ(model.timeLimitSeconds(), c.seconds) << c.n;
    EXPECT_EQ(model.searchParameters().time_limit.seconds, c.seconds);
    EXPECT_EQ(model.searchParameters().first_solution_strategy, routing::FirstSolutionStrategy::PATH_CHEAPEST_ARC);
    EXPECT_EQ(model.searchParameters().local_search_metaheuristic,
              routing::LocalSearchMetaheuristic::GUIDED_LOCAL_SEARCH);
  }
}

TEST(TspMasterTest, NoSolutionBeforeSolve) {
  TspMaster model(squareMatrix(4));
  EXPECT_FALSE(model.isSolution());
  TspSolution s = model.solution();
  EXPECT_FALSE(s.objective.has_value());
  EXPECT_FALSE(s.route.has_value());
}

TEST(TspMasterTest, FaultsOfTheMatrixShapeFailTheSolve) {
  const std::string prefix = "Carvanta: Something went wrong while solving TSP: ";
  struct {
    const char* name;
    Json distances;
    TspOptions options;
  } cases[] = {
      {"short row", parseJson("[[0, 1, 2], [1, 0], [2, 1, 0]]"), {}},
      {"NaN entry", parseJson("[[0, NaN], [1, 0]]"), {}},
      {"no nodes, round trip from the default node", Json::array(), {.startNode = nullptr}},
  };
  for (const auto& c : cases) {
    // Construction stands outside the try block, because these inputs must pass it. The empty
    // matrix does so only with a null start, which has no number to test against the range.
    TspMaster model(c.distances, c.options);
    try {
      model.solve();
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const CarvException& e) {
      // Position 0 from rfind means that the text starts with the prefix; the detail after it is
      // left open.
      EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << c.name << ": " << e.what();
    }
    EXPECT_FALSE(model.isSolution()) << c.name;
  }
}

}  // namespace
}  // namespace pyCarvanta
