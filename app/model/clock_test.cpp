/*
 * Runs tables of cases through a Clock built for the row's unit and compares the texts, in both
 * directions: numbers written as clock times and durations, and typed texts read back. Parse
 * results go through `shown`, which turns a value into its document text and a refusal into
 * "none", so that one string comparison covers both outcomes. The first test takes `format`,
 * `duration`, `parse` and `parseDuration` in turn; the second writes times with seconds and feeds
 * the result to `parseWithSeconds`. Several rows use huge numbers or very long texts, which must
 * neither overflow nor crash.
 */
#include "app/model/clock.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/base/json_text.h"

namespace app {
namespace {

// A parse result as its document text ("480", "8.5") or "none".
std::string shown(const std::optional<Json>& v) { return v ? writeJson(*v) : "none"; }

TEST(Clock, TheTable) {
  for (const char* unit : {"min", "h", "s", "km"}) EXPECT_EQ(Clock(unit).format(std::nullopt), "");
  // 1500 minutes leave 60 after one day of 1440, hence "01:00 (+1)". A negative time wraps into
  // the day: -30 becomes 1410, "23:30", and only a day count of at least 1 is written. The unit
  // "days" is none that `factor` knows, so its value counts as minutes.
  struct Format {
    const char* unit;
    double value;
    const char* text;
  } formats[] = {
      {"min", 90, "01:30"},
      {"min", 1500, "01:00 (+1)"},
      {"min", 2880, "00:00 (+2)"},
      {"min", 89.6, "01:30"},
      {"h", 1.5, "01:30"},
      {"s", 5400, "01:30"},
      {"days", 90, "01:30"},
      {"min", -30, "23:30"},
      // Beyond the range of a 64-bit count of minutes, and no number at all.
      {"min", 1e19, "10:40 (+6944444444444444)"},
      {"min", -1e19, "13:20"},
      {"min", HUGE_VAL, ""},
  };
  for (const auto& f : formats) EXPECT_EQ(Clock(f.unit).format(f.value), f.text) << f.unit << " " << f.value;
  EXPECT_EQ(Clock("min").duration(90), "1:30 h");
  EXPECT_EQ(Clock("min").duration(1500), "25:00 h");
  EXPECT_EQ(Clock("min").duration(0), "0:00 h");
  EXPECT_EQ(Clock("s").duration(5430), "1:31 h");  // 90.5 minutes round away from zero
  // The sign goes before the hours and minutes of the amount. 6e19 minutes are more than a 64-bit
  // integer holds, so the hours, 1e18, must be printed from the double.
  for (const auto& [minutes, text] : std::vector<std::pair<double, std::string>>{{-30, "-0:30 h"},
                                                                                 {-70, "-1:10 h"},
                                                                                 {-90, "-1:30 h"},
                                                                                 {-60, "-1:00 h"},
                                                                                 {-1500, "-25:00 h"},
                                                                                 {6e19, "1000000000000000000:00 h"},
                                                                                 {-6e19, "-1000000000000000000:00 h"},
                                                                                 {-HUGE_VAL, ""}})
    EXPECT_EQ(Clock("min").duration(minutes), text) << minutes;
  // The largest durations keep their sign and their size.
  const std::string longest = Clock("min").duration(1e308);
  // Only the leading digits and the length are compared, as a double fixes no more than about 17
  // digits of such a number.
  EXPECT_EQ(longest.substr(0, 4), "1666") << longest;
  EXPECT_EQ(longest.size(), 307u + std::string(":mm h").size()) << longest;  // 1.67e306 hours

  // Typed or pasted texts of any length.
  const std::string blanks(200000, ' '), digits(200000, '1');
  // A full stop separates minutes just as a colon does, so "8.30" is 510 minutes and not 8.3
  // hours. "123" fails because a third digit follows the two allowed for hours, and "8:30:00"
  // because ":00" is left over.
  struct Parse {
    const char* unit;
    std::string text;
    const char* result;
  } parses[] = {
      {"min", "8", "480"},
      {"h", "8", "8"},
      {"s", "8", "28800"},
      {"min", "8:30", "510"},
      {"min", "8.30", "510"},
      {"h", "8:30", "8.5"},
      {"min", "24:00", "1440"},
      {"min", " 08:05 ", "485"},
      {"min", "24:01", "none"},
      {"min", "8:60", "none"},
      {"min", "8:5", "none"},
      {"min", "123", "none"},
      {"min", "8:30:00", "none"},
      {"h", "24:01", "none"},
      {"s", "8:5", "none"},
      {"min", "", "none"},
      {"min", blanks + "8" + blanks, "480"},
      {"min", "8" + blanks + "x", "none"},
      {"min", digits, "none"},
      {"min", "8:" + digits, "none"},
  };
  // The cut to 40 characters keeps a failure message readable when the text is hundreds of
  // thousands long.
  for (const auto& p : parses)
    EXPECT_EQ(shown(Clock(p.unit).parse(p.text)), p.result) << p.unit << " " << p.text.substr(0, 40);

  // Unlike a time of day, a duration needs its colon, so "90" is refused, and its hours may have
  // any number of digits. "1:30:30" is 60 + 30 + 30 / 60 = 90.5 minutes; 400 digits of hours
  // become infinite and are refused.
  struct Duration {
    const char* unit;
    std::string text;
    const char* result;
  } durations[] = {
      {"min", "1:30", "90"},
      {"min", "1:30:30", "90.5"},
      {"min", "100:00", "6000"},
      {"s", "0:01:30", "90"},
      {"h", "1:30", "1.5"},
      {"h", "0:20", "0.3333333333333333"},
      {"min", "90", "none"},
      {"min", "1.30", "none"},
      {"min", "1:3", "none"},
      {"s", "90", "none"},
      {"min", "1:60", "none"},
      {"min", "1:00:60", "none"},
      // More hours than a number holds are no duration; a long run of them neither fails nor crashes.
      {"min", std::string(400, '1') + ":00", "none"},
      {"min", digits + ":00", "none"},
      {"min", blanks + "1:30" + blanks, "90"},
      {"min", "1:30" + blanks + "x", "none"},
  };
  for (const auto& d : durations)
    EXPECT_EQ(shown(Clock(d.unit).parseDuration(d.text)), d.result) << d.unit << " " << d.text.substr(0, 40);
  // The type depends on the value in the unit: 480 is whole and becomes an integer, while 8.5 is
  // half away from its nearest whole number and stays real.
  EXPECT_TRUE(Clock("min").parse("8")->isInt());
  EXPECT_TRUE(Clock("h").parse("8:30")->isReal());

  EXPECT_TRUE(isTimeUnit("min"));
  EXPECT_TRUE(isTimeUnit("h"));
  EXPECT_TRUE(isTimeUnit("s"));
  EXPECT_FALSE(isTimeUnit("km"));
  EXPECT_FALSE(isTimeUnit("costs"));
}

// The table copies write the seconds of a time that has any, and read them back.
TEST(Clock, TimesOfDayWithSeconds) {
  // For -30 s the minutes are floored to -1, which leaves 30 seconds and wraps to "23:59:30"; read
  // back, that is 86400 - 30 = 86370.
  struct Case {
    const char* unit;
    double value;
    const char* text;
    const char* back;  // the text read back, as its document text
  } cases[] = {
      {"s", 28830, "08:00:30", "28830"},
      {"s", 28800, "08:00", "28800"},       // whole minutes as `format` writes them
      {"s", 86430, "00:00:30 (+1)", "30"},  // the count of days is the table's to read
      {"s", 86400, "00:00 (+1)", "0"},
      {"s", 28830.4, "08:00:30", "28830"},  // to the nearest second
      {"s", 28799.6, "08:00", "28800"},
      {"s", -30, "23:59:30", "86370"},
      {"min", 480.5, "08:00:30", "480.5"},
      {"min", 89.6, "01:29:36", "89.6"},
      {"min", 90, "01:30", "90"},
      {"h", 8.5, "08:30", "8.5"},
      {"h", 1.0 / 3.0, "00:20", "0.3333333333333333"},
      {"h", 8.0 + 1.0 / 120.0, "08:00:30", "8.008333333333333"},
  };
  for (const auto& c : cases) {
    const Clock clock(c.unit);
    const std::string text = clock.formatWithSeconds(c.value);
    EXPECT_EQ(text, c.text) << c.unit << " " << c.value;
    // The day count is cut off first, since the parser refuses trailing text. Without " (" the
    // search gives npos and the whole text stays.
    const std::string day = text.substr(0, text.find(" ("));
    EXPECT_EQ(shown(clock.parseWithSeconds(day)), c.back) << c.unit << " " << day;
  }
  EXPECT_EQ(Clock("s").formatWithSeconds(std::nullopt), "");
  EXPECT_EQ(Clock("s").formatWithSeconds(HUGE_VAL), "");
  // Near 6e20 seconds neighbouring doubles lie far more than a minute apart, so no seconds can be
  // told and `format` writes the time.
  EXPECT_EQ(Clock("min").formatWithSeconds(1e19), Clock("min").format(1e19));

  // Texts without seconds are read by `parse` first. Only that step accepts a full stop, so
  // "8.00.30" fails in both.
  struct Parse {
    const char* unit;
    const char* text;
    const char* result;
  } parses[] = {
      {"s", "8", "28800"},         {"s", "8:30", "30600"},    {"s", " 8:00:05 ", "28805"}, {"s", "24:00:00", "86400"},
      {"min", "8:00:30", "480.5"}, {"s", "24:00:01", "none"}, {"s", "8:00:60", "none"},    {"s", "8:60:00", "none"},
      {"s", "8:00:5", "none"},     {"s", "8.00.30", "none"},  {"s", "8:00:30:00", "none"}, {"s", "8::30", "none"},
  };
  for (const auto& p : parses)
    EXPECT_EQ(shown(Clock(p.unit).parseWithSeconds(p.text)), p.result) << p.unit << " " << p.text;
  EXPECT_TRUE(Clock("s").parseWithSeconds("8:00:30")->isInt());
}

}  // namespace
}  // namespace app
