#pragma once
// Rounding half to even, the one rounding of the backend: to the nearest value
// with `decimals` places and, on an exact tie of the binary value, to the even neighbour (12.5 -> 12, 0.125 -> 0.12,
// 0.375 -> 0.38; 2.675 -> 2.67 because its binary value lies below the tie).
#include <cstdint>

namespace base {

// The double nearest to `value` rounded to `decimals` places (0 to 17).
// Non-finite values come back unchanged.
double roundHalfEven(double value, int decimals = 0);

// `value` rounded half to even to a whole number, saturated at the int64 limits: a huge or infinite
// value gives the nearest limit instead of the undefined result of a plain conversion. NaN has no
// whole number and throws std::domain_error.
std::int64_t roundToInt64(double value);

}  // namespace base
