#pragma once
// The limits of one search: a wall-clock deadline and a work budget (moves evaluated).
// Both are checked by exhausted(); the clock is read only every 64 calls. The exact passes,
// bounded by steps of their own, also look at late(), which reads only the clock: they end in
// time, and under a work budget alone they run as far as their steps take them.
#include <chrono>
#include <cstdint>
#include <utility>

#include "routing/searchParameters.h"

namespace routing {

class Budget {
 public:
  explicit Budget(const RoutingSearchParameters& parameters);

  void spend(int64_t work = 1) { work_ += work; }
  bool exhausted();
  // Whether the clock has reached the time limit, whatever the work spent (always false without
  // a time limit); the clock is read every 64 calls. Once late, exhausted() is true as well.
  bool late();
  // Share of the budget used, 0 .. 1 (the larger of time and work).
  double fraction();
  // A sub-budget that ends at the given share of this one.
  bool beyond(double share) { return fraction() >= share; }
  // A budget of its own that ends where this one reaches the share: the same clock, the work
  // spent so far counted in it (spend the difference here when it is done).
  Budget until(double share) const;
  int64_t work() const { return work_; }

 private:
  using Clock = std::chrono::steady_clock;
  bool pastLimit() const { return std::chrono::duration<double>(Clock::now() - start_).count() >= seconds_; }
  Clock::time_point start_;
  bool timed_;
  double seconds_;
  int64_t workLimit_;
  int64_t work_ = 0;
  int64_t calls_ = 0;
  int64_t clockCalls_ = 0;
  bool over_ = false;
  bool late_ = false;
};

// A small deterministic generator (splitmix64).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in 0 .. bound - 1 (bound > 0).
  int below(int bound) { return static_cast<int>(next() % static_cast<uint64_t>(bound)); }
  // Puts first .. last in a uniformly random order (Fisher-Yates, from the back).
  template <class It>
  void shuffle(It first, It last) {
    for (auto k = last - first; k > 1; --k) std::swap(first[k - 1], first[below(static_cast<int>(k))]);
  }

 private:
  uint64_t state_;
};

}  // namespace routing
