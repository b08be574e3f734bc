#include "routing/assignment.h"

#include <string>
#include <utility>

#include "routing/errors.h"

namespace routing {

Assignment::Assignment(int64_t objective, std::vector<int64_t> next, std::vector<int64_t> vehicle,
                       std::vector<DimensionValues> cumuls)
    : objective_(objective), next_(std::move(next)), vehicle_(std::move(vehicle)), cumuls_(std::move(cumuls)) {}

int64_t Assignment::Value(NextVariable var) const {
  const int64_t index = var.index();
  if (index < 0 || index >= static_cast<int64_t>(next_.size()) || next_[static_cast<size_t>(index)] < 0)
    throw RoutingError("no successor variable for index " + std::to_string(index));
  return next_[static_cast<size_t>(index)];
}

int64_t Assignment::Value(VehicleVariable var) const {
  const int64_t index = var.index();
  if (index < 0 || index >= static_cast<int64_t>(vehicle_.size()))
    throw RoutingError("no vehicle variable for index " + std::to_string(index));
  return vehicle_[static_cast<size_t>(index)];
}

int64_t Assignment::Min(CumulVariable var) const {
  for (const DimensionValues& values : cumuls_) {
    if (values.dimension != var.dimension()) continue;
    const int64_t index = var.index();
    if (index < 0 || index >= static_cast<int64_t>(values.mins.size()))
      throw RoutingError("no cumul variable for index " + std::to_string(index));
    return values.mins[static_cast<size_t>(index)];
  }
  throw RoutingError("cumul variable of a dimension this solution does not know");
}

}  // namespace routing
