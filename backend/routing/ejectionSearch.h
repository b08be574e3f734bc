#pragma once
// Insertion of one entity into a route by ejecting up to a few of the route's entities:
// the set of least total weight (then the cheapest result) found by a depth-first search
// along the route. Each step keeps or ejects the next visit or places one of the entity's
// indices, with the dimensions checked on the running summary; a branch whose summary is
// infeasible is cut, and once the entity is in, the rest of the route closes in O(1) on the
// route's own suffix summaries.
#include <cstdint>
#include <functional>
#include <vector>

#include "routing/insertion.h"
#include "routing/solution.h"

namespace routing {

struct Ejection {
  bool found = false;
  int64_t weight = 0;
  Wide delta = 0;            // cost change of the route
  std::vector<int> visits;   // the route afterwards
  std::vector<int> ejected;  // the entities taken out
};

class EjectionSearch {
 public:
  // entityOf: per index, the entity it belongs to, -1 for indices that are never ejected.
  EjectionSearch(const Problem& problem, const CostModel& costs, const std::vector<Entity>& entities,
                 const std::vector<int>& entityOf);

  // Improves best (an ejection lighter than it, or as light and cheaper) with one into this
  // route of at most maxEjected entities; accept (when set) confirms a candidate on what the
  // summaries do not hold. Returns the search steps taken, at most stepLimit.
  int64_t search(const Route& route, int entity, const std::vector<int64_t>& weight, int maxEjected, int64_t stepLimit,
                 const std::function<bool(const std::vector<int>&)>& accept, Ejection& best);

 private:
  struct Frame {
    int next;    // the next visit of the route to decide
    int last;    // the last index kept or placed
    int placed;  // indices of the entity placed so far
    int count;   // entities ejected so far
    int64_t weight;
    Wide cost;  // of the kept path so far
    bool afterEjection;
  };
  void step(const Frame& f, size_t depth);
  bool extend(size_t depth, int last, int index);  // run at depth + 1 = run at depth, then index
  void candidate(const Frame& f, Wide cost, int suffixFrom);

  const Problem& problem_;
  const CostModel& costs_;
  const std::vector<Entity>& entities_;
  const std::vector<int>& entityOf_;
  std::vector<char> state_;  // per entity: 0 open, 1 kept, 2 ejected
  // One search's data.
  const Route* route_ = nullptr;
  const std::vector<int64_t>* weight_ = nullptr;
  const std::function<bool(const std::vector<int>&)>* accept_ = nullptr;
  Ejection* best_ = nullptr;
  int items_[2] = {-1, -1};
  int numItems_ = 0;
  int maxEjected_ = 0;
  int pendingSkips_ = 0;
  int64_t steps_ = 0, stepLimit_ = 0;
  size_t nd_ = 0;
  std::vector<DimSegment> run_;  // [depth * nd_ + j]
  std::vector<int> path_, ejected_, trial_;
};

}  // namespace routing
