#pragma once
// An independent reading of the vehicle-routing model for tests: checks one
// route of one vehicle against every rule of the model (load, route length,
// precedence, time windows, slack caps, spans, ride limits), gives the start
// times the model must report for it, and finds the optimum of a small
// instance by enumerating every route. It shares no code with the model.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace pyCarvanta::oracle {

using Row = std::vector<std::int64_t>;
using Matrix = std::vector<Row>;

struct Instance {
  Matrix dist, time;  // time empty: no time matrix
  Row demands, capacities, service;
  int depot = 0;
  std::optional<Matrix> windows;  // applied when timeWindows is set
  bool timeWindows = false;
  std::optional<Row> handling;
  std::optional<std::vector<int>> places;
  std::optional<std::int64_t> maxWait, maxTime, maxDist;
  std::int64_t fixedCost = 0;
  bool fixedStart = false;
  std::vector<std::pair<int, int>> pairs;
  std::vector<std::optional<std::int64_t>> rides;  // per pair, may be empty

  int nodes() const { return static_cast<int>(dist.size()); }
  bool usesTime() const {
    return timeWindows || maxTime ||
           std::any_of(rides.begin(), rides.end(), [](const auto& r) { return r.has_value(); });
  }
  std::int64_t serviceAt(int a, int b) const {
    std::int64_t s = handling ? (*handling)[a] : 0;
    if (places && (*places)[a] == (*places)[b]) return s;
    return s + service[a];
  }
  std::int64_t transit(int a, int b) const { return time[a][b] + serviceAt(a, b); }
  std::int64_t horizon() const {
    std::int64_t h = 0;
    for (const auto& row : time) h += *std::max_element(row.begin(), row.end());
    for (auto s : service) h += s;
    if (handling)
      for (auto s : *handling) h += s;
    std::int64_t latest = 0;
    if (timeWindows)
      for (const auto& w : *windows)
        for (auto b : w)
          if (b < 100000000) latest = std::max(latest, b);
    return h + latest;
  }
};

// Difference constraints c[v] - c[u] <= w over positions and an origin.
class Stn {
 public:
  explicit Stn(int size) : n_(size + 1), d_(static_cast<std::size_t>(n_ * n_), kInf) {
    for (int i = 0; i < n_; ++i) at(i, i) = 0;
  }
  int origin() const { return n_ - 1; }
  void atMost(int u, int v, std::int64_t w) { at(u, v) = std::min(at(u, v), w); }  // c[v] - c[u] <= w
  void range(int k, std::int64_t lo, std::int64_t hi) {
    atMost(origin(), k, hi);
    atMost(k, origin(), -lo);
  }
  bool solve() {
    for (int k = 0; k < n_; ++k)
      for (int i = 0; i < n_; ++i)
        if (at(i, k) < kInf)
          for (int j = 0; j < n_; ++j)
            if (at(k, j) < kInf) at(i, j) = std::min(at(i, j), at(i, k) + at(k, j));
    for (int i = 0; i < n_; ++i)
      if (at(i, i) < 0) return false;
    return true;
  }
  std::int64_t earliest(int k) { return -at(k, origin()); }
  std::int64_t latest(int k) { return at(origin(), k); }

 private:
  static constexpr std::int64_t kInf = std::int64_t{1} << 50;
  std::int64_t& at(int u, int v) { return d_[static_cast<std::size_t>(u * n_ + v)]; }
  int n_;
  std::vector<std::int64_t> d_;
};

// The route of a vehicle: the depot, the customers in order, the depot.
// Returns nullopt when the vehicle may not drive it, else the start times
// (empty without time).
inline std::optional<Row> check(const Instance& in, int vehicle, const std::vector<int>& customers) {
  std::vector<int> route{in.depot};
  route.insert(route.end(), customers.begin(), customers.end());
  route.push_back(in.depot);
  const int m = static_cast<int>(route.size());
  std::int64_t load = 0, length = 0;
  for (int k = 0; k + 1 < m; ++k) {
    load += in.demands[route[k]];
    if (load < 0 || load > in.capacities[vehicle]) return std::nullopt;
    length += in.dist[route[k]][route[k + 1]];
  }
  const bool dist = in.maxDist || !in.pairs.empty();
  std::int64_t lengthLimit = in.maxDist.value_or(0);
  if (!in.maxDist)
    for (const auto& row : in.dist) lengthLimit += *std::max_element(row.begin(), row.end());
  if (dist && length > lengthLimit) return std::nullopt;  // distances are not negative here
  std::map<int, int> position;
  for (int k = 1; k + 1 < m; ++k) position[route[k]] = k;
  for (const auto& [p, d] : in.pairs) {
    const bool hasP = position.count(p), hasD = position.count(d);
    if (hasP != hasD || (hasP && position[p] > position[d])) return std::nullopt;
  }
  if (!in.usesTime()) return Row{};

  const std::int64_t h = in.horizon();
  const std::int64_t slack = in.maxWait.value_or(h);
  Stn stn(m);
  for (int k = 0; k < m; ++k) {
    std::int64_t lo = 0, hi = h;
    if (in.timeWindows) {
      const int node = route[k];
      const Row* w = nullptr;
      if (k == 0 || k == m - 1)
        w = &(*in.windows)[in.depot];
      else if (static_cast<std::size_t>(node) < in.windows->size())
        w = &(*in.windows)[node];
      if (w) {
        lo = std::max(lo, (*w)[0]);
        hi = std::min(hi, std::min((*w)[1], h));
        if (k == 0 && in.fixedStart) hi = std::min(hi, (*w)[0]);
      }
    }
    stn.range(k, lo, hi);
    if (k + 1 < m) {
      const std::int64_t t = in.transit(route[k], route[k + 1]);
      stn.atMost(k, k + 1, t + slack);
      stn.atMost(k + 1, k, -t);
    }
  }
  if (in.maxTime) stn.atMost(0, m - 1, *in.maxTime);
  for (std::size_t q = 0; q < in.pairs.size(); ++q) {
    const auto [p, d] = in.pairs[q];
    if (!position.count(p) || q >= in.rides.size() || !in.rides[q]) continue;
    const std::int64_t pickupService = in.service[p] + (in.handling ? (*in.handling)[p] : 0);
    stn.atMost(position[p], position[d], *in.rides[q] + pickupService);
  }
  if (!stn.solve()) return std::nullopt;
  if (in.timeWindows) {  // the finalizers: end as early, then start as late as possible
    const std::int64_t end = stn.earliest(m - 1);
    stn.range(m - 1, end, end);
    stn.solve();
    if (!in.fixedStart) {
      const std::int64_t start = stn.latest(0);
      stn.range(0, start, start);
      stn.solve();
    }
  }
  Row times;
  for (int k = 0; k < m; ++k) times.push_back(stn.earliest(k));
  return times;
}

// True when no route that begins with these customers can be driven: a load
// out of range or a window that even the earliest arrival misses.
inline bool hopeless(const Instance& in, int vehicle, const std::vector<int>& customers) {
  std::int64_t load = in.demands[in.depot], arrival = 0;
  const std::int64_t h = in.usesTime() ? in.horizon() : 0;
  if (in.usesTime() && in.timeWindows) arrival = std::max<std::int64_t>(0, (*in.windows)[in.depot][0]);
  int from = in.depot;
  for (int node : customers) {
    if (load < 0 || load > in.capacities[vehicle]) return true;
    load += in.demands[node];
    if (in.usesTime()) {
      arrival += in.transit(from, node);
      std::int64_t lo = 0, hi = h;
      if (in.timeWindows && static_cast<std::size_t>(node) < in.windows->size()) {
        lo = (*in.windows)[node][0];
        hi = std::min(h, (*in.windows)[node][1]);
      }
      arrival = std::max(arrival, lo);
      if (arrival > hi) return true;
    }
    from = node;
  }
  return load < 0 || load > in.capacities[vehicle];
}

inline std::int64_t routeCost(const Instance& in, const std::vector<int>& customers) {
  if (customers.empty()) return 0;
  std::int64_t c = in.fixedCost > 0 ? in.fixedCost : 0;
  int from = in.depot;
  for (int node : customers) {
    c += in.dist[from][node];
    from = node;
  }
  return c + in.dist[from][in.depot];
}

// The smallest objective (arc costs plus fixed costs) of any solution; nullopt when there is none.
inline std::optional<std::int64_t> optimum(const Instance& in) {
  std::vector<int> customers;
  for (int i = 0; i < in.nodes(); ++i)
    if (i != in.depot) customers.push_back(i);
  const int c = static_cast<int>(customers.size());
  const int vehicles = static_cast<int>(in.capacities.size());
  const std::int64_t none = std::numeric_limits<std::int64_t>::max();
  const std::size_t subsets = std::size_t{1} << c;
  // best[v][mask]: the cheapest route of vehicle v through exactly the customers of mask.
  std::vector<std::vector<std::int64_t>> best(static_cast<std::size_t>(vehicles),
                                              std::vector<std::int64_t>(subsets, none));
  for (int v = 0; v < vehicles; ++v) {
    std::vector<int> seq;
    std::vector<bool> used(static_cast<std::size_t>(c), false);
    auto visit = [&](auto&& self, unsigned mask) -> void {
      if (hopeless(in, v, seq)) return;
      if (check(in, v, seq)) best[v][mask] = std::min(best[v][mask], routeCost(in, seq));
      for (int i = 0; i < c; ++i) {
        if (used[i]) continue;
        used[i] = true;
        seq.push_back(customers[i]);
        self(self, mask | (1u << i));
        seq.pop_back();
        used[i] = false;
      }
    };
    visit(visit, 0);
  }
  // Split the customers among the vehicles.
  std::vector<std::int64_t> total(subsets, none);
  total[0] = 0;
  for (int v = 0; v < vehicles; ++v) {
    std::vector<std::int64_t> next(subsets, none);
    for (std::size_t mask = 0; mask < subsets; ++mask) {
      for (std::size_t sub = mask;; sub = (sub - 1) & mask) {
        if (total[mask ^ sub] != none && best[v][sub] != none)
          next[mask] = std::min(next[mask], total[mask ^ sub] + best[v][sub]);
        if (sub == 0) break;
      }
    }
    total = std::move(next);
  }
  if (total[subsets - 1] == none) return std::nullopt;
  return total[subsets - 1];
}

}  // namespace pyCarvanta::oracle
