#pragma once
// Small helpers of the geometry tests: points from [lat, lon] in degrees.
#include <initializer_list>

#include "pyCarvanta/contLocation/sphere.h"

namespace pyCarvanta::contLocation::test {

inline Vec3 at(double lat, double lon) { return toXyz({{lat, lon}}).row(0).transpose(); }

inline Points pointsAt(std::initializer_list<std::array<double, 2>> coordinates) {
  return toXyz(std::vector<std::array<double, 2>>(coordinates));
}

inline Weights weightsOf(std::initializer_list<double> values) {
  Weights w(static_cast<Eigen::Index>(values.size()));
  Eigen::Index j = 0;
  for (const double value : values) w[j++] = value;
  return w;
}

}  // namespace pyCarvanta::contLocation::test
