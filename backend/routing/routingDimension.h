#pragma once
// A dimension: a quantity accumulated along every route (distance, time, load).
// cumul(next(i)) = cumul(i) + transit(i, next(i)) + slack(i), with the slack of i
// in [0, slackMax]; every cumul lies in [0, capacity of the route's vehicle] and in
// the range its CumulVar was given; a span bound limits cumul(end) - cumul(start).
// Dimensions add no cost.
#include <cstdint>
#include <string>
#include <vector>

#include "routing/variables.h"

namespace routing {

class RoutingDimension {
 public:
  RoutingDimension(std::string name, int evaluator, int64_t slackMax, std::vector<int64_t> capacities,
                   bool fixStartCumulToZero, int numIndices);
  RoutingDimension(const RoutingDimension&) = delete;
  RoutingDimension& operator=(const RoutingDimension&) = delete;

  // The cumul of a routing index (0 .. number of indices - 1; route ends included).
  // Throws RoutingError for an index outside that range.
  CumulVariable CumulVar(int64_t index);
  // cumul(End(vehicle)) - cumul(Start(vehicle)) <= upperBound.
  void SetSpanUpperBoundForVehicle(int64_t upperBound, int vehicle);

  const std::string& name() const { return name_; }

  // Read by the engine when it compiles the model.
  struct Range {
    int64_t lo;
    int64_t hi;
  };
  int evaluator() const { return evaluator_; }
  int64_t slackMax() const { return slackMax_; }
  const std::vector<int64_t>& capacities() const { return capacities_; }
  bool fixStartCumulToZero() const { return fixStartCumulToZero_; }
  const std::vector<Range>& cumulRanges() const { return ranges_; }
  const std::vector<int64_t>& spanUpperBounds() const { return spans_; }

 private:
  friend class CumulVariable;
  void restrict(int64_t index, int64_t lo, int64_t hi);

  std::string name_;
  int evaluator_;
  int64_t slackMax_;
  std::vector<int64_t> capacities_;
  bool fixStartCumulToZero_;
  std::vector<Range> ranges_;   // per index
  std::vector<int64_t> spans_;  // per vehicle
};

}  // namespace routing
