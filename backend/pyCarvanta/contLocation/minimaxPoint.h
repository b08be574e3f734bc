#pragma once
// The point on the sphere with the smallest largest weighted angle to a set of
// points. With weights that do not differ it is the centre of the smallest
// enclosing cap; otherwise a Nelder-Mead search in the tangent plane at the
// current point, restarted from its best point while a run improves (at most
// 10 runs).
#include <optional>

#include "pyCarvanta/contLocation/sphere.h"

namespace pyCarvanta::contLocation {

// The largest of w[j] times the angle from y to A[j], in radians.
double minimaxValue(const Vec3& y, const Points& A, const Weights& w);

// A has at least one row, all within one hemisphere; the weights are
// non-negative. x0 (any non-zero length) is the start of the search; without
// it the centre of the enclosing cap. tol is the simplex size (radians in the
// tangent plane) at which a run ends.
Vec3 minimaxPoint(const Points& A, const Weights& w, const std::optional<Vec3>& x0 = std::nullopt, double tol = 1e-10);

}  // namespace pyCarvanta::contLocation
