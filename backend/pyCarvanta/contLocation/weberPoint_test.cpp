/*
 * Checks weberPoint against cases with a known answer, against the balance of directions at the
 * optimum, and against a separate grid search on random points. weberValue is the sum being
 * minimised and serves as the yardstick for that search. Iteration limits of 0 and 1 expose the
 * start point and a single step.
 */
#include "pyCarvanta/contLocation/weberPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "pyCarvanta/contLocation/testPoints.h"

namespace pyCarvanta::contLocation {
namespace {

using test::at;
using test::pointsAt;
using test::weightsOf;

double weberValue(const Vec3& x, const Points& A, const Weights& w) { return w.dot(angles(x, A)); }

TEST(WeberPointTest, ClosedFormCases) {
  struct Case {
    const char* name;
    Points A;
    Weights w;
    Vec3 expected;
  };
  // In the dominant case the two other points can pull with at most 1 + 1 = 2, less than the
  // weight 5 at (0, 0), so that point is optimal.
  const Case cases[] = {
      {"one point", pointsAt({{12, 34}}), weightsOf({2.5}), at(12, 34)},
      {"two equal weights give the midpoint", pointsAt({{0, 10}, {0, 30}}), weightsOf({1, 1}), at(0, 20)},
      {"a dominant weight keeps its point", pointsAt({{0, 0}, {0, 10}, {10, 0}}), weightsOf({5, 1, 1}), at(0, 0)},
      {"points without weight exert no pull", pointsAt({{0, 0}, {0, 10}, {40, 40}}), weightsOf({1, 1, 0}), at(0, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(angle(weberPoint(c.A, c.w), c.expected), 1e-9);
  }
}

TEST(WeberPointTest, AtTheFermatPointOfATriangleTheDirectionsAre120DegreesApart) {
  const Points A = pointsAt({{0, 0}, {0, 30}, {25, 12}});
  const Vec3 x = weberPoint(A, weightsOf({1, 1, 1}));
  const LogMap map = logMap(x, A);
  for (int j = 0; j < 3; ++j) {
    const Vec3 a = map.v.row(j).transpose();
    const Vec3 b = map.v.row((j + 1) % 3).transpose();
    // With equal weights the optimum needs three unit directions that sum to zero, which forces
    // 120 degrees between each pair. This works because no corner of the triangle is as wide as
    // 120 degrees.
    EXPECT_NEAR(angle(a, b), 2 * std::numbers::pi / 3, 1e-6);
  }
}

TEST(WeberPointTest, AStartAtAPointIsKeptOrLeftByItsWeightAgainstThePull) {
  const Points A = pointsAt({{0, 0}, {0, 10}, {10, 0}});
  // The pull at (0, 0) of the two others with weight 1 is the length of the
  // sum of two perpendicular unit directions, sqrt(2).
  const Vec3 start = A.row(0).transpose();
  // One iteration only, so the result is the start itself or the end of the first step.
  const WeberOptions once{1e-10, 1};
  // 1.5 exceeds sqrt(2), about 1.414, so the start is kept; with weight 1.0 below it is left.
  EXPECT_EQ(weberPoint(A, weightsOf({1.5, 1, 1}), start, once), start);
  const Vec3 left = weberPoint(A, weightsOf({1.0, 1, 1}), start, once);
  EXPECT_GT(angle(left, start), 1e-3);
  // The shortened step: (1 - 1/sqrt(2)) of the plain Weiszfeld step.
  const Vec3 plainStep = logMap(start, A.bottomRows(2)).v.colwise().sum().transpose() / 2.0;
  // Both other points are 10 degrees away with weight 1, so the plain step is the mean of their
  // tangent vectors, about 7.07 degrees long. The factor of about 0.293 leaves 2.07 degrees.
  EXPECT_NEAR(angle(left, start), plainStep.norm() * (1 - 1 / std::sqrt(2.0)), 1e-12);
}

TEST(WeberPointTest, StartAndIterationLimit) {
  const Points A = pointsAt({{0, 0}, {0, 10}, {10, 0}});
  const Weights w = weightsOf({1, 2, 3});
  const Vec3 x0 = at(5, 5);
  EXPECT_LT(angle(weberPoint(A, w, 4.0 * x0), weberPoint(A, w, x0)), 1e-12);
  // No weight is positive, so nothing pulls and the first iteration returns the start, scaled to
  // unit length.
  EXPECT_LT(angle(weberPoint(A, weightsOf({0, 0, -1}), 3.0 * x0), x0), 1e-15);
  // With no iterations allowed the normalised start comes back; the same limit without x0 shows
  // the default start below.
  EXPECT_LT(angle(weberPoint(A, w, 3.0 * x0, {1e-10, 0}), x0), 1e-15);
  const Vec3 mean = (A.transpose() * w).normalized();
  EXPECT_LT(angle(weberPoint(A, w, std::nullopt, {1e-10, 0}), mean), 1e-15);
}

// The test's own search: a grid over the patch, then finer grids around
// the best point found so far.
double bruteForceMinimum(const Points& A, const Weights& w, double lat0, double lon0, double patch) {
  double bestLat = lat0;
  double bestLon = lon0;
  double best = weberValue(at(bestLat, bestLon), A, w);
  double step = 0.5;
  // For a patch of 40 degrees this is 42 steps to each side, 21 degrees from the centre, so the
  // first grid overlaps the patch by one degree all round.
  int half = static_cast<int>(patch / step / 2) + 2;
  double centreLat = lat0 + patch / 2;
  double centreLon = lon0 + patch / 2;
  for (int level = 0; level < 9; ++level) {
    for (int i = -half; i <= half; ++i) {
      for (int j = -half; j <= half; ++j) {
        const double lat = centreLat + i * step;
        const double lon = centreLon + j * step;
        const double value = weberValue(at(lat, lon), A, w);
        if (value < best) {
          best = value;
          bestLat = lat;
          bestLon = lon;
        }
      }
    }
    centreLat = bestLat;
    centreLon = bestLon;
    // Twelve of the new steps span 1.5 old ones, so the finer grid still covers the cells next to
    // the best point. The ninth level has a step of about 3e-8 degrees.
    step /= 8;
    half = 12;
  }
  return best;
}

TEST(WeberPointTest, NoPointOfAFineGridBeatsItOnRandomPatches) {
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // With 40 degrees added, latitudes stay within -60 to 60 and longitudes within -170 to 170, so
    // the grid meets neither a pole nor the 180 degree meridian.
    const double lat0 = -60 + 80 * unit(generator);
    const double lon0 = -170 + 300 * unit(generator);
    std::vector<std::array<double, 2>> coordinates;
    Weights w(5);
    for (int j = 0; j < 5; ++j) {
      coordinates.push_back({lat0 + 40 * unit(generator), lon0 + 40 * unit(generator)});
      w[j] = 0.5 + 4 * unit(generator);
    }
    const Points A = toXyz(coordinates);
    const double weber = weberValue(weberPoint(A, w), A, w);
    // One-sided, because the grid may miss the minimum slightly; it must not find a value clearly
    // below that of weberPoint.
    EXPECT_GE(bruteForceMinimum(A, w, lat0, lon0, 40), weber * (1 - 1e-9));
  }
}

}  // namespace
}  // namespace pyCarvanta::contLocation
