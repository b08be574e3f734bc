#include "app/model/clock.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace app {

bool isTimeUnit(std::string_view unit) { return unit == "min" || unit == "h" || unit == "s"; }

double Clock::factor() const {
  if (unit_ == "h") return 1.0 / 60.0;
  if (unit_ == "s") return 60.0;
  return 1.0;
}

// Whole minutes, rounded half away from zero; kept as a double so that no
// value overflows (every double from 2^53 on is a whole number already).
double Clock::minutes_(double value) const { return std::round(value / factor()); }

namespace {
std::string twoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// A whole number of any size, without grouping.
std::string wholeText(double v) {
  const int n = std::snprintf(nullptr, 0, "%.0f", v);
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), "%.0f", v);
  out.resize(static_cast<std::size_t>(n));
  return out;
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

std::string Clock::clockText_(double m, std::optional<int> seconds) {
  const double within = std::fmod(m, 1440.0);  // the sign of m
  const double days = (m - within) / 1440.0;   // whole days, toward zero
  const int r = static_cast<int>(within < 0 ? within + 1440.0 : within);
  std::string out = twoDigits(r / 60) + ":" + twoDigits(r % 60);
  if (seconds) out += ":" + twoDigits(*seconds);
  if (days >= 1) out += " (+" + wholeText(days) + ")";
  return out;
}

std::string Clock::format(std::optional<double> value) const {
  if (!value || !std::isfinite(*value)) return "";
  return clockText_(minutes_(*value), std::nullopt);
}

std::string Clock::formatWithSeconds(std::optional<double> value) const {
  if (!value || !std::isfinite(*value)) return "";
  const double seconds = std::round(*value / factor() * 60.0);
  const double minutes = std::floor(seconds / 60.0);
  const double rest = seconds - minutes * 60.0;
  // A whole minute (also every value too large to hold its seconds) as `format` writes it.
  if (!(rest > 0 && rest < 60)) return format(value);
  return clockText_(minutes, static_cast<int>(rest));
}

std::string Clock::duration(double value) const {
  if (!std::isfinite(value)) return "";
  // A negative duration keeps its sign in front: -70 minutes are "-1:10 h"
  // (hours and minutes of the amount), not "-1:50 h", and -30 are not "0:30 h".
  const double m = minutes_(value);
  const double amount = std::fabs(m);
  const double minutes = std::fmod(amount, 60.0);
  return (m < 0 ? "-" : "") + wholeText((amount - minutes) / 60.0) + ":" + twoDigits(static_cast<int>(minutes)) + " h";
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Reads the text by hand rather than with std::regex, whose matcher recurses
// once per character and overflows the stack on a long pasted cell.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {
    while (!text_.empty() && blank(text_.front())) text_.remove_prefix(1);
    while (!text_.empty() && blank(text_.back())) text_.remove_suffix(1);
  }
  // A run of digits of the given length bounds; its value, infinite when no
  // double holds it.
  std::optional<double> digits(std::size_t least, std::size_t most) {
    std::size_t n = 0;
    while (n < text_.size() && n < most && digit(text_[n])) ++n;
    if (n < least || (n < text_.size() && digit(text_[n]) && n == most)) return std::nullopt;
    double value = 0;
    if (std::from_chars(text_.data(), text_.data() + n, value).ec == std::errc::result_out_of_range)
      value = std::numeric_limits<double>::infinity();
    text_.remove_prefix(n);
    return value;
  }
  bool take(std::string_view marks) {
    if (text_.empty() || marks.find(text_.front()) == std::string_view::npos) return false;
    text_.remove_prefix(1);
    return true;
  }
  bool done() const { return text_.empty(); }

 private:
  std::string_view text_;
};

constexpr std::size_t kAny = std::string_view::npos;

}  // namespace

std::optional<Json> Clock::parse(std::string_view text) const {
  Scanner scan(text);
  const auto hours = scan.digits(1, 2);
  if (!hours) return std::nullopt;
  double minutes = 0;
  if (scan.take(":.")) {
    const auto m = scan.digits(2, 2);
    if (!m) return std::nullopt;
    minutes = *m;
  }
  if (!scan.done()) return std::nullopt;
  if (minutes > 59 || *hours > 24 || (*hours == 24 && minutes != 0)) return std::nullopt;
  return numberResult((*hours * 60 + minutes) * factor(), 0);
}

std::optional<Json> Clock::parseWithSeconds(std::string_view text) const {
  if (auto plain = parse(text)) return plain;
  Scanner scan(text);
  const auto hours = scan.digits(1, 2);
  if (!hours || !scan.take(":")) return std::nullopt;
  const auto minutes = scan.digits(2, 2);
  if (!minutes || !scan.take(":")) return std::nullopt;
  const auto seconds = scan.digits(2, 2);
  if (!seconds || !scan.done()) return std::nullopt;
  if (*minutes > 59 || *seconds > 59 || *hours > 24 || (*hours == 24 && (*minutes != 0 || *seconds != 0)))
    return std::nullopt;
  return numberResult((*hours * 3600 + *minutes * 60 + *seconds) / 60.0 * factor(), 1e-9);
}

std::optional<Json> Clock::parseDuration(std::string_view text) const {
  Scanner scan(text);
  const auto hours = scan.digits(1, kAny);
  if (!hours || !scan.take(":")) return std::nullopt;
  const auto minutes = scan.digits(2, 2);
  if (!minutes) return std::nullopt;
  double seconds = 0;
  if (scan.take(":")) {
    const auto s = scan.digits(2, 2);
    if (!s) return std::nullopt;
    seconds = *s;
  }
  if (!scan.done() || *minutes > 59 || seconds > 59) return std::nullopt;
  // So many hours that the value is no finite number: no duration.
  const double value = (*hours * 60 + *minutes + seconds / 60.0) * factor();
  if (!std::isfinite(value)) return std::nullopt;
  return numberResult(value, 1e-9);
}

}  // namespace app
