#include "app/model/clock.h"

#include <cmath>
#include <cstdio>
#include <regex>

namespace app {

bool isTimeUnit(std::string_view unit) { return unit == "min" || unit == "h" || unit == "s"; }

double Clock::factor() const {
  if (unit_ == "h") return 1.0 / 60.0;
  if (unit_ == "s") return 60.0;
  return 1.0;
}

long long Clock::minutes_(double value) const { return std::llround(value / factor()); }

namespace {
std::string twoDigits(long long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", v);
  return buf;
}

// The result of a parse: the nearest whole number as an integer when the value
// is that close to it (exactly, for a tolerance of 0), else the real value.
Json numberResult(double value, double tolerance) {
  double whole = std::round(value);
  double off = std::fabs(value - whole);
  if ((off == 0 || off < tolerance) && std::fabs(whole) < 9.0e18) return Json(static_cast<std::int64_t>(whole));
  return Json(value);
}
}  // namespace

std::string Clock::format(std::optional<double> value) const {
  if (!value) return "";
  long long m = minutes_(*value);
  long long days = m / 1440;
  long long r = ((m % 1440) + 1440) % 1440;
  std::string out = twoDigits(r / 60) + ":" + twoDigits(r % 60);
  if (days >= 1) out += " (+" + std::to_string(days) + ")";
  return out;
}

std::string Clock::duration(double value) const {
  long long m = minutes_(value);
  return std::to_string(m / 60) + ":" + twoDigits(((m % 60) + 60) % 60) + " h";
}

std::optional<Json> Clock::parse(std::string_view text) const {
  static const std::regex pattern(R"(^\s*(\d{1,2})(?:[:.](\d{2}))?\s*$)");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(text.begin(), text.end(), m, pattern)) return std::nullopt;
  int hours = std::stoi(m[1].str());
  int minutes = m[2].matched ? std::stoi(m[2].str()) : 0;
  if (minutes > 59 || hours > 24 || (hours == 24 && minutes != 0)) return std::nullopt;
  return numberResult((hours * 60 + minutes) * factor(), 0);
}

std::optional<Json> Clock::parseDuration(std::string_view text) const {
  static const std::regex pattern(R"(^\s*(\d+):(\d{2})(?::(\d{2}))?\s*$)");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(text.begin(), text.end(), m, pattern)) return std::nullopt;
  double hours = std::stod(m[1].str());
  int minutes = std::stoi(m[2].str());
  int seconds = m[3].matched ? std::stoi(m[3].str()) : 0;
  if (minutes > 59 || seconds > 59) return std::nullopt;
  return numberResult((hours * 60 + minutes + seconds / 60.0) * factor(), 1e-9);
}

}  // namespace app
