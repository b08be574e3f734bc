#include "routing/exact.h"

#include <algorithm>
#include <limits>

namespace routing {

bool subsetProgrammeApplies(const Problem& p) {
  if (p.numVehicles != 1 || !p.checkedDims.empty() || !p.differences.empty()) return false;
  if (static_cast<int>(p.customers.size()) > kMaxSubsetCustomers) return false;
  return std::all_of(p.partner.begin(), p.partner.end(), [](int partner) { return partner < 0; });
}

ExactResult solveBySubsets(const Problem& p, const CostModel& costs) {
  ExactResult result;
  result.complete = true;
  result.found = true;
  const int start = p.startOf[0], end = p.endOf[0];
  const std::vector<int>& c = p.customers;
  const int n = static_cast<int>(c.size());
  if (n == 0) {
    result.cost = 0;
    result.routes = {{start, end}};
    return result;
  }
  const size_t full = (size_t{1} << n) - 1;
  constexpr Wide kNone = std::numeric_limits<Wide>::max();
  std::vector<Wide> best((full + 1) * static_cast<size_t>(n), kNone);
  std::vector<int8_t> from((full + 1) * static_cast<size_t>(n), -1);
  auto at = [n](size_t mask, int last) { return mask * static_cast<size_t>(n) + static_cast<size_t>(last); };
  for (int k = 0; k < n; ++k) best[at(size_t{1} << k, k)] = costs.trueArc(start, c[static_cast<size_t>(k)]);
  for (size_t mask = 1; mask <= full; ++mask)
    for (int last = 0; last < n; ++last) {
      const Wide value = best[at(mask, last)];
      if (value == kNone) continue;
      for (int next = 0; next < n; ++next) {
        if (mask & (size_t{1} << next)) continue;
        const size_t to = mask | (size_t{1} << next);
        const Wide candidate = value + costs.trueArc(c[static_cast<size_t>(last)], c[static_cast<size_t>(next)]);
        if (candidate < best[at(to, next)]) {  // ties keep the earlier (smaller) predecessor
          best[at(to, next)] = candidate;
          from[at(to, next)] = static_cast<int8_t>(last);
        }
      }
    }
  int last = -1;
  Wide total = kNone;
  for (int k = 0; k < n; ++k) {
    const Wide candidate = best[at(full, k)] + costs.trueArc(c[static_cast<size_t>(k)], end);
    if (candidate < total) {
      total = candidate;
      last = k;
    }
  }
  std::vector<int> order;
  for (size_t mask = full; last >= 0;) {
    order.push_back(c[static_cast<size_t>(last)]);
    const int previous = from[at(mask, last)];
    mask &= ~(size_t{1} << last);
    last = previous;
  }
  std::reverse(order.begin(), order.end());
  order.insert(order.begin(), start);
  order.push_back(end);
  result.cost = total;
  result.routes = {order};
  return result;
}

namespace {

class Enumerator {
 public:
  Enumerator(const Problem& p, const CostModel& costs, RouteChecker& checker, int64_t nodeLimit)
      : p_(p), costs_(costs), checker_(checker), nodeLimit_(nodeLimit), visited_(static_cast<size_t>(p.numIndices), 0) {
    nonNegative_ = std::all_of(p.cost.begin(), p.cost.end(), [](int64_t x) { return x >= 0; });
    routes_.resize(static_cast<size_t>(p.numVehicles));
    lastFirstOfClass_.assign(static_cast<size_t>(p.numClasses), -1);
    classClosed_.assign(static_cast<size_t>(p.numClasses), 0);
  }

  ExactResult run() {
    vehicle(0, 0, static_cast<int>(p_.customers.size()));
    result_.complete = nodes_ <= nodeLimit_;
    result_.nodes = nodes_;
    return result_;
  }

 private:
  void vehicle(int v, Wide cost, int left) {
    if (nodes_ > nodeLimit_) return;
    // Once one vehicle of a class stays unused, so do the later ones of its class:
    // they are passed over here rather than one call deeper each, so that a fleet
    // of thousands over a few customers does not run out of stack.
    while (v < p_.numVehicles && classClosed_[static_cast<size_t>(p_.vehicleClass[static_cast<size_t>(v)])]) {
      routes_[static_cast<size_t>(v)].assign({p_.startOf[static_cast<size_t>(v)], p_.endOf[static_cast<size_t>(v)]});
      ++v;
    }
    if (v == p_.numVehicles) {
      if (left == 0 && (!result_.found || cost < result_.cost)) {
        result_.found = true;
        result_.cost = cost;
        result_.routes = routes_;
      }
      return;
    }
    std::vector<int>& route = routes_[static_cast<size_t>(v)];
    route.assign(1, p_.startOf[static_cast<size_t>(v)]);
    extend(v, cost, left);
    route.assign({p_.startOf[static_cast<size_t>(v)], p_.endOf[static_cast<size_t>(v)]});
  }

  void extend(int v, Wide cost, int left) {
    ++nodes_;
    if (nodes_ > nodeLimit_) return;
    if (nonNegative_ && result_.found && cost >= result_.cost) return;
    std::vector<int>& route = routes_[static_cast<size_t>(v)];
    const int c = p_.vehicleClass[static_cast<size_t>(v)];
    const int last = route.back();
    // Close this route.
    {
      route.push_back(p_.endOf[static_cast<size_t>(v)]);
      const bool empty = route.size() == 2;
      if (checker_.feasibleVisits(v, route)) {
        const int savedFirst = lastFirstOfClass_[static_cast<size_t>(c)];
        const char savedClosed = classClosed_[static_cast<size_t>(c)];
        if (empty)
          classClosed_[static_cast<size_t>(c)] = 1;
        else
          lastFirstOfClass_[static_cast<size_t>(c)] = route[1];
        std::vector<int> saved = route;
        vehicle(v + 1, cost + costs_.trueArc(last, p_.endOf[static_cast<size_t>(v)]), left);
        route = saved;
        lastFirstOfClass_[static_cast<size_t>(c)] = savedFirst;
        classClosed_[static_cast<size_t>(c)] = savedClosed;
      }
      route.pop_back();
    }
    if (left == 0) return;
    // Later vehicles of a class stay unused once one of them is, and used ones start in
    // increasing order: every solution is enumerated once.
    const bool first = route.size() == 1;
    if (first && classClosed_[static_cast<size_t>(c)]) return;
    std::vector<std::pair<Wide, int>> order;
    for (int customer : p_.customers) {
      if (visited_[static_cast<size_t>(customer)]) continue;
      if (first && customer < lastFirstOfClass_[static_cast<size_t>(c)]) continue;
      // A pair is served by one route, an ordered pair's first index first.
      const int partner = p_.partner[static_cast<size_t>(customer)];
      if (partner >= 0) {
        const bool partnerHere = std::find(route.begin(), route.end(), partner) != route.end();
        if (visited_[static_cast<size_t>(partner)] && !partnerHere) continue;
        if (p_.ordered[static_cast<size_t>(customer)] && !p_.pairFirst[static_cast<size_t>(customer)] && !partnerHere)
          continue;
      }
      order.emplace_back(costs_.trueArc(last, customer), customer);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [arc, customer] : order) {
      route.push_back(customer);
      if (checker_.prefixFeasible(route)) {
        visited_[static_cast<size_t>(customer)] = 1;
        extend(v, cost + arc, left - 1);
        visited_[static_cast<size_t>(customer)] = 0;
      }
      route.pop_back();
      if (nodes_ > nodeLimit_) return;
    }
  }

  const Problem& p_;
  const CostModel& costs_;
  RouteChecker& checker_;
  int64_t nodeLimit_;
  int64_t nodes_ = 0;
  bool nonNegative_ = true;
  std::vector<char> visited_;
  std::vector<std::vector<int>> routes_;
  std::vector<int> lastFirstOfClass_;
  std::vector<char> classClosed_;
  ExactResult result_;
};

}  // namespace

bool enumerationApplies(const Problem& p) {
  return static_cast<int>(p.customers.size()) <= kMaxEnumeratedCustomers && p.numClasses <= kMaxEnumeratedClasses;
}

ExactResult solveByEnumeration(const Problem& p, const CostModel& costs, RouteChecker& checker, int64_t nodeLimit) {
  return Enumerator(p, costs, checker, nodeLimit).run();
}

}  // namespace routing
