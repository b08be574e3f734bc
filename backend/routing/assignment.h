#pragma once
// A solution as the models read it: the successor of every index, the vehicle of
// every index, and per dimension the smallest cumul of every index.
#include <cstdint>
#include <vector>

#include "routing/variables.h"

namespace routing {

class Assignment {
 public:
  // Sum of the arc costs of all routes plus the fixed cost of every used vehicle.
  int64_t ObjectiveValue() const { return objective_; }
  // The successor of an index. Throws RoutingError for a route end or an index out of range.
  int64_t Value(NextVariable var) const;
  // The vehicle that visits an index.
  int64_t Value(VehicleVariable var) const;
  // The earliest time (smallest cumul) of an index that its route allows under the
  // windows, slack bounds, spans and cumul constraints of the dimension, after the
  // finalizers fixed route starts and ends. Throws RoutingError for a dimension of another model.
  int64_t Min(CumulVariable var) const;

  // Filled by the engine.
  struct DimensionValues {
    const RoutingDimension* dimension;  // the dimension these values belong to
    std::vector<int64_t> mins;          // per index
  };
  Assignment(int64_t objective, std::vector<int64_t> next, std::vector<int64_t> vehicle,
             std::vector<DimensionValues> cumuls);

 private:
  int64_t objective_;
  std::vector<int64_t> next_;     // per index; -1 at route ends
  std::vector<int64_t> vehicle_;  // per index
  std::vector<DimensionValues> cumuls_;
};

}  // namespace routing
