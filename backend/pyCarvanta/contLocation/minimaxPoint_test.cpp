/*
 * Checks minimaxPoint along both of its paths, the shortcut to the cap centre and the weighted
 * search. The search is held against a case solvable by hand and against sampled neighbours of its
 * result, and the shortcut is recognised by bit equality with the centre from enclosingCap.
 */
#include "pyCarvanta/contLocation/minimaxPoint.h"

#include <gtest/gtest.h>

#include <random>

#include "pyCarvanta/contLocation/enclosingCap.h"
#include "pyCarvanta/contLocation/testPoints.h"

namespace pyCarvanta::contLocation {
namespace {

using test::at;
using test::pointsAt;
using test::weightsOf;

TEST(MinimaxPointTest, WeightsThatDoNotDifferGiveTheCapCentre) {
  const Points A = pointsAt({{0, 0}, {0, 40}, {30, 20}, {5, 10}});
  const Vec3 centre = enclosingCap(A).centre;
  struct Case {
    const char* name;
    Weights w;
    bool shortcut;
  };
  const Case cases[] = {
      {"equal", weightsOf({2, 2, 2, 2}), true},
      {"all zero", weightsOf({0, 0, 0, 0}), true},
      {"within 1e-8 + 1e-5 of the first", weightsOf({1.0, 1.000005, 0.999995, 1.0}), true},
      {"1.0001 differs", weightsOf({1.0, 1.0001, 1.0, 1.0}), false},
  };
  // The start lies far from the cap centre, so a result that equals the centre exactly shows that
  // x0 was not used.
  const Vec3 x0 = at(60, 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 x = minimaxPoint(A, c.w, x0);
    if (c.shortcut) {
      EXPECT_EQ(x, centre);
    } else {
      // The search ran from x0: it ends near, but not bit-equal to, the centre.
      EXPECT_NE(x, centre);
      EXPECT_LT(angle(x, centre), 1e-3);
    }
  }
  // With one row the weight does not matter either: the point itself comes back, not a search
  // result.
  EXPECT_EQ(minimaxPoint(pointsAt({{3, 4}}), weightsOf({7}), x0), at(3, 4));
}

// The optimum balances both weighted angles: at longitude d, 1 * d = 3 * (4 - d), hence d = 3.
// Both the default start and a start off the equator must reach it.
TEST(MinimaxPointTest, TwoPointsWithWeightsOneAndThree) {
  const Points A = pointsAt({{0, 0}, {0, 4}});
  const Weights w = weightsOf({1, 3});
  for (const std::optional<Vec3>& x0 : {std::optional<Vec3>{}, std::optional<Vec3>{at(1, 1)}}) {
    const auto latLon = toLatLon(minimaxPoint(A, w, x0));
    EXPECT_NEAR(latLon[0], 0.0, 1e-6);
    EXPECT_NEAR(latLon[1], 3.0, 1e-6);
  }
}

TEST(MinimaxPointTest, NoNearbyPointIsBetterAndCallsRepeat) {
  std::mt19937_64 generator(3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::array<double, 2>> coordinates;
    Weights w(8);
    for (int j = 0; j < 8; ++j) {
      coordinates.push_back({20 + 30 * unit(generator), -10 + 30 * unit(generator)});
      w[j] = 1 + 3 * unit(generator);
    }
    const Points A = toXyz(coordinates);
    const Vec3 x = minimaxPoint(A, w);
    // Exact equality is intended: the cap's visiting order is seeded afresh in each call and the
    // search itself draws no random numbers.
    EXPECT_EQ(minimaxPoint(A, w), x);
    const double best = minimaxValue(x, A, w);
    // The points lie between latitudes 20 and 50, well away from the x axis, so this cross product
    // cannot vanish.
    const Vec3 e1 = x.cross(Vec3(1, 0, 0)).normalized();
    const Vec3 e2 = x.cross(e1);
    for (const double radius : {1e-2, 1e-4, 1e-6}) {
      for (int k = 0; k < 24; ++k) {
        const double phi = 6.283185307179586 * k / 24;
        const Vec3 y = expMap(x, radius * (std::cos(phi) * e1 + std::sin(phi) * e2));
        // The relative slack of 1e-9 allows for the finite precision of the search; a neighbour
        // better by more than that fails.
        EXPECT_GE(minimaxValue(y, A, w), best * (1 - 1e-9));
      }
    }
  }
}

}  // namespace
}  // namespace pyCarvanta::contLocation
