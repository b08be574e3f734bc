#include "pyCarvanta/contLocation/enclosingCap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "pyCarvanta/contLocation/testPoints.h"

namespace pyCarvanta::contLocation {
namespace {

using test::at;
using test::pointsAt;
constexpr double kPi = std::numbers::pi;

bool holdsAll(const Cap& cap, const Points& A) {
  for (Eigen::Index j = 0; j < A.rows(); ++j) {
    if (!inCap(cap, A.row(j).transpose())) return false;
  }
  return true;
}

TEST(EnclosingCapTest, EdgeCases) {
  struct Case {
    const char* name;
    Points A;
    Vec3 centre;
    double angle;
  };
  const Case cases[] = {
      {"one point", pointsAt({{20, 30}}), at(20, 30), 0.0},
      {"two points on the equator", pointsAt({{0, 0}, {0, 90}}), at(0, 45), kPi / 4},
      {"copies of one point", pointsAt({{-5, 7}, {-5, 7}, {-5, 7}, {-5, 7}, {-5, 7}}), at(-5, 7), 0.0},
      {"a copy beside a distinct point", pointsAt({{0, 0}, {0, 0}, {0, 90}}), at(0, 45), kPi / 4},
      {"equator at 0, 120 and -120 gives a polar cap", pointsAt({{0, 0}, {0, 120}, {0, -120}}), Vec3(0, 0, 1), kPi / 2},
      {"a triangle's circumscribed cap", pointsAt({{0, -10}, {0, 10}, {10, 0}, {2, 1}}), Vec3::Zero(), -1},
      // Three distinct points about 5 m apart: their normal is shorter than
      // kEps, yet the cap must go through all three, 2.885 m around.
      {"a triangle of a few metres",
       pointsAt({{50.0000248, 10.0000119}, {49.9999810, 10.0000274}, {49.9999942, 9.9999606}}), Vec3::Zero(), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cap cap = enclosingCap(c.A);
    EXPECT_TRUE(holdsAll(cap, c.A));
    if (c.angle < 0) continue;
    // The polar cap's centre may be either pole only up to the orientation
    // rule; with these points it faces the first point visited, so compare
    // the axis.
    EXPECT_NEAR(std::abs(cap.centre.dot(c.centre)), 1.0, 1e-12);
    EXPECT_NEAR(cap.angle, c.angle, 1e-12);
  }
}

TEST(EnclosingCapTest, CapOfThreePointsFacesTheFirstAndFallsBackOnPairs) {
  // Whichever way the plane's normal points, the centre faces the first point.
  const Cap turned = capOf({at(10, 0), at(10, -20), at(10, 20)});
  EXPECT_GE(turned.centre.dot(at(10, 0)), 0.0);
  EXPECT_NEAR(turned.centre.z(), 1.0, 1e-12);
  EXPECT_NEAR(turned.angle, 80 * kPi / 180, 1e-12);
  // Two of the three coincide: the widest pair cap.
  const Cap pairs = capOf({at(0, 0), at(0, 0), at(0, 50)});
  EXPECT_NEAR(pairs.angle, 25 * kPi / 180, 1e-12);
  EXPECT_LT(angle(pairs.centre, at(0, 25)), 1e-12);
}

TEST(EnclosingCapTest, APointJustBeyondTheBoundaryCountsAsInside) {
  const Cap base = enclosingCap(pointsAt({{0, 0}, {0, 90}}));
  const Vec3 beyond =
      expMap(base.centre, (at(0, 90) - base.centre.dot(at(0, 90)) * base.centre).normalized() * (base.angle + 0.5e-12));
  Points withIt(3, 3);
  withIt << at(0, 0).transpose(), at(0, 90).transpose(), beyond.transpose();
  EXPECT_TRUE(inCap(base, beyond));
  const Cap cap = enclosingCap(withIt);
  EXPECT_LT(angle(cap.centre, base.centre), 1e-12);
  EXPECT_NEAR(cap.angle, base.angle, 1e-12);
}

TEST(EnclosingCapTest, RandomSetsAreHeldAndTheCapIsMinimalAndRepeatable) {
  std::mt19937_64 generator(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::array<double, 2>> coordinates;
    const int n = 3 + round * 10;
    for (int j = 0; j < n; ++j) coordinates.push_back({-30 + 60 * unit(generator), 40 + 60 * unit(generator)});
    const Points A = toXyz(coordinates);
    const Cap cap = enclosingCap(A);
    SCOPED_TRACE(round);
    EXPECT_TRUE(holdsAll(cap, A));
    const Cap again = enclosingCap(A);
    EXPECT_EQ(again.centre, cap.centre);
    EXPECT_EQ(again.angle, cap.angle);
    // Minimal: the farthest point lies on the boundary, and moving the
    // centre a little in any direction makes the farthest point farther.
    EXPECT_NEAR(angles(cap.centre, A).maxCoeff(), cap.angle, 1e-12);
    const Vec3 e1 = cap.centre.cross(Vec3(0, 0, 1)).normalized();
    const Vec3 e2 = cap.centre.cross(e1);
    for (int k = 0; k < 16; ++k) {
      const double phi = 2 * kPi * k / 16;
      const Vec3 moved = expMap(cap.centre, 1e-6 * (std::cos(phi) * e1 + std::sin(phi) * e2));
      EXPECT_GT(angles(moved, A).maxCoeff(), cap.angle - 1e-12);
    }
  }
}

TEST(EnclosingCapTest, OutsideOneHemisphereTheCapNeedNotHoldEveryPoint) {
  // The corners of a regular tetrahedron.
  Points A(4, 3);
  A << 1, 1, 1, 1, -1, -1, -1, 1, -1, -1, -1, 1;
  A.rowwise().normalize();
  const Cap cap = enclosingCap(A);
  EXPECT_NEAR(cap.angle, std::acos(1.0 / 3.0), 1e-9);  // about 70.5 degrees
  EXPECT_FALSE(holdsAll(cap, A));
  // Two antipodal points have no midpoint.
  Points antipodal(2, 3);
  antipodal << 1, 0, 0, -1, 0, 0;
  EXPECT_FALSE(std::isfinite(enclosingCap(antipodal).angle));
}

}  // namespace
}  // namespace pyCarvanta::contLocation
