/*
 * Holds the index to a plain look at every point, so a box skipped wrongly shows up as a differing
 * answer. The first test sets nearest and any beside brute-force results, before and after erasing
 * every third point. The second follows a few points through insertion and erasure, and the last
 * checks the distance and angle bounds directly on pairs of points.
 */
#include "app/model/generator/km_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/model/generator/generator_steps.h"
#include "app/model/generator/point_sets_test.h"

namespace app {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The shared sets and one with positions off the ellipsoid.
std::vector<testing::PointSet> pointSets() {
  std::vector<testing::PointSet> sets = testing::pointSets(1);
  // earthCentred rejects four of these seven, so they go to the loose list and three to the tree,
  // and one query has to merge both.
  sets.push_back({"positions off the ellipsoid",
                  {{52, 13}, {kNaN, 13}, {52.01, 13}, {95, 10}, {52, kNaN}, {-52, 13}, {52, kInfinity}}});
  return sets;
}

// The first k of every other point by (distance, index), as a search through all.
std::vector<std::pair<double, std::size_t>> firstByDistance(const std::vector<double>& km, std::size_t k,
                                                            std::size_t except, const std::vector<bool>& present) {
  std::vector<std::pair<double, std::size_t>> all;
  for (std::size_t i = 0; i < km.size(); ++i)
    if (i != except && present[i]) all.emplace_back(km[i], i);
  // Pairs compare by distance, then by index, so of two points at 5 km the lower index comes
  // first, as nearest promises.
  std::sort(all.begin(), all.end());
  // Without the minimum, resize would pad a short list with (0, 0) entries.
  all.resize(std::min(k, all.size()));
  return all;
}

// Every query of the index against a look at every point, for all points present
// and again with every third one left out.
TEST(KmIndex, AnswersAsAComparisonWithEveryPoint) {
  for (const testing::PointSet& set : pointSets()) {
    const std::vector<GeoPoint>& at = set.points;
    KmIndex index(at, true);
    std::vector<bool> present(at.size(), true);
    for (int round = 0; round < 2; ++round) {
      if (round == 1)
        for (std::size_t i = 0; i < at.size(); i += 3) {
          index.erase(i);
          present[i] = false;
        }
      // The 225 lattice points give a step of 3 and 75 queries; the set of seven divides to 0, and
      // the floor of 1 keeps the loop moving.
      for (std::size_t q = 0; q < at.size(); q += std::max<std::size_t>(1, at.size() / 60)) {
        std::vector<double> km;
        for (const GeoPoint& p : at) km.push_back(km_(at[q], p));
        auto distance = [&](std::size_t i) { return km_(at[q], at[i]); };
        for (std::size_t k : {1, 2, 7})
          EXPECT_EQ(index.nearest(at[q], k, q, distance), firstByDistance(km, k, q, present))
              << set.name << ", point " << q << ", k " << k << ", round " << round;
        for (double within : {0.0, 1.0, 2.0, 10.0, 57.0, 400.0, 5000.0, 19990.0, kNaN}) {
          bool expected = false;
          for (std::size_t i = 0; i < at.size(); ++i)
            expected = expected || (present[i] && i != q && !(km[i] >= within));
          // any takes no index to leave out, so the predicate drops q itself. Negating >= lets a
          // NaN accept every other present point, as the index lifts its limit for NaN.
          EXPECT_EQ(index.any(at[q], within, [&](std::size_t i) { return i != q && !(km_(at[q], at[i]) >= within); }),
                    expected)
              << set.name << ", point " << q << ", within " << within << ", round " << round;
        }
      }
    }
  }
}

TEST(KmIndex, InsertedAndErasedPoints) {
  const std::vector<GeoPoint> at{{52, 13}, {52.1, 13}, {48, 11}, {kNaN, 0}};
  KmIndex index(at, false);
  auto distance = [&](std::size_t i) { return km_(at[0], at[i]); };
  EXPECT_TRUE(index.nearest(at[0], 2, 0, distance).empty());
  EXPECT_FALSE(index.any(at[0], kNaN, [](std::size_t) { return true; }));
  index.insert(2);
  index.insert(2);  // twice is once
  index.insert(3);
  EXPECT_TRUE(index.contains(2));
  const auto two = index.nearest(at[0], 5, 0, distance);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].second, 3u);  // 0 km: no distance off the ellipsoid
  EXPECT_EQ(two[1], (std::pair<double, std::size_t>{km_(at[0], at[2]), 2}));
  index.erase(3);
  index.erase(3);
  index.insert(1);
  // Point 1 is about 11 km away and point 2 over 400; point 3, at 0 km, would come first if it
  // were still present.
  EXPECT_EQ(index.nearest(at[0], 1, 0, distance)[0].second, 1u);
  EXPECT_TRUE(index.nearest(at[0], 0, 0, distance).empty());
  EXPECT_FALSE(index.contains(3));
}

// The bounds the index and the farthest pair rest on, over pairs of every kind.
TEST(KmIndex, BoundsHoldForPairsAcrossTheGlobe) {
  std::vector<GeoPoint> at;
  for (const testing::PointSet& set : pointSets())
    for (std::size_t i = 0; i < set.points.size(); i += 7) at.push_back(set.points[i]);
  for (const GeoPoint& a : at)
    for (const GeoPoint& b : at) {
      const auto p = earthCentred(a), q = earthCentred(b);
      if (!p || !q) continue;
      const double d = km_(a, b);
      const double chord = std::hypot((*p)[0] - (*q)[0], (*p)[1] - (*q)[1], (*p)[2] - (*q)[2]);
      EXPECT_LE(kmAtLeast(chord), d) << a.lat << "," << a.lon << " " << b.lat << "," << b.lon;
      const double cosine = ((*p)[0] * (*q)[0] + (*p)[1] * (*q)[1] + (*p)[2] * (*q)[2]) /
                            (std::hypot((*p)[0], (*p)[1], (*p)[2]) * std::hypot((*q)[0], (*q)[1], (*q)[2]));
      // At 111 km the bound's angle is 110.49 / 6378.78, about 0.0173 rad, just under the 0.01745
      // of one degree along the equator. At 0 km the bound is infinite and cannot fail.
      EXPECT_LE(cosine, cosineOfAtLeast(d)) << a.lat << "," << a.lon << " " << b.lat << "," << b.lon;
    }
}

}  // namespace
}  // namespace app
