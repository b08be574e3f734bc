#include "routing/exact.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <memory>

#include "routing/segment.h"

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
  Enumerator(const Problem& p, const CostModel& costs, RouteChecker& checker, int64_t nodeLimit, Budget& budget)
      : p_(p),
        costs_(costs),
        checker_(checker),
        nodeLimit_(nodeLimit),
        budget_(budget),
        visited_(static_cast<size_t>(p.numIndices), 0) {
    nonNegative_ = std::all_of(p.cost.begin(), p.cost.end(), [](int64_t x) { return x >= 0; });
    routes_.resize(static_cast<size_t>(p.numVehicles));
    lastFirstOfClass_.assign(static_cast<size_t>(p.numClasses), -1);
    classClosed_.assign(static_cast<size_t>(p.numClasses), 0);
  }

  ExactResult run() {
    vehicle(0, 0, static_cast<int>(p_.customers.size()));
    result_.complete = !stopped_;
    result_.nodes = nodes_;
    return result_;
  }

 private:
  void vehicle(int v, Wide cost, int left) {
    if (stopped_) return;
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
    if (nodes_ > nodeLimit_ || budget_.late()) stopped_ = true;
    if (stopped_) return;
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
      if (stopped_) return;
    }
  }

  const Problem& p_;
  const CostModel& costs_;
  RouteChecker& checker_;
  int64_t nodeLimit_;
  Budget& budget_;
  int64_t nodes_ = 0;
  bool stopped_ = false;  // past the node limit or the time limit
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

ExactResult solveByEnumeration(const Problem& p, const CostModel& costs, RouteChecker& checker, int64_t nodeLimit,
                               Budget& budget) {
  return Enumerator(p, costs, checker, nodeLimit, budget).run();
}

namespace {

// The routes of one vehicle class: per set of customers (a bit per position in
// Problem::customers) the cheapest feasible route's cost and visits. Partial routes from
// the start grow by one customer at a time, all those of k customers before any of k + 1.
// Of the partial routes over one set that end at one customer, one that another is at least
// as cheap as and leaves at least as much room on every dimension is dropped: whatever
// follows it fits after the other as well, at the same cost. A set that holds an index of a
// cumul constraint between two visits keeps all its partial routes (their room is more than
// the summaries tell), unless compareBounded.
class SubsetRoutes {
  static_assert(kMaxSubsetRouteCustomers <= 16, "a set of customers is held in 16 bits");

 public:
  SubsetRoutes(const Problem& p, const CostModel& costs, RouteChecker& checker, int vehicle, int64_t& nodesLeft,
               Budget& budget, bool compareBounded)
      : p_(p),
        costs_(costs),
        checker_(checker),
        vehicle_(vehicle),
        nodesLeft_(nodesLeft),
        budget_(budget),
        nd_(p.checkedDims.size()) {
    const size_t n = p.customers.size();
    const size_t sets = size_t{1} << n;
    cost_.assign(sets, kNone);
    visits_.resize(sets);
    heads_.assign(sets * n, -1);
    partnerBit_.assign(n, -1);
    std::vector<int> bitOf(static_cast<size_t>(p.numIndices), -1);
    for (size_t k = 0; k < n; ++k) bitOf[static_cast<size_t>(p.customers[k])] = static_cast<int>(k);
    for (size_t k = 0; k < n; ++k) {
      const size_t index = static_cast<size_t>(p.customers[k]);
      if (p.partner[index] >= 0) {
        partnerBit_[k] = bitOf[static_cast<size_t>(p.partner[index])];
        paired_ |= size_t{1} << k;
      }
      if (!compareBounded && !p.hasDifference.empty() && p.hasDifference[index]) constrained_ |= size_t{1} << k;
    }
    for (int dim : p.checkedDims) {
      const DimensionData& d = p.dims[static_cast<size_t>(dim)];
      // The largest cumul of any visit counts where it meets the vehicle's own capacity.
      offsets_.push_back(d.slackMax == 0 && !d.uniformCapacity ? 1 : 0);
      // Transits that are not negative: a partial route that breaks the span or the capacity
      // stays broken however it goes on.
      growing_.push_back(d.nonNegativeTransits ? 1 : 0);
      spanned_.push_back(d.span[static_cast<size_t>(vehicle)] != kInt64Max ? 1 : 0);
    }
    run();
    // The partial routes serve only the search.
    labels_ = {};
    segments_ = {};
    heads_ = {};
  }

  static constexpr Wide kNone = std::numeric_limits<Wide>::max();
  bool complete() const { return nodesLeft_ >= 0 && !late_; }
  Wide cost(size_t set) const { return cost_[set]; }
  const std::vector<int>& visits(size_t set) const { return visits_[set]; }

 private:
  struct Label {
    Wide cost;
    uint16_t set;
    int8_t last;  // position in Problem::customers; -1: the start
    bool dead;
    int parent;
    int next;  // the next label in its bucket
  };

  // The summaries of the labels from segmentBase_ on: those of the routes being grown and of
  // the routes they grow into.
  const DimSegment* segments(int label) const { return &segments_[static_cast<size_t>(label - segmentBase_) * nd_]; }

  void run() {
    const size_t v = static_cast<size_t>(vehicle_);
    const int start = p_.startOf[v];
    labels_.push_back(Label{0, 0, -1, false, -1, -1});
    for (int dim : p_.checkedDims) {
      const DimensionData& d = p_.dims[static_cast<size_t>(dim)];
      segments_.push_back(DimSegment::visit(d.lo[static_cast<size_t>(start)], d.hi[static_cast<size_t>(start)]));
    }
    std::vector<int> level{0}, next;
    while (!level.empty()) {
      for (int label : level) {
        if (labels_[static_cast<size_t>(label)].dead) continue;
        if (budget_.late()) {
          late_ = true;
          return;
        }
        close(label);
        extend(label, next);
        if (nodesLeft_ < 0) return;
      }
      if (!next.empty()) {
        segments_.erase(
            segments_.begin(),
            segments_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(next.front() - segmentBase_) * nd_));
        segmentBase_ = next.front();
      }
      level.swap(next);
      next.clear();
    }
  }

  int indexOf(int last) const {
    return last < 0 ? p_.startOf[static_cast<size_t>(vehicle_)] : p_.customers[static_cast<size_t>(last)];
  }

  // Every pair on the route has both its indices there.
  bool pairsClosed(size_t set) const {
    for (size_t rest = set & paired_; rest != 0; rest &= rest - 1) {
      const int k = std::countr_zero(rest);
      if (!(set & (size_t{1} << partnerBit_[static_cast<size_t>(k)]))) return false;
    }
    return true;
  }

  void close(int id) {
    const Label label = labels_[static_cast<size_t>(id)];
    const size_t v = static_cast<size_t>(vehicle_);
    const int end = p_.endOf[v], last = indexOf(label.last);
    const Wide total = label.cost + costs_.trueArc(last, end);
    if (total >= cost_[label.set] || (label.set == 0 && p_.mustUseVehicle(vehicle_)) || !pairsClosed(label.set)) return;
    for (size_t j = 0; j < nd_; ++j) {
      const DimensionData& d = p_.dims[static_cast<size_t>(p_.checkedDims[j])];
      const DimSegment s = concat(segments(id)[j], p_.transit(p_.checkedDims[j], last, end), d.slackMax,
                                  DimSegment::visit(d.lo[static_cast<size_t>(end)], d.hi[static_cast<size_t>(end)]));
      if (!routeFeasible(s, d.span[v], d.capacity[v], d.uniformCapacity, d.slackMax == 0)) return;
    }
    std::vector<int> route{end};
    for (int at = id; at >= 0; at = labels_[static_cast<size_t>(at)].parent)
      route.push_back(indexOf(labels_[static_cast<size_t>(at)].last));
    std::reverse(route.begin(), route.end());
    // The summaries decide the dimensions; the checker has the last word (cumul constraints).
    if (!checker_.feasibleVisits(vehicle_, route)) return;
    cost_[label.set] = total;
    visits_[label.set] = std::move(route);
  }

  void extend(int id, std::vector<int>& next) {
    const Label label = labels_[static_cast<size_t>(id)];
    const size_t v = static_cast<size_t>(vehicle_);
    const int last = indexOf(label.last);
    const size_t n = p_.customers.size();
    scratch_.resize(nd_);
    for (size_t k = 0; k < n; ++k) {
      const size_t bit = size_t{1} << k;
      if (label.set & bit) continue;
      const int customer = p_.customers[k];
      // An ordered pair's second index only after its first.
      if ((paired_ & bit) && p_.ordered[static_cast<size_t>(customer)] &&
          !p_.pairFirst[static_cast<size_t>(customer)] && !(label.set & (size_t{1} << partnerBit_[k])))
        continue;
      if (--nodesLeft_ < 0) return;
      bool feasible = true;
      for (size_t j = 0; j < nd_ && feasible; ++j) {
        const int dim = p_.checkedDims[j];
        const DimensionData& d = p_.dims[static_cast<size_t>(dim)];
        scratch_[j] =
            concat(segments(id)[j], p_.transit(dim, last, customer), d.slackMax,
                   DimSegment::visit(d.lo[static_cast<size_t>(customer)], d.hi[static_cast<size_t>(customer)]));
        feasible = growing_[j]
                       ? routeFeasible(scratch_[j], d.span[v], d.capacity[v], d.uniformCapacity, d.slackMax == 0)
                       : scratch_[j].feasible();
      }
      if (!feasible) continue;
      add(label.set | bit, static_cast<int>(k), id, label.cost + costs_.trueArc(last, customer), next);
      if (nodesLeft_ < 0) return;
    }
  }

  // Whether the partial route a, over the same set and last customer as b, admits every
  // continuation that b admits. On a dimension the continuation meets only the cumul at the
  // last visit, and with a span also the latest start that leads to it: a must reach every
  // last cumul b reaches, each from a start no earlier. Where the largest cumul of any visit
  // meets the capacity, a must admit every start and last cumul b admits, with offsets no
  // larger.
  bool covers(const DimSegment* a, const DimSegment* b) const {
    for (size_t j = 0; j < nd_; ++j) {
      const DimSegment &x = a[j], &y = b[j];
      // For a start s in [A, B] the last visit's cumuls are [max(e, s + d), min(h, s + D)]:
      // together [e', h'], and a last cumul c is reached from a start of at most min(B, c - d).
      const int64_t xe = std::max(x.e, capAdd(x.A, x.d)), ye = std::max(y.e, capAdd(y.A, y.d));
      const int64_t xh = std::min(x.h, capAdd(x.B, x.D)), yh = std::min(y.h, capAdd(y.B, y.D));
      if (xe > ye || xh < yh) return false;
      if (offsets_[j]) {
        if (x.A > y.A || x.B < y.B || x.maxOffset > y.maxOffset || x.d > y.d) return false;
        if (x.D < y.D && capAdd(y.A, x.D) < yh) return false;
      } else if (spanned_[j]) {
        if (x.B < std::min(y.B, capSub(yh, y.d))) return false;
        if (x.d > y.d && capSub(ye, x.d) < y.B) return false;
      }
    }
    return true;
  }

  void add(size_t set, int last, int parent, Wide cost, std::vector<int>& next) {
    const bool compared = (set & constrained_) == 0;
    int* head = &heads_[set * p_.customers.size() + static_cast<size_t>(last)];
    if (compared) {
      for (int other = *head; other >= 0; other = labels_[static_cast<size_t>(other)].next) {
        --nodesLeft_;
        if (labels_[static_cast<size_t>(other)].cost <= cost && covers(segments(other), scratch_.data())) return;
      }
      for (int* link = head; *link >= 0;) {
        Label& other = labels_[static_cast<size_t>(*link)];
        if (cost <= other.cost && covers(scratch_.data(), segments(*link))) {
          other.dead = true;
          *link = other.next;
        } else {
          link = &other.next;
        }
      }
    }
    const int id = static_cast<int>(labels_.size());
    labels_.push_back(
        Label{cost, static_cast<uint16_t>(set), static_cast<int8_t>(last), false, parent, compared ? *head : -1});
    if (compared) *head = id;
    segments_.insert(segments_.end(), scratch_.begin(), scratch_.end());
    next.push_back(id);
  }

  const Problem& p_;
  const CostModel& costs_;
  RouteChecker& checker_;
  int vehicle_;
  int64_t& nodesLeft_;
  Budget& budget_;
  bool late_ = false;  // ended by the time limit
  size_t nd_;
  std::vector<Wide> cost_;
  std::vector<std::vector<int>> visits_;
  std::vector<Label> labels_;
  std::vector<DimSegment> segments_;  // nd_ per label from segmentBase_ on
  int segmentBase_ = 0;
  std::vector<int> heads_;       // per set and last customer: the first label, -1 none
  std::vector<int> partnerBit_;  // per position: the partner's, -1 unpaired
  size_t paired_ = 0, constrained_ = 0;
  std::vector<char> offsets_, growing_, spanned_;  // per checked dimension
  std::vector<DimSegment> scratch_;
};

}  // namespace

bool subsetRoutesApply(const Problem& p) {
  const int n = static_cast<int>(p.customers.size());
  return n <= kMaxSubsetRouteCustomers && p.numVehicles >= 1 &&
         static_cast<int64_t>(p.numVehicles) << n <= kMostSubsetSplitEntries;
}

ExactResult solveBySubsetRoutes(const Problem& p, const CostModel& costs, RouteChecker& checker, int64_t nodeLimit,
                                Budget& budget, bool compareBounded) {
  ExactResult result;
  int64_t nodesLeft = nodeLimit;
  // The routes of each class, from its first vehicle; vehicles of one class are interchangeable.
  std::vector<int> firstOfClass(static_cast<size_t>(p.numClasses), -1);
  for (int v = p.numVehicles - 1; v >= 0; --v)
    firstOfClass[static_cast<size_t>(p.vehicleClass[static_cast<size_t>(v)])] = v;
  std::vector<std::unique_ptr<SubsetRoutes>> byClass(static_cast<size_t>(p.numClasses));
  bool complete = true;
  for (int c = 0; c < p.numClasses; ++c) {
    byClass[static_cast<size_t>(c)] = std::make_unique<SubsetRoutes>(
        p, costs, checker, firstOfClass[static_cast<size_t>(c)], nodesLeft, budget, compareBounded);
    complete = complete && byClass[static_cast<size_t>(c)]->complete();
  }
  result.nodes = nodeLimit - std::max<int64_t>(nodesLeft, 0);
  auto routes = [&](int v) -> const SubsetRoutes& {
    return *byClass[static_cast<size_t>(p.vehicleClass[static_cast<size_t>(v)])];
  };
  constexpr Wide kNone = SubsetRoutes::kNone;
  const int n = static_cast<int>(p.customers.size());
  const size_t sets = size_t{1} << n, all = sets - 1;
  // Per class, the sets that one of its routes can serve.
  std::vector<std::vector<uint32_t>> served(static_cast<size_t>(p.numClasses));
  for (int c = 0; c < p.numClasses; ++c)
    for (size_t set = 1; set < sets; ++set)
      if (byClass[static_cast<size_t>(c)]->cost(set) != kNone)
        served[static_cast<size_t>(c)].push_back(static_cast<uint32_t>(set));
  // A vehicle between the first and the last pairs each of its sets with every set of
  // customers left over; the first looks only at all customers, the last at its own sets.
  int64_t work = 0;
  for (int v = 1; v + 1 < p.numVehicles; ++v) {
    work += static_cast<int64_t>(sets);
    for (uint32_t set : served[static_cast<size_t>(p.vehicleClass[static_cast<size_t>(v)])])
      work += int64_t{1} << (n - std::popcount(set));
  }
  result.complete = complete && !compareBounded;
  if (work > kMostSubsetSplitWork) {
    result.complete = false;
    return result;
  }
  // later[set]: the cheapest cover of set by the vehicles after v; choice[v][set]: v's own set.
  std::vector<Wide> later(sets, kNone), here(sets, kNone);
  later[0] = 0;
  std::vector<std::vector<uint32_t>> choice(static_cast<size_t>(p.numVehicles));
  for (int v = p.numVehicles - 1; v >= 0; --v) {
    std::vector<uint32_t>& chosen = choice[static_cast<size_t>(v)];
    chosen.assign(v == 0 ? 1 : sets, 0);
    here.assign(sets, kNone);
    // A vehicle that must be used takes a set of its own even where its class's first does not
    // have to: its empty route is looked at apart.
    if (!p.mustUseVehicle(v)) here = later;
    for (uint32_t own : served[static_cast<size_t>(p.vehicleClass[static_cast<size_t>(v)])]) {
      if (budget.late()) {
        result.complete = false;
        return result;
      }
      const Wide mine = routes(v).cost(own);
      // The first vehicle covers all customers, the last only its own set.
      const size_t free = all & ~size_t{own};
      for (size_t rest = v + 1 == p.numVehicles ? 0 : free;; rest = (rest - 1) & free) {
        const size_t set = own | rest;
        if ((v > 0 || set == all) && later[rest] != kNone && mine + later[rest] < here[set]) {
          here[set] = mine + later[rest];
          chosen[v == 0 ? 0 : set] = own;
        }
        if (rest == 0 || v == 0) break;
      }
    }
    later.swap(here);
  }
  const Wide total = later[all];
  if (total == kNone) return result;
  result.found = true;
  result.cost = total;
  result.routes.resize(static_cast<size_t>(p.numVehicles));
  size_t left = all;
  for (int v = 0; v < p.numVehicles; ++v) {
    const size_t own = choice[static_cast<size_t>(v)][v == 0 ? 0 : left];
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
