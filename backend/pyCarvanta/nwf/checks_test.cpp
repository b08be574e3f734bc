/*
 * Pins down the input checks and the number arithmetic of the flow models, mostly by comparing the
 * full refusal text. Checks run inside a helper that turns the exception into a string, so an
 * empty string in an expectation means that the input was accepted. Tables of inputs stream the
 * failing case into the message.
 */
#include "pyCarvanta/nwf/checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pyCarvanta::nwf {
namespace {

using base::Json;
using ::testing::HasSubstr;

// Catches CarvException alone; an exception of another type escapes and fails the test.
std::string refusal(const std::function<void()>& check) {
  try {
    check();
  } catch (const CarvException& e) {
    return e.what();
  }
  return "";
}

TEST(FlowChecksTest, UnlimitedMarker) {
  // The third text is a JSON string with an escaped tab, so trimming has to cover more than
  // blanks.
  for (const char* text : {R"("M")", R"(" m ")", "\"m\\t\"", "null"})
    EXPECT_TRUE(isUnlimited_(base::parseJson(text))) << text;
  for (const char* text : {R"("")", R"("MM")", R"("unlimited")", "0", "1e300", "[]"})
    EXPECT_FALSE(isUnlimited_(base::parseJson(text))) << text;
}

TEST(FlowChecksTest, VectorsTakeTheDefaultOnlyWhenWhollyAbsent) {
  EXPECT_EQ(vector_(nullptr, 3, "costs", 0), Json::parse("[0, 0, 0]"));
  EXPECT_EQ(vector_(nullptr, 0, "costs", 0), Json::array());
  // The inner null survives although a default is given.
  EXPECT_EQ(vector_(Json::parse("[1, null, 2.5]"), 3, "costs", 0), Json::parse("[1, null, 2.5]"));
  for (const Json& bad : {Json("abc"), Json::parse(R"({"a": 1})"), Json::parse("[1, 2]")})
    EXPECT_EQ(refusal([&] { vector_(bad, 3, "demands", 0); }), "Carvanta error: Wrong demands - 3 values expected");
}

TEST(FlowChecksTest, MatricesHaveIndependentRowsAndOneShapeMessage) {
  Json m = matrix_(nullptr, 2, 3, "costs", 1);
  // Writing into one cell shows whether the default rows share storage.
  m[0][0] = 7;
  EXPECT_EQ(m, Json::parse("[[7, 1, 1], [1, 1, 1]]"));
  EXPECT_EQ(matrix_(Json::parse("[[1, 2], [3, 4]]"), 2, 2, "costs", 0), Json::parse("[[1, 2], [3, 4]]"));
  // In turn: too few rows, a short second row, a row that is no list, no list at all, and a row
  // too many.
  for (const char* bad :
       {"[[1, 2]]", "[[1, 2, 3], [1, 2]]", "[[1, 2, 3], 4]", "5", "[[1, 2, 3], [1, 2, 3], [1, 2, 3]]"})
    EXPECT_EQ(refusal([&] { matrix_(base::parseJson(bad), 2, 3, "shortage costs", 0); }),
              "Carvanta error: Wrong shortage costs - matrix [2 x 3] expected")
        << bad;
}

TEST(FlowChecksTest, NumbersRefuseTheFirstValueThatIsNone) {
  const Json values = Json::parse(R"([5, "M", null, " m "])");
  // The same list passes with the flag and fails without it at "M", the first value after the
  // valid 5.
  EXPECT_EQ(refusal([&] { numbers_(values, "maximal capacity", true); }), "");
  EXPECT_EQ(refusal([&] { numbers_(values, "maximal capacity"); }), "Carvanta error: Wrong maximal capacity <M>");
  EXPECT_EQ(refusal([&] { numbers_(Json::parse("[0, null]"), "minimal capacity"); }),
            "Carvanta error: Wrong minimal capacity <None>");
  // A truth value is no number here, and the message shows it in its text form, True.
  EXPECT_EQ(refusal([&] { numbers_(Json::parse("[1, true]"), "cost"); }), "Carvanta error: Wrong cost <True>");
  EXPECT_EQ(refusal([&] { numbers_(Json::parse(R"(["5"])"), "cost"); }), "Carvanta error: Wrong cost <5>");
}

TEST(FlowChecksTest, BalanceWithinOneBillionth) {
  // The totals differ by 1e-10, a tenth of the tolerance.
  EXPECT_EQ(refusal([] { checkBalance_(Json::parse("[5, 5]"), Json::parse("[10.0000000001]")); }), "");
  EXPECT_EQ(refusal([] { checkBalance_(Json::array(), Json::array()); }), "");
  EXPECT_EQ(refusal([] { checkBalance_(Json::parse("[5, 5]"), Json::parse("[10.001]")); }),
            "Carvanta error: Total supply 10 unequal to total demand 10.001 - add a dummy node to balance the problem");
  // The name brings its own leading blank, as the message adds none.
  EXPECT_EQ(refusal([] { checkBalance_(Json::parse("[10]"), Json::parse("[0]"), " of commodity 0"); }),
            "Carvanta error: Total supply 10 unequal to total demand 0 of commodity 0 - add a dummy node to balance "
            "the problem");
}

TEST(FlowChecksTest, ParallelEdgesAreOrderedPairs) {
  EXPECT_EQ(refusal([] { checkUniqueEdges_(Json::parse("[[0, 1], [1, 0]]")); }), "");
  EXPECT_EQ(refusal([] { checkUniqueEdges_(Json::array()); }), "");
  EXPECT_EQ(refusal([] { checkUniqueEdges_(Json::parse("[[0, 1], [2, 3], [0, 1]]")); }),
            "Carvanta error: Parallel edges (i,j) are not supported by this model");
}

TEST(FlowChecksTest, UsageFromTheFlowOrTheRoundedUseVariable) {
  struct Case {
    Json flow;
    bool fixed;
    Json fixedCost, y;
    int usage;
    bool readsY;
  };
  // The first two cases sit on and just above the flow limit of 1e-9. The 0.4 case must not read
  // the use variable although a fixed cost applies. With flow 0, the values 0.5 and 1.5 both round
  // to an even number and give 0. The last three have no positive fixed cost or have fixed costs
  // switched off.
  const std::vector<Case> cases = {
      {1e-9, false, 0, 0, 0, false},  {2e-9, false, 0, 0, 1, false}, {0.4, true, 10, 0, 1, false},
      {0, true, 8, 1, 1, true},       {0, true, 8, 0.5, 0, true},    {0, true, 8, 0.51, 1, true},
      {0, true, 10, 0.9999, 1, true}, {0, true, 10, 1.5, 0, true},   {1e-10, true, 0, 1, 0, false},
      {0, true, -1, 1, 0, false},     {0, false, 8, 1, 0, false},
  };
  for (const Case& c : cases) {
    // Records whether the callback ran, because a needless read would leave the returned usage
    // unchanged.
    bool read = false;
    EXPECT_EQ(usageOf(c.flow, c.fixed, c.fixedCost,
                      [&] {
                        read = true;
                        return c.y;
                      }),
              c.usage)
        << c.flow << " " << c.y;
    EXPECT_EQ(read, c.readsY) << c.flow << " " << c.y;
  }
}

TEST(FlowChecksTest, ArithmeticKeepsIntegersWhole) {
  // The text form is compared because Json equality treats 6 and 6.0 as the same value.
  EXPECT_EQ(base::textOf(sumOf(Json::parse("[1, 2, 3]"))), "6");
  EXPECT_EQ(base::textOf(sumOf(Json::parse("[1, 2.5]"))), "3.5");
  EXPECT_EQ(base::textOf(sumOf(Json::array())), "0");
  EXPECT_EQ(base::textOf(times(3, 2)), "6");
  EXPECT_EQ(base::textOf(times(3, 2.0)), "6.0");
  EXPECT_EQ(base::textOf(minus(0, 4)), "-4");
}

}  // namespace
}  // namespace pyCarvanta::nwf
