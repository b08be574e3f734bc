// The location and covering handlers: what they take from the item and the
// section and hand to the model, their refusals, and how the model's outcomes
// become results (runs answered by the fake program). Solving by the built
// program is tested over the line protocol (tests/e2e).
#include "carvantaCore/handlers/locationHandlers.h"

#include <gtest/gtest.h>

#include <functional>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/handlers/handlerTestSupport.h"
#include "pyCarvanta/locationTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using testing::itemOf;
using testing::LineLogger;
using testing::refusal;

// Five sources by two destinations, written as a bare member without braces so that each test can
// append further fields to it.
const char* k5x2 = R"("varCosts": [[1, 2], [3, 4], [5, 6], [7, 8], [9, 1]])";

// Each case builds a handler from a faulty item and compares the start of the refusal, which
// consists of the status and the message. Where an item has several faults, the expected text also
// pins down which check comes first.
TEST(LocationHandlers, Refusals) {
  struct Case {
    // A function rather than a finished string, so that the handler is built inside the loop at
    // the end and not while the table is set up.
    std::function<std::string()> make;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {[] { return refusal<PMedianHandler>("pmedian", std::string(k5x2) + R"(, "p": 0)"); },
       "400 wrong p 0 - between 1 and the number of sources 5 expected"},
      {[] { return refusal<PCentreHandler>("pcentre", std::string(k5x2) + R"(, "p": 6)"); },
       "400 wrong p 6 - between 1 and the number of sources 5 expected"},
      // The p test comes first.
      {[] { return refusal<PMedianHandler>("pmedian", std::string(k5x2) + R"(, "p": 9, "isCapacitated": true)"); },
       "400 wrong p 9 - between 1 and the number of sources 5 expected"},
      {[] { return refusal<PMedianHandler>("pmedian", std::string(k5x2) + R"(, "p": 5, "isDemandWeighted": true)"); },
       "400 demands is missing"},
      {[] {
         // The demands are complete here, so the check moves on to the supplies, which capacities
         // make mandatory.
         return refusal<PMedianHandler>("pmedian",
                                        std::string(k5x2) + R"(, "p": 1, "isCapacitated": true, "demands": [1, 1])");
       },
       "400 supplies is missing"},
      {[] { return refusal<PMedianHandler>("pmedian", std::string(k5x2) + R"(, "p": 1, "demands": [1, 1, 1])"); },
       "400 wrong length of demands - 2 values expected"},
      {[] { return refusal<WlpHandler>("wlp", std::string(k5x2) + R"(, "fixedCosts": [1], "demands": [1, 1])"); },
       "400 wrong length of fixedCosts - 5 values expected"},
      {[] {
         // Fixed costs and demands have the right lengths of 5 and 2, which leaves the missing
         // supplies as the only fault.
         return refusal<WlpHandler>(
             "wlp", std::string(k5x2) + R"(, "fixedCosts": [1, 1, 1, 1, 1], "demands": [1, 1], "isCapacitated": true)");
       },
       "400 supplies is missing"},
      {[] {
         // The vectors fit two sources and two destinations; the short second row is found by the
         // base constructor before any vector is looked at.
         return refusal<WlpHandler>("wlp", R"("varCosts": [[1, 2], [3]], "fixedCosts": [1, 1], "demands": [1, 1])");
       },
       "400 varCosts must be a matrix [sources x destinations] - rows of different length"},
      {[] { return refusal<ScpHandler>("scp", R"("distances": [[1, 2], [3]], "radius": 1)"); },
       "400 distances must be a matrix [sources x destinations] - rows of different length"},
      {[] { return refusal<ScpHandler>("scp", R"("distances": [[1], [2], [3]], "radius": 1, "fixedCosts": [1, 2])"); },
       "400 wrong length of fixedCosts - 3 values expected"},
      {[] {
         // One row of two columns means two destinations, so a single demand is one too few.
         return refusal<McpHandler>("mcp", R"("distances": [[1, 2]], "radius": 1, "maxSrcCost": 1, "demands": [1])");
       },
       "400 wrong length of demands - 2 values expected"},
      // The model's own checks, as 400 with their text.
      {[] { return refusal<PMedianHandler>("pmedian", R"("varCosts": [[1, "x"]], "p": 1)"); },
       "400 Carvanta error: Wrong matrix. Contains more than just integers."},
      {[] {
         // Five sources and two destinations make 7 nodes, one above the limit of 6. Only the
         // status is compared, not the wording.
         return refusal<PMedianHandler>("pmedian", std::string(k5x2) + R"(, "p": 1)", {{"maxNodes", 6}});
       },
       "400"},
  };
  // Comparing just the prefix lets a case state as much of the message as it wants to fix.
  for (const Case& c : cases) EXPECT_EQ(c.make().substr(0, c.expected.size()), c.expected);
}

// Reads the built models back without solving them, to show which defaults the handler fills in
// and which it leaves to the model.
TEST(LocationHandlers, WhatReachesTheModel) {
  LineLogger log;
  // The item asks for 300 and the section allows 60, so the smaller value has to arrive at the
  // model.
  PMedianHandler plain(itemOf("pmedian", std::string("{") + k5x2 + R"(, "p": 2, "maxSolvingTime": 300})"), log,
                       {{"maxSolvingTime", 60}});
  const auto* m = plain.assignmentModel();
  ASSERT_NE(m, nullptr);
  // Without capacities or weighting the handler itself supplies the neutral vectors: demand 1 for
  // each of the 2 destinations and supply 0 for each of the 5 sources.
  EXPECT_EQ(m->demands(), (Json{1, 1}));
  EXPECT_EQ(m->supplies(), (Json{0, 0, 0, 0, 0}));
  EXPECT_TRUE(m->isSingleSource());
  EXPECT_EQ(m->maxSolvingTime(), 60);
  // The item has no mipGap, so the handler passes null and the value seen here is the model's own.
  EXPECT_EQ(m->mipGap(), 0.001);
  EXPECT_EQ(plain.size(), "5x2");
  // The matrix came with the item, so there is no "load distances" line between the two.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"debug|pmedian|init pmedian", "debug|pmedian|init done"}));

  // Demands that are given are passed on even though this item needs none, and an explicit false
  // switches single sourcing off.
  PCentreHandler split(
      itemOf("pcentre", std::string("{") + k5x2 + R"(, "p": 1, "isSingleSource": false, "demands": [2, 3]})"), log,
      Json::object());
  EXPECT_FALSE(split.assignmentModel()->isSingleSource());
  EXPECT_EQ(split.assignmentModel()->demands(), (Json{2, 3}));
  // Neither the item nor the section sets a time, so null is handed over and the model settles on
  // 300.
  EXPECT_EQ(split.assignmentModel()->maxSolvingTime(), 300);

  WlpHandler wlp(itemOf("wlp", std::string("{") + k5x2 + R"(, "fixedCosts": [1, 2, 3, 4, 5], "demands": [1, 1]})"), log,
                 Json::object());
  EXPECT_EQ(wlp.assignmentModel()->supplies(), (Json{0, 0, 0, 0, 0}));
  EXPECT_FALSE(wlp.assignmentModel()->isCap());

  ScpHandler scp(itemOf("scp", R"({"distances": [[1], [2], [3]], "radius": 1})"), log, Json::object());
  // The handler sets fixed costs only when the item has them; the ones come from the model.
  EXPECT_EQ(scp.coveringModel()->fixedCosts(), (Json{1, 1, 1}));
  McpHandler mcp(
      itemOf("mcp", R"({"distances": [[1], [2]], "radius": 1, "maxSrcCost": 1, "demands": [4], "fixedCosts": [3, 2]})"),
      log, Json::object());
  EXPECT_EQ(mcp.coveringModel()->fixedCosts(), (Json{3, 2}));
  // Radius 1 includes a distance of exactly 1, so the first source covers the destination and the
  // second, at distance 2, does not.
  EXPECT_EQ(mcp.coveringModel()->coveringMatrix(), (Json{{1}, {0}}));
}

// A run without solution is no solution; a failed run of the program (here
// a messages file of errors) fails the job with its text.
TEST(LocationHandlers, OutcomesOfTheRuns) {
  pyCarvanta::testing::ModraEnv env(false);
  env.answerNoSolution();
  LineLogger log;
  PMedianHandler none(itemOf("pmedian", std::string("{") + k5x2 + R"(, "p": 2})"), log, Json::object());
  // Must return normally: a run without solution is an outcome, not an error.
  none.solve();
  EXPECT_FALSE(none.isSolution());
  // solve() returns before it takes an objective or writes results, so both keep their initial
  // values of null and an empty object.
  EXPECT_EQ(none.objVal(), Json(nullptr));
  EXPECT_EQ(none.results(), Json::object());
  ScpHandler scp(itemOf("scp", R"({"distances": [[1], [2], [3]], "radius": 1})"), log, Json::object());
  scp.solve();
  EXPECT_FALSE(scp.isSolution());
  // Each model's private copy of its model file is gone after its solve.
  EXPECT_TRUE(env.leftNothing());

  env.answerErrors();
  {
    McpHandler mcp(itemOf("mcp", R"({"distances": [[1], [2]], "radius": 1, "maxSrcCost": 1, "demands": [4]})"), log,
                   Json::object());
    // Caught by hand instead of with a throw assertion, because both the status and the text are
    // examined; FAIL covers the case that solve() returns.
    try {
      mcp.solve();
      FAIL() << "solved";
    } catch (const CarvCoreException& e) {
      EXPECT_EQ(e.httpStatus(), 400);
      EXPECT_NE(std::string(e.what()).find("Modra finished with errors"), std::string::npos) << e.what();
    }
  }
}

// The built program: results in 0-based indices, shares rounded, the matrix
// returned when it was computed from coordinates.
TEST(LocationHandlers, ResultsOfASolution) {
  pyCarvanta::testing::ModraEnv env;
  LineLogger log;
  // Source 2 (index 1) can serve two thirds of destination 1, source 1 the rest.
  WlpHandler wlp(itemOf("wlp", R"({"varCosts": [[5, 1], [1, 9]], "fixedCosts": [0, 0], "demands": [3, 1],
                                    "supplies": [10, 2], "isCapacitated": true, "isSingleSource": false})"),
                 log, Json::object());
  wlp.solve();
  ASSERT_TRUE(wlp.isSolution());
  const Json r = wlp.results();
  // One flag for each source, not a list of indices: both sources are in use.
  EXPECT_EQ(r["activeSources"], (Json{1, 1}));
  // The first destination is split, yet gets one entry: index 1, the source with the larger share.
  EXPECT_EQ(r["assignments"], (Json{1, 0}));
  // Rows are sources and columns are destinations. Of the first destination's demand of 3, source
  // 1 delivers 1 and source 2 its whole supply of 2, which gives 1/3 and 2/3.
  EXPECT_EQ(r["shares"], (Json{{0.333333333, 1.0}, {0.666666667, 0}}));
  // Costs are per unit of demand: 5 for one unit, 2 for two units and 1 for the second
  // destination, 8 together.
  EXPECT_NEAR(wlp.objVal().get<double>(), 5 * 1 + 1 * 2 + 1 * 1, 1e-9);

  // Each destination lies 0.001 degrees from its own source and about half a degree from the other
  // one, so a source covers just its neighbour.
  ScpHandler scp(itemOf("scp", R"({"sourceCoordinates": [[52.0, 13.0], [52.5, 13.5]],
                                    "destinationCoordinates": [[52.0, 13.001], [52.5, 13.501]],
                                    "radius": 5000, "matrixSource": "beeline"})"),
                 log, Json::object());
  scp.solve();
  ASSERT_TRUE(scp.isSolution());
  const Json c = scp.results();
  EXPECT_EQ(c["coveringSources"], (Json{{0}, {1}}));
  EXPECT_EQ(c["assignments"], (Json{0, 1}));
  // The computed matrix comes back under the item's field name with one row for each source, and
  // results() adds its origin as matrixInfo.
  EXPECT_EQ(c["distances"].size(), 2u);
  EXPECT_TRUE(c.contains("matrixInfo"));
}

}  // namespace
}  // namespace carvantaCore
