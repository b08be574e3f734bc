#include "routing/costModel.h"

namespace routing {

CostModel::CostModel(const Problem& problem)
    : problem_(problem), kind_(static_cast<size_t>(problem.numIndices), kCustomer) {
  for (int v = 0; v < problem.numVehicles; ++v) {
    kind_[static_cast<size_t>(problem.startOf[static_cast<size_t>(v)])] = kStart;
    kind_[static_cast<size_t>(problem.endOf[static_cast<size_t>(v)])] = kEnd;
  }
  // Kept for up to this many nodes (32 MB).
  constexpr int kMaxKeptNodes = 2000;
  if (problem.cost.empty() || problem.numNodes > kMaxKeptNodes) return;
  const size_t n = static_cast<size_t>(problem.numNodes);
  search_.assign(n * n, 0);
  for (size_t a = 0; a < n && !search_.empty(); ++a)
    for (size_t b = 0; b < n && !search_.empty(); ++b)
      storeSearch(a * n + b, static_cast<Wide>(problem.unaryCost ? problem.cost[a] : problem.cost[a * n + b]) * kScale);
}

void CostModel::storeSearch(size_t at, Wide value) {
  if (value > kSearchLimit || value < -kSearchLimit)
    search_.clear();
  else
    search_[at] = static_cast<int64_t>(value);
}

void CostModel::setLambda(int64_t lambda) {
  lambda_ = lambda;
  if (search_.empty()) return;
  const size_t n = static_cast<size_t>(problem_.numNodes);
  for (size_t a = 0; a < n && !search_.empty(); ++a)
    for (size_t b = 0; b < n && !search_.empty(); ++b) {
      const Wide base = static_cast<Wide>(problem_.unaryCost ? problem_.cost[a] : problem_.cost[a * n + b]) * kScale;
      const Wide extra = penalties_.empty() ? 0 : static_cast<Wide>(lambda_) * penalties_[a * n + b];
      storeSearch(a * n + b, base + extra);
    }
}

void CostModel::clearPenalties() {
  penalties_.clear();
  setLambda(0);
}

void CostModel::addPenalty(int from, int to) {
  if (penalties_.empty())
    penalties_.assign(static_cast<size_t>(problem_.numNodes) * static_cast<size_t>(problem_.numNodes), 0);
  auto raise = [this](size_t at) {
    ++penalties_[at];
    if (!search_.empty()) storeSearch(at, static_cast<Wide>(search_[at]) + lambda_);
  };
  raise(slot(from, to));
  if (problem_.symmetricCost && problem_.nodeOf[static_cast<size_t>(from)] != problem_.nodeOf[static_cast<size_t>(to)])
    raise(slot(to, from));
}

}  // namespace routing
