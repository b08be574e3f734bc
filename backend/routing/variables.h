#pragma once
// Handles of the variables that models name: the successor and the vehicle of a
// routing index, and the cumul of an index on a dimension. They are small values
// that refer to their model; they stay valid as long as the model lives.
#include <cstdint>

namespace routing {

class RoutingDimension;

// Next(index): the index visited after index (not defined for route ends).
class NextVariable {
 public:
  explicit NextVariable(int64_t index) : index_(index) {}
  int64_t index() const { return index_; }

 private:
  int64_t index_;
};

// Vehicle(index): the vehicle whose route visits index.
class VehicleVariable {
 public:
  explicit VehicleVariable(int64_t index) : index_(index) {}
  int64_t index() const { return index_; }

 private:
  int64_t index_;
};

// Cumul(index) on one dimension.
class CumulVariable {
 public:
  CumulVariable(RoutingDimension* dimension, int64_t index) : dimension_(dimension), index_(index) {}
  // Restricts the cumul to [lo, hi], intersected with any earlier range. An empty
  // range is accepted here and makes the model infeasible (the solve returns no solution).
  void SetRange(int64_t lo, int64_t hi);
  RoutingDimension* dimension() const { return dimension_; }
  int64_t index() const { return index_; }

 private:
  RoutingDimension* dimension_;
  int64_t index_;
};

}  // namespace routing
