/*
 * Pins down the notation of the four locales in both directions. Tables of cases cover formatting
 * and parsing separately, and a round trip between them checks that what one writes the other
 * accepts. Most cases use two decimals, the default of Strings::number().
 */
#include "app/i18n/number_format.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Besides the separators, the rows cover a carry into a new digit (999.995), halves on both sides
// of zero (-0.125), a sign dropped with the value (-0.001), and zeros filled in beyond the known
// digits (1e21).
TEST(NumberFormat, TheFourLocales) {
  struct Case {
    const char* language;
    double value;
    const char* text;
  } cases[] = {
      {"de", 1234.5, "1.234,5"},
      {"de", 12345.5, "12.345,5"},
      {"de", 1234567.891, "1.234.567,89"},
      {"de", -0.125, "-0,13"},
      {"de", 2.675, "2,68"},
      {"de", 999.995, "1.000"},
      {"en", 1234.5, "1,234.5"},
      {"en", 1234567.891, "1,234,567.89"},
      {"en", -0.125, "-0.13"},
      {"es", 1234.5, "1234,5"},
      {"es", 12345.5, "12.345,5"},
      {"es", 1234567.891, "1.234.567,89"},
      {"fr", 1234.5, "1\u202F234,5"},
      {"fr", 12345.5, "12\u202F345,5"},
      {"fr", -2.675, "-2,68"},
      {"de", 2.0, "2"},
      {"de", 0.0, "0"},
      {"de", -0.001, "0"},
      {"de", 1e21, "1.000.000.000.000.000.000.000"},
      {"en", 1e-7, "0"},
      {"en", 0.005, "0.01"},
      {"pt", 1234.5, "1,234.5"},  // any other language writes English
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatNumber(numberStyle(c.language), c.value, 2, true, false), c.text) << c.language << " " << c.value;
  EXPECT_EQ(formatNumber(numberStyle("de"), 1234.5, 2, false, false), "1234,5");
  // With exact set, the trailing zero stays; the same value would otherwise be "2,5".
  EXPECT_EQ(formatNumber(numberStyle("de"), 2.5, 2, true, true), "2,50");
  EXPECT_EQ(formatNumber(numberStyle("en"), 1234, 0, true, true), "1,234");
  EXPECT_EQ(formatNumber(numberStyle("en"), 0.1234567, 6, false, false), "0.123457");
  // No fraction digit is kept, so the 5 carries straight into the integer part; rounding half to
  // even would give "0".
  EXPECT_EQ(formatNumber(numberStyle("en"), 0.5, 0, true, false), "1");
}

TEST(NumberFormat, WhatIsWrittenReadsBack) {
  for (const char* language : {"de", "en", "es", "fr"}) {
    const NumberStyle& style = numberStyle(language);
    for (double value : {1234.5, 12345.5, 1234567.891, -0.125, 2.675, 0.0, 1e9}) {
      std::string text = formatNumber(style, value, 2, true, false);
      std::optional<double> back = parseNumber(style, text);
      ASSERT_TRUE(back.has_value()) << language << " " << text;
      // Two decimals can move a value by half a hundredth, as -0.125 to -0.13 does; the tiny extra
      // term absorbs floating-point error.
      EXPECT_NEAR(*back, value, 0.005 + 1e-12) << language << " " << text;
      EXPECT_EQ(parseNumber(style, formatNumber(style, value, 2, false, false)), back) << language << " " << text;
    }
  }
}

// The same text can be valid in one language and not in another: "1.5" is a number in English but
// a bad group in German. In French the ordinary space is refused while both no-break spaces are
// accepted.
TEST(NumberFormat, ParsesExactlyTheNotation) {
  struct Case {
    const char* language;
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"de", "1.234,5", 1234.5},
      {"de", "12.345,5", 12345.5},
      {"de", "1.234.567,89", 1234567.89},
      {"de", "-0,13", -0.13},
      {"de", "2,68", 2.68},
      {"de", " 1234,5 ", 1234.5},
      {"de", "1.5", std::nullopt},
      {"de", "1,2,3", std::nullopt},
      {"de", "1.2345", std::nullopt},
      {"de", "1234.567", std::nullopt},
      {"de", ",5", std::nullopt},
      {"de", "5,", std::nullopt},
      {"de", "1e5", std::nullopt},
      {"de", "", std::nullopt},
      {"de", "   ", std::nullopt},
      {"de", "abc", std::nullopt},
      {"de", "+1", std::nullopt},
      {"de", "1..234", std::nullopt},
      {"en", "1,234.5", 1234.5},
      {"en", "1.5", 1.5},
      {"en", "1,5", std::nullopt},
      {"es", "1234,5", 1234.5},
      {"es", "12.345,5", 12345.5},
      {"fr", "1\u202F234,5", 1234.5},
      {"fr", "1\u00A0234,5", 1234.5},
      {"fr", "1 234,5", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseNumber(numberStyle(c.language), c.text), c.value) << c.language << " " << c.text;
}

}  // namespace
}  // namespace app
