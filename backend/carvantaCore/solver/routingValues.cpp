/*
 * Turns JSON values and nodes into the numbers, truth values and texts that routing preparations
 * work with. Values are sorted by their JSON kind first: truth values count as the numbers 0 and
 * 1, while a text is not a number even when it looks like one. Sums stay in integers as long as
 * both sides and the result fit into int64 and fall back to reals otherwise. The functions share
 * no state and can be called in any order.
 */
#include "carvantaCore/solver/routingValues.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/rounding.h"
#include "carvantaCore/scenario/scenarioRecords.h"

namespace carvantaCore {

using base::Json;

namespace {
// A linear search over (name, factor) pairs. A null or other non-text unit matches nothing and
// gives 1, so values in it stay unscaled.
int factorOf(const Json& unit, const auto& table) {
  for (const auto& [name, factor] : table)
    if (unit.is_string() && unit.get_ref<const std::string&>() == name) return factor;
  return 1;
}
}  // namespace

int metresPer(const Json& distanceUnit) { return factorOf(distanceUnit, TO_M); }
int secondsPer(const Json& timeUnit) { return factorOf(timeUnit, TO_S); }

std::int64_t roundEven(double value) { return base::roundToInt64(value); }

Json roundedRows(const std::vector<std::vector<double>>& rows) {
  Json out = Json::array();
  for (const auto& row : rows) {
    Json line = Json::array();
    for (double v : row) line.push_back(roundEven(v));
    out.push_back(std::move(line));
  }
  return out;
}

std::string generalNumber(double value) {
  // The longest "%g" texts, such as -1.23457e+308, have 13 characters, so 64 bytes cannot
  // truncate.
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

bool truthy(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer()) return value.get<std::int64_t>() != 0;
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() != 0;
  if (value.is_number_float()) return value.get<double>() != 0.0;
  if (value.is_string()) return !value.get_ref<const std::string&>().empty();
  if (value.is_array() || value.is_object()) return !value.empty();
  return true;
}

bool isNumber(const Json& value) { return value.is_number() || value.is_boolean(); }

double numberOf(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  return value.get<double>();
}

std::string nodeName(const base::Record& node) {
  const Json& name = node["name"];
  if (name.is_string() && !name.get_ref<const std::string&>().empty()) return name.get<std::string>();
  return node["id"].get<std::string>();
}

std::string nodeLabel(const base::Record& node) {
  const Json& name = node["name"];
  const std::string id = node["id"].get<std::string>();
  if (name.is_string() && !name.get_ref<const std::string&>().empty()) return name.get<std::string>() + " (" + id + ")";
  return id;
}

namespace {
// Whole numbers within the int64 range; larger ones are added as reals.
bool integral(const Json& v) {
  // Must come before the integer test, which also holds for unsigned values: a value above
  // INT64_MAX would pass there and integerOf would wrap it to a negative number.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX);
  return v.is_number_integer() || v.is_boolean();
}
std::int64_t integerOf(const Json& v) { return v.is_boolean() ? (v.get<bool>() ? 1 : 0) : v.get<std::int64_t>(); }
}  // namespace

Json addNumbers(const Json& a, const Json& b) {
  std::int64_t sum;
  // INT64_MAX + 1 reports an overflow here and is added again as reals, giving about 9.22e18.
  if (integral(a) && integral(b) && !__builtin_add_overflow(integerOf(a), integerOf(b), &sum)) return sum;
  return numberOf(a) + numberOf(b);
}

Json negated(const Json& value) {
  // INT64_MIN has no positive counterpart in int64, so it is negated as a real.
  if (integral(value) && integerOf(value) != INT64_MIN) return -integerOf(value);
  return -numberOf(value);
}

Json sumOf(const Json& values) {
  Json sum = 0;
  if (!values.is_array()) return sum;
  for (const Json& v : values)
    if (isNumber(v)) sum = addNumbers(sum, v);
  return sum;
}

Json maxOf(const std::vector<Json>& values, const Json& empty) {
  const Json* best = nullptr;
  for (const Json& v : values) {
    if (!isNumber(v)) continue;
    // The strict comparison keeps the first of equal values, so of 2 and 2.0 the one listed first
    // decides the numeric kind of the result.
    if (best == nullptr || numberOf(v) > numberOf(*best)) best = &v;
  }
  return best ? *best : empty;
}

double quotient(const Json& a, double b) { return numberOf(a) / b; }

}  // namespace carvantaCore
