// The transportation handler: what it takes from the item and the section and
// hands to the model. Solving is tested over the line protocol (tests/e2e).
#include "carvantaCore/handlers/tppHandler.h"

#include <gtest/gtest.h>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/handlers/handlerTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using testing::itemOf;
using testing::LineLogger;
using testing::points;

Json tppItem(const std::string& fields) { return itemOf("tpp", "{" + fields + "}"); }

// Gives the status and text of a refusal met while building the handler, or 0 when it builds;
// solve() is not called.
std::pair<int, std::string> refusal(const Json& item, const Json& section = Json::object()) {
  LineLogger log;
  try {
    TppHandler handler(item, log, section);
  } catch (const CarvCoreException& e) {
    return {e.httpStatus(), e.what()};
  }
  return {0, "no failure"};
}

// Two supplies stand against five demands, so swapped sides would show in the size. The costs hold
// the text "M" and a null beside the numbers, and the model accepts both.
const char* k2x5 =
    R"("supplies": [5, 5], "demands": [1, 2, 3, 1, 1], "varCosts": [[1, 2, 3, 4, 5], [5, 4, "M", 2, null]])";

TEST(TppHandler, SizeTextAndNodeLimit) {
  LineLogger log;
  TppHandler handler(tppItem(k2x5), log, Json::object());
  EXPECT_EQ(handler.size(), "2x5");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"debug|tpp|init tpp", "debug|tpp|init done"}));
  // Both sides count towards the limit: 2 + 5 = 7 is over 6 and just within 7.
  EXPECT_EQ(refusal(tppItem(k2x5), {{"maxNodes", 6}}).first, 400);
  EXPECT_EQ(refusal(tppItem(k2x5), {{"maxNodes", 7}}).first, 0);
}

TEST(TppHandler, OptionsOfTheItemAndTheSectionReachTheModel) {
  // The first item asks for 300 while its section says 60, and 60 reaches the model; the second
  // has no section setting, so its own 30 stands.
  struct Case {
    std::string fields;
    Json section;
    std::int64_t seconds;
    std::string logFile;
  } cases[] = {
      {R"(, "maxSolvingTime": 300)",
       {{"maxSolvingTime", 60}, {"solverLogFile", "/logs/HiGHS.log"}},
       60,
       "/logs/HiGHS.log"},
      {R"(, "maxSolvingTime": 30)", Json::object(), 30, ""},  // no section: the model's default log
  };
  for (const Case& c : cases) {
    LineLogger log;
    TppHandler handler(tppItem(std::string(k2x5) + c.fields), log, c.section);
    EXPECT_EQ(handler.model().maxSolvingTime(), c.seconds);
    EXPECT_EQ(handler.model().solverLogFile(), c.logFile);
  }
  LineLogger log;
  TppHandler minimax(tppItem(std::string(k2x5) + R"(, "objSense": "minimax", "maxBlock": "M", "minBlock": 1)"), log,
                     Json::object());
  // The model reports the text "minimax" as 2 and reads the block "M" as 1000000000, while the
  // plain 1 stays as given.
  EXPECT_EQ(minimax.model().objSense(), 2);
  EXPECT_EQ(minimax.model().maxBlock(), 1000000000);
  EXPECT_EQ(minimax.model().minBlock(), 1);
}

TEST(TppHandler, RefusalsOfTheMatrixAndTheModel) {
  // An empty varCosts counts as no matrix, like a missing one. In the third case the matrix has
  // one row for two supplies, so rows are sources. A mipGap given as null is refused though an
  // absent one is accepted, and the cost "x" is refused though "M" is valid.
  struct Case {
    std::string fields;
    std::string message;
  } cases[] = {
      {R"("supplies": [1], "demands": [1])",
       "neither varCosts nor sourceCoordinates and destinationCoordinates are available"},
      {R"("supplies": [1], "demands": [1], "varCosts": [])",
       "neither varCosts nor sourceCoordinates and destinationCoordinates are available"},
      {R"("supplies": [1, 2], "demands": [1], "varCosts": [[1]])",
       "Carvanta error: Wrong dimension of cost rates. Expected 2 x 1"},
      {R"("supplies": [1], "demands": [1], "varCosts": [[1]], "fixedCosts": [[1]], "objSense": "minimax")",
       "Bottleneck and fixed cost cannot be combined"},
      {R"("supplies": [1], "demands": [1], "varCosts": [[1]], "mipGap": null)", "Carvanta error: Wrong mipGap: None"},
      {R"("supplies": [1], "demands": [1], "varCosts": [["x"]])",
       "Carvanta error: Wrong matrix. Contains more than just integers."},
      {R"("supplies": [1], "demands": [1], "varCosts": [[1]], "sourceNames": ["a", "b"])",
       "Carvanta error: Wrong source names. Expected 1 names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    EXPECT_EQ(refusal(tppItem(c.fields)), std::make_pair(400, c.message));
  }
}

TEST(TppHandler, CostsFromCoordinates) {
  LineLogger log;
  const Json pts = points(5);
  Json item = tppItem(R"("supplies": [5, 5], "demands": [3, 3, 3])");
  // Two points go with the two supplies and three with the three demands, which gives the computed
  // matrix the 2 x 3 shape that the model's dimension check expects.
  item["sourceCoordinates"] = Json::array({pts[0], pts[1]});
  item["destinationCoordinates"] = Json::array({pts[2], pts[3], pts[4]});
  item["matrixSource"] = "beeline";
  TppHandler handler(item, log, Json::object());
  EXPECT_EQ(handler.size(), "2x3");
  EXPECT_EQ(handler.model().getSources().size(), 2u);
  EXPECT_EQ(handler.model().getDestinations().size(), 3u);
}

}  // namespace
}  // namespace carvantaCore
