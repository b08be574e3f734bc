// The travelling-salesman handler on the model of the model package.
#include "carvantaCore/handlers/tspHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/handlers/handlerTestSupport.h"
#include "carvantaCore/handlers/handlers.h"

namespace carvantaCore {
namespace {

using base::Json;
using base::parseJson;
using ::testing::ElementsAre;
using testing::itemOf;
using testing::LineLogger;
using testing::points;

// Five nodes on a line: the best round trip from 0 is 0-1-2-3-4-0 or its reverse (length 8).
const char* kLine = "[[0, 1, 2, 3, 4], [1, 0, 1, 2, 3], [2, 1, 0, 1, 2], [3, 2, 1, 0, 1], [4, 3, 2, 1, 0]]";

Json tspItem(const std::string& fields) { return itemOf("tsp", "{" + fields + "}"); }

// Building the handler is enough to meet the refusals tested here; a build without one gives 0 and
// "no failure".
std::pair<int, std::string> refusal(const Json& item, const Json& section = Json::object()) {
  LineLogger log;
  try {
    TspHandler handler(item, log, section);
  } catch (const CarvCoreException& e) {
    return {e.httpStatus(), e.what()};
  }
  return {0, "no failure"};
}

TEST(TspHandler, RoundTripOnAGivenMatrix) {
  LineLogger log;
  TspHandler handler(tspItem(std::string(R"("distances": )") + kLine), log, Json::object());
  EXPECT_EQ(handler.size(), "5 nodes");
  handler.solve();
  ASSERT_TRUE(handler.isSolution());
  // Four steps of 1 lead out to node 4, and the way straight back costs 4.
  EXPECT_EQ(handler.objVal(), 8);
  const Json route = handler.results()["route"];
  // The five nodes are followed by the start, listed again at the end.
  ASSERT_EQ(route.size(), 6u);
  EXPECT_EQ(route.front(), 0);
  EXPECT_EQ(route.back(), 0);
  EXPECT_FALSE(handler.results().contains("matrixInfo"));
  // The list is exact: no line of the model appears in it, and a further log call in the handler
  // would break it.
  EXPECT_THAT(log.lines, ElementsAre("debug|tsp|init tsp", "debug|tsp|init done", "debug|tsp|solve"));
}

TEST(TspHandler, RouteModesFromTheEnds) {
  // A null in last means that the end is free, so the final node is not compared. The length is 5
  // for an open route, with each node once, and 6 when the route closes by repeating its start.
  struct Case {
    const char* ends;
    Json first, last;
    std::size_t length;
  };
  // In the first case null differs from 2, so a free end is enough to open the route. In the last
  // the ends are equal and the handler passes openRoute on as true, yet the route still returns to
  // node 1.
  const std::vector<Case> cases = {
      // Different ends make an open route whatever openRoute says.
      {R"("startNode": 2, "endNode": null, "openRoute": false)", 2, nullptr, 5},
      {R"("startNode": 0, "endNode": 4, "openRoute": false)", 0, 4, 5},
      {R"("startNode": 1, "endNode": 1, "openRoute": true)", 1, 1, 6},
  };
  for (const Case& c : cases) {
    LineLogger log;
    TspHandler handler(tspItem(std::string(R"("distances": )") + kLine + ", " + c.ends), log, Json::object());
    handler.solve();
    ASSERT_TRUE(handler.isSolution()) << c.ends;
    const Json route = handler.results()["route"];
    EXPECT_EQ(route.size(), c.length) << c.ends;
    EXPECT_EQ(route.front(), c.first) << c.ends;
    if (!c.last.is_null()) {
      EXPECT_EQ(route.back(), c.last) << c.ends;
    }
  }
}

TEST(TspHandler, MatrixFromCoordinates) {
  LineLogger log;
  // The empty distances list counts as missing, which lets the coordinates in. The beeline source
  // needs no web service, so the matrix can be computed in this process.
  Json item = tspItem(R"("distances": [], "matrixSource": "beeline")");
  item["coordinates"] = points(4);
  TspHandler handler(item, log, Json::object());
  EXPECT_EQ(handler.size(), "4 nodes");
  handler.solve();
  ASSERT_TRUE(handler.isSolution());
  const Json results = handler.results();
  // The solution's own key comes first and matrixInfo stands behind it.
  EXPECT_EQ(results.begin().key(), "route");
  EXPECT_EQ(results["matrixInfo"]["source"], "beeline");
  EXPECT_THAT(log.lines, ::testing::Contains("debug|tsp|load distances"));

  // With a matrix given, the coordinates are not used.
  Json both = tspItem(std::string(R"("distances": )") + kLine);
  // Five points match the five rows, so the size could not tell which input was used; the absence
  // of matrixInfo does.
  both["coordinates"] = points(5);
  TspHandler given(both, log, Json::object());
  given.solve();
  EXPECT_FALSE(given.results().contains("matrixInfo"));
}

TEST(TspHandler, Refusals) {
  EXPECT_EQ(refusal(tspItem("")), std::make_pair(400, std::string("no distances and coordinates are available")));
  EXPECT_EQ(refusal(tspItem(R"("distances": [], "coordinates": [])")).second,
            "no distances and coordinates are available");
  // The matrix has nodes 0 to 4, so 7 is out of range. The handler leaves this check to the model,
  // and the text after the prefix is left open here.
  const auto [status, text] = refusal(tspItem(std::string(R"("distances": )") + kLine + R"(, "startNode": 7)"));
  EXPECT_EQ(status, 400);
  EXPECT_THAT(text, ::testing::StartsWith("Carvanta error: "));
  EXPECT_EQ(refusal(tspItem(std::string(R"("distances": )") + kLine), parseJson(R"({"maxNodes": 4})")).second,
            "number of nodes 5 size exceeds maximum of 4");
}

TEST(TspHandler, NodeLimitBeforeAnyMatrixIsComputed) {
  // The web service of this process is unavailable: computing the matrix would fail
  // with its error, so the limit's message shows that nothing was requested.
  Json item = tspItem(R"("matrixSource": "osm")");
  // One point more than the limit is enough for the refusal.
  item["coordinates"] = points(51);
  EXPECT_EQ(refusal(item, parseJson(R"({"maxNodes": 50})")),
            std::make_pair(400, std::string("number of nodes 51 size exceeds maximum of 50")));
}

TEST(TspHandler, RegisteredForTheSolverProcesses) {
  registerProblemHandlers();
  const HandlerFactory* factory = HANDLERS().factory("tsp");
  // An assertion that ends the test is needed here, because the pointer is followed below.
  ASSERT_NE(factory, nullptr);
  LineLogger log;
  auto handler = (*factory)(tspItem(std::string(R"("distances": )") + kLine), log, Json::object());
  EXPECT_EQ(handler->size(), "5 nodes");
  // The one registration call provides vrp as well.
  EXPECT_NE(HANDLERS().factory("vrp"), nullptr);
}

}  // namespace
}  // namespace carvantaCore
