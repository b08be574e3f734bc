#pragma once
// Arithmetic that never overflows: int64 sums clamp at the int64 limits, and costs
// are summed in 128 bits (Wide) so that a route of "no connection" arcs (1e12 and
// more each) keeps its exact value; only the reported objective saturates.
#include <cstdint>
#include <limits>

namespace routing {

using Wide = __int128;

inline constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
inline constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

inline int64_t capAdd(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return a < 0 ? kInt64Min : kInt64Max;
  return sum;
}

inline int64_t capSub(int64_t a, int64_t b) {
  int64_t difference;
  if (__builtin_sub_overflow(a, b, &difference)) return a < 0 ? kInt64Min : kInt64Max;
  return difference;
}

inline int64_t clampToInt64(Wide value) {
  if (value > static_cast<Wide>(kInt64Max)) return kInt64Max;
  if (value < static_cast<Wide>(kInt64Min)) return kInt64Min;
  return static_cast<int64_t>(value);
}

}  // namespace routing
