/*
 * Turns number texts into 64-bit integers and doubles without depending on the locale. The
 * optional-returning readers trim the text, take off one sign and check the remaining characters
 * themselves before std::from_chars computes the value. The throwing variants wrap these readers
 * and turn an empty result into a ConversionError. Rounding works on a double that has already
 * been read and checks its range before the cast.
 */
#include "pyModra/numberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "base/rounding.h"
#include "pyModra/ModraException.h"
#include "pyModra/textTools.h"

namespace pyModra::numberText {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only a is folded to lower case, so b must be given in lower case. Just the ASCII letters are
// folded.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// Whether s is a decimal number without sign: digits with at most one point,
// at least one digit, and an optional exponent.
bool isDecimalNumber(std::string_view s) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  // Digits before and after the point count together, so "3." and ".5" pass with one digit each
  // while "." stops here with none.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t expStart = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    // An exponent mark needs at least one digit after its optional sign: "1e" and "1e+" both end
    // up here.
    if (i == expStart) return false;
  }
  return i == s.size();
}

}  // namespace

std::optional<std::int64_t> readInteger(std::string_view text) {
  std::string_view s = text::trim(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  // One sign is already gone, so a second one, as in "+-5", fails this check, as do a point, an
  // exponent and inner white space.
  for (const char c : s) {
    if (!isDigit(c)) return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  // The magnitude is unsigned because the negative range reaches one further than the positive.
  // 9223372036854775808 is kMax + 1: valid after a minus, too large without one. It is returned as
  // the minimum directly, since it does not fit a positive int64 that could then be negated.
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > kMax + 1) return std::nullopt;
    return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

std::optional<double> readReal(std::string_view text) {
  std::string_view s = text::trim(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (equalsIgnoringCase(s, "inf") || equalsIgnoringCase(s, "infinity")) {
    return sign * std::numeric_limits<double>::infinity();
  }
  // The sign goes in through copysign because multiplying a NaN by -1 does not reliably set its
  // sign.
  if (equalsIgnoringCase(s, "nan")) return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
  // This check must come before from_chars, which would itself take a further minus sign or a form
  // such as "nan(1)".
  if (!isDecimalNumber(s)) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars uses the same error code for both ends of the range and leaves value unchanged, so
  // the direction is taken from the text: "1e-999" has a minus after the e and gives 0, "1e999"
  // gives infinity.
  if (ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small zero, as the usual readers do.
    const std::size_t e = s.find_first_of("eE");
    const bool tiny = (e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-') ||
                      s.substr(0, s.find_first_of(".eE")).find_first_not_of('0') == std::string_view::npos;
    return sign * (tiny ? 0.0 : std::numeric_limits<double>::infinity());
  }
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return sign * value;
}

std::int64_t toInteger(std::string_view text) {
  const auto value = readInteger(text);
  // The message quotes the text as it was passed in, with its white space.
  if (!value) throw ConversionError("invalid literal for an integer: '" + std::string(text) + "'");
  return *value;
}

double toReal(std::string_view text) {
  const auto value = readReal(text);
  if (!value) throw ConversionError("could not convert text to a real number: '" + std::string(text) + "'");
  return *value;
}

std::int64_t roundHalfEven(double value) {
  // A NaN would slip through the range check below, because both comparisons are false for it.
  if (!std::isfinite(value)) throw ConversionError("cannot convert a non-finite activity to an integer");
  const double rounded = base::roundHalfEven(value);
  // The limits are -2^63, which is allowed, and 2^63, which is not. The largest int64 has no exact
  // double, so the upper test uses >= on the next power of two. Casting a value outside this range
  // would be undefined behaviour.
  if (rounded < -9.2233720368547758e18 || rounded >= 9.2233720368547758e18) {
    throw ConversionError("integer activity out of range");
  }
  return static_cast<std::int64_t>(rounded);
}

}  // namespace pyModra::numberText
