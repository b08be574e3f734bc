/*
 * Turns sets and parameters into one data text. modraDataText collects the set names, then appends
 * a block per set and after that a block per parameter, so the sets precede the parameters indexed
 * over them. setBlock and parameterBlock write the frame of a block and leave its elements to
 * detail::modraIndex and its values to detail::modraValue or modraValueList. No state is kept
 * between calls, and an exception leaves the caller without a partial text.
 */
#include "pyModra/dataText.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "pyModra/ModraException.h"
#include "pyModra/ModraSet.h"

namespace pyModra {

namespace detail {

namespace {

// A text of the data may not end its quotes or its line early.
const std::string& checked(const std::string& text, const std::string& symbol) {
  // The result refers to the argument itself, so it lives no longer than the caller's string.
  if (text.find('"') != std::string::npos || text.find('\n') != std::string::npos) {
    throw ModraException("set or parameter <" + symbol + ">: the text " + base::Json(text).dump() +
                         " holds a double quote or a line feed, which the data text cannot carry");
  }
  return text;
}

std::string quoted(const std::string& text, const std::string& symbol) { return "\"" + checked(text, symbol) + "\""; }

// Without quotes a line feed would still break the line, so the check stays.
std::string plain(const std::string& text, const std::string& symbol) { return checked(text, symbol); }

// The decimal digits of an integral double, exact also beyond 64 bits.
std::string integralText(double v) {
  // Catches -0.0 too, which compares equal to 0 and would otherwise print as "-0".
  if (v == 0) return "0";
  // The largest finite double has 309 digits, so digits, sign and terminator fit. The caller has
  // already turned away nan and infinity.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", v);
  return buffer;
}

}  // namespace

std::string modraIndex(const base::Json& v, const std::string& symbol) {
  if (v.is_string()) return quoted(v.get<std::string>(), symbol);
  if (v.is_number_integer()) return v.dump();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Infinity equals its own truncation, so the isfinite test is what sends it to the throw.
    if (std::isfinite(d) && std::trunc(d) == d) return integralText(d);
    throw ModraException("set or parameter <" + symbol + ">: " + base::formatReal(d) +
                         " is not a valid index (only integers and strings)");
  }
  // A boolean lands here and becomes quoted text, while modraValue writes it bare.
  return quoted(base::textOf(v), symbol);
}

std::string modraValue(const base::Json& v, const std::string& symbol) {
  if (v.is_string()) return quoted(v.get<std::string>(), symbol);
  if (v.is_number_integer()) return v.dump();
  // Unlike an index, a real keeps its form: 3.0 stays "3.0", and nan and infinity are written, not
  // refused.
  if (v.is_number_float()) return base::formatReal(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
  return plain(base::textOf(v), symbol);
}

std::string modraValueList(const base::Json& values, const std::string& symbol) {
  // The first entry decides the layout. [[1,2],[3]] gives the lines "1 2 " and "3 ", and a scalar
  // after a leading list gets its own line.
  if (!values.empty() && values.front().is_array()) {
    std::string out;
    for (const auto& e : values) out += e.is_array() ? modraValueList(e, symbol) : modraValue(e, symbol) + " \n";
    return out;
  }
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line += ' ';
    line += modraValue(values[i], symbol);
  }
  return line + " \n";
}

}  // namespace detail

namespace {

std::string setBlock(const ModraSet& set) {
  std::string out = "%" + set.name() + (set.rank() > 1 ? " set[" + std::to_string(set.rank()) + "] < " : " set < ");
  const base::Json& values = set.valueList();
  switch (set.type()) {
    case ModraSet::ENUMERATION:
      out += "\n";
      for (const auto& element : values) out += detail::modraIndex(element, set.name()) + " \n";
      return out + ">\n";
    case ModraSet::TUPLE_SET:
      out += "\n";
      for (const auto& tuple : values) {
        // A bare element counts as a tuple of one, so both forms share the loop below.
        const base::Json parts = tuple.is_array() ? tuple : base::Json::array({tuple});
        std::string line;
        for (std::size_t i = 0; i < parts.size(); ++i) {
          line += (i > 0 ? " " : "") + detail::modraIndex(parts[i], set.name());
        }
        out += line + " \n";
      }
      return out + ">\n";
    default: break;
  }
  // The list types have returned by now, even when empty. The range forms index into values, so
  // they need at least their bounds.
  if (values.empty()) throw ModraException("set " + set.name() + " contains no elements ");
  if (set.type() == ModraSet::RANGE) return out + values[0].dump() + ".." + values[1].dump() + " >\n";
  // The middle value goes in parentheses: 10, -2 and 0 give "10(-2)0".
  return out + values[0].dump() + "(" + values[1].dump() + ")" + values[2].dump() + " >\n";
}

std::string parameterBlock(const ModraParameter& p, const std::set<std::string>& setNames) {
  std::string out = "%" + p.name();
  if (p.rank() == 0) {
    if (p.values().empty()) throw ModraException("parameter " + p.name() + " contains no elements ");
    return out + " < " + detail::modraValue(p.values()[0], p.name()) + " >\n";
  }
  std::string names;
  for (const auto& set : p.setList()) {
    // Compares names, not objects, so a different set object with a listed name is accepted.
    if (!setNames.count(set->name())) {
      throw ModraException("The set " + set->name() + " used for the parameter " + p.name() + " doesn't exist.");
    }
    names += (names.empty() ? "" : ",") + set->name();
  }
  out += "[" + names + "] ";
  // The dense form writes values without indices, so their order alone ties them to the elements.
  if (!p.isMap()) {
    out += " <\n";
    for (const auto& e : p.values()) {
      out += e.is_array() ? detail::modraValueList(e, p.name()) : detail::modraValue(e, p.name()) + "\n";
    }
    return out + ">\n";
  }
  // The default stands before "indices", and a map without entries still yields a block.
  if (p.defaultValue()) out += " = " + detail::modraValue(*p.defaultValue(), p.name()) + " ";
  out += " indices <\n";
  for (const auto& [key, value] : p.mapValues()) {
    // A key [2,1] with the value true becomes "2 1 True"; a single key is wrapped to pass through
    // the same loop.
    const base::Json parts = key.is_array() ? key : base::Json::array({key});
    std::string line;
    for (const auto& part : parts) line += detail::modraIndex(part, p.name()) + " ";
    out += line + detail::modraValue(value, p.name()) + "\n";
  }
  return out + ">\n";
}

}  // namespace

std::string modraDataText(const std::vector<ModraSetPtr>& sets, const std::vector<ModraParameterPtr>& parameters) {
  std::set<std::string> setNames;
  for (const auto& set : sets) setNames.insert(set->name());
  std::string text;
  for (const auto& set : sets) text += setBlock(*set);
  for (const auto& parameter : parameters) text += parameterBlock(*parameter, setNames);
  return text;
}

}  // namespace pyModra
