#pragma once
// Input checks of the flow models: the unlimited marker, optional vectors and
// matrices with defaults, numbers, the balance of supply and demand and the
// refusal of parallel edges. Every refusal is a CarvException whose text
// begins "Carvanta error: "; values in messages appear in their text form
// (base::textOf). Names: the plural for a whole vector ("minimal
// capacities"), the singular for one element ("minimal capacity").
#include <cstdint>
#include <functional>
#include <string>

#include "base/json.h"
#include "pyCarvanta/exception.h"
#include "pyCarvanta/values.h"

namespace pyCarvanta::nwf {

// Absent (null), or a text that trimmed and upper-cased is "M".
bool isUnlimited_(const base::Json& val);

// A number: an integer or a real, never a truth value.
bool isNumber_(const base::Json& val);

// A new list of `length` values: `length` copies of the default for an absent
// vector, else the elements of a list of exactly that length ("Wrong <name> -
// <length> values expected" otherwise). Absent elements stay absent.
base::Json vector_(const base::Json& vector, std::int64_t length, const std::string& name,
                   const base::Json& defaultValue);

// A new list of `rows` new rows of `cols` values, from an absent matrix (the
// default everywhere) or a list of rows ("Wrong <name> - matrix [rows x cols]
// expected" for every shape fault).
base::Json matrix_(const base::Json& matrix, std::int64_t rows, std::int64_t cols, const std::string& name,
                   const base::Json& defaultValue);

// The vector check of the package's tools (setNumVector), and the accepted
// vector as a new list of numbers: a truth value, which counts as an integer
// there, becomes the integer 1 or 0, so that no later step meets it as a
// truth value.
base::Json numVector_(const base::Json& vector);

// Every value a finite number (with allowUnlimited: or the unlimited marker or
// Infinity); the first other one is refused with "Wrong <name> <value>".
void numbers_(const base::Json& values, const std::string& name, bool allowUnlimited = false);
// Every real among the values finite (values of other kinds are left to other
// checks); the first NaN or infinite one is refused with "Wrong <name> <value>".
void finite_(const base::Json& values, const std::string& name);

// Arithmetic on numbers as the results show them: integers while both (all)
// operands are integers, reals otherwise.
base::Json sumOf(const base::Json& values);
base::Json plus(const base::Json& a, const base::Json& b);
base::Json minus(const base::Json& a, const base::Json& b);
base::Json times(const base::Json& a, const base::Json& b);
// The usage of an edge (or of a mode on it): 1 when its flow exceeds 1e-9;
// else, with fixed costs and a fixed cost above 0, 1 when its use variable
// (read only then) rounds to 1, a half to the even neighbour; else 0.
int usageOf(const base::Json& flow, bool isFixedCosts, const base::Json& fixedCost,
            const std::function<base::Json()>& useVariable);

// A value taken as a truth value: null, false, 0, "" and [] are false.
bool truthy(const base::Json& v);

// Totals that differ by more than 1e-9 are refused; name follows the demand
// total directly (callers begin it with a blank).
void checkBalance_(const base::Json& supplies, const base::Json& demands, const std::string& name = "");

// The same ordered pair twice is refused.
void checkUniqueEdges_(const base::Json& edges);

}  // namespace pyCarvanta::nwf
