#include "routing/exact.h"

#include <algorithm>
#include <limits>
#include <memory>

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

namespace {

// The routes of one vehicle class: per set of customers (a bit per position in
// Problem::customers) the cheapest feasible route's cost and visits.
class SubsetRoutes {
 public:
  SubsetRoutes(const Problem& p, const CostModel& costs, RouteChecker& checker, int vehicle, int64_t& nodesLeft)
      : p_(p), costs_(costs), checker_(checker), vehicle_(vehicle), nodesLeft_(nodesLeft) {
    const size_t sets = size_t{1} << p.customers.size();
    cost_.assign(sets, kNone);
    visits_.resize(sets);
    bitOf_.assign(static_cast<size_t>(p.numIndices), -1);
    for (size_t k = 0; k < p.customers.size(); ++k) bitOf_[static_cast<size_t>(p.customers[k])] = static_cast<int>(k);
    route_.assign(1, p.startOf[static_cast<size_t>(vehicle)]);
    extend(0, 0, 0);
  }

  static constexpr Wide kNone = std::numeric_limits<Wide>::max();
  bool complete() const { return nodesLeft_ >= 0; }
  Wide cost(size_t set) const { return cost_[set]; }
  const std::vector<int>& visits(size_t set) const { return visits_[set]; }

 private:
  // open: paired indices on the route whose partner is not yet on it.
  void extend(size_t set, Wide cost, int open) {
    if (--nodesLeft_ < 0) return;
    const int last = route_.back();
    if (open == 0) {
      const int end = p_.endOf[static_cast<size_t>(vehicle_)];
      route_.push_back(end);
      const Wide total = cost + costs_.trueArc(last, end);
      if (total < cost_[set] && !(set == 0 && p_.mustUseVehicle(vehicle_)) &&
          checker_.feasibleVisits(vehicle_, route_)) {
        cost_[set] = total;
        visits_[set] = route_;
      }
      route_.pop_back();
    }
    for (size_t k = 0; k < p_.customers.size(); ++k) {
      if (set & (size_t{1} << k)) continue;
      const int customer = p_.customers[k];
      const int partner = p_.partner[static_cast<size_t>(customer)];
      const bool partnerHere =
          partner >= 0 && (set & (size_t{1} << static_cast<size_t>(bitOf_[static_cast<size_t>(partner)])));
      // An ordered pair's second index only after its first.
      if (partner >= 0 && p_.ordered[static_cast<size_t>(customer)] && !p_.pairFirst[static_cast<size_t>(customer)] &&
          !partnerHere)
        continue;
      route_.push_back(customer);
      if (checker_.prefixFeasible(route_))
        extend(set | (size_t{1} << k), cost + costs_.trueArc(last, customer),
               open + (partner < 0   ? 0
                       : partnerHere ? -1
                                     : 1));
      route_.pop_back();
      if (nodesLeft_ < 0) return;
    }
  }

  const Problem& p_;
  const CostModel& costs_;
  RouteChecker& checker_;
  int vehicle_;
  int64_t& nodesLeft_;
  std::vector<Wide> cost_;
  std::vector<std::vector<int>> visits_;
  std::vector<int> bitOf_;
  std::vector<int> route_;
};

int64_t splitWork(const Problem& p) {
  // The first vehicle looks only at the sets within all customers, the last takes its set
  // as it is; every vehicle between looks at every pair of a set and a subset of it.
  const int n = static_cast<int>(p.customers.size());
  int64_t pairs = 1;
  for (int k = 0; k < n; ++k) pairs *= 3;
  return std::max(0, p.numVehicles - 2) * pairs + (int64_t{2} << n);
}

}  // namespace

bool subsetRoutesApply(const Problem& p) {
  return static_cast<int>(p.customers.size()) <= kMaxSubsetRouteCustomers && p.numVehicles >= 1 &&
         splitWork(p) <= kMostSubsetSplitWork;
}

ExactResult solveBySubsetRoutes(const Problem& p, const CostModel& costs, RouteChecker& checker, int64_t nodeLimit) {
  ExactResult result;
  int64_t nodesLeft = nodeLimit;
  // The routes of each class, from its first vehicle; vehicles of one class are interchangeable.
  std::vector<int> firstOfClass(static_cast<size_t>(p.numClasses), -1);
  for (int v = p.numVehicles - 1; v >= 0; --v)
    firstOfClass[static_cast<size_t>(p.vehicleClass[static_cast<size_t>(v)])] = v;
  std::vector<std::unique_ptr<SubsetRoutes>> byClass(static_cast<size_t>(p.numClasses));
  bool complete = true;
  for (int c = 0; c < p.numClasses; ++c) {
    byClass[static_cast<size_t>(c)] =
        std::make_unique<SubsetRoutes>(p, costs, checker, firstOfClass[static_cast<size_t>(c)], nodesLeft);
    complete = complete && byClass[static_cast<size_t>(c)]->complete();
  }
  result.nodes = nodeLimit - std::max<int64_t>(nodesLeft, 0);
  // A vehicle that must be used takes a set of its own even where its class's first does not
  // have to: its empty route is looked at apart.
  auto routes = [&](int v) -> const SubsetRoutes& {
    return *byClass[static_cast<size_t>(p.vehicleClass[static_cast<size_t>(v)])];
  };
  auto routeCost = [&](int v, size_t set) {
    if (set == 0 && p.mustUseVehicle(v)) return SubsetRoutes::kNone;
    if (set == 0) return Wide{0};
    return routes(v).cost(set);
  };
  constexpr Wide kNone = SubsetRoutes::kNone;
  const size_t sets = size_t{1} << p.customers.size(), all = sets - 1;
  // best[v][set]: the cheapest cover of set by vehicles v .. last; choice[v][set]: v's own set.
  std::vector<std::vector<Wide>> best(static_cast<size_t>(p.numVehicles));
  std::vector<std::vector<uint32_t>> choice(static_cast<size_t>(p.numVehicles));
  for (int v = p.numVehicles - 1; v >= 0; --v) {
    std::vector<Wide>& here = best[static_cast<size_t>(v)];
    std::vector<uint32_t>& chosen = choice[static_cast<size_t>(v)];
    here.assign(sets, kNone);
    chosen.assign(sets, 0);
    for (size_t set = 0; set < sets; ++set) {
      if (v == 0 && set != all) continue;
      if (v == p.numVehicles - 1) {
        here[set] = routeCost(v, set);
        chosen[set] = static_cast<uint32_t>(set);
        continue;
      }
      const std::vector<Wide>& later = best[static_cast<size_t>(v + 1)];
      for (size_t own = set;; own = (own - 1) & set) {
        const Wide mine = routeCost(v, own), rest = later[set ^ own];
        if (mine != kNone && rest != kNone && mine + rest < here[set]) {
          here[set] = mine + rest;
          chosen[set] = static_cast<uint32_t>(own);
        }
        if (own == 0) break;
      }
    }
  }
  result.complete = complete;
  if (best[0][all] == kNone) return result;
  result.found = true;
  result.cost = best[0][all];
  result.routes.resize(static_cast<size_t>(p.numVehicles));
  size_t left = all;
  for (int v = 0; v < p.numVehicles; ++v) {
    const size_t own = choice[static_cast<size_t>(v)][left];
    std::vector<int> visits{p.startOf[static_cast<size_t>(v)], p.endOf[static_cast<size_t>(v)]};
    if (own != 0) {
      // The class's route, on this vehicle's own start and end.
      visits = routes(v).visits(own);
      visits.front() = p.startOf[static_cast<size_t>(v)];
      visits.back() = p.endOf[static_cast<size_t>(v)];
    }
    // Vehicles of one class take the same routes; checked here all the same.
    if (!checker.feasibleVisits(v, visits)) return ExactResult{};
    result.routes[static_cast<size_t>(v)] = std::move(visits);
    left ^= own;
  }
  return result;
}

}  // namespace routing
