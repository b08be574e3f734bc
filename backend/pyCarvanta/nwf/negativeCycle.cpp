#include "pyCarvanta/nwf/negativeCycle.h"

namespace pyCarvanta::nwf {

bool hasNegativeCycle(std::int64_t nrOfNodes, const std::vector<CostArc>& arcs) {
  bool anyNegative = false;
  for (const CostArc& arc : arcs) anyNegative = anyNegative || arc.cost < 0;
  if (!anyNegative || nrOfNodes <= 0) return false;
  constexpr double kTolerance = 1e-9;
  std::vector<double> distance(static_cast<std::size_t>(nrOfNodes), 0.0);
  // Without a negative cycle every shortest distance settles within
  // nrOfNodes - 1 rounds; a change in round nrOfNodes proves a cycle.
  for (std::int64_t round = 0; round < nrOfNodes; ++round) {
    bool changed = false;
    for (const CostArc& arc : arcs) {
      const double reached = distance[arc.tail] + arc.cost;
      if (reached < distance[arc.head] - kTolerance) {
        distance[arc.head] = reached;
        changed = true;
      }
    }
    if (!changed) return false;
  }
  return true;
}

}  // namespace pyCarvanta::nwf
