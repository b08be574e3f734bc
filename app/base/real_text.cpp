/*
 * Turns a double into its shortest round-trip decimal digits and lays them out as text.
 * shortestDigits separates sign, digits and exponent; realText handles the non-finite values first
 * and then chooses between positional and exponent form.
 */
#include "app/base/real_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

DecimalDigits shortestDigits(double value) {
  DecimalDigits out;
  out.negative = std::signbit(value);
  if (value == 0) {
    out.digits.push_back('0');
    out.exponent = 1;
    return out;
  }
  char buf[64];
  // Without a precision, to_chars gives the fewest digits that read back as the same double.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));  // d[.ddd]e±XX
  auto e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  int exp10 = std::atoi(std::string(text.substr(e + 1)).c_str());
  for (char c : mantissa)
    if (c != '.') out.digits += c;
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  // Moving the point before the first digit raises the exponent by one: 1234.5 is 1.2345e+03, so
  // the digits are 12345 and the exponent is 4.
  out.exponent = exp10 + 1;
  return out;
}

std::string realText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  DecimalDigits d = shortestDigits(value);
  std::string out = d.negative ? "-" : "";
  const int k = static_cast<int>(d.digits.size());
  const int n = d.exponent;
  if (value == 0) return out + "0.0";
  // n is one above the scientific exponent: 1e-6 has n = -5 and 1e20 has n = 21, both positional;
  // 1e-7 and 1e21 fall just outside.
  if (n > -6 && n <= 21) {
    if (n <= 0) {
      out += "0.";
      // For 0.00125, n is -2, which puts two zeros before 125.
      out.append(static_cast<std::size_t>(-n), '0');
      out += d.digits;
    } else if (n >= k) {
      out += d.digits;
      out.append(static_cast<std::size_t>(n - k), '0');
      out += ".0";
    } else {
      out += d.digits.substr(0, static_cast<std::size_t>(n));
      out += '.';
      out += d.digits.substr(static_cast<std::size_t>(n));
    }
    return out;
  }
  out += d.digits[0];
  if (k > 1) {
    out += '.';
    out += d.digits.substr(1);
  }
  out += 'e';
  out += n - 1 < 0 ? '-' : '+';
  out += std::to_string(std::abs(n - 1));
  return out;
}

}  // namespace app
