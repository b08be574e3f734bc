#pragma once
// The generator's random numbers: std::mt19937_64 with our own reductions, so the
// same seed gives the same scenario with every standard library.
#include <cstdint>
#include <random>

namespace app {

class RandomSource {
 public:
  explicit RandomSource(std::int64_t seed) : engine_(static_cast<std::uint64_t>(seed)) {}
  // Uniform in [0, 1), from the top 53 bits of one draw.
  double uniform();
  // Uniform in [0, bound) for bound >= 1, by rejection (no modulo bias).
  std::uint64_t below(std::uint64_t bound);

 private:
  std::mt19937_64 engine_;
};

}  // namespace app
