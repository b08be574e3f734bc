#pragma once
// Numbers in the notation of the app's four locales, from our own table rather
// than the platform's (whose Spanish grouping differs from the standard data):
// de_DE 1.234,5; en_GB 1,234.5; es_ES 1234,5 but 12.345,5; fr_FR 1 234,5 with a
// narrow no-break space.
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct NumberStyle {
  std::string_view locale;
  std::string_view decimal;
  std::string_view group;
  int minGroupingDigits;  // grouping starts at 3 + this many integer digits
};

// The style of a language code; English for any other code.
const NumberStyle& numberStyle(std::string_view language);

// Rounds half away from zero on the shortest decimal form of value to `decimals`
// fraction digits; keeps them all when `exact`, else drops trailing zeros.
// A result of zero has no sign. Non-finite values give "NaN", "∞" and "-∞".
std::string formatNumber(const NumberStyle& style, double value, int decimals, bool grouping, bool exact);

// Reads [-]digits[<decimal>digits], the digits plain or grouped by threes with the
// style's separator (fr also accepts the no-break space U+00A0). White space around
// is allowed; anything else gives none.
std::optional<double> parseNumber(const NumberStyle& style, std::string_view text);

}  // namespace app
