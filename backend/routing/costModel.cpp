#include "routing/costModel.h"

namespace routing {

CostModel::CostModel(const Problem& problem)
    : problem_(problem), kind_(static_cast<size_t>(problem.numIndices), kCustomer) {
  for (int v = 0; v < problem.numVehicles; ++v) {
    kind_[static_cast<size_t>(problem.startOf[static_cast<size_t>(v)])] = kStart;
    kind_[static_cast<size_t>(problem.endOf[static_cast<size_t>(v)])] = kEnd;
  }
}

void CostModel::addPenalty(int from, int to) {
  if (penalties_.empty())
    penalties_.assign(static_cast<size_t>(problem_.numNodes) * static_cast<size_t>(problem_.numNodes), 0);
  ++penalties_[slot(from, to)];
  if (problem_.symmetricCost && problem_.nodeOf[static_cast<size_t>(from)] != problem_.nodeOf[static_cast<size_t>(to)])
    ++penalties_[slot(to, from)];
}

}  // namespace routing
