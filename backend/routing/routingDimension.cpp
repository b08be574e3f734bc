/*
 * Holds the limits of one accumulated quantity: a cumul range per index and a span bound per
 * vehicle, both wide open at first. CumulVar hands out a handle that points back here, and its
 * SetRange narrows the stored range through restrict. Nothing is propagated or solved here; the
 * engine reads the limits later.
 */
#include "routing/routingDimension.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "routing/errors.h"

namespace routing {

// spans_ is sized from the member capacities_, not the moved-from parameter, so capacities_ must
// stay declared before spans_.
RoutingDimension::RoutingDimension(std::string name, int evaluator, int64_t slackMax, std::vector<int64_t> capacities,
                                   bool fixStartCumulToZero, int numIndices)
    : name_(std::move(name)),
      evaluator_(evaluator),
      slackMax_(slackMax),
      capacities_(std::move(capacities)),
      fixStartCumulToZero_(fixStartCumulToZero),
      ranges_(static_cast<size_t>(numIndices),
              Range{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}),
      spans_(capacities_.size(), std::numeric_limits<int64_t>::max()) {}

CumulVariable RoutingDimension::CumulVar(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(ranges_.size()))
    throw RoutingError("index " + std::to_string(index) + " out of range in dimension " + name_);
  return CumulVariable(this, index);
}

void RoutingDimension::SetSpanUpperBoundForVehicle(int64_t upperBound, int vehicle) {
  if (vehicle < 0 || vehicle >= static_cast<int>(spans_.size()))
    throw RoutingError("vehicle " + std::to_string(vehicle) + " out of range in dimension " + name_);
  spans_[static_cast<size_t>(vehicle)] = upperBound;
}

// Intersects with the earlier range: [0, 50] then [10, 80] leaves [10, 50]. Crossed bounds such as
// (30, 20) are stored without an error.
void RoutingDimension::restrict(int64_t index, int64_t lo, int64_t hi) {
  if (index < 0 || index >= static_cast<int64_t>(ranges_.size()))
    throw RoutingError("index " + std::to_string(index) + " out of range in dimension " + name_);
  Range& range = ranges_[static_cast<size_t>(index)];
  range.lo = std::max(range.lo, lo);
  range.hi = std::min(range.hi, hi);
}

void CumulVariable::SetRange(int64_t lo, int64_t hi) {
  if (dimension_ == nullptr) throw RoutingError("cumul variable without dimension");
  dimension_->restrict(index_, lo, hi);
}

}  // namespace routing
