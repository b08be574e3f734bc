#pragma once
// The test that refuses a min-cost flow whose optimum is unbounded: a directed
// cycle of negative cost on edges without capacity limits. The model files
// need a finite bound in place of every unlimited capacity, and with such a
// cycle the solver would report that bound as an optimum.
#include <cstdint>
#include <vector>

namespace pyCarvanta::nwf {

struct CostArc {
  std::int64_t tail;
  std::int64_t head;
  double cost;
};

// True when the arcs close a cycle whose total cost is below -1e-9 (the
// arcs' nodes lie in 0 .. nrOfNodes - 1). Bellman-Ford from all nodes at
// once; it ends early when no arc has a negative cost or a round changes
// nothing.
bool hasNegativeCycle(std::int64_t nrOfNodes, const std::vector<CostArc>& arcs);

// The text of the refusal.
inline constexpr const char* kNegativeCycleMessage =
    "Carvanta error: The min cost flow is unbounded - there is a cycle with negative costs and without capacity "
    "limits";

}  // namespace pyCarvanta::nwf
