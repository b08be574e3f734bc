#include "base/rounding.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace base {

double roundHalfEven(double value, int decimals) {
  if (decimals < 0 || decimals > 17) throw std::invalid_argument("roundHalfEven: decimals out of range");
  if (!std::isfinite(value) || std::fabs(value) >= 4503599627370496.0) return value;  // 2^52: integral already
  if (decimals == 0) return std::nearbyint(value);  // the default rounding mode breaks ties to even
  // A correctly rounded decimal conversion decides on the exact binary value and
  // breaks exact ties towards the even digit; reading it back gives the nearest double.
  char buf[64];
  auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  double result = 0;
  std::from_chars(buf, written.ptr, result);
  return result;
}

std::int64_t roundToInt64(double value) {
  if (std::isnan(value)) throw std::domain_error("NaN has no whole number");
  constexpr double two63 = 9223372036854775808.0;  // 2^63, the first double above the range
  const double whole = roundHalfEven(value);
  if (whole >= two63) return INT64_MAX;
  if (whole < -two63) return INT64_MIN;
  return static_cast<std::int64_t>(whole);
}

}  // namespace base
