#pragma once
// Small pieces that the preparations of the routing problems share: the
// integer conversion of item values, the text form of numbers in messages, the
// labels of nodes in messages, the truth value of a parameter and sums and
// maxima that keep the numeric kind of their inputs.
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/record.h"

namespace carvantaCore {

// Metres per distance unit and seconds per time unit of a scenario (TO_M, TO_S);
// 1 for a unit that the tables do not hold.
int metresPer(const base::Json& distanceUnit);
int secondsPer(const base::Json& timeUnit);

// The entry of a tsp matrix that stands for "no connection" ("M").
inline constexpr std::int64_t NO_WAY = 1000000000000;

// The nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), saturated at the int64 limits.
std::int64_t roundEven(double value);

// Every entry of a list of rows rounded as above.
base::Json roundedRows(const std::vector<std::vector<double>>& rows);

// The general number form of messages: six significant digits, trailing zeros
// and point dropped, exponent form below 1e-4 and from 1e6 on (12.0 -> "12",
// 7.5 -> "7.5", 0.00001 -> "1e-05", 2500000 -> "2.5e+06").
std::string generalNumber(double value);

// A value counts as given when it is not null, not false, not 0 and not an
// empty text, list or mapping.
bool truthy(const base::Json& value);

// Whether the value is a number (integers and reals; truth values too, as 0 and 1).
bool isNumber(const base::Json& value);
double numberOf(const base::Json& value);

// A node named in messages: its name, else its id.
std::string nodeName(const base::Record& node);
// A node named in messages with its id: "name (id)", else its id.
std::string nodeLabel(const base::Record& node);

// Sum and difference that stay integers when both sides are integers and the result lies in
// the int64 range; reals otherwise.
base::Json addNumbers(const base::Json& a, const base::Json& b);
base::Json negated(const base::Json& value);
// The sum of the numbers of a list (the integer 0 for none).
base::Json sumOf(const base::Json& values);
// The first largest of the numbers; `empty` when there is none.
base::Json maxOf(const std::vector<base::Json>& values, const base::Json& empty);
// a / b by real division.
double quotient(const base::Json& a, double b);

}  // namespace carvantaCore
