/*
 * Turns the routes of a finished search into the assignment handed to the caller. The routes are
 * first moved to canonical vehicles, and everything after that reads the moved routes, so
 * successors, vehicles and cumuls agree with one another. Costs are summed along the arcs, then
 * each dimension is scheduled route by route, with its finalizers applied before the cumuls are
 * taken. A route without a schedule raises an exception instead of giving a partial result.
 */
#include "routing/readout.h"

#include <stdexcept>

#include "routing/costModel.h"
#include "routing/schedule.h"

namespace routing {

// With three vehicles of one class and customers only on 1 and 2, those routes move to 0 and 1,
// and 2 becomes empty. Only the first and last index change, as they belong to the vehicle.
std::vector<std::vector<int>> canonicalRoutes(const Problem& p, const std::vector<std::vector<int>>& routes) {
  std::vector<std::vector<int>> result(static_cast<size_t>(p.numVehicles));
  std::vector<std::vector<int>> vehiclesOfClass(static_cast<size_t>(p.numClasses));
  for (int v = 0; v < p.numVehicles; ++v)
    vehiclesOfClass[static_cast<size_t>(p.vehicleClass[static_cast<size_t>(v)])].push_back(v);
  std::vector<size_t> nextOfClass(static_cast<size_t>(p.numClasses), 0);
  for (int v = 0; v < p.numVehicles; ++v) {
    const std::vector<int>& route = routes[static_cast<size_t>(v)];
    if (route.size() <= 2) continue;
    const size_t c = static_cast<size_t>(p.vehicleClass[static_cast<size_t>(v)]);
    const int target = vehiclesOfClass[c][nextOfClass[c]++];
    std::vector<int> moved = route;
    moved.front() = p.startOf[static_cast<size_t>(target)];
    moved.back() = p.endOf[static_cast<size_t>(target)];
    result[static_cast<size_t>(target)] = std::move(moved);
  }
  // Moved routes have at least three visits, so an empty entry marks a vehicle that received none.
  for (int v = 0; v < p.numVehicles; ++v)
    if (result[static_cast<size_t>(v)].empty())
      result[static_cast<size_t>(v)] = {p.startOf[static_cast<size_t>(v)], p.endOf[static_cast<size_t>(v)]};
  return result;
}

std::unique_ptr<Assignment> readOut(const Problem& p, const std::vector<std::vector<int>>& given) {
  const std::vector<std::vector<int>> routes = canonicalRoutes(p, given);
  const size_t n = static_cast<size_t>(p.numIndices);
  // A route's end index keeps -1 as its successor.
  std::vector<int64_t> next(n, -1), vehicle(n, -1);
  CostModel costs(p);
  Wide objective = 0;
  for (int v = 0; v < p.numVehicles; ++v) {
    const std::vector<int>& route = routes[static_cast<size_t>(v)];
    for (size_t k = 0; k < route.size(); ++k) {
      vehicle[static_cast<size_t>(route[k])] = v;
      if (k + 1 < route.size()) {
        next[static_cast<size_t>(route[k])] = route[k + 1];
        objective += costs.trueArc(route[k], route[k + 1]);
      }
    }
  }
  std::vector<Assignment::DimensionValues> cumuls;
  std::vector<int> positions(n, -1);
  std::vector<int64_t> values;
  for (size_t dim = 0; dim < p.dims.size(); ++dim) {
    Assignment::DimensionValues dimension{p.dims[dim].source, std::vector<int64_t>(n, 0)};
    // The finalizers of this dimension per vehicle, in their order (one pass, not one per vehicle).
    std::vector<std::vector<const Problem::Finalizer*>> finalizersOf(static_cast<size_t>(p.numVehicles));
    for (const Problem::Finalizer& f : p.finalizers)
      if (f.dim == static_cast<int>(dim))
        finalizersOf[static_cast<size_t>(p.vehicleOf[static_cast<size_t>(f.index)])].push_back(&f);
    for (int v = 0; v < p.numVehicles; ++v) {
      const std::vector<int>& route = routes[static_cast<size_t>(v)];
      RouteSchedule schedule(p, static_cast<int>(dim), v, route, positions);
      // Order matters: each fixed value narrows what the later finalizers, and the final least
      // schedule, can still choose.
      for (const Problem::Finalizer* finalizer : finalizersOf[static_cast<size_t>(v)]) {
        const Problem::Finalizer& f = *finalizer;
        // A finalizer names a start or end index, and canonical routes carry their own vehicle's,
        // so anything but the front is the last position.
        const int position = f.index == route.front() ? 0 : static_cast<int>(route.size()) - 1;
        const bool ok = f.minimize ? schedule.least(values) : schedule.greatest(values);
        if (!ok) throw std::logic_error("routing engine: read-out of an infeasible route");
        schedule.fix(position, values[static_cast<size_t>(position)]);
      }
      // Solved again even without finalizers, since values may be left over from another route or
      // from a greatest schedule.
      if (!schedule.least(values)) throw std::logic_error("routing engine: read-out of an infeasible route");
      for (size_t k = 0; k < route.size(); ++k) dimension.mins[static_cast<size_t>(route[k])] = values[k];
    }
    cumuls.push_back(std::move(dimension));
  }
  return std::make_unique<Assignment>(clampToInt64(objective), std::move(next), std::move(vehicle), std::move(cumuls));
}

}  // namespace routing
