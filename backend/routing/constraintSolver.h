#pragma once
// The typed constraints that models post between two indices (RoutingModel::solver()).
// Only these three shapes exist. The two indices of a cumul constraint must be a pair
// (AddPickupAndDelivery or AddEquality of their vehicles); the solve refuses others.
#include <cstdint>
#include <vector>

#include "routing/variables.h"

namespace routing {

class Solver {
 public:
  // Vehicle(a) == Vehicle(b): one route visits both.
  void AddEquality(VehicleVariable a, VehicleVariable b);
  // cumul(a) <= cumul(b) on one dimension; a is also visited before b on the route.
  void AddLessOrEqual(CumulVariable a, CumulVariable b);
  // cumul(a) - cumul(b) <= limit on one dimension.
  void AddDifferenceAtMost(CumulVariable a, CumulVariable b, int64_t limit);

  // Read by the engine when it compiles the model.
  struct SameVehicle {
    int64_t a, b;
  };
  struct CumulLessOrEqual {
    const RoutingDimension* dimension;
    int64_t a, b;
  };
  struct CumulDifference {
    const RoutingDimension* dimension;
    int64_t a, b, limit;
  };
  const std::vector<SameVehicle>& sameVehicle() const { return sameVehicle_; }
  const std::vector<CumulLessOrEqual>& lessOrEqual() const { return lessOrEqual_; }
  const std::vector<CumulDifference>& differences() const { return differences_; }

 private:
  std::vector<SameVehicle> sameVehicle_;
  std::vector<CumulLessOrEqual> lessOrEqual_;
  std::vector<CumulDifference> differences_;
};

}  // namespace routing
