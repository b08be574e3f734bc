/*
 * Checks beeLine against distances and durations that can be worked out by hand, and against
 * itself where two ways through the code must agree. The small cases use points on a meridian or
 * at opposite ends of the globe and read cells by their row-major index. The large and the square
 * case compare without tolerance, because threads, tiles and mirrored cells must not change a
 * value. The tests share nothing but the constants at the top.
 */
#include "carvantaCore/geo/beeLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace carvantaCore {
namespace {

// One degree of latitude on a meridian: pi * EARTH_RADIUS / 180 metres.
const double kDegree = std::numbers::pi * 6371008.8 / 180;

// With kBoth as rows and columns this gives a 2 x 2 matrix: cells 0 and 3 are the diagonal, cell 1
// is the way from point 0 to point 1 and cell 2 the way back.
const std::vector<LatLon> kTwo = {{0, 0}, {1, 0}};
const std::vector<std::int64_t> kBoth = {0, 1};

TEST(BeeLine, OneDegreeOfLatitudeIsTheArcOfTheMeanEarthRadius) {
  RawMatrices raw = beeLine(kTwo, {}, kBoth, kBoth);
  const MatrixData& d = *raw.data;
  ASSERT_EQ(d.rows, 2u);
  ASSERT_EQ(d.cols, 2u);
  EXPECT_NEAR(d.distances[1], kDegree, 1e-6);
  EXPECT_NEAR(kDegree, 111195.0802, 1e-4);
  // Exact equality holds because rows equal columns here, so cell 2 is a copy of cell 1.
  EXPECT_EQ(d.distances[1], d.distances[2]);  // the same both ways
  EXPECT_EQ(d.distances[0], 0);
  EXPECT_EQ(d.durations[3], 0);
  EXPECT_EQ(raw.source, "beeline");
  EXPECT_EQ(raw.status, "beeline");
  EXPECT_TRUE(raw.fillFactors.is_null());
  EXPECT_EQ(raw.detourFactor, 1.0);
  EXPECT_EQ(raw.averageSpeed, 50);
  // A speed from the table is reported as an integer; a given one would be a real.
  EXPECT_TRUE(raw.averageSpeed.is_number_integer());
}

struct SpeedCase {
  std::string travelmode;
  std::optional<double> averageSpeed;
  double detourFactor;
  double speedUsed;  // km/h
};

TEST(BeeLine, DurationsComeFromTheDetouredDistanceAndTheSpeed) {
  // "bike" is not in the table and falls back to 50; a given speed of 0.0 counts as none, so the
  // car's 50 applies.
  const SpeedCase cases[] = {
      {"car", std::nullopt, 1.0, 50},  {"foot", std::nullopt, 1.0, 5}, {"wheelchair", std::nullopt, 1.0, 4},
      {"bike", std::nullopt, 1.0, 50}, {"foot", 36.0, 1.0, 36},        {"car", 0.0, 1.0, 50},
      {"car", std::nullopt, 1.3, 50},  {"wheelchair", 36.0, 2.0, 36},
  };
  for (const SpeedCase& c : cases) {
    RawMatrices raw = beeLine(kTwo, {c.detourFactor, c.averageSpeed, c.travelmode}, kBoth, kBoth);
    SCOPED_TRACE(c.travelmode + " at " + std::to_string(c.speedUsed) + " km/h, detour " +
                 std::to_string(c.detourFactor));
    // At 50 km/h without detour, 111195 m give 111.195 * 72, about 8006 s.
    double metres = kDegree * c.detourFactor;
    EXPECT_NEAR(raw.data->distances[1], metres, 1e-6);
    // 1000 m take 72 s at 50 km/h, 720 s at 5, 900 s at 4 and 100 s at 36.
    EXPECT_NEAR(raw.data->durations[1], metres / 1000 * (3600 / c.speedUsed), 1e-6);
    EXPECT_EQ(raw.averageSpeed.get<double>(), c.speedUsed);
    EXPECT_EQ(raw.detourFactor.get<double>(), c.detourFactor);
  }
}

TEST(BeeLine, RowsAndColumnsFollowTheGivenIndices) {
  const std::vector<LatLon> three = {{0, 0}, {1, 0}, {2, 0}};
  // Row 0 is point 1, the middle one, so its neighbours lie one degree away on either side and its
  // own column holds 0.
  RawMatrices raw = beeLine(three, {}, {1}, {0, 1, 2});
  ASSERT_EQ(raw.data->rows, 1u);
  ASSERT_EQ(raw.data->cols, 3u);
  EXPECT_NEAR(raw.data->distances[0], kDegree, 1e-6);
  EXPECT_EQ(raw.data->distances[1], 0);
  EXPECT_NEAR(raw.data->distances[2], kDegree, 1e-6);

  // Without sources there are no tiles to fill, yet the matrix data exists and keeps its column
  // count.
  RawMatrices none = beeLine(three, {}, {}, {0, 1});
  EXPECT_EQ(none.data->rows, 0u);
  EXPECT_TRUE(none.data->distances.empty());
}

TEST(BeeLine, ALargeMatrixHoldsTheValuesOfItsRowsWorkedOutOneByOne) {
  // Enough pairs for several threads, sizes that are not whole tiles, and rows
  // that repeat points; each row alone is below the size that starts threads.
  std::vector<LatLon> points;
  // 37 has no common factor with 700, so the latitudes are all different and no two points
  // coincide.
  for (int i = 0; i < 700; ++i) points.push_back({47.3 + (i * 37 % 700) * 0.011, 5.9 + (i * 91 % 700) * 0.013});
  std::vector<std::int64_t> all(points.size()), some;
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::int64_t>(i);
  // i * 7 % 700 starts again after 100 steps, so 300 entries name 100 points three times each.
  for (std::int64_t i = 0; i < 300; ++i) some.push_back(i * 7 % 700);
  const BeeLineOptions options{1.3, 36.0, "car"};
  const std::pair<std::vector<std::int64_t>, std::vector<std::int64_t>> shapes[] = {{all, all}, {some, all}, {all, some}};
  for (const auto& [rows, cols] : shapes) {
    SCOPED_TRACE(std::to_string(rows.size()) + " x " + std::to_string(cols.size()));
    // The smallest shape has 300 * 700 = 210000 pairs. The square one works out 700 * 701 / 2 =
    // 245350, which is also enough for more than one thread.
    ASSERT_GE(rows.size() * cols.size(), 2 * BEE_LINE_PAIRS_PER_THREAD);
    const RawMatrices whole = beeLine(points, options, rows, cols);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // One row against many columns is not square, so its cells are computed directly, without
      // mirroring.
      const RawMatrices row = beeLine(points, options, {rows[r]}, cols);
      for (std::size_t c = 0; c < cols.size(); ++c) {
        ASSERT_EQ(whole.data->distances[r * cols.size() + c], row.data->distances[c]) << r << ", " << c;
        ASSERT_EQ(whole.data->durations[r * cols.size() + c], row.data->durations[c]) << r << ", " << c;
      }
    }
  }
}

TEST(BeeLine, DoublingTheDetourFactorDoublesBothMatrices) {
  const std::vector<LatLon> pts = {{52.52, 13.40}, {48.14, 11.58}};
  RawMatrices once = beeLine(pts, {1.0, std::nullopt, "car"}, kBoth, kBoth);
  RawMatrices twice = beeLine(pts, {2.0, std::nullopt, "car"}, kBoth, kBoth);
  EXPECT_NEAR(once.data->distances[1], 504000, 2000);  // Berlin - Munich, about 504 km
  EXPECT_DOUBLE_EQ(twice.data->distances[1], 2 * once.data->distances[1]);
  EXPECT_DOUBLE_EQ(twice.data->durations[1], 2 * once.data->durations[1]);
}

TEST(BeeLine, TheSquareShortcutGivesExactlyTheDirectValues) {
  std::vector<LatLon> pts;
  // Latitudes run from -80 to 79.9 and longitudes from 179.5 down to -167.6, so differences of
  // both signs and of nearly every size occur.
  for (int i = 0; i < 40; ++i) pts.push_back({-80 + 4.1 * i, 179.5 - 8.9 * i});
  std::vector<std::int64_t> all, allAndOne;
  for (std::int64_t i = 0; i < 40; ++i) all.push_back(i);
  allAndOne = all;
  allAndOne.push_back(0);  // one more column: every entry is computed on its own
  RawMatrices square = beeLine(pts, {1.3, 30.0, "car"}, all, all);
  RawMatrices direct = beeLine(pts, {1.3, 30.0, "car"}, all, allAndOne);
  for (std::size_t r = 0; r < 40; ++r)
    for (std::size_t c = 0; c < 40; ++c) {
      // The rows of the direct matrix are 41 cells long, hence the different stride.
      ASSERT_EQ(square.data->distances[r * 40 + c], direct.data->distances[r * 41 + c]) << r << "," << c;
      ASSERT_EQ(square.data->durations[r * 40 + c], direct.data->durations[r * 41 + c]) << r << "," << c;
    }
}

TEST(BeeLine, AntipodalPointsGiveHalfTheCircumference) {
  RawMatrices raw = beeLine({{0, 0}, {0, 180}, {90, 0}, {-90, 0}}, {}, {0, 2}, {1, 3});
  // Cell 0 pairs two opposite points of the equator, cell 3 the two poles; both are pi times the
  // radius, about 20015 km.
  EXPECT_NEAR(raw.data->distances[0], std::numbers::pi * 6371008.8, 1e-3);
  EXPECT_NEAR(raw.data->distances[3], std::numbers::pi * 6371008.8, 1e-3);
  for (double d : raw.data->distances) EXPECT_TRUE(std::isfinite(d));
}

}  // namespace
}  // namespace carvantaCore
