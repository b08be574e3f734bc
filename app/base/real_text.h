#pragma once
// The one text of a real number in the app: the scenario writer, spreadsheet
// cells and route keys all use it, so a value reads the same everywhere.
#include <string>

namespace app {

// The shortest digits that read back as the same double, laid out positionally
// while the decimal exponent lies between -7 and 21 (exclusive), with ".0" kept on
// whole values (13.0, 2000000000000000.0, -0.0), and in exponent form outside
// (1e-7, 1.5e-7, 1e+21). Non-finite values give "NaN", "Infinity", "-Infinity".
std::string realText(double value);

// The shortest round-trip decimal digits of a finite value (no sign, no leading
// or trailing zeros, "0" for zero) and the exponent such that the magnitude is
// 0.digits × 10^exponent. Number formatting for the user starts from these.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};
DecimalDigits shortestDigits(double value);

}  // namespace app
