#pragma once
// The map's camera: Web Mercator with a fractional zoom, where the world is
// 256·2^zoom pixels wide. A plain value type, so its tests need no window.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <utility>
#include <vector>

#include "app/model/geo_point.h"

namespace app::map {

// One 256-px tile of the XYZ scheme (row 0 at the north) and where it lands.
struct TilePlacement {
  int z = 0, x = 0, y = 0;  // x already wrapped into the world
  QRectF rect;              // in widget pixels
};

class MapCamera {
 public:
  static constexpr double minZoom = 0, maxZoom = 22;  // beyond 22 tile indices soon overflow
  static constexpr double maxFitZoom = 18;
  static constexpr int maxTileLevel = 19;
  static constexpr double fitMargin = 56;

  GeoPoint center{52.4, 13.4};
  double zoom = 8;
  QSizeF size;  // the viewport in logical pixels

  // Normalised Mercator: x and y in [0, 1] over the world, y = 0 at the north.
  static QPointF project(GeoPoint p);
  static GeoPoint unproject(QPointF world);
  double worldSize() const;

  QPointF toScreen(GeoPoint p) const;
  // World pixels at this zoom, which a pan does not change; a screen point is a
  // world point minus origin().
  QPointF toWorld(GeoPoint p) const { return project(p) * worldSize(); }
  QPointF origin() const { return project(center) * worldSize() - QPointF(size.width() / 2, size.height() / 2); }
  GeoPoint toGeo(QPointF screen) const;

  void setZoom(double z);                         // clamped to minZoom..maxZoom
  void zoomAbout(double delta, QPointF pointer);  // the point under the pointer stays put
  void panBy(QPointF delta);                      // moves the content by delta pixels
  // Every point visible with `fitMargin` px on each side; zoom 0..18.
  void fit(const std::vector<GeoPoint>& points);

  std::pair<GeoPoint, GeoPoint> visibleBounds() const;  // south-west, north-east
  int tileLevel() const;                                // rounded zoom, at most 19
  std::vector<TilePlacement> visibleTiles() const;
};

// toScreen for many points of one camera: the centre's projection and the scale
// are worked out once. Gives exactly what MapCamera::toScreen gives.
class ScreenMapping {
 public:
  explicit ScreenMapping(const MapCamera& camera);
  QPointF operator()(GeoPoint p) const { return (MapCamera::project(p) - centre_) * scale_ + half_; }

 private:
  QPointF centre_;
  double scale_;
  QPointF half_;
};

}  // namespace app::map
