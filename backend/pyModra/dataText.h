#pragma once
// The data text of a run: every set and parameter of a session in the data
// syntax of the modelling language, rebuilt before each run.
#include <string>
#include <vector>

#include "base/json.h"
#include "pyModra/ModraParameter.h"

namespace pyModra {

// The whole text; ModraException for an index that is no integer or text, a
// parameter over a set that is not among `sets`, and a text that holds a
// double quote or a line feed (it would end the text early in the data).
std::string modraDataText(const std::vector<ModraSetPtr>& sets, const std::vector<ModraParameterPtr>& parameters);

namespace detail {
// One index element: "text" in double quotes, an integer (also an integral
// real, 3.0 -> 3), anything else as its printed form in double quotes; symbol
// names the set or parameter in the error.
std::string modraIndex(const base::Json& v, const std::string& symbol);
// One value: "text", an integer, a real in the shortest form (3.0, 1e-05),
// True/False, anything else as its printed form.
std::string modraValue(const base::Json& v, const std::string& symbol);
// One line per innermost list: the values separated and followed by a blank.
std::string modraValueList(const base::Json& values, const std::string& symbol);
}  // namespace detail

}  // namespace pyModra
