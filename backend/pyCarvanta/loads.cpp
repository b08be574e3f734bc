/*
 * Looks through both lists for the decimals needed and the largest magnitude, then multiplies both
 * by one shared factor. The magnitude can hold the factor below what the decimals ask for.
 */
#include "pyCarvanta/loads.h"

#include <cmath>

#include "pyCarvanta/values.h"

namespace pyCarvanta {

namespace {

constexpr double kLimit = 4.0e18;  // scaled values stay below this

bool wholeAt(double x, double scale) {
  // The tolerance grows with the value, so binary noise in a product such as 0.29 * 100 does not
  // ask for another decimal.
  const double y = x * scale;
  return std::abs(y - std::nearbyint(y)) <= 1e-9 * std::max(1.0, std::abs(y));
}

template <typename Visit>
void eachNumber(const base::Json& list, Visit visit) {
  if (!list.is_array()) return;
  for (const auto& item : list)
    if (isNumber(item)) visit(item);
}

base::Json scaled(const base::Json& list, std::int64_t factor) {
  if (factor == 1 || !list.is_array()) return list;
  base::Json out = base::Json::array();
  for (const auto& item : list) {
    if (isInteger(item))
      out.push_back(satMul(intValue(item), factor));
    else if (isReal(item) && std::isfinite(item.get<double>()))
      out.push_back(*rounded(item.get<double>() * static_cast<double>(factor)));
    else
      out.push_back(item);
  }
  return out;
}

}  // namespace

ScaledLoads scaleLoads(const base::Json& demands, const base::Json& capacities) {
  int decimals = 0;
  double largest = 0;
  auto look = [&](const base::Json& v) {
    double x = isReal(v) ? v.get<double>() : static_cast<double>(intValue(v));
    if (!std::isfinite(x)) return;
    largest = std::max(largest, std::abs(x));
    if (!isReal(v)) return;
    int k = 0;
    double scale = 1;
    // 0.25 fails at scales 1 and 10 and passes at 100, so k ends at 2.
    while (k < kMaxLoadDecimals && !wholeAt(x, scale)) {
      ++k;
      scale *= 10;
    }
    decimals = std::max(decimals, k);
  };
  eachNumber(demands, look);
  eachNumber(capacities, look);
  std::int64_t factor = 1;
  // With largest 2e17, factor 10 gives 2e18 and is taken; 100 would give 2e19 and is refused.
  for (int k = 0; k < decimals && largest * static_cast<double>(factor) * 10 < kLimit; ++k) factor *= 10;
  return {scaled(demands, factor), scaled(capacities, factor), factor};
}

}  // namespace pyCarvanta
