#pragma once
// Whole-number loads for the vehicle-routing model, which counts loads in
// integers. Demands and capacities that are not whole numbers are scaled by
// one common power of ten instead of being rounded one by one: rounding alone
// would let four demands of 2.5 (rounded to 2 each) fit a capacity of 9.
#include <cstdint>

#include "base/json.h"

namespace pyCarvanta {

struct ScaledLoads {
  base::Json demands;       // as given when factor is 1, else every number times factor
  base::Json capacities;    // likewise
  std::int64_t factor = 1;  // divide model loads by this to get the caller's units
};

// The smallest factor 10^k (k <= kMaxLoadDecimals) that makes every number of
// both lists whole; values with more decimals are rounded at that finest
// scale (halves to even). Integers and truth values are kept as they are when
// the factor is 1; entries that are no numbers are kept for the model's input
// checks to refuse. A factor is only taken while the scaled values stay well
// inside the int64 range.
inline constexpr int kMaxLoadDecimals = 6;
ScaledLoads scaleLoads(const base::Json& demands, const base::Json& capacities);

}  // namespace pyCarvanta
