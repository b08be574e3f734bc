/*
 * Checks the kind tests, conversions and saturating arithmetic at the points where they could go
 * wrong: truth values, unsigned numbers beyond int64, halves, infinities and the ends of the
 * range. Each expectation is a single call with its result, so the cases do not depend on each
 * other.
 */
#include "pyCarvanta/values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pyCarvanta {
namespace {

using base::Json;

TEST(ValuesTest, KindsTellTruthValuesIntegersAndRealsApart) {
  EXPECT_TRUE(isInteger(Json(true)));
  EXPECT_FALSE(isReal(Json(true)));
  EXPECT_TRUE(isNumber(Json(false)));
  // This is 2^64 - 1, the largest unsigned value: an integer by kind, though int64 cannot hold it.
  EXPECT_TRUE(isInteger(Json(std::uint64_t{18446744073709551615ULL})));
  EXPECT_FALSE(isInteger(Json(3.0)));
  EXPECT_TRUE(isReal(Json(3.0)));
  EXPECT_FALSE(isNumber(Json("3")));
  EXPECT_FALSE(isNumber(Json(nullptr)));
  EXPECT_EQ(intValue(Json(true)), 1);
  EXPECT_EQ(intValue(Json(std::uint64_t{18446744073709551615ULL})), kMaxInt);
}

TEST(ValuesTest, RangeTestCoversEveryIntegerKind) {
  EXPECT_TRUE(intInRange(Json(0), 3));
  EXPECT_TRUE(intInRange(Json(true), 3));
  EXPECT_FALSE(intInRange(Json(3), 3));
  EXPECT_FALSE(intInRange(Json(-1), 3));
  EXPECT_FALSE(intInRange(Json(std::uint64_t{18446744073709551615ULL}), 3));
  // With n = 0 the range is empty, so even 0 lies outside.
  EXPECT_FALSE(intInRange(Json(0), 0));
}

TEST(ValuesTest, RealsBecomeWholeNumbersWithinTheRange) {
  EXPECT_EQ(truncated(12.9), 12);
  EXPECT_EQ(truncated(-2.5), -2);
  EXPECT_EQ(rounded(2.5), 2);
  // Half to even: 2.5 goes down to 2, but 3.5 up to 4.
  EXPECT_EQ(rounded(3.5), 4);
  EXPECT_EQ(rounded(-2.5), -2);
  EXPECT_EQ(rounded(1e300), kMaxInt);
  EXPECT_EQ(rounded(-INFINITY), kMinInt);
  EXPECT_EQ(rounded(9223372036854775808.0), kMaxInt);
  EXPECT_EQ(truncated(NAN), std::nullopt);
  EXPECT_EQ(wholeNumber(Json("1")), std::nullopt);
  EXPECT_EQ(wholeNumber(Json(7.5)), 8);
}

TEST(ValuesTest, ArithmeticSaturates) {
  EXPECT_EQ(satAdd(kMaxInt, 1), kMaxInt);
  EXPECT_EQ(satAdd(kMinInt, -1), kMinInt);
  EXPECT_EQ(satAdd(2, 3), 5);
  EXPECT_EQ(satSub(kMinInt, 1), kMinInt);
  // The true result 2^63 is one above kMaxInt.
  EXPECT_EQ(satSub(0, kMinInt), kMaxInt);
  EXPECT_EQ(satMul(std::int64_t{1} << 62, 4), kMaxInt);
  EXPECT_EQ(satMul(std::int64_t{1} << 62, -4), kMinInt);
  EXPECT_EQ(satMul(-3, 4), -12);
}

}  // namespace
}  // namespace pyCarvanta
