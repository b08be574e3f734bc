/*
 * Creates random routing instances, turns them into models, and judges routes and solutions
 * without using the search engine's own checks. Each route becomes one system of difference
 * constraints per dimension, solved by shortest paths; route costs, the assignment check and the
 * exhaustive search all build on that feasibility test. The model builder and the constraint
 * systems state the same rules twice, so a rule changed in one must be changed in the other. Node
 * 0 is the depot, and routes are node lists that include it at both ends.
 */
#include "routing/testSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

namespace routing::testing {
namespace {

// The SplitMix64 generator: the state advances by a fixed step and the result is scrambled from
// it. It uses unsigned integers only, so a seed gives the same sequence on every platform.
uint64_t mix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Both ends are included: lo = 0 and hi = 3 take the remainder by 4. hi must not be below lo,
// since hi = lo - 1 would make the divisor 0.
int64_t uniform(uint64_t& state, int64_t lo, int64_t hi) {
  return lo + static_cast<int64_t>(mix(state) % static_cast<uint64_t>(hi - lo + 1));
}

// Marks a node not reached yet. It lies well under the int64_t limit, which leaves room to add
// ordinary weights.
constexpr int64_t kInfinity = int64_t{1} << 60;

// A system of constraints x[b] - x[a] <= w over variables 0 .. n - 1 with bounds.
struct DifferenceSystem {
  int n = 0;
  std::vector<int64_t> lo, hi;
  struct Edge {
    int a, b;
    int64_t w;
  };
  std::vector<Edge> edges;

  void atMost(int a, int b, int64_t w) { edges.push_back({a, b, w}); }  // x[b] - x[a] <= w

  // Bellman-Ford from a source s with x[s] = 0: s -> k weight hi[k], k -> s weight -lo[k].
  // greatest: shortest distances from s. least: minus the shortest distances to s.
  bool solve(bool greatest, std::vector<int64_t>& x) const {
    // The source takes the index after the last variable, hence the n + 1 distances below.
    const int s = n;
    std::vector<Edge> all = edges;
    for (int k = 0; k < n; ++k) {
      all.push_back({s, k, hi[static_cast<size_t>(k)]});
      all.push_back({k, s, -lo[static_cast<size_t>(k)]});
    }
    // With every edge turned round, the distances from s are the distances to s in the original
    // graph. A variable with lo = 3 has the edge k -> s of weight -3; reversed, it gives d = -3
    // and so the least value 3.
    if (!greatest)
      for (Edge& e : all) std::swap(e.a, e.b);
    std::vector<int64_t> d(static_cast<size_t>(n + 1), kInfinity);
    d[static_cast<size_t>(s)] = 0;
    // Shortest paths over n + 1 nodes settle within n rounds, and one more sees no change. If the
    // rounds run out while distances still fall, there is a negative cycle: lo = 5 with hi = 3
    // makes one of weight 3 - 5 = -2.
    for (int round = 0; round <= n + 1; ++round) {
      bool changed = false;
      for (const Edge& e : all) {
        if (d[static_cast<size_t>(e.a)] >= kInfinity) continue;
        const int64_t candidate = d[static_cast<size_t>(e.a)] + e.w;
        if (candidate < d[static_cast<size_t>(e.b)]) {
          d[static_cast<size_t>(e.b)] = candidate;
          changed = true;
        }
      }
      if (!changed) {
        // x is written only on success; after a failure it keeps what the caller had in it.
        x.assign(static_cast<size_t>(n), 0);
        for (int k = 0; k < n; ++k)
          x[static_cast<size_t>(k)] = greatest ? d[static_cast<size_t>(k)] : -d[static_cast<size_t>(k)];
        return true;
      }
    }
    return false;  // negative cycle: infeasible
  }
};

// An upper bound on the length of any route that leaves each node at most once, so a dimension
// with this capacity never binds. Each row must have an entry, because the maximum is
// dereferenced.
int64_t sumOfRowMaxima(const std::vector<std::vector<int64_t>>& m) {
  int64_t total = 0;
  for (const auto& row : m) total += *std::max_element(row.begin(), row.end());
  return total;
}

enum class Dim { Dist, Time, Capacity };

// The constraint system of one route (node list, depot at both ends) on one dimension. An
// open route (a path from the depot, not yet back) has a subset of the constraints of every
// route that continues it.
bool routeSystem(const Instance& in, int vehicle, const std::vector<int>& route, Dim dim, DifferenceSystem& sys,
                 bool open = false) {
  const int m = static_cast<int>(route.size());
  // Variable x[k] is the dimension's cumul at position k of the route. The system is cleared
  // first, so a caller may pass one that was used before.
  sys = DifferenceSystem{};
  sys.n = m;
  sys.lo.assign(static_cast<size_t>(m), 0);
  sys.hi.assign(static_cast<size_t>(m), 0);
  // With pairs but no distance limit, the model's distance dimension starts at zero; with a limit
  // its start is left free. The range of position 0 has to follow the same distinction.
  const bool pairsDist = !in.pairs.empty() && !in.maxDist;
  for (int k = 0; k < m; ++k) {
    const int node = route[static_cast<size_t>(k)];
    int64_t lo = 0, hi = 0;
    if (dim == Dim::Dist) {
      hi = in.maxDist ? *in.maxDist : sumOfRowMaxima(in.dist);
      if (k == 0 && pairsDist) hi = 0;
    } else if (dim == Dim::Capacity) {
      // The start is pinned to 0, as the model's capacity dimension is. Every cumul must then lie
      // between 0 and the vehicle's capacity, at each position and not just at the end.
      hi = in.capacity[static_cast<size_t>(vehicle)];
      if (k == 0) hi = 0;
    } else {
      hi = in.horizon;
      if (!in.window.empty()) {
        const auto& w = in.window[static_cast<size_t>(node)];
        lo = w.first;
        hi = std::min(w.second, in.horizon);
        if (k == 0 && in.fixedStart) hi = lo;
        // An end window replaces the depot's own window at the last position. In an open route
        // that position is not the closing depot, so it keeps the window of its node.
        if (k == m - 1 && !open && in.endWindow) {
          lo = in.endWindow->first;
          hi = std::min(in.endWindow->second, in.horizon);
        }
      }
    }
    sys.lo[static_cast<size_t>(k)] = lo;
    sys.hi[static_cast<size_t>(k)] = hi;
  }
  for (int k = 0; k + 1 < m; ++k) {
    const int a = route[static_cast<size_t>(k)], b = route[static_cast<size_t>(k + 1)];
    int64_t t = 0, slack = 0;
    if (dim == Dim::Dist) t = in.dist[static_cast<size_t>(a)][static_cast<size_t>(b)];
    // The demand counted is that of the node being left, so x[k] is the load before visit k.
    // Demands of 4 and 3 on a route of two customers give cumuls 0, 0, 4, 7.
    if (dim == Dim::Capacity) t = in.demand[static_cast<size_t>(a)];
    if (dim == Dim::Time) {
      // Service takes place before departure, so the step includes the service time of the node
      // left but not that of the node reached.
      t = in.time[static_cast<size_t>(a)][static_cast<size_t>(b)] + in.service[static_cast<size_t>(a)];
      slack = in.slackMax;
    }
    // The two edges hold the difference between t and t + slack: t = 12 with slack 5 allows 12 to
    // 17. For distance and capacity the slack is 0, which makes the step exact.
    sys.atMost(k + 1, k, -t);         // x[k+1] - x[k] >= t
    sys.atMost(k, k + 1, t + slack);  // x[k+1] - x[k] <= t + slack
  }
  // The limit spans the first to the last position, so it is added only when the route has its
  // end.
  if (dim == Dim::Time && in.maxTime && !open) sys.atMost(0, m - 1, *in.maxTime);
  // The search leaves out the starting depot and, in a closed route, the closing one. An absent
  // node gives -1.
  auto position = [&](int node) {
    auto last = open ? route.end() : route.end() - 1;
    auto it = std::find(route.begin() + 1, last, node);
    return it == last ? -1 : static_cast<int>(it - route.begin());
  };
  for (size_t k = 0; k < in.pairs.size(); ++k) {
    const int p = position(in.pairs[k].first), d = position(in.pairs[k].second);
    if (p < 0 && d < 0) continue;
    // A pickup without its delivery is acceptable while the route is open, since the delivery can
    // still follow. A delivery without its pickup falls through to the next test and fails.
    if (open && d < 0) continue;
    if (p < 0 || d < 0 || p > d) return false;  // one route, pickup first
    if (dim == Dim::Dist) sys.atMost(d, p, 0);  // x[p] <= x[d]
    // The limit runs from the end of the pickup's service, while cumuls mark its beginning, so the
    // service time is added: a limit of 40 with 5 of service allows a difference of 45.
    if (dim == Dim::Time && k < in.rideLimit.size() && in.rideLimit[k])
      sys.atMost(p, d, *in.rideLimit[k] + in.service[static_cast<size_t>(in.pairs[k].first)]);
  }
  return true;
}

// The list has to match the dimensions that buildModel creates, because checkAssignment looks each
// of them up by name and expects it to exist.
std::vector<Dim> dimsOf(const Instance& in) {
  std::vector<Dim> dims{Dim::Capacity};
  if (!in.time.empty()) dims.push_back(Dim::Time);
  if (in.maxDist || !in.pairs.empty()) dims.push_back(Dim::Dist);
  return dims;
}

// No constraint links two dimensions, so each system can be solved on its own, and the route is
// feasible when all of them are. With `open` set, a failure also rules out every continuation of
// the route.
bool routeFeasible(const Instance& in, int vehicle, const std::vector<int>& route, bool open = false) {
  for (Dim dim : dimsOf(in)) {
    DifferenceSystem sys;
    std::vector<int64_t> x;
    if (!routeSystem(in, vehicle, route, dim, sys, open) || !sys.solve(false, x)) return false;
  }
  return true;
}

// A route of just the two depot visits is an unused vehicle and costs nothing, not even the fixed
// cost. One of length 30 with a fixed cost of 100 counts 130.
int64_t routeDistance(const Instance& in, const std::vector<int>& route) {
  int64_t total = 0;
  if (route.size() <= 2) return 0;
  for (size_t k = 1; k < route.size(); ++k)
    total += in.dist[static_cast<size_t>(route[k - 1])][static_cast<size_t>(route[k])];
  return total + in.fixedCost;
}

}  // namespace

// All draws share one state, so the order of the draws is part of what a seed means: adding,
// dropping or moving one changes the values drawn after it.
Instance randomInstance(uint64_t seed, const Shape& shape) {
  uint64_t state = seed * 7919 + 17;
  Instance in;
  in.nodes = shape.customers + 1;
  in.vehicles = shape.vehicles;
  const size_t n = static_cast<size_t>(in.nodes);
  std::vector<std::pair<int64_t, int64_t>> xy(n);
  // The braces matter: their elements are evaluated from left to right, so both coordinates come
  // from the same draws under every compiler.
  for (auto& p : xy) p = {uniform(state, 0, 100), uniform(state, 0, 100)};
  in.dist.assign(n, std::vector<int64_t>(n, 0));
  for (size_t a = 0; a < n; ++a)
    for (size_t b = 0; b < n; ++b) {
      if (a == b) continue;
      const double dx = static_cast<double>(xy[a].first - xy[b].first);
      const double dy = static_cast<double>(xy[a].second - xy[b].second);
      // The extra is drawn separately for each direction, so a to b and b to a can differ. Because
      // of it, and of the rounding, distances need not obey the triangle inequality.
      in.dist[a][b] = std::llround(std::sqrt(dx * dx + dy * dy)) + (shape.asymmetric ? uniform(state, 0, 25) : 0);
    }
  in.demand.assign(n, 0);
  for (size_t k = 1; k < n; ++k) in.demand[k] = uniform(state, 1, 9);
  in.capacity.clear();
  // The smallest capacity, 12, exceeds the largest demand, 9, so each customer fits any vehicle
  // alone. All of them together may still not fit the fleet.
  for (int v = 0; v < in.vehicles; ++v) in.capacity.push_back(uniform(state, 12, 30));
  if (shape.pairs) {
    // Pairs take the lowest nodes, two at a time: (1, 2), (3, 4) and so on. Ten customers give 3
    // pairs on nodes 1 to 6 and leave 7 to 10 single. At least one pair is made, so this shape
    // needs two customers or more.
    const int count = std::max(1, shape.customers / 3);
    for (int k = 0; k < count; ++k) {
      const int p = 1 + 2 * k, d = 2 + 2 * k;
      in.pairs.emplace_back(p, d);
      // The delivery takes off exactly what its pickup put on, so a finished pair leaves the load
      // unchanged.
      in.demand[static_cast<size_t>(d)] = -in.demand[static_cast<size_t>(p)];
      if (shape.ride) {
        // About one pair in four has no limit. An empty entry is still stored, which keeps
        // rideLimit and pairs aligned by index.
        if (uniform(state, 0, 3) == 0)
          in.rideLimit.emplace_back(std::nullopt);
        else
          in.rideLimit.emplace_back(uniform(state, 40, 150));
      }
    }
  }
  const bool timed = shape.windows || shape.span || shape.ride;
  if (timed) {
    in.time = in.dist;
    in.service.assign(n, 0);
    for (size_t k = 1; k < n; ++k) in.service[k] = uniform(state, 0, 10);
    in.horizon = 500;
    // Without the slack option, waiting may last up to the whole horizon.
    in.slackMax = shape.slack ? uniform(state, 15, 60) : in.horizon;
    if (shape.span) in.maxTime = uniform(state, 150, 300);
    if (shape.windows) {
      // The depot's window stays this wide; both the model and the constraint systems cut it to
      // the horizon.
      in.window.assign(n, {0, 100000000});
      for (size_t k = 1; k < n; ++k) {
        const int64_t open = uniform(state, 0, 220);
        in.window[k] = {open, open + uniform(state, 60, 200)};
      }
      // This replaces the windows drawn for deliveries above, so it must come after that loop. A
      // pickup opening at 100 gives its delivery an opening from 110 to 160.
      for (const auto& [p, d] : in.pairs) {  // a delivery's window opens after its pickup's
        const int64_t open = in.window[static_cast<size_t>(p)].first + uniform(state, 10, 60);
        in.window[static_cast<size_t>(d)] = {open, open + uniform(state, 60, 200)};
      }
      in.fixedStart = uniform(state, 0, 1) == 1;
    }
  }
  if (shape.maxDist) in.maxDist = uniform(state, 150, 320);
  if (shape.fixedCost) in.fixedCost = 100;
  return in;
}

Built buildModel(const Instance& in) {
  Built built;
  built.manager = std::make_unique<RoutingIndexManager>(in.nodes, in.vehicles, 0);
  built.model = std::make_unique<RoutingModel>(*built.manager);
  RoutingIndexManager& manager = *built.manager;
  RoutingModel& model = *built.model;
  // The callbacks keep pointers, not copies, so the instance must outlive the model. The manager
  // sits behind a unique_ptr, and its address stays the same when the returned Built is moved.
  const Instance* instance = &in;
  const RoutingIndexManager* m = &manager;
  const int distance = model.RegisterTransitCallback([instance, m](int64_t a, int64_t b) {
    return instance->dist[static_cast<size_t>(m->IndexToNode(a))][static_cast<size_t>(m->IndexToNode(b))];
  });
  model.SetArcCostEvaluatorOfAllVehicles(distance);
  if (in.fixedCost > 0) model.SetFixedCostOfAllVehicles(in.fixedCost);
  if (in.maxDist) model.AddDimension(distance, 0, *in.maxDist, false, "Dist");
  if (!in.time.empty()) {
    const int time = model.RegisterTransitCallback([instance, m](int64_t a, int64_t b) {
      const size_t from = static_cast<size_t>(m->IndexToNode(a)), to = static_cast<size_t>(m->IndexToNode(b));
      return instance->time[from][to] + instance->service[from];
    });
    model.AddDimension(time, in.slackMax, in.horizon, false, "Time");
    RoutingDimension& timeDim = model.GetDimensionOrDie("Time");
    if (in.maxTime)
      for (int v = 0; v < in.vehicles; ++v) timeDim.SetSpanUpperBoundForVehicle(*in.maxTime, v);
    if (!in.window.empty()) {
      // Node 0 is left out, since the depot has no single index: each vehicle has its own start
      // and end, whose ranges are set below.
      for (int node = 1; node < in.nodes; ++node) {
        const auto& w = in.window[static_cast<size_t>(node)];
        timeDim.CumulVar(manager.NodeToIndex(node)).SetRange(w.first, std::min(w.second, in.horizon));
      }
      const auto& w = in.window[0];
      for (int v = 0; v < in.vehicles; ++v) {
        if (in.fixedStart)
          timeDim.CumulVar(model.Start(v)).SetRange(w.first, w.first);
        else
          timeDim.CumulVar(model.Start(v)).SetRange(w.first, std::min(w.second, in.horizon));
        const auto& e = in.endWindow ? *in.endWindow : w;
        timeDim.CumulVar(model.End(v)).SetRange(e.first, std::min(e.second, in.horizon));
      }
      // All ends are minimized before any start is maximized. checkAssignment fixes its expected
      // values in the same order.
      if (in.finalizers) {
        for (int v = 0; v < in.vehicles; ++v) model.AddVariableMinimizedByFinalizer(timeDim.CumulVar(model.End(v)));
        if (!in.fixedStart)
          for (int v = 0; v < in.vehicles; ++v) model.AddVariableMaximizedByFinalizer(timeDim.CumulVar(model.Start(v)));
      }
    }
  }
  const int demand = model.RegisterUnaryTransitCallback(
      [instance, m](int64_t a) { return instance->demand[static_cast<size_t>(m->IndexToNode(a))]; });
  model.AddDimensionWithVehicleCapacity(demand, 0, in.capacity, true, "Capacity");
  if (!in.pairs.empty()) {
    // Precedence within a pair is stated on distance cumuls, so pairs need this dimension even
    // without a distance limit. Its capacity is then one that cannot bind. With a limit, the
    // dimension added earlier is used.
    if (!in.maxDist) model.AddDimension(distance, 0, sumOfRowMaxima(in.dist), true, "Dist");
    RoutingDimension& distDim = model.GetDimensionOrDie("Dist");
    Solver& solver = model.solver();
    for (size_t k = 0; k < in.pairs.size(); ++k) {
      const int64_t p = manager.NodeToIndex(in.pairs[k].first), d = manager.NodeToIndex(in.pairs[k].second);
      model.AddPickupAndDelivery(p, d);
      // Declaring the pair is followed by its constraints: one vehicle for both, and the pickup's
      // distance cumul not above the delivery's.
      solver.AddEquality(model.VehicleVar(p), model.VehicleVar(d));
      solver.AddLessOrEqual(distDim.CumulVar(p), distDim.CumulVar(d));
      if (k < in.rideLimit.size() && in.rideLimit[k]) {
        // Ride limits require an instance with travel times, because the time dimension exists
        // only then.
        RoutingDimension& timeDim = model.GetDimensionOrDie("Time");
        solver.AddDifferenceAtMost(timeDim.CumulVar(d), timeDim.CumulVar(p),
                                   *in.rideLimit[k] + in.service[static_cast<size_t>(in.pairs[k].first)]);
      }
    }
  }
  return built;
}

NodeRoutes routesOf(const Built& built, const Assignment& assignment) {
  NodeRoutes routes;
  const RoutingModel& model = *built.model;
  for (int v = 0; v < built.manager->num_vehicles(); ++v) {
    std::vector<int> route;
    int64_t index = model.Start(v);
    int guard = 0;
    // The guard ends the walk if the next values form a cycle that never reaches the vehicle's
    // end.
    while (!model.IsEnd(index) && guard++ <= built.manager->num_indices()) {
      route.push_back(built.manager->IndexToNode(index));
      index = assignment.Value(model.NextVar(index));
    }
    route.push_back(built.manager->IndexToNode(index));
    routes.push_back(route);
  }
  return routes;
}

// One infeasible route makes the whole result empty. Routes are matched to vehicles by position,
// as capacities differ. Whether each customer appears exactly once is not looked at here;
// checkAssignment counts that itself.
std::optional<int64_t> routesCost(const Instance& in, const NodeRoutes& routes) {
  int64_t total = 0;
  for (int v = 0; v < in.vehicles; ++v) {
    const std::vector<int>& route = routes[static_cast<size_t>(v)];
    if (!routeFeasible(in, v, route)) return std::nullopt;
    total += routeDistance(in, route);
  }
  return total;
}

// Returns an empty string when everything agrees, otherwise all the differences found in the stage
// that failed: first structure, feasibility and cost, then the cumul values.
std::string checkAssignment(const Instance& in, const Built& built, const Assignment& assignment) {
  std::ostringstream problems;
  const NodeRoutes routes = routesOf(built, assignment);
  std::vector<int> seen(static_cast<size_t>(in.nodes), 0);
  int used = 0;
  for (int v = 0; v < in.vehicles; ++v) {
    const auto& route = routes[static_cast<size_t>(v)];
    if (route.front() != 0 || route.back() != 0) problems << "route " << v << " does not start and end at the depot; ";
    for (size_t k = 1; k + 1 < route.size(); ++k) ++seen[static_cast<size_t>(route[k])];
    if (route.size() > 2) ++used;
    // A route with no customers has two entries, so more than two means that the vehicle is used.
    if (built.model->IsVehicleUsed(assignment, v) != (route.size() > 2))
      problems << "IsVehicleUsed wrong for " << v << "; ";
    int64_t index = built.model->Start(v);
    while (!built.model->IsEnd(index)) {
      if (assignment.Value(built.model->VehicleVar(index)) != v) problems << "vehicle variable wrong; ";
      index = assignment.Value(built.model->NextVar(index));
    }
  }
  for (int node = 1; node < in.nodes; ++node)
    if (seen[static_cast<size_t>(node)] != 1)
      problems << "node " << node << " visited " << seen[static_cast<size_t>(node)] << " times; ";
  const auto cost = routesCost(in, routes);
  if (!cost)
    problems << "infeasible routes; ";
  else if (*cost != assignment.ObjectiveValue())
    problems << "objective " << assignment.ObjectiveValue() << " but routes cost " << *cost << "; ";
  (void)used;
  // Past this point every route is known to be feasible, so the systems below have solutions and
  // the first results of solve can be used without a test.
  if (!problems.str().empty()) return problems.str();
  // Min values: earliest cumuls after the finalizers (end as early as possible, then start as late as possible).
  for (int v = 0; v < in.vehicles; ++v) {
    const auto& route = routes[static_cast<size_t>(v)];
    std::vector<int64_t> indices;
    int64_t index = built.model->Start(v);
    while (!built.model->IsEnd(index)) {
      indices.push_back(index);
      index = assignment.Value(built.model->NextVar(index));
    }
    indices.push_back(index);
    for (Dim dim : dimsOf(in)) {
      DifferenceSystem sys;
      routeSystem(in, v, route, dim, sys);
      std::vector<int64_t> x;
      const int last = static_cast<int>(route.size()) - 1;
      if (dim == Dim::Time && !in.window.empty() && in.finalizers) {
        // The finalizers are imitated by pinning: the end gets its least value, then the start
        // gets the greatest value that still allows that end. If the earliest end is 90 and a
        // start as late as 15 reaches it, both are fixed before the other cumuls are computed.
        sys.solve(false, x);
        sys.lo[static_cast<size_t>(last)] = sys.hi[static_cast<size_t>(last)] = x[static_cast<size_t>(last)];
        if (!in.fixedStart) {
          sys.solve(true, x);
          sys.lo[0] = sys.hi[0] = x[0];
        }
      }
      // With the pins in place, the least solution gives the expected minimum of every position at
      // once.
      sys.solve(false, x);
      const char* name = dim == Dim::Dist ? "Dist" : dim == Dim::Time ? "Time" : "Capacity";
      RoutingDimension& dimension = built.model->GetDimensionOrDie(name);
      // indices and route were both read from the vehicle's start onwards, so position k means the
      // same visit in each.
      for (size_t k = 0; k < route.size(); ++k) {
        const int64_t got = assignment.Min(dimension.CumulVar(indices[k]));
        if (got != x[k])
          problems << name << " Min of vehicle " << v << " position " << k << " is " << got << ", expected " << x[k]
                   << "; ";
      }
    }
  }
  return problems.str();
}

std::optional<int64_t> bruteForce(const Instance& in) {
  // Per vehicle, the cheapest feasible route over every set of customers (all orders tried),
  // then the best split of all customers into one such set per vehicle.
  const int n = in.nodes - 1;
  // Bit c - 1 of a mask stands for customer c. The tables double with each customer, and all
  // orders are tried, so this suits only small instances.
  const size_t subsets = size_t{1} << n;
  // Two of these would overflow when added, which is why both terms are compared with it before
  // the sum below.
  constexpr int64_t kNone = int64_t{1} << 62;
  std::vector<std::vector<int64_t>> bestRoute(static_cast<size_t>(in.vehicles), std::vector<int64_t>(subsets, kNone));
  std::vector<int> pickupOf(static_cast<size_t>(in.nodes), -1);
  for (const auto& [p, d] : in.pairs) pickupOf[static_cast<size_t>(d)] = p;
  for (int v = 0; v < in.vehicles; ++v) {
    std::vector<int> route{0};
    std::vector<int64_t>& table = bestRoute[static_cast<size_t>(v)];
    // A depth-first walk over all visiting orders. The lambda receives itself as `self` in order
    // to recurse, and `route` is restored after each call.
    auto visit = [&](auto&& self, size_t mask) -> void {
      if (!routeFeasible(in, v, route, true)) return;  // no continuation can be feasible
      route.push_back(0);
      // Different orders of one set share a mask, so the table keeps the cheapest. Mask 0 is the
      // unused vehicle at cost 0.
      if (routeFeasible(in, v, route)) table[mask] = std::min(table[mask], routeDistance(in, route));
      route.pop_back();
      for (int c = 1; c <= n; ++c) {
        if (mask & (size_t{1} << (c - 1))) continue;
        const int pickup = pickupOf[static_cast<size_t>(c)];
        if (pickup >= 0 && !(mask & (size_t{1} << (pickup - 1)))) continue;  // a delivery before its pickup
        route.push_back(c);
        self(self, mask | (size_t{1} << (c - 1)));
        route.pop_back();
      }
    };
    visit(visit, 0);
  }
  std::vector<int64_t> next(subsets, kNone), current(subsets, kNone);
  next[0] = 0;
  // Before each round, next[mask] is the least cost of serving mask with the vehicles after v.
  // With no vehicles left, only the empty set can be served, so next starts with 0 there alone.
  for (int v = in.vehicles - 1; v >= 0; --v) {
    const std::vector<int64_t>& table = bestRoute[static_cast<size_t>(v)];
    for (size_t mask = 0; mask < subsets; ++mask) {
      int64_t value = kNone;
      // Steps through every subset of mask in falling order: for binary 101 these are 101, 100,
      // 001 and 000. The loop ends inside the body because 0 itself must be tried, and subtracting
      // 1 from it would wrap around.
      for (size_t sub = mask;; sub = (sub - 1) & mask) {
        if (table[sub] < kNone && next[mask ^ sub] < kNone) value = std::min(value, table[sub] + next[mask ^ sub]);
        if (sub == 0) break;
      }
      current[mask] = value;
    }
    // The old values left in current do no harm, as the next round overwrites every entry.
    std::swap(next, current);
  }
  if (next[subsets - 1] >= kNone) return std::nullopt;
  return next[subsets - 1];
}

// Test names in GoogleTest take letters and digits, so all else is dropped: "route lengths"
// becomes "routelengths". Texts that differ only in dropped characters would give the same name.
std::string caseName(const char* text) {
  std::string name;
  for (const char* p = text; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
}

RoutingSearchParameters workBudget(int64_t work) {
  RoutingSearchParameters parameters = DefaultRoutingSearchParameters();
  parameters.work_limit = work;
  return parameters;
}

// Later parts are built from earlier ones, and C++ initializes members in the order the class
// declares them, whatever the order written here. The declarations must therefore keep the problem
// ahead of the costs, checker and solution, and those ahead of the engine.
EngineParts::EngineParts(const Instance& in, uint64_t seed)
    : instance(in),
      built(buildModel(in)),
      problem(compileProblem(*built.model)),
      costs(problem),
      checker(problem),
      budget(workBudget(int64_t{1} << 40)),
      solution(problem, costs),
      engine(solution, checker, budget),
      rng(seed),
      entities(makeEntities(problem)) {}

// Counts the routes that have customers, read from the solution's current state at each call.
int EngineParts::usedRoutes() const {
  int used = 0;
  for (int r = 0; r < solution.numRoutes(); ++r) used += solution.route(r).empty() ? 0 : 1;
  return used;
}

}  // namespace routing::testing
