#pragma once
// The smallest spherical cap that holds a set of points (Welzl's incremental
// algorithm over a seeded pseudo-random order). The points must lie within one
// open hemisphere; then the cap is unique and does not depend on the order,
// apart from rounding.
#include <vector>

#include "pyCarvanta/contLocation/sphere.h"

namespace pyCarvanta::contLocation {

struct Cap {
  Vec3 centre;
  double angle;  // angular radius in radians
};

// A point lies in the cap when its angle to the centre is at most the
// radius plus kEps.
bool inCap(const Cap& cap, const Vec3& p);

// The smallest cap with one, two or three points on its boundary. Three
// points of which two coincide give the widest of their pair caps (first pair
// among equals); otherwise the centre is the normal of their plane, turned
// towards the first point (for three distinct points metres apart, whose
// normal is too short to be read, the circle through them in the tangent
// plane).
Cap capOf(const std::vector<Vec3>& points);

// The smallest cap that holds every row of A (A has at least one row). Each
// call draws its own visiting order from a generator seeded with 0, so equal
// input gives an equal result.
Cap enclosingCap(const Points& A);

}  // namespace pyCarvanta::contLocation
