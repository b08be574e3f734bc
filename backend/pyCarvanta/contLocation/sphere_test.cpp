/*
 * Checks the sphere geometry on axes, poles and antipodes, where rounding or an undefined
 * direction matters most, and on round trips through toLatLon and expMap. Exact comparisons are
 * used where the result must come out to the last bit, narrow tolerances elsewhere.
 */
#include "pyCarvanta/contLocation/sphere.h"

#include <gtest/gtest.h>

#include <numbers>

#include "pyCarvanta/contLocation/testPoints.h"

namespace pyCarvanta::contLocation {
namespace {

using test::at;
using test::pointsAt;
constexpr double kPi = std::numbers::pi;

TEST(SphereTest, ToXyzPutsTheAxesWhereExpected) {
  struct Case {
    double lat, lon;
    Vec3 expected;
  };
  for (const Case& c : {Case{0, 0, {1, 0, 0}}, Case{0, 90, {0, 1, 0}}, Case{90, 0, {0, 0, 1}}, Case{-90, 0, {0, 0, -1}},
                        Case{0, 180, {-1, 0, 0}}}) {
    SCOPED_TRACE(testing::Message() << c.lat << "/" << c.lon);
    // Not an exact comparison, because the cosine of 90 degrees and the sine of 180 degrees come
    // out near 1e-16 instead of 0.
    EXPECT_LT((at(c.lat, c.lon) - c.expected).norm(), 1e-15);
  }
}

TEST(SphereTest, ToLatLonOfTheAxesAndRoundTrips) {
  struct Case {
    Vec3 x;
    double lat, lon;
  };
  // The inputs include vectors of length 7 and 2, since only the direction may count. At the poles
  // longitude is expected to be 0.
  for (const Case& c : {Case{{0, 0, 1}, 90, 0}, Case{{0, 0, -1}, -90, 0}, Case{{-1, 0, 0}, 0, 180},
                        Case{{0, 0, 7}, 90, 0}, Case{{0, -2, 0}, 0, -90}}) {
    const auto latLon = toLatLon(c.x);
    EXPECT_EQ(latLon[0], c.lat);
    EXPECT_EQ(latLon[1], c.lon);
  }
  // The grid never hits a pole or the 180 degree meridian, where a longitude would be undefined or
  // could change sign.
  for (double lat = -89.5; lat < 90; lat += 17.25) {
    for (double lon = -179.5; lon <= 180; lon += 23.5) {
      const auto latLon = toLatLon(at(lat, lon));
      EXPECT_NEAR(latLon[0], lat, 1e-12);
      EXPECT_NEAR(latLon[1], lon, 1e-12);
    }
  }
}

TEST(SphereTest, AnglesAreExactAtZeroAndPiAndTakeDirections) {
  const Points A = pointsAt({{0, 0}, {0, 180}, {0, 90}, {45, 0}});
  const Eigen::VectorXd row = angles(at(0, 0), A);
  ASSERT_EQ(row.size(), 4);
  EXPECT_EQ(row[0], 0.0);
  // The point at longitude 180 has y near 1.2e-16. That is less than half the spacing of doubles
  // around pi, so the angle still rounds to kPi exactly.
  EXPECT_EQ(row[1], kPi);
  EXPECT_NEAR(row[2], kPi / 2, 1e-15);
  EXPECT_NEAR(row[3], kPi / 4, 1e-15);
  const Eigen::MatrixXd all = angles(pointsAt({{0, 0}, {0, 90}}), A);
  ASSERT_EQ(all.rows(), 2);
  ASSERT_EQ(all.cols(), 4);
  // Row 1 of the first set and column 2 of A are the same point, which also pins down which
  // argument gives the rows.
  EXPECT_EQ(all(1, 2), 0.0);
  EXPECT_NEAR(all(1, 0), kPi / 2, 1e-15);
  // A tiny angle keeps its precision (acos of the dot product would give 0).
  EXPECT_NEAR(angle(at(0, 0), at(0, 1e-7)), 1e-7 * kPi / 180, 1e-22);
  EXPECT_NEAR(angle(Vec3(3, 0, 0), Vec3(0, 0.5, 0.5)), kPi / 2, 1e-15);
  EXPECT_NEAR(angle(Vec3(2, 2, 0), Vec3(0, 0.1, 0)), kPi / 4, 1e-15);
}

TEST(SphereTest, LogMapGivesNoDirectionAtTheSamePointOrTheAntipode) {
  const Vec3 x = at(10, 20);
  const LogMap map = logMap(x, pointsAt({{10, 20}, {-10, -160}, {30, 50}}));
  EXPECT_EQ(map.theta[0], 0.0);
  EXPECT_EQ(map.v.row(0).norm(), 0.0);
  EXPECT_NEAR(map.theta[1], kPi, 1e-7);
  // The antipode keeps its angle of pi but gets no direction, as every direction leads to it.
  EXPECT_EQ(map.v.row(1).norm(), 0.0);
  EXPECT_NEAR(map.v.row(2).norm(), map.theta[2], 1e-15);
  EXPECT_NEAR(map.v.row(2).dot(x), 0.0, 1e-15);
}

TEST(SphereTest, ExpMapOfTheLogMapReturnsEveryPoint) {
  const Vec3 x = at(-35, 140);
  // The set holds x itself, a close neighbour, a pole and (35, -40.5), about 0.4 degrees from the
  // antipode (35, -40), where the direction is hardest to keep.
  const Points A = pointsAt({{-35, 140}, {-34, 141}, {10, -170}, {80, 0}, {35, -40.5}, {-90, 0}});
  const LogMap map = logMap(x, A);
  for (Eigen::Index j = 0; j < A.rows(); ++j) {
    SCOPED_TRACE(j);
    EXPECT_LT((expMap(x, map.v.row(j).transpose()) - A.row(j).transpose()).norm(), 1e-14);
  }
}

TEST(SphereTest, ExpMapOfAVeryShortVectorIsTheSamePoint) {
  const Vec3 x(1.0, 0.0, 0.0);  // used unchanged, not normalised again
  const Vec3 notUnit(2.0, 0.0, 0.0);
  // A vector of length 2 shows that the input is returned untouched; normalising it would give (1,
  // 0, 0).
  EXPECT_EQ(expMap(notUnit, Vec3(0, 9e-13, 0)), notUnit);
  EXPECT_NE(expMap(x, Vec3(0, 2e-12, 0)), x);
  EXPECT_NEAR(angle(expMap(x, Vec3(0, 0.5, 0)), x), 0.5, 1e-15);
}

}  // namespace
}  // namespace pyCarvanta::contLocation
