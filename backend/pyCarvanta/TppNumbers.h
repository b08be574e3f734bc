#pragma once
// Arithmetic on the dynamic numbers of the transportation model: integers stay
// integers (saturating), and a result becomes real as soon as a real takes part.
#include <string>

#include "base/json.h"
#include "pyCarvanta/values.h"

namespace pyCarvanta::tpp {

inline double real(const base::Json& v) {
  if (isReal(v)) return v.get<double>();
  if (v.is_number_unsigned()) return static_cast<double>(v.get<std::uint64_t>());
  return static_cast<double>(intValue(v));
}

inline base::Json add(const base::Json& a, const base::Json& b) {
  if (isInteger(a) && isInteger(b)) return satAdd(intValue(a), intValue(b));
  return real(a) + real(b);
}

inline base::Json mul(const base::Json& a, const base::Json& b) {
  if (isInteger(a) && isInteger(b)) return satMul(intValue(a), intValue(b));
  return real(a) * real(b);
}

inline bool less(const base::Json& a, const base::Json& b) {
  if (isInteger(a) && isInteger(b)) return intValue(a) < intValue(b);
  return real(a) < real(b);
}

// The truth of a value as a request means it: false, 0, empty texts and lists and null are false.
inline bool truth(const base::Json& v) {
  if (v.is_null()) return false;
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return real(v) != 0.0;
  if (v.is_string() || v.is_array() || v.is_object()) return !v.empty();
  return true;
}

// The shortest decimal text that reads back to the number, whole numbers
// without a decimal point (300, 0.001, 0.30000000000000004).
std::string numberText(const base::Json& v);

}  // namespace pyCarvanta::tpp
