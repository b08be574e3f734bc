#pragma once
// Granular neighbourhoods: for every customer the customers nearest to it, by the cheaper
// of the two arcs between them plus, on dimensions with ranges, the waiting or lateness
// that the arc forces (ties by index).
#include <vector>

#include "routing/problem.h"

namespace routing {

// For every customer the `count` customers nearest to it by the cheaper of the two arcs
// between them alone (ties by index); other indices get empty lists.
std::vector<std::vector<int>> nearestByArcs(const Problem& problem, int count);

class Neighbours {
 public:
  Neighbours(const Problem& problem, int count);
  const std::vector<int>& of(int index) const { return lists_[static_cast<size_t>(index)]; }

 private:
  std::vector<std::vector<int>> lists_;  // per index
};

}  // namespace routing
