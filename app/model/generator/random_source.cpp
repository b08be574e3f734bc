#include "app/model/generator/random_source.h"

#include <cmath>

namespace app {

double RandomSource::uniform() { return std::ldexp(static_cast<double>(engine_() >> 11), -53); }

std::uint64_t RandomSource::below(std::uint64_t bound) {
  if (bound <= 1) return 0;
  // Draws below `threshold` would make the low residues more likely.
  const std::uint64_t threshold = (0 - bound) % bound;
  for (;;) {
    const std::uint64_t r = engine_();
    if (r >= threshold) return r % bound;
  }
}

}  // namespace app
