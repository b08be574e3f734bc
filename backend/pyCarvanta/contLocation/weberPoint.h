#pragma once
// The point on the sphere with the smallest sum of weighted angles to a set of
// points: the Weiszfeld iteration carried over to the sphere (each step is
// taken in the tangent plane at the current point and mapped back). A current
// point that coincides with points of the set is tested for optimality and
// left by a shortened step.
#include <optional>

#include "pyCarvanta/contLocation/sphere.h"

namespace pyCarvanta::contLocation {

struct WeberOptions {
  double tol = 1e-10;  // stop when a step moves the point by less than this (radians)
  int maxIter = 1000;
};

// x0 need not be of unit length; without it the start is the normalised
// weighted sum of the points. Points of weight 0 or less exert no pull.
// Reaching maxIter is not an error: the last point is the result.
Vec3 weberPoint(const Points& A, const Weights& w, const std::optional<Vec3>& x0 = std::nullopt,
                const WeberOptions& options = {});

}  // namespace pyCarvanta::contLocation
