#pragma once
// Numbers read from the texts of the result files.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pyModra::numberText {

// Decimal digits with an optional sign, white space around allowed.
std::optional<std::int64_t> readInteger(std::string_view text);

// A decimal real with optional sign, fraction and exponent, or inf, infinity,
// nan in any letter case; white space around allowed.
std::optional<double> readReal(std::string_view text);

// The same, throwing ConversionError (not ModraException).
std::int64_t toInteger(std::string_view text);
double toReal(std::string_view text);

// Nearest integer, halves to the even neighbour; throws ConversionError for
// an infinite, NaN or out-of-range value.
std::int64_t roundHalfEven(double value);

}  // namespace pyModra::numberText
