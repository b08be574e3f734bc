#pragma once
// Kinds of the dynamic values that reach the models, and the whole-number
// arithmetic the models do on them. A truth value counts as an integer (never
// as a real); integers and reals stay apart. Every sum and product saturates at
// the int64 range instead of overflowing: large "no connection" costs occur.
#include <cstdint>
#include <limits>
#include <optional>

#include "base/json.h"

namespace pyCarvanta {

inline constexpr std::int64_t kMaxInt = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kMinInt = std::numeric_limits<std::int64_t>::min();

inline bool isInteger(const base::Json& v) { return v.is_boolean() || v.is_number_integer(); }
inline bool isReal(const base::Json& v) { return v.is_number_float(); }
inline bool isNumber(const base::Json& v) { return isInteger(v) || isReal(v); }
inline bool isArray(const base::Json& v) { return v.is_array(); }

// The value of an integer (truth values 0 and 1); an unsigned value above the
// int64 range gives kMaxInt. Undefined for other kinds: call after isInteger.
std::int64_t intValue(const base::Json& v);

// A number as a real (truth values as 0.0 and 1.0). Call after isNumber.
double realValue(const base::Json& v);

// True when the integer v lies in 0 .. n - 1.
bool intInRange(const base::Json& v, std::int64_t n);

// Reals to whole numbers, clamped to the int64 range; nullopt for NaN.
std::optional<std::int64_t> truncated(double x);  // toward zero
std::optional<std::int64_t> rounded(double x);    // nearest, halves to even

// A number as a whole number: integers as they are, reals rounded (halves to
// even); nullopt for NaN and for values that are no numbers.
std::optional<std::int64_t> wholeNumber(const base::Json& v);

std::int64_t satAdd(std::int64_t a, std::int64_t b);
std::int64_t satSub(std::int64_t a, std::int64_t b);
std::int64_t satMul(std::int64_t a, std::int64_t b);

}  // namespace pyCarvanta
