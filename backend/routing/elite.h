#pragma once
// A few distinct solutions at the fewest routes seen so far. A solution with fewer routes
// empties the set; one with more is refused. Two solutions count as the same when few of
// their customers have another neighbour (broken pairs: a customer whose next visit in one
// is neither its next nor its previous visit in the other, the depots taken as one); of two
// such, the cheaper stays. Otherwise the most expensive member leaves when the set is full.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "routing/problem.h"
#include "routing/saturating.h"

namespace routing {

class Elite {
 public:
  struct Member {
    Wide cost = 0;
    std::vector<std::vector<int>> routes;
    int slices = 0;  // searches started from it
    int64_t id = 0;
    std::vector<int> next, prev;  // per index: the neighbours of a customer, -1 for a depot
  };

  Elite(const Problem& problem, size_t capacity, double sameBelow);

  // True when the solution (routes as visit vectors, start and end included) was taken in.
  bool offer(const std::vector<std::vector<int>>& routes, Wide cost);
  size_t size() const { return members_.size(); }
  int routeCount() const { return routeCount_; }
  // Members, cheapest first.
  Member& member(size_t k) { return members_[k]; }
  // Drops the member of this id, if it is still in.
  void drop(int64_t id);
  // The same for two solutions given by their routes, the larger of both ways.
  double distance(const std::vector<std::vector<int>>& a, const std::vector<std::vector<int>>& b) const;
  // Share of customers whose neighbours differ (0: the same routes up to their order and direction).
  double distance(const Member& a, const Member& b) const;

 private:
  void links(const std::vector<std::vector<int>>& routes, Member& m) const;

  const Problem& problem_;
  const size_t capacity_;
  const double sameBelow_;
  int routeCount_ = -1;
  int64_t nextId_ = 0;
  std::vector<Member> members_;
};

}  // namespace routing
