/*
 * Draws a knapsack instance from a seed and hands it to a session. One generator feeds first the
 * item values, then the weights resource by resource, so changing the order of the draws changes
 * the instance. The sets number items and resources from 1.
 */
#include "tests/modra/knapsackData.h"

#include <memory>

namespace modraE2e {

namespace {

// A small linear congruential generator: the same numbers on every platform.
class Sequence {
 public:
  explicit Sequence(std::uint32_t seed) : state_(seed) {}
  // A whole number in [10, 99].
  int next() {
    state_ = state_ * 1664525u + 1013904223u;
    // The lowest bits of a generator modulo 2^32 repeat after short periods, so they are shifted
    // out; a remainder of 89 gives 99.
    return 10 + static_cast<int>((state_ >> 8) % 90);
  }

 private:
  std::uint32_t state_;
};

}  // namespace

Knapsack makeKnapsack(const KnapsackSize& size) {
  Sequence random(size.seed);
  Knapsack k;
  for (int j = 0; j < size.items; ++j) k.values.push_back(random.next());
  for (int i = 0; i < size.resources; ++i) {
    std::vector<int> row;
    long long total = 0;
    for (int j = 0; j < size.items; ++j) {
      row.push_back(random.next());
      total += row.back();
    }
    k.weights.push_back(std::move(row));
    // Integer division rounds down: weights adding up to 63 give a capacity of 15.
    k.capacities.push_back(total / 4);
  }
  return k;
}

void setKnapsackData(pyModra::Modra& session, const Knapsack& knapsack) {
  using base::Json;
  using pyModra::ModraParameter;
  auto items = std::make_shared<pyModra::ModraSet>("N");
  items->setValues(1, static_cast<int>(knapsack.values.size()));
  auto resources = std::make_shared<pyModra::ModraSet>("M");
  resources->setValues(1, static_cast<int>(knapsack.capacities.size()));
  auto v = std::make_shared<ModraParameter>("v", items);
  v->setValues(Json(knapsack.values));
  auto w = std::make_shared<ModraParameter>("w", resources, items);
  // Outer rows are resources and inner entries items, matching the index order M, N.
  w->setValues(Json(knapsack.weights));
  auto cap = std::make_shared<ModraParameter>("cap", resources);
  cap->setValues(Json(knapsack.capacities));
  session.setSets(items, resources);
  session.setParameters(v, w, cap);
}

}  // namespace modraE2e
