/*
 * Checks the text of reals at the borders between the two layouts, and the digits and exponent it
 * is built from. The expected texts are exact, since the written form itself is the contract.
 */
#include "app/base/real_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace app {
namespace {

TEST(RealText, ShortestRoundTripWithWholeValuesKeepingPointZero) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {13.0, "13.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {2.675, "2.675"},
      {-12.375, "-12.375"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {2e15, "2000000000000000.0"},
      {1e20, "100000000000000000000.0"},
      {1e21, "1e+21"},
      {1.2345e22, "1.2345e+22"},
      {0.30000000000000004, "0.30000000000000004"},
      {5e-324, "5e-324"},
      {52.123457, "52.123457"},
  };
  // The pairs 1e-6 and 1e-7, and 1e20 and 1e21, lie on either side of a change of layout.
  for (const auto& c : cases) EXPECT_EQ(realText(c.value), c.text) << c.text;
  EXPECT_EQ(realText(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(realText(std::nan("")), "NaN");
}

TEST(RealText, DigitsAndExponentOfTheShortestForm) {
  // The magnitude is 0.12345 × 10^4; the sign is kept apart from the digits.
  DecimalDigits d = shortestDigits(-1234.5);
  EXPECT_TRUE(d.negative);
  EXPECT_EQ(d.digits, "12345");
  EXPECT_EQ(d.exponent, 4);
  // 0.00125 is 0.125 × 10^-2, so the exponent can be negative.
  d = shortestDigits(0.00125);
  EXPECT_EQ(d.digits, "125");
  EXPECT_EQ(d.exponent, -2);
}

}  // namespace
}  // namespace app
