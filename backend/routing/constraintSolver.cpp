#include "routing/constraintSolver.h"

#include "routing/errors.h"

namespace routing {

void Solver::AddEquality(VehicleVariable a, VehicleVariable b) { sameVehicle_.push_back({a.index(), b.index()}); }

void Solver::AddLessOrEqual(CumulVariable a, CumulVariable b) {
  if (a.dimension() == nullptr || a.dimension() != b.dimension())
    throw RoutingError("cumul constraint between two dimensions");
  lessOrEqual_.push_back({a.dimension(), a.index(), b.index()});
}

void Solver::AddDifferenceAtMost(CumulVariable a, CumulVariable b, int64_t limit) {
  if (a.dimension() == nullptr || a.dimension() != b.dimension())
    throw RoutingError("cumul constraint between two dimensions");
  differences_.push_back({a.dimension(), a.index(), b.index(), limit});
}

}  // namespace routing
