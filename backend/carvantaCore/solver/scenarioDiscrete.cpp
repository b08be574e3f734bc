// The scenario side of the discrete location and covering problems (wlp,
// pmedian, pcentre, scp, mcp), and the whole-number reading of a parameter that
// the location kinds share.
#include <climits>
#include <cmath>
#include <optional>

#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

using base::Json;

std::optional<long long> ScenarioSolver::count_(const Json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
      return std::nullopt;
    return v.get<long long>();
  }
  if (!v.is_number_float()) return std::nullopt;  // truth values, texts, null
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
  // The doubles in [-2^63, 2^63) convert exactly; beyond that there is no long long.
  if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
  return static_cast<long long>(d);
}

}  // namespace carvantaCore
