/*
 * Reads JSON numbers and doubles as int64 values and does int64 arithmetic that stops at the
 * limits of the range. Reals are first made whole, by cutting or rounding, and then share one
 * clamp; NaN gives nullopt because no whole number stands for it.
 */
#include "pyCarvanta/values.h"

#include <cmath>

#include "base/rounding.h"

namespace pyCarvanta {

std::int64_t intValue(const base::Json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  // Read directly as int64, an unsigned value above kMaxInt would turn negative.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(kMaxInt) ? kMaxInt : static_cast<std::int64_t>(u);
  }
  return v.get<std::int64_t>();
}

double realValue(const base::Json& v) { return v.is_boolean() ? (v.get<bool>() ? 1.0 : 0.0) : v.get<double>(); }

bool intInRange(const base::Json& v, std::int64_t n) {
  // A negative n counts as 0; cast as it is, it would become huge and admit nearly every value.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() < static_cast<std::uint64_t>(n < 0 ? 0 : n);
  std::int64_t x = intValue(v);
  return x >= 0 && x < n;
}

namespace {

// Clamps a whole-valued double to the int64 range (2^63 itself is out of range).
std::int64_t clampWhole(double w) {
  constexpr double two63 = 9223372036854775808.0;
  // As a double kMaxInt rounds up to 2^63, hence the test with >=; -2^63 is exact and still fits.
  if (w >= two63) return kMaxInt;
  if (w < -two63) return kMinInt;
  return static_cast<std::int64_t>(w);
}

}  // namespace

std::optional<std::int64_t> truncated(double x) {
  if (std::isnan(x)) return std::nullopt;
  return clampWhole(std::trunc(x));
}

std::optional<std::int64_t> rounded(double x) {
  if (std::isnan(x)) return std::nullopt;
  return clampWhole(base::roundHalfEven(x));
}

std::optional<std::int64_t> wholeNumber(const base::Json& v) {
  if (isInteger(v)) return intValue(v);
  if (isReal(v)) return rounded(v.get<double>());
  return std::nullopt;
}

std::int64_t satAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  // A sum overflows only when both signs agree, so the sign of b tells the direction.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMaxInt : kMinInt;
  return r;
}

std::int64_t satSub(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kMaxInt : kMinInt;
  return r;
}

std::int64_t satMul(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? kMinInt : kMaxInt;
  return r;
}

}  // namespace pyCarvanta
