/*
 * Checks loosely typed Json input for the flow models, refusing bad values by throwing, and does
 * the arithmetic on what passes. Shape is checked apart from content: vector_ and matrix_ fill in
 * or measure a list, while numbers_ and finite_ look at elements and never at the length, so a
 * caller needs both. Sums, differences and products stay exact int64 integers where they can and
 * turn real otherwise, and the balance check takes its totals from there. No state is kept between
 * calls.
 */
#include "pyCarvanta/nwf/checks.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include "base/text.h"
#include "pyCarvanta/tools.h"

namespace pyCarvanta::nwf {

using base::Json;

namespace {

[[noreturn]] void refuse(const std::string& text) { throw CarvException("Carvanta error: " + text); }

bool isSequence(const Json& v) { return v.is_array(); }

}  // namespace

bool isUnlimited_(const Json& val) {
  if (val.is_null()) return true;
  // Numbers are never the marker, not even Infinity; numbers_ accepts that one by a test of its
  // own.
  if (!val.is_string()) return false;
  std::string text = base::trimmed(val.get<std::string>());
  return text == "M" || text == "m";
}

bool isNumber_(const Json& val) { return val.is_number(); }

Json vector_(const Json& vector, std::int64_t length, const std::string& name, const Json& defaultValue) {
  // The default replaces a missing vector, not a missing element: [1, null] of length 2 passes
  // through with its null.
  if (vector.is_null()) {
    Json filled = Json::array();
    for (std::int64_t i = 0; i < length; ++i) filled.push_back(defaultValue);
    return filled;
  }
  // The array test comes first because size() also answers for an object, where it counts the
  // members.
  if (!isSequence(vector) || static_cast<std::int64_t>(vector.size()) != length)
    refuse("Wrong " + name + " - " + std::to_string(length) + " values expected");
  return vector;
}

Json matrix_(const Json& matrix, std::int64_t rows, std::int64_t cols, const std::string& name,
             const Json& defaultValue) {
  if (matrix.is_null()) {
    Json row = Json::array();
    for (std::int64_t k = 0; k < cols; ++k) row.push_back(defaultValue);
    Json filled = Json::array();
    // Each push copies the row, so changing one row later leaves the others alone.
    for (std::int64_t i = 0; i < rows; ++i) filled.push_back(row);
    return filled;
  }
  auto fault = [&] {
    refuse("Wrong " + name + " - matrix [" + std::to_string(rows) + " x " + std::to_string(cols) + "] expected");
  };
  // refuse throws inside fault, so the loop below is reached only with an array of the right row
  // count.
  if (!isSequence(matrix) || static_cast<std::int64_t>(matrix.size()) != rows) fault();
  for (const Json& row : matrix)
    if (!isSequence(row) || static_cast<std::int64_t>(row.size()) != cols) fault();
  return matrix;
}

void numbers_(const Json& values, const std::string& name, bool allowUnlimited) {
  for (const Json& value : values) {
    if (allowUnlimited && isUnlimited_(value)) continue;
    // NaN is no amount, and an infinite one no cost, supply or demand: the solver would answer
    // "no solution" or an infinite objective. Infinity stays an open capacity, as "M" is.
    const bool real = value.is_number_float();
    // Integers need no finiteness test. HUGE_VAL is plus infinity, so minus infinity is refused
    // even with allowUnlimited.
    const bool usable = isNumber_(value) && (!real || std::isfinite(value.get<double>()) ||
                                             (allowUnlimited && value.get<double>() == HUGE_VAL));
    if (!usable) refuse("Wrong " + name + " <" + base::textOf(value) + ">");
  }
}

Json numVector_(const Json& vector) {
  // A refusal has to come from this call, as the loop below converts truth values and copies the
  // rest unchecked.
  setNumVector(vector);
  Json numbers = Json::array();
  for (const Json& value : vector) numbers.push_back(value.is_boolean() ? Json(value.get<bool>() ? 1 : 0) : value);
  return numbers;
}

void finite_(const Json& values, const std::string& name) {
  // Nulls, texts and integers pass here untouched; only reals are tested.
  for (const Json& value : values)
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
      refuse("Wrong " + name + " <" + base::textOf(value) + ">");
}

namespace {

// The value of an integer operand (a truth value counts as 0 or 1); false for
// reals and for integers beyond the int64 range.
bool wholeValue(const Json& v, std::int64_t& out) {
  if (v.is_boolean()) {
    out = v.get<bool>() ? 1 : 0;
    return true;
  }
  // Must precede the is_number_integer test, which is true for unsigned values too: 2^63 would
  // then be read as a negative int64.
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    out = static_cast<std::int64_t>(v.get<std::uint64_t>());
    return true;
  }
  if (v.is_number_integer()) {
    out = v.get<std::int64_t>();
    return true;
  }
  return false;
}

}  // namespace

int usageOf(const Json& flow, bool isFixedCosts, const Json& fixedCost, const std::function<Json()>& useVariable) {
  // The flow decides first, so the use variable is not asked for when the edge carries something,
  // nor when no fixed cost applies.
  if (realValue(flow) > 1e-9) return 1;
  if (!isFixedCosts || realValue(fixedCost) <= 0) return 0;
  // In the default rounding mode halves go to the even neighbour: 0.5 gives 0 and 1.5 gives 2,
  // both unused, while 0.51 gives 1.
  return std::nearbyint(realValue(useVariable())) == 1 ? 1 : 0;
}

bool truthy(const Json& v) {
  if (v.is_null()) return false;
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string() || v.is_array() || v.is_object()) return !v.empty();
  return true;
}

Json sumOf(const Json& values) {
  std::int64_t whole = 0;
  double real = 0;
  bool isReal = false;
  for (const Json& v : values) {
    std::int64_t add = 0, next = 0;
    // The builtin writes to next, so whole still holds the sum so far when an addition overflows.
    // The first real or overflowing value switches to double for the rest of the list: [1, 2.5]
    // carries 1 over and ends at 3.5.
    if (!isReal && wholeValue(v, add) && !__builtin_add_overflow(whole, add, &next)) {
      whole = next;
      continue;
    }
    if (!isReal) {
      isReal = true;
      real = static_cast<double>(whole);
    }
    real += realValue(v);
  }
  return isReal ? Json(real) : Json(whole);
}

Json plus(const Json& a, const Json& b) { return sumOf(Json::array({a, b})); }

Json minus(const Json& a, const Json& b) {
  std::int64_t x = 0, y = 0, difference = 0;
  // An overflowing difference falls through to doubles, which are exact for integers only up to
  // 2^53.
  if (wholeValue(a, x) && wholeValue(b, y) && !__builtin_sub_overflow(x, y, &difference)) return difference;
  return realValue(a) - realValue(b);
}

Json times(const Json& a, const Json& b) {
  std::int64_t x = 0, y = 0, product = 0;
  // One real operand makes the product real even if it is whole: 3 times 2.0 is 6.0, not 6.
  if (wholeValue(a, x) && wholeValue(b, y) && !__builtin_mul_overflow(x, y, &product)) return product;
  return realValue(a) * realValue(b);
}

void checkBalance_(const Json& supplies, const Json& demands, const std::string& name) {
  const Json supply = sumOf(supplies);
  const Json demand = sumOf(demands);
  // The tolerance is absolute, whatever the size of the totals. The values must be checked as
  // finite beforehand, since a NaN difference compares false and raises no refusal.
  if (std::fabs(realValue(supply) - realValue(demand)) > 1e-9)
    refuse("Total supply " + base::textOf(supply) + " unequal to total demand " + base::textOf(demand) + name +
           " - add a dummy node to balance the problem");
}

void checkUniqueEdges_(const Json& edges) {
  std::unordered_set<std::string> pairs;
  // Each edge becomes a text key, and equal keys collapse in the set: [0,1], [2,3], [0,1] leave
  // two keys for three edges. The order within a pair counts, so [1,0] is another edge than [0,1].
  for (const Json& edge : edges) pairs.insert(base::writeCanonical(edge, false));
  if (pairs.size() < edges.size()) refuse("Parallel edges (i,j) are not supported by this model");
}

}  // namespace pyCarvanta::nwf
