#pragma once
// The flat problem that the search works on: dense matrices filled once from the
// callbacks, per dimension its transits, slack, capacities, cumul ranges and spans,
// the pairs and their cumul constraints, and vehicle classes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "routing/saturating.h"

namespace routing {

class RoutingDimension;
class RoutingModel;

struct DimensionData {
  const RoutingDimension* source = nullptr;
  std::string name;
  bool unary = false;
  std::vector<int64_t> transit;  // by node: n * n entries, or n for a unary callback
  int numNodes = 0;
  int64_t slackMax = 0;
  std::vector<int64_t> capacity;  // per vehicle
  bool uniformCapacity = true;    // then the capacity is part of every range
  std::vector<int64_t> lo, hi;    // per index: cumul range, within [0, capacity]
  std::vector<int64_t> span;      // per vehicle; kInt64Max = none
  bool nonNegativeTransits = true;
  bool checked = true;  // false when no route can violate it (it is then only read out)

  int64_t transitByNode(int fromNode, int toNode) const {
    return unary ? transit[static_cast<size_t>(fromNode)]
                 : transit[static_cast<size_t>(fromNode) * static_cast<size_t>(numNodes) + static_cast<size_t>(toNode)];
  }
};

struct Problem {
  int numNodes = 0;
  int numIndices = 0;
  int numVehicles = 0;
  std::vector<int> nodeOf;          // per index
  std::vector<int> startOf, endOf;  // per vehicle: the start and end index
  std::vector<int> vehicleOf;       // per index: the vehicle of a start or end index, -1 for a customer
  std::vector<int> customers;       // the indices every solution visits, ascending

  std::vector<int64_t> cost;  // by node (n * n, or n when unary); empty: every arc costs 0
  bool unaryCost = false;
  bool symmetricCost = true;
  int64_t fixedCost = 0;

  std::vector<DimensionData> dims;
  std::vector<int> checkedDims;  // the dimensions that take part in feasibility checks

  // Pairs: both indices on one route; an ordered pair's first index comes first.
  std::vector<int> partner;     // per index, -1 when unpaired
  std::vector<char> pairFirst;  // per index: 1 for the first index of an ordered pair
  std::vector<char> ordered;    // per index: 1 when its pair is ordered
  struct Difference {
    int dim;
    int a, b;
    int64_t limit;  // cumul(a) - cumul(b) <= limit
  };
  std::vector<Difference> differences;
  std::vector<char> hasDifference;              // per index
  std::vector<std::vector<int>> differencesOf;  // per index: the differences that name it

  struct Finalizer {
    int dim;
    int index;  // a route start or end
    bool minimize;
  };
  std::vector<Finalizer> finalizers;

  std::vector<int> vehicleClass;  // per vehicle; equal classes are interchangeable
  int numClasses = 0;
  bool emptyRange = false;  // a cumul range is empty: nothing is feasible

  // Per vehicle, 1 when its start joined straight to its end breaks a constraint (the
  // dimensions hold on that arc too): every solution uses such a vehicle. Empty: none.
  std::vector<char> mustUse;
  int mustUseCount = 0;

  bool isEndpoint(int index) const { return vehicleOf[static_cast<size_t>(index)] >= 0; }
  bool mustUseVehicle(int vehicle) const { return !mustUse.empty() && mustUse[static_cast<size_t>(vehicle)] != 0; }
  int64_t arcCost(int from, int to) const {
    if (cost.empty()) return 0;
    const size_t a = static_cast<size_t>(nodeOf[static_cast<size_t>(from)]);
    if (unaryCost) return cost[a];
    return cost[a * static_cast<size_t>(numNodes) + static_cast<size_t>(nodeOf[static_cast<size_t>(to)])];
  }
  int64_t transit(int dim, int from, int to) const {
    return dims[static_cast<size_t>(dim)].transitByNode(nodeOf[static_cast<size_t>(from)],
                                                        nodeOf[static_cast<size_t>(to)]);
  }
  // The fewest routes that the loads allow: on every dimension that sums a value per visit that
  // is never negative, without slack, the customers' total over the largest capacity.
  double fewestRoutes() const {
    double fewest = 1;
    for (const DimensionData& d : dims) {
      if (!d.unary || d.slackMax != 0 || !d.nonNegativeTransits) continue;
      double demand = 0;
      for (int c : customers)
        demand += static_cast<double>(d.transit[static_cast<size_t>(nodeOf[static_cast<size_t>(c)])]);
      const int64_t room = *std::max_element(d.capacity.begin(), d.capacity.end());
      if (room > 0) fewest = std::max(fewest, std::ceil(demand / static_cast<double>(room)));
    }
    return fewest;
  }
  // Some customer's range on the dimension is narrower than its capacity (a time window).
  bool narrowsRanges(const DimensionData& d) const {
    for (int c : customers)
      if (d.lo[static_cast<size_t>(c)] > 0 || d.hi[static_cast<size_t>(c)] < d.capacity.front()) return true;
    return false;
  }
};

// Builds the flat problem; calls every callback once per pair of nodes. Throws
// RoutingError for an inconsistent model and passes on a callback's exception.
Problem compileProblem(const RoutingModel& model);

}  // namespace routing
