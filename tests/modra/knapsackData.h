#pragma once
// The data of the generated hard MIP (models/knapsack.modra) handed to a
// session: a multi-dimensional knapsack whose weights and values come from a
// fixed pseudo-random sequence, so every run solves the same instance.
#include <cstdint>
#include <vector>

#include "pyModra/Modra.h"

namespace modraE2e {

struct KnapsackSize {
  int items = 250;
  int resources = 20;
  std::uint32_t seed = 12345;
};

struct Knapsack {
  std::vector<int> values;                // v[j], item j = 1.. at position j - 1
  std::vector<std::vector<int>> weights;  // w[i][j]
  std::vector<long long> capacities;      // cap[i], a quarter of the resource's total weight
};

Knapsack makeKnapsack(const KnapsackSize& size = {});

// Gives the session the sets N, M and the parameters v, w, cap of the instance.
void setKnapsackData(pyModra::Modra& session, const Knapsack& knapsack);

}  // namespace modraE2e
