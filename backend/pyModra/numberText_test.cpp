/*
 * Pins down which texts the number readers accept and what they return at the edges: the ends of
 * the 64-bit range, overflowing and vanishing reals, and halves in rounding.
 */
#include "pyModra/numberText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pyModra::numberText {
namespace {

TEST(NumberText, Integers) {
  EXPECT_EQ(readInteger(" -42 "), -42);
  EXPECT_EQ(readInteger("+007"), 7);
  EXPECT_EQ(readInteger("-9223372036854775808"), INT64_MIN);
  // The last number is one above the largest int64; the same digits with a minus are accepted
  // above.
  for (const char* no : {"", "-", "3.0", "1e3", "1_000", "9223372036854775808", "x"}) {
    EXPECT_FALSE(readInteger(no)) << no;
  }
}

TEST(NumberText, Reals) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"2.5", 2.5},       {" -0.25 ", -0.25},  {".5", 0.5},           {"3.", 3.0},
               {"1e-3", 0.001},    {"1E+2", 100},       {"inf", INFINITY},     {"-Infinity", -INFINITY},
               {"+INF", INFINITY}, {"1e999", INFINITY}, {"-1e999", -INFINITY}, {"1e-999", 0.0}};
  for (const auto& c : cases) EXPECT_EQ(readReal(c.text), c.value) << c.text;
  // NaN is tested apart from the table because it compares unequal even to itself.
  EXPECT_TRUE(std::isnan(*readReal("NaN")));
  for (const char* no : {"", ".", "1e", "1.2.3", "-", "word", "0x10", "1,5"}) EXPECT_FALSE(readReal(no)) << no;
}

TEST(NumberText, HalvesRoundToTheEvenNeighbour) {
  EXPECT_EQ(roundHalfEven(0.5), 0);
  EXPECT_EQ(roundHalfEven(1.5), 2);
  EXPECT_EQ(roundHalfEven(2.5), 2);
  // The nearest even neighbour of -0.5 is zero, and its negative sign is lost in the integer.
  EXPECT_EQ(roundHalfEven(-0.5), 0);
  EXPECT_EQ(roundHalfEven(0.9999999), 1);
  EXPECT_ANY_THROW(roundHalfEven(NAN));
  EXPECT_ANY_THROW(roundHalfEven(1e300));
}

}  // namespace
}  // namespace pyModra::numberText
