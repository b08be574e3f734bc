#pragma once
// Test support: random vehicle-routing instances, a model built from them through the
// public API the way the models build theirs, an independent checker of routes, schedules
// and Min values (Bellman-Ford over an explicit constraint graph), and brute force.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "routing/budget.h"
#include "routing/insertion.h"
#include "routing/moves.h"
#include "routing/routing.h"

namespace routing::testing {

struct Instance {
  int nodes = 0;  // node 0 is the depot
  int vehicles = 1;
  std::vector<std::vector<int64_t>> dist;
  std::vector<std::vector<int64_t>> time;                // empty: no time dimension
  std::vector<int64_t> service;                          // per node, added to the time of leaving it
  std::vector<int64_t> demand;                           // per node; deliveries negative
  std::vector<int64_t> capacity;                         // per vehicle
  std::vector<std::pair<int64_t, int64_t>> window;       // per node; the depot's is used for starts and ends
  std::optional<std::pair<int64_t, int64_t>> endWindow;  // with windows: the ends' own window
  int64_t horizon = 1000;
  int64_t slackMax = 1000;
  std::optional<int64_t> maxTime;  // span bound per vehicle
  std::optional<int64_t> maxDist;  // "Dist" dimension capacity
  int64_t fixedCost = 0;
  bool fixedStart = false;
  bool finalizers = true;
  std::vector<std::pair<int, int>> pairs;
  std::vector<std::optional<int64_t>> rideLimit;  // per pair: time(d) - time(p) <= limit
};

struct Shape {
  int customers = 6;
  int vehicles = 2;
  bool windows = false;
  bool slack = false;  // a small slack max
  bool span = false;
  bool pairs = false;
  bool ride = false;
  bool maxDist = false;
  bool fixedCost = false;
  bool asymmetric = false;
};

Instance randomInstance(uint64_t seed, const Shape& shape);

// The model of an instance, with its manager; dimensions "Dist", "Time", "Capacity".
struct Built {
  std::unique_ptr<RoutingIndexManager> manager;
  std::unique_ptr<RoutingModel> model;
};
Built buildModel(const Instance& instance);

// Routes as node lists, depot included at both ends, per vehicle.
using NodeRoutes = std::vector<std::vector<int>>;
NodeRoutes routesOf(const Built& built, const Assignment& assignment);

// Independent checks. Returns an empty text when the assignment is a feasible solution
// whose objective and Min values are what the instance says, else what is wrong.
std::string checkAssignment(const Instance& instance, const Built& built, const Assignment& assignment);

// The cost of routes (arc distances plus the fixed cost per used vehicle), or nullopt when
// infeasible; by the independent checker.
std::optional<int64_t> routesCost(const Instance& instance, const NodeRoutes& routes);

// The optimum over all assignments of customers to vehicle routes; nullopt when infeasible.
std::optional<int64_t> bruteForce(const Instance& instance);

// A case's name as a test name: its letters and digits.
std::string caseName(const char* text);

// The default search parameters, ended by a work budget (so a solve repeats).
RoutingSearchParameters workBudget(int64_t work);

// The search engine's parts on one instance, with an unlimited work budget and no routes yet.
struct EngineParts {
  EngineParts(const Instance& in, uint64_t seed);
  int usedRoutes() const;

  Instance instance;
  Built built;
  Problem problem;
  CostModel costs;
  RouteChecker checker;
  Budget budget;
  Solution solution;
  MoveEngine engine;
  Rng rng;
  std::vector<Entity> entities;
};

}  // namespace routing::testing
