// The transportation model without a run: the "M" conversions, the records,
// the constructor's checks in their order, what it derives, and the budget
// arithmetic of the heuristic.
#include "pyCarvanta/Tpp.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "pyCarvanta/TppNumbers.h"

namespace pyCarvanta {
namespace {

using base::Json;
using base::parseJson;

// Returns the message of a `CarvException`, subclasses included, or nothing when the call
// succeeds. A missing refusal therefore fails the comparison with the expected text. Other
// exceptions pass through to the test framework.
std::optional<std::string> failure(const std::function<void()>& call) {
  try {
    call();
  } catch (const CarvException& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// Null and a lone letter M, in either case and with white space around it, stand for `bigM`.
// Everything else comes back as it was, so the text "5" stays a text and an array is not searched.
TEST(TppConversions, ToNumM) {
  for (const Json& v : {Json(nullptr), Json("M"), Json("m"), Json(" M "), Json("\tm\n")})
    EXPECT_EQ(toNumM(v), bigM) << v.dump();
  for (const Json& v : {Json(""), Json("MM"), Json("M1"), Json("5"), Json(5), Json(2.5), parseJson("[1, 2]")})
    EXPECT_EQ(toNumM(v), v) << v.dump();
  // Checks the type separately, because comparing values alone would not tell 5 from 5.0.
  EXPECT_TRUE(toNumM(5).is_number_integer());
}

TEST(TppConversions, VectorsAndMatrices) {
  const Json in = parseJson(R"([1, "M", null, " m", 2.5])");
  EXPECT_EQ(toNumMVector(in), parseJson("[1, 1000000000, 1000000000, 1000000000, 2.5]"));
  // The conversion works on a copy; the caller's vector still holds its "M" entries.
  EXPECT_EQ(in, parseJson(R"([1, "M", null, " m", 2.5])"));
  EXPECT_EQ(toNumMVector(Json::array()), Json::array());
  // A scalar is refused even when it is an "M" that `toNumM` would accept: the outer value must be
  // an array.
  for (const Json& v : {Json("M"), Json(nullptr), Json(3)})
    EXPECT_EQ(failure([&] { toNumMVector(v); }), "Carvanta error: Wrong vector ") << v.dump();

  EXPECT_EQ(toNumMMatrix(parseJson(R"([[1, "M"], [null, 2]])")), parseJson("[[1, 1000000000], [1000000000, 2]]"));
  // Rows of unequal length pass, as does a nested array inside a row. The conversion requires an
  // array of arrays and leaves sizes and entry types to the constructor's checks.
  EXPECT_EQ(toNumMMatrix(parseJson("[[1, 2], [3]]")), parseJson("[[1, 2], [3]]"));
  EXPECT_EQ(toNumMMatrix(parseJson("[[1, [2]]]")), parseJson("[[1, [2]]]"));
  for (const char* text : {"[[1, 2], 3]", "[1, 2]", "\"M\"", "null"})
    EXPECT_EQ(failure([&] { toNumMMatrix(parseJson(text)); }), "Carvanta error: Wrong matrix. It is not an array.")
        << text;
}

TEST(TppRecords, QuantitiesAndFlows) {
  // A new record has a flow of integer 0 and the widest range, 0 to `bigM`. The flow stays an
  // integer as long as integers are added, 2 + 3 = 5, and turns into 5.5 with the first fraction.
  Source s(1, "S1", 10);
  EXPECT_EQ(s.minSupply(), 0);
  EXPECT_EQ(s.maxSupply(), bigM);
  EXPECT_TRUE(s.flow().is_number_integer());
  s.incFlow(2);
  s.incFlow(3);
  EXPECT_EQ(s.flow(), 5);
  EXPECT_TRUE(s.flow().is_number_integer());
  s.incFlow(0.5);
  EXPECT_EQ(s.flow(), 5.5);
  // A refused amount leaves the flow at its former value.
  EXPECT_EQ(failure([&] { s.incFlow("abc"); }), "Carvanta error: Wrong number: abc");
  EXPECT_EQ(s.flow(), 5.5);
  s.resetFlow();
  EXPECT_EQ(s.flow(), 0);
  // The record does not convert "M" itself, so conversion has to come before it is built.
  EXPECT_EQ(failure([] { Source(1, "S1", "M"); }), "Carvanta error: Wrong number: M");
}

// Shared by the tests below. The "M" in the first row shows whether a calculation leaves out
// missing connections.
const Json k2x3 = parseJson(R"([[2, "M", 4], [1, 1, 1]])");

TEST(TppConstruction, DefaultsAndReset) {
  Tpp model(k2x3, {3, 4}, {1, 2, 3});
  EXPECT_FALSE(model.isSolution());
  EXPECT_EQ(model.getSolutionStatus(), "");
  EXPECT_EQ(model.getObjValue(), 0);
  EXPECT_EQ(model.getFlows(), parseJson("[[0, 0, 0], [0, 0, 0]]"));
  EXPECT_EQ(model.getSourceFlows(), parseJson("[0, 0]"));
  EXPECT_EQ(model.getDestinationFlows(), parseJson("[0, 0, 0]"));
  // Before a solve the lowest rate stands at `bigM` and the highest at 0, the starting values of a
  // running minimum and maximum.
  EXPECT_EQ(model.getMinMaxCostRate(), std::make_pair(Json(bigM), Json(0)));
  EXPECT_EQ(model.getTotalSupply(), 7);
  EXPECT_EQ(model.getTotalDemand(), 6);
  EXPECT_EQ(model.objSense(), 0);
  EXPECT_EQ(model.mipGap(), 0.001);
  EXPECT_EQ(model.maxSolvingTime(), 300);
  EXPECT_EQ(model.minBlock(), -bigM);
  EXPECT_EQ(model.maxBlock(), bigM);
  EXPECT_EQ(model.solverLogFile(), "");  // the private folder's HiGHS.log at the solve
  EXPECT_EQ(model.getSources()[1].name(), "S2");
  EXPECT_EQ(model.getDestinations()[2].name(), "D3");
  EXPECT_EQ(model.getSources()[0].maxSupply(), 3);  // no ranges: the supply itself
  // Finite rates only: 2, M, 4 gives 2, 4 and (2 + 4) / 3.
  EXPECT_EQ(model.minCostSrc()[0], 2);
  EXPECT_EQ(model.maxCostSrc()[0], 4);
  EXPECT_EQ(model.avgCostSrc()[0], 2.0);
}

TEST(TppConstruction, DerivedValues) {
  // Without a finite rate, minimum and maximum keep these starting values, and the average is 0.0
  // although there is nothing to divide by.
  Tpp allM(parseJson(R"([["M", null]])"), {1}, {1, 1});
  EXPECT_EQ(allM.minCostSrc()[0], bigM);
  EXPECT_EQ(allM.maxCostSrc()[0], 0);
  EXPECT_EQ(allM.avgCostSrc()[0], 0.0);

  // Case and surrounding blanks are ignored. The codes are 0 for min, 1 for max and 2 for minimax.
  struct Sense {
    Json given;
    int sense;
  } senses[] = {{" Max ", 1}, {"MiniMax", 2}, {"min", 0}};
  for (const Sense& c : senses) EXPECT_EQ(Tpp(k2x3, {3, 4}, {1, 2, 3}, {.objSense = c.given}).objSense(), c.sense);

  // The automatic gap by m + n: below 50, below 100, from 100.
  struct Gap {
    // The pairs sit on both sides of the limits: 3 + 46 = 49 gives 0, 3 + 47 = 50 gives 0.01, 50 +
    // 49 = 99 still 0.01, and 50 + 50 = 100 gives 0.02.
    int m, n;
    double gap;
  } gaps[] = {{3, 46, 0.0}, {3, 47, 0.01}, {50, 49, 0.01}, {50, 50, 0.02}};
  for (const Gap& g : gaps) {
    const Json costs = Json(std::vector<Json>(g.m, Json(std::vector<Json>(g.n, 1))));
    EXPECT_EQ(Tpp(costs, Json(std::vector<Json>(g.m, 1)), Json(std::vector<Json>(g.n, 1)), {.mipGap = 0.0}).mipGap(),
              g.gap)
        << g.m << " x " << g.n;
  }

  // Giving the maximum supplies alone is enough to switch to ranges; the minimum then falls back
  // to 0. An "M" is accepted for `maxBlock`, while the refusals below show that `minBlock` rejects
  // it.
  Tpp ranges(k2x3, {3, 4}, {1, 2, 3}, {.maxSupplies = parseJson(R"([" m ", 5])"), .maxBlock = "M"});
  EXPECT_EQ(ranges.getSources()[0].maxSupply(), bigM);
  EXPECT_EQ(ranges.getSources()[1].minSupply(), 0);
  EXPECT_EQ(ranges.maxBlock(), bigM);
  EXPECT_EQ(ranges.minBlock(), -bigM);
  // Names need not be texts: the number 7 becomes "7".
  Tpp named(k2x3, {3, 4}, {1, 2, 3}, {.sourceNames = parseJson("[7, 8]"), .solverLogFile = ""});
  EXPECT_EQ(named.getSources()[0].name(), "7");
  EXPECT_EQ(named.solverLogFile(), "");
}

// Several cases break two rules at once, and the message shows which check comes first. The first
// has a wrong time and a wrong gap and must report the time; fixed costs of the wrong size under
// "minimax" must report the size.
TEST(TppConstruction, RefusalsInTheirOrder) {
  struct Case {
    // Wrapped in a function so that the constructor runs inside `failure()`, not while the table
    // is being built.
    std::function<void()> build;
    std::string message;
  };
  const Json s = {3, 4}, d = {1, 2, 3};
  // The number types matter as well: a time limit of 300.0 and a gap of integer 0 are refused,
  // though 300 and 0.0 are valid.
  const std::vector<Case> cases = {
      {[&] { Tpp(k2x3, s, d, {.mipGap = 0, .maxSolvingTime = 300.0}); },
       "Carvanta error: Wrong maximal solving time: 300.0"},
      {[&] { Tpp(k2x3, s, d, {.mipGap = 0}); }, "Carvanta error: Wrong mipGap: 0"},
      {[&] { Tpp(parseJson("[[1, 2], 3]"), s, d); }, "Carvanta error: Wrong matrix. It is not an array."},
      {[&] { Tpp(parseJson(R"([["a"]])"), s, d); }, "Carvanta error: Wrong matrix. Contains more than just integers."},
      {[&] { Tpp(k2x3, "x", d); }, "Carvanta error: Wrong vector "},
      {[&] { Tpp(k2x3, s, parseJson(R"([1, "a", 3])")); },
       "Carvanta error: Wrong vector, Contains more than just numbers."},
      {[&] { Tpp(k2x3, {3}, d); }, "Carvanta error: Wrong dimension of cost rates. Expected 1 x 3"},
      {[&] { Tpp(k2x3, s, d, {.objSense = "maximin"}); }, "Bottleneck max is not implemented"},
      {[&] { Tpp(k2x3, s, d, {.objSense = " median"}); }, "Wrong objective sense < median>"},
      {[&] { Tpp(k2x3, s, d, {.objSense = nullptr}); }, "Wrong objective sense <None>"},
      {[&] { Tpp(k2x3, s, d, {.fixedCosts = parseJson("[[1]]"), .objSense = "minimax"}); },
       "Carvanta error: Wrong dimension of fixed costs. Expected 2 x 3"},
      {[&] { Tpp(k2x3, s, d, {.fixedCosts = k2x3, .objSense = "minimax"}); },
       "Bottleneck and fixed cost cannot be combined"},
      {[&] { Tpp(k2x3, s, d, {.capacities = parseJson("[[1, 2, 3]]")}); },
       "Carvanta error: Wrong dimension of capacities. Expected 2 x 3"},
      {[&] { Tpp(k2x3, s, d, {.minSupplies = 3}); }, "Carvanta error: Wrong vector "},
      {[&] { Tpp(k2x3, s, d, {.maxDemands = parseJson(R"([1, "x", 3])")}); },
       "Carvanta error: Wrong vector, Contains more than just numbers."},
      {[&] { Tpp(k2x3, s, d, {.minDemands = parseJson("[1, 2]")}); },
       "Carvanta error: Wrong length of min demands. Expected 3"},
      {[&] { Tpp(k2x3, s, d, {.minBlock = "M"}); }, "Carvanta error: Wrong number: M"},
      {[&] { Tpp(k2x3, s, d, {.maxBlock = "x"}); }, "Carvanta error: Wrong number: x"},
      {[&] { Tpp(k2x3, s, d, {.sourceNames = parseJson(R"(["a", "b", "c"])")}); },
       "Carvanta error: Wrong source names. Expected 2 names"},
      {[&] { Tpp(k2x3, s, d, {.destinationNames = "abc"}); },
       "Carvanta error: Wrong destination names. Expected 3 names"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.build), c.message);
  // The model's own checks raise its subclass.
  EXPECT_THROW(Tpp(k2x3, {3}, d), TppException);
}

TEST(TppBudget, RemainderAndPassLimit) {
  // The remainder is rounded with halves going to the even number: 297.5 becomes 298 and 296.5
  // becomes 296. It may turn negative, as 300.6 s gives -1. The limit of a pass cuts the fraction
  // off, 297.5 to 297, and never falls below 1.
  struct Case {
    double elapsed;
    std::int64_t remaining, pass;
  } cases[] = {{299.6, 0, 1}, {300.6, -1, 1}, {2.5, 298, 297}, {3.5, 296, 296}, {0.0, 300, 300}};
  for (const Case& c : cases) {
    EXPECT_EQ(Tpp::remainingSeconds(300, c.elapsed), c.remaining) << c.elapsed;
    EXPECT_EQ(Tpp::passSeconds(300, c.elapsed), c.pass) << c.elapsed;
  }
}

TEST(TppNumbers, ShortestTexts) {
  // The text is the shortest that reads back as the same double, so 300.0 loses its fraction and
  // three times 0.1 shows all its digits. The solver options and log lines in the solving tests
  // are compared against such texts.
  EXPECT_EQ(tpp::numberText(300), "300");
  EXPECT_EQ(tpp::numberText(300.0), "300");
  EXPECT_EQ(tpp::numberText(0.001), "0.001");
  EXPECT_EQ(tpp::numberText(0.1 + 0.1 + 0.1), "0.30000000000000004");
  EXPECT_EQ(tpp::numberText(153.675), "153.675");
}

}  // namespace
}  // namespace pyCarvanta
