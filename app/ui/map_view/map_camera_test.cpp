/*
 * Checks the camera's arithmetic without a window: projection and its inverse, fitting, zooming,
 * panning, visible bounds and the choice of tiles. Most tests start from sized(), which keeps the
 * default centre and zoom 8 and sets an 864 x 820 view, so the middle of the screen is (432, 410)
 * and the expected pixels follow from that.
 */
#include "app/ui/map_view/map_camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace app::map {
namespace {

MapCamera sized(double w = 864, double h = 820) {
  MapCamera c;
  c.size = QSizeF(w, h);
  return c;
}

TEST(MapCamera, ProjectionRoundTripsAndScreenRoundTrips) {
  // The latitudes stay inside the 85.05 degrees to which project() clamps; a point beyond would
  // come back as the limit.
  for (GeoPoint p : {GeoPoint{52.52, 13.405}, GeoPoint{-33.9, 151.2}, GeoPoint{0, 0}, GeoPoint{84.9, -179.9}}) {
    GeoPoint back = MapCamera::unproject(MapCamera::project(p));
    EXPECT_NEAR(back.lat, p.lat, 1e-9);
    EXPECT_NEAR(back.lon, p.lon, 1e-9);
  }
  MapCamera c = sized();
  c.zoom = 11.37;
  GeoPoint g = c.toGeo({100.5, 700.25});
  QPointF s = c.toScreen(g);
  EXPECT_NEAR(s.x(), 100.5, 1e-6);
  EXPECT_NEAR(s.y(), 700.25, 1e-6);
  EXPECT_DOUBLE_EQ(MapCamera::project({0, 0}).x(), 0.5);
  EXPECT_NEAR(c.toScreen(c.center).x(), 432, 1e-9);
}

TEST(MapCamera, OneNodeOrOneSpotFitsAtZoom18) {
  MapCamera c = sized();
  c.fit({{48.1, 11.6}});
  EXPECT_EQ(c.zoom, 18);
  EXPECT_NEAR(c.center.lat, 48.1, 1e-9);
  // Two equal points span nothing, so fit() skips both logarithms, which would divide by zero, and
  // stays at its upper limit.
  c.fit({{48.1, 11.6}, {48.1, 11.6}});
  EXPECT_EQ(c.zoom, 18);
}

TEST(MapCamera, TwoNodesKeepTheMarginOnTheTighterSide) {
  MapCamera c = sized();
  // The 1.5 degrees of longitude must fit into 864 - 2 * 56 = 752 pixels, which allows less zoom
  // than the latitudes do in 708.
  c.fit({{52.0, 13.0}, {52.5, 14.5}});  // wider than high: the sides bind
  QPointF a = c.toScreen({52.0, 13.0}), b = c.toScreen({52.5, 14.5});
  EXPECT_NEAR(std::min(a.x(), b.x()), 56, 1e-6);
  EXPECT_NEAR(std::max(a.x(), b.x()), 864 - 56, 1e-6);
  EXPECT_GE(std::min(a.y(), b.y()), 56 - 1e-6);
  EXPECT_LE(std::max(a.y(), b.y()), 820 - 56 + 1e-6);
  c.fit({{-60, -170}, {70, 170}});  // the whole world: the zoom stays at 0 at least
  EXPECT_GE(c.zoom, 0);
}

TEST(MapCamera, ZoomAboutThePointerKeepsThatPointAndZoomStaysWithinBounds) {
  MapCamera c = sized();
  c.zoom = 9.4;
  GeoPoint centre = c.center;
  c.setZoom(c.zoom + 1);
  EXPECT_DOUBLE_EQ(c.zoom, 10.4);
  EXPECT_EQ(c.center, centre);
  QPointF pointer(700, 120);
  GeoPoint under = c.toGeo(pointer);
  c.zoomAbout(1, pointer);
  QPointF again = c.toScreen(under);
  EXPECT_NEAR(again.x(), 700, 1e-6);
  EXPECT_NEAR(again.y(), 120, 1e-6);
  c.setZoom(40);
  EXPECT_EQ(c.zoom, 22);
  // 22 - 60 is clamped to 0; zoomAbout() goes through setZoom() and so keeps the same bounds.
  c.zoomAbout(-60, pointer);
  EXPECT_EQ(c.zoom, 0);
}

TEST(MapCamera, PanMovesTheContentByThePixels) {
  MapCamera c = sized();
  GeoPoint p{52.3, 13.1};
  QPointF before = c.toScreen(p);
  // The content follows the delta, so the centre itself moves the opposite way, here west and
  // north... in pixels by (-30, 12).
  c.panBy({30, -12});
  QPointF after = c.toScreen(p);
  EXPECT_NEAR(after.x() - before.x(), 30, 1e-6);
  EXPECT_NEAR(after.y() - before.y(), -12, 1e-6);
}

TEST(MapCamera, VisibleBoundsAreSouthWestAndNorthEast) {
  MapCamera c = sized();
  auto [sw, ne] = c.visibleBounds();
  EXPECT_LT(sw.lat, c.center.lat);
  EXPECT_GT(ne.lat, c.center.lat);
  EXPECT_LT(sw.lon, c.center.lon);
  EXPECT_GT(ne.lon, c.center.lon);
}

TEST(MapCamera, TilesCoverTheViewAndAbove19AreEnlarged) {
  MapCamera c = sized();
  c.zoom = 21;
  EXPECT_EQ(c.tileLevel(), 19);
  auto tiles = c.visibleTiles();
  ASSERT_FALSE(tiles.empty());
  EXPECT_DOUBLE_EQ(tiles.front().rect.width(), 1024);  // level-19 tiles at zoom 21: four times 256
  for (const auto& t : tiles) EXPECT_EQ(t.z, 19);
  c.zoom = 8;
  tiles = c.visibleTiles();
  // Every pixel of the view lies in one tile.
  for (QPointF corner : {QPointF(0, 0), QPointF(863, 0), QPointF(0, 819), QPointF(863, 819), QPointF(432, 410)}) {
    // QRectF::contains() counts the edges as inside, so a point exactly on a shared edge would hit
    // two tiles; these points lie off the edges.
    int hits = 0;
    for (const auto& t : tiles) hits += t.rect.contains(corner) ? 1 : 0;
    EXPECT_EQ(hits, 1);
  }
  // The tile under the centre is the one of the XYZ scheme.
  QPointF w = MapCamera::project(c.center);
  // Zoom 8 has 2^8 = 256 tiles a side: longitude 13.4 gives 0.5372 * 256 = 137.5, so column 137.
  int x = static_cast<int>(w.x() * 256), y = static_cast<int>(w.y() * 256);
  bool found = false;
  for (const auto& t : tiles) found |= t.rect.contains(QPointF(432, 410)) && t.x == x && t.y == y;
  EXPECT_TRUE(found);
  c.zoom = 0;  // the world repeats sideways; x stays inside it
  // The world is 256 pixels wide here, so the 864-pixel view shows several copies of its one tile.
  for (const auto& t : c.visibleTiles()) EXPECT_EQ(t.x, 0);
}

}  // namespace
}  // namespace app::map
