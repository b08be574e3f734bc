#pragma once
// Arc costs as the search sees them: the objective's arc cost (the fixed vehicle cost on
// the arc from a start to its first visit, 0 from a start straight to its end), scaled,
// plus lambda times the guided local search penalty of the arc.
#include <cstdint>
#include <vector>

#include "routing/problem.h"
#include "routing/saturating.h"

namespace routing {

class CostModel {
 public:
  static constexpr int kScale = 16;

  explicit CostModel(const Problem& problem);

  // The objective's cost of an arc.
  Wide trueArc(int from, int to) const {
    const char kind = kind_[static_cast<size_t>(from)];
    if (kind == kStart) {
      if (kind_[static_cast<size_t>(to)] == kEnd) return 0;
      return static_cast<Wide>(problem_.arcCost(from, to)) + problem_.fixedCost;
    }
    return problem_.arcCost(from, to);
  }
  // The cost the search minimises.
  Wide arc(int from, int to) const {
    if (!search_.empty() && kind_[static_cast<size_t>(from)] == kCustomer) return search_[slot(from, to)];
    Wide value = trueArc(from, to) * kScale;
    if (!penalties_.empty()) value += static_cast<Wide>(lambda_) * penalty(from, to);
    return value;
  }

  int penalty(int from, int to) const {
    if (penalties_.empty()) return 0;
    return penalties_[slot(from, to)];
  }
  void addPenalty(int from, int to);
  // Drops every penalty and sets lambda to 0 (the next penalty sets a new lambda).
  void clearPenalties();
  void setLambda(int64_t lambda);
  int64_t lambda() const { return lambda_; }
  bool penalised() const { return !penalties_.empty(); }

 private:
  static constexpr char kCustomer = 0, kStart = 1, kEnd = 2;
  static constexpr int64_t kSearchLimit = int64_t{1} << 60;
  void storeSearch(size_t at, Wide value);
  size_t slot(int from, int to) const {
    return static_cast<size_t>(problem_.nodeOf[static_cast<size_t>(from)]) * static_cast<size_t>(problem_.numNodes) +
           static_cast<size_t>(problem_.nodeOf[static_cast<size_t>(to)]);
  }

  const Problem& problem_;
  std::vector<char> kind_;          // per index
  std::vector<int32_t> penalties_;  // by node pair; empty until the first penalty
  // By node pair: the search cost of an arc that leaves a customer, while it fits 64 bits
  // with room to spare; empty: computed from the parts.
  std::vector<int64_t> search_;
  int64_t lambda_ = 0;
};

}  // namespace routing
