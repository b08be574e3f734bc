#include "app/ui/map_view/map_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace app::map {

namespace {
constexpr double maxLatitude = 85.05112878;
}

QPointF MapCamera::project(GeoPoint p) {
  double lat = std::clamp(p.lat, -maxLatitude, maxLatitude) * std::numbers::pi / 180;
  double x = (p.lon + 180) / 360;
  double y = 0.5 - std::log(std::tan(std::numbers::pi / 4 + lat / 2)) / (2 * std::numbers::pi);
  return {x, y};
}

GeoPoint MapCamera::unproject(QPointF world) {
  double lon = world.x() * 360 - 180;
  double n = std::numbers::pi * (1 - 2 * world.y());
  double lat = std::atan(std::sinh(n)) * 180 / std::numbers::pi;
  return {lat, lon};
}

double MapCamera::worldSize() const { return 256 * std::exp2(zoom); }

QPointF MapCamera::toScreen(GeoPoint p) const { return ScreenMapping(*this)(p); }

ScreenMapping::ScreenMapping(const MapCamera& camera)
    : centre_(MapCamera::project(camera.center)),
      scale_(camera.worldSize()),
      half_(camera.size.width() / 2, camera.size.height() / 2) {}

GeoPoint MapCamera::toGeo(QPointF screen) const {
  QPointF d = (screen - QPointF(size.width() / 2, size.height() / 2)) / worldSize();
  return unproject(project(center) + d);
}

void MapCamera::setZoom(double z) { zoom = std::clamp(z, minZoom, maxZoom); }

void MapCamera::zoomAbout(double delta, QPointF pointer) {
  GeoPoint under = toGeo(pointer);
  setZoom(zoom + delta);
  // Move the centre so that `under` is again at the pointer.
  QPointF offset = (pointer - QPointF(size.width() / 2, size.height() / 2)) / worldSize();
  center = unproject(project(under) - offset);
}

void MapCamera::panBy(QPointF delta) { center = unproject(project(center) - delta / worldSize()); }

void MapCamera::fit(const std::vector<GeoPoint>& points) {
  if (points.empty()) return;
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (GeoPoint p : points) {
    QPointF w = project(p);
    x0 = std::min(x0, w.x()), x1 = std::max(x1, w.x());
    y0 = std::min(y0, w.y()), y1 = std::max(y1, w.y());
  }
  double width = std::max(1.0, size.width() - 2 * fitMargin);
  double height = std::max(1.0, size.height() - 2 * fitMargin);
  double z = maxFitZoom;
  if (x1 > x0) z = std::min(z, std::log2(width / ((x1 - x0) * 256)));
  if (y1 > y0) z = std::min(z, std::log2(height / ((y1 - y0) * 256)));
  zoom = std::clamp(z, 0.0, maxFitZoom);
  center = unproject(QPointF((x0 + x1) / 2, (y0 + y1) / 2));
}

std::pair<GeoPoint, GeoPoint> MapCamera::visibleBounds() const {
  GeoPoint nw = toGeo({0, 0});
  GeoPoint se = toGeo({size.width(), size.height()});
  return {{se.lat, nw.lon}, {nw.lat, se.lon}};
}

int MapCamera::tileLevel() const { return std::clamp(static_cast<int>(std::lround(zoom)), 0, maxTileLevel); }

std::vector<TilePlacement> MapCamera::visibleTiles() const {
  std::vector<TilePlacement> tiles;
  int level = tileLevel();
  double tilePx = 256 * std::exp2(zoom - level);
  long long count = 1LL << level;
  QPointF origin = toScreen(unproject({0, 0}));  // the world's top-left corner on screen
  if (!std::isfinite(origin.x()) || !std::isfinite(origin.y())) return tiles;
  // The world's x at the left edge may lie outside [0, 1]: the map repeats
  // sideways, so a copy of the world moved by whole world widths next to the
  // view is as good; it keeps a camera far outside the world (a node's
  // position in a file may put it there) to the tiles of one screen.
  origin.setX(std::fmod(origin.x(), static_cast<double>(count) * tilePx));
  long long first = static_cast<long long>(std::floor(-origin.x() / tilePx));
  long long last = static_cast<long long>(std::floor((size.width() - origin.x()) / tilePx));
  long long top = std::max(0LL, static_cast<long long>(std::floor(-origin.y() / tilePx)));
  long long bottom = std::min(count - 1, static_cast<long long>(std::floor((size.height() - origin.y()) / tilePx)));
  for (long long ty = top; ty <= bottom; ++ty) {
    for (long long tx = first; tx <= last; ++tx) {
      int wrapped = static_cast<int>(((tx % count) + count) % count);
      tiles.push_back({level, wrapped, static_cast<int>(ty),
                       QRectF(origin.x() + tx * tilePx, origin.y() + ty * tilePx, tilePx, tilePx)});
    }
  }
  return tiles;
}

}  // namespace app::map
