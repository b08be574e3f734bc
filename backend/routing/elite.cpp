/*
 * Keeps members_ sorted by rising cost, so the back is the one to evict. An offer passes the route
 * count first, then closeness to the members, then capacity. Closeness is read from the neighbour
 * arrays that links fills, so a Member has to go through links before it is compared.
 */
#include "routing/elite.h"

#include <algorithm>

namespace routing {
namespace {

// A route of two visits is just its start and end, so it counts as unused.
int usedRoutes(const std::vector<std::vector<int>>& routes) {
  int used = 0;
  for (const std::vector<int>& visits : routes) used += visits.size() > 2 ? 1 : 0;
  return used;
}

}  // namespace

Elite::Elite(const Problem& problem, size_t capacity, double sameBelow)
    : problem_(problem), capacity_(std::max<size_t>(1, capacity)), sameBelow_(sameBelow) {}

void Elite::links(const std::vector<std::vector<int>>& routes, Member& m) const {
  m.next.assign(static_cast<size_t>(problem_.numIndices), -1);
  m.prev.assign(static_cast<size_t>(problem_.numIndices), -1);
  for (const std::vector<int>& visits : routes)
    for (size_t k = 1; k + 1 < visits.size(); ++k) {
      const size_t c = static_cast<size_t>(visits[k]);
      if (k > 1) m.prev[c] = visits[k - 1];
      if (k + 2 < visits.size()) m.next[c] = visits[k + 1];
    }
}

double Elite::distance(const Member& a, const Member& b) const {
  if (problem_.customers.empty()) return 0;
  int broken = 0;
  for (int customer : problem_.customers) {
    const size_t c = static_cast<size_t>(customer);
    // A last customer's next of -1 matches a prev of -1 when b runs the route backwards: 0,1,2
    // against 2,1,0 breaks nothing.
    if (a.next[c] != b.next[c] && a.next[c] != b.prev[c]) ++broken;
    // A route start in a that is inside a route in b.
    if (a.prev[c] < 0 && b.prev[c] >= 0 && b.next[c] >= 0) ++broken;
  }
  return static_cast<double>(broken) / static_cast<double>(problem_.customers.size());
}

void Elite::drop(int64_t id) {
  members_.erase(std::remove_if(members_.begin(), members_.end(), [id](const Member& m) { return m.id == id; }),
                 members_.end());
}

double Elite::distance(const std::vector<std::vector<int>>& a, const std::vector<std::vector<int>>& b) const {
  Member x, y;
  links(a, x);
  links(b, y);
  // One way can count more breaks than the other; the larger makes the result symmetric.
  return std::max(distance(x, y), distance(y, x));
}

bool Elite::offer(const std::vector<std::vector<int>>& routes, Wide cost) {
  const int count = usedRoutes(routes);
  if (routeCount_ >= 0 && count > routeCount_) return false;
  // From here even a dearer candidate gets in: an empty set has no near member, and the capacity
  // is at least 1.
  if (count < routeCount_) members_.clear();
  routeCount_ = count;
  Member candidate;
  candidate.id = nextId_++;
  candidate.cost = cost;
  candidate.routes = routes;
  links(routes, candidate);
  // The members near it: it replaces them when cheaper than all of them, and takes over the
  // count of searches started from them.
  std::vector<size_t> near;
  for (size_t k = 0; k < members_.size(); ++k) {
    if (distance(candidate, members_[k]) >= sameBelow_ && distance(members_[k], candidate) >= sameBelow_) continue;
    // Nothing has been erased yet, so a refusal here leaves the members intact; a tie keeps the
    // older one.
    if (cost >= members_[k].cost) return false;
    near.push_back(k);
  }
  // Back to front, so the smaller positions in near stay valid after each erase.
  for (size_t k = near.size(); k-- > 0;) {
    candidate.slices = std::max(candidate.slices, members_[near[k]].slices);
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(near[k]));
  }
  if (members_.size() >= capacity_) {
    if (cost >= members_.back().cost) return false;
    members_.pop_back();
  }
  const auto at = std::upper_bound(members_.begin(), members_.end(), cost,
                                   [](Wide value, const Member& m) { return value < m.cost; });
  members_.insert(at, std::move(candidate));
  return true;
}

}  // namespace routing
