#pragma once
// Proofs that a vehicle-routing model has no solution, from bounds that hold
// for every route: a demand no vehicle can carry, a node that even the
// quickest way from the depot reaches after its window closes or from which
// the depot cannot be reached in time, a node whose round trip alone is longer
// than a route may be, a ride that cannot be short enough. Such models get
// their "no solution" at once instead of after the whole search.
//
// The bounds use shortest ways over all nodes, so they hold without the
// triangle inequality; with a negative transit the bound of that kind is not
// used. A false result proves nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pyCarvanta {

struct VrpBoundsInput {
  struct Ride {
    int pickup, delivery;
    std::int64_t limit;  // on time cumul(delivery) - time cumul(pickup)
  };
  int nodes = 0;
  int depot = 0;
  std::function<std::int64_t(int)> demand;  // per node; may throw for a missing entry
  std::vector<std::int64_t> capacities;     // per vehicle
  // Route length: the distance of an arc and the limit of a route (both or neither).
  std::function<std::int64_t(int, int)> distance;
  std::optional<std::int64_t> maxDist;
  // Time: the transit of an arc (service at the tail plus travel), the cumul
  // capacity, the span limit, the windows ([open, close] per node, the depot's
  // for route starts and ends) and the ride limits.
  std::function<std::int64_t(int, int)> time;
  std::int64_t horizon = 0;
  std::optional<std::int64_t> maxTime;
  const std::vector<std::vector<std::int64_t>>* windows = nullptr;
  bool fixedStart = false;
  std::vector<Ride> rides;
};

bool isProvenInfeasible(const VrpBoundsInput& in);

}  // namespace pyCarvanta
