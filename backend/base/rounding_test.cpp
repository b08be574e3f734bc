#include "base/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace base {
namespace {

struct Case {
  double value;
  int decimals;
  double expected;
};

TEST(RoundHalfEven, TiesGoToTheEvenNeighbourOnTheExactBinaryValue) {
  const Case cases[] = {
      {12.5, 0, 12},
      {13.5, 0, 14},
      {-12.5, 0, -12},
      {-13.5, 0, -14},
      {0.5, 0, 0},
      {1.5, 0, 2},
      {12.4999, 0, 12},
      {12.5001, 0, 13},
      {0.125, 2, 0.12},
      {0.375, 2, 0.38},
      {2.675, 2, 2.67},
      {1.005, 2, 1.0},
      {26.0, 2, 26.0},
      {-0.125, 2, -0.12},
      {52.5200081, 6, 52.520008},
      {11.5761247, 6, 11.576125},
      {13.404954, 6, 13.404954},
      {1e17, 2, 1e17},
      {123456789.125, 2, 123456789.12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(roundHalfEven(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

TEST(RoundHalfEven, KeepsTheSignOfZeroAndNonFiniteValues) {
  EXPECT_TRUE(std::signbit(roundHalfEven(-0.0000004, 6)));
  EXPECT_FALSE(std::signbit(roundHalfEven(0.0000004, 6)));
  EXPECT_TRUE(std::signbit(roundHalfEven(-0.4, 0)));
  EXPECT_TRUE(std::isnan(roundHalfEven(std::nan(""), 2)));
  EXPECT_EQ(roundHalfEven(std::numeric_limits<double>::infinity(), 0), std::numeric_limits<double>::infinity());
}

TEST(RoundToInt64, SaturatesAtTheLimitsInsteadOfWrapping) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    std::int64_t expected;
  } cases[] = {
      {2.5, 2},
      {-2.5, -2},
      {1e300, INT64_MAX},
      {-1e300, INT64_MIN},
      {inf, INT64_MAX},
      {-inf, INT64_MIN},
      {9223372036854775808.0, INT64_MAX},
      {-9223372036854775808.0, INT64_MIN},
      {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63 is exact
  };
  for (const auto& c : cases) EXPECT_EQ(roundToInt64(c.value), c.expected) << c.value;
  EXPECT_THROW(roundToInt64(std::nan("")), std::domain_error);
}

}  // namespace
}  // namespace base
