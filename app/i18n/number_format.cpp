/*
 * Writes and reads decimal numbers in a locale's notation. formatNumber() works on the decimal
 * digits from shortestDigits() as text: it splits them at the decimal point, rounds by carrying
 * through the characters and then adds sign and separators. parseNumber() goes the other way,
 * checking the notation while it copies the digits into a plain form for strtod_l. Both take their
 * separators from the NumberStyle that numberStyle() picks.
 */
#include "app/i18n/number_format.h"

#include <locale.h>
#include <stdlib.h>

#include <array>
#include <cmath>

#include "app/base/real_text.h"
#include "base/text.h"

namespace app {

const NumberStyle& numberStyle(std::string_view language) {
  static const std::array<NumberStyle, 4> styles{{
      {"de_DE", ",", ".", 1},
      {"en_GB", ".", ",", 1},
      {"es_ES", ",", ".", 2},
      {"fr_FR", ",", "\u202F", 1},
  }};
  for (const NumberStyle& s : styles)
    if (s.locale.substr(0, 2) == language) return s;
  // The fallback goes by position, so English must stay second in the table.
  return styles[1];
}

std::string formatNumber(const NumberStyle& style, double value, int decimals, bool grouping, bool exact) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "∞" : "-∞";
  if (decimals < 0) decimals = 0;
  // The exponent counts the digits before the decimal point: 1234.5 has digits "12345" and n = 4.
  // For 0.005 they are "5" and n = -2, so two zeros follow the point first.
  DecimalDigits d = shortestDigits(value);
  const int n = d.exponent;
  const int k = static_cast<int>(d.digits.size());
  // The digit at position p (0 = first integer digit when n > 0): digit index n - 1 - p
  // counts from the decimal point; build integer and fraction digits directly.
  std::string integer, fraction;
  for (int i = 0; i < n; ++i) integer += i < k ? d.digits[static_cast<std::size_t>(i)] : '0';
  if (integer.empty()) integer.push_back('0');
  // fraction digit j (0-based) is digit index n + j of the digit string
  char next = '0';
  for (int j = 0; j <= decimals; ++j) {
    int index = n + j;
    char c = index >= 0 && index < k ? d.digits[static_cast<std::size_t>(index)] : '0';
    if (j < decimals)
      fraction += c;
    else
      next = c;
  }
  // The first dropped digit decides alone. As it comes from the decimal form, 2.675 gives 2.68
  // although the stored binary value lies just below the half.
  if (next >= '5') {  // round the magnitude up: away from zero
    int i = static_cast<int>(fraction.size()) - 1;
    for (; i >= 0; --i) {
      if (fraction[static_cast<std::size_t>(i)] == '9') {
        fraction[static_cast<std::size_t>(i)] = '0';
      } else {
        ++fraction[static_cast<std::size_t>(i)];
        break;
      }
    }
    // The carry ran through the whole fraction: 999.995 at two decimals turns "99" into "00", then
    // "999" into "000", and gets a 1 in front.
    if (i < 0) {
      int j = static_cast<int>(integer.size()) - 1;
      for (; j >= 0; --j) {
        if (integer[static_cast<std::size_t>(j)] == '9') {
          integer[static_cast<std::size_t>(j)] = '0';
        } else {
          ++integer[static_cast<std::size_t>(j)];
          break;
        }
      }
      if (j < 0) integer.insert(integer.begin(), '1');
    }
  }
  if (!exact)
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();

  // Tested after rounding, so -0.001 at two decimals is "0" and not "-0".
  bool zero =
      integer.find_first_not_of('0') == std::string::npos && fraction.find_first_not_of('0') == std::string::npos;
  std::string out = d.negative && !zero ? "-" : "";
  const std::size_t digits = integer.size();
  // Spanish needs five digits: 1234 stays plain, 12345 becomes 12.345.
  const bool grouped = grouping && digits >= static_cast<std::size_t>(3 + style.minGroupingDigits);
  for (std::size_t i = 0; i < digits; ++i) {
    if (grouped && i > 0 && (digits - i) % 3 == 0) out += style.group;
    out += integer[i];
  }
  if (!fraction.empty()) {
    out += style.decimal;
    out += fraction;
  }
  return out;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits at s[pos]; returns their count.
std::size_t digitsAt(std::string_view s, std::size_t pos, std::string& into) {
  std::size_t start = pos;
  while (pos < s.size() && isDigit(s[pos])) into += s[pos++];
  return pos - start;
}

}  // namespace

std::optional<double> parseNumber(const NumberStyle& style, std::string_view text) {
  std::string_view s = base::trim(text);
  if (s.empty()) return std::nullopt;
  std::string plain;
  std::size_t pos = 0;
  if (s[0] == '-') {
    plain += '-';
    ++pos;
  }
  std::size_t first = digitsAt(s, pos, plain);
  if (first == 0) return std::nullopt;
  pos += first;
  auto groupAt = [&](std::size_t at) -> std::size_t {
    if (s.substr(at, style.group.size()) == style.group) return style.group.size();
    if (style.group == "\u202F" && s.substr(at, 2) == "\u00A0") return 2;
    return 0;
  };
  // After more than three leading digits a separator is left unread, and the check for leftover
  // text refuses "1234.567" in German. Once grouping starts, each group needs exactly three
  // digits, so German "1.5" is refused instead of being read as 15.
  if (std::size_t g = groupAt(pos); g > 0 && first <= 3) {
    while ((g = groupAt(pos)) > 0) {
      pos += g;
      if (digitsAt(s, pos, plain) != 3) return std::nullopt;
      pos += 3;
      if (pos < s.size() && isDigit(s[pos])) return std::nullopt;
    }
  }
  if (s.substr(pos, style.decimal.size()) == style.decimal) {
    pos += style.decimal.size();
    plain += '.';
    std::size_t fraction = digitsAt(s, pos, plain);
    if (fraction == 0) return std::nullopt;
    pos += fraction;
  }
  if (pos != s.size()) return std::nullopt;
  // Created once and kept. strtod_l with it expects "." whatever locale the process has set.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  double value = strtod_l(plain.c_str(), nullptr, cLocale);
  // A very long run of digits overflows to infinity and counts as no number.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace app
