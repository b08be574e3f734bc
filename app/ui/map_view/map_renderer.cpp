#include "app/ui/map_view/map_renderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace app::map {

namespace {

constexpr double earthCircumference = 40075016.686;

QColor opaqueOf(QColor c) {
  c.setAlpha(255);
  return c;
}

// Strokes the lines of `order`, in that order. Runs of solid lines of one look
// share their pens: all borders of the run, then all strokes, each as one batch
// of the segments that reach the area. Dashed lines are drawn as polylines, so
// that their dashes run on over the joints. With `opaque`, every line is drawn
// in its colour at full opacity (the parts of a faded layer).
void strokeLines(QPainter& p, const std::vector<MapLine>& lines, const std::vector<std::size_t>& order,
                 const ProjectedLines& projected, const QRectF& area, bool opaque) {
  auto colorOf = [opaque](const QColor& c) { return opaque ? opaqueOf(c) : c; };
  auto batched = [&](const MapLine& l) { return !l.dashed && colorOf(l.color).alpha() == 255; };
  auto same = [&](const MapLine& a, const MapLine& b) {
    return batched(a) && batched(b) && a.width == b.width && colorOf(a.color) == colorOf(b.color) &&
           a.borderWidth == b.borderWidth && colorOf(a.borderColor) == colorOf(b.borderColor);
  };
  std::vector<QLineF> segments;
  std::vector<QPointF> ends;
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && same(lines[order[i]], lines[order[j]])) ++j;
    const MapLine& look = lines[order[i]];
    p.setBrush(Qt::NoBrush);
    if (!batched(look)) {
      for (std::size_t n = i; n < j; ++n) {
        const std::size_t k = order[n];
        const MapLine& line = lines[k];
        const QPolygonF& poly = projected.world[k];
        if (poly.size() < 2 || !projected.bounds[k].intersects(area)) continue;
        if (line.borderWidth > 0) {
          p.setPen(QPen(colorOf(line.borderColor), line.width + 2 * line.borderWidth, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
          p.drawPolyline(poly);
        }
        QPen pen(colorOf(line.color), line.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (line.dashed) {
          pen.setCapStyle(Qt::FlatCap);
          pen.setDashPattern(dashPattern(projected.lengths[k], line.width));
        }
        p.setPen(pen);
        p.drawPolyline(poly);
      }
      i = j;
      continue;
    }
    segments.clear();
    const double grow = look.width / 2 + look.borderWidth + 1;
    for (std::size_t n = i; n < j; ++n) {
      const std::size_t k = order[n];
      if (!projected.bounds[k].intersects(area)) continue;
      const QPolygonF& poly = projected.world[k];
      for (qsizetype m = 0; m + 1 < poly.size(); ++m) {
        const QLineF s(poly[m], poly[m + 1]);
        if (area.intersects(QRectF(s.p1(), s.p2()).normalized().adjusted(-grow, -grow, grow, grow)))
          segments.push_back(s);
      }
    }
    if (!segments.empty()) {
      // Flat-capped segments take the raster engine's fast path for lines; the
      // round caps and joins are discs at the segments' ends, each once.
      ends.clear();
      for (const QLineF& s : segments) ends.push_back(s.p1()), ends.push_back(s.p2());
      std::sort(ends.begin(), ends.end(),
                [](QPointF a, QPointF b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
      ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
      auto stroke = [&](const QColor& color, double width) {
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawLines(segments.data(), static_cast<int>(segments.size()));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (QPointF e : ends) p.drawEllipse(e, width / 2, width / 2);
        p.setBrush(Qt::NoBrush);
      };
      if (look.borderWidth > 0) stroke(colorOf(look.borderColor), look.width + 2 * look.borderWidth);
      stroke(colorOf(look.color), look.width);
    }
    i = j;
  }
}

// A faded layer: its lines drawn opaque into an image of their own, then laid
// over the target at the layer's opacity in one pass. Lines of the layer that
// cross show the colour of the upper one, faded like all others, instead of
// darkening where they meet.
void paintFaded(QPainter& p, const std::vector<MapLine>& lines, const std::vector<std::size_t>& order,
                const ProjectedLines& projected, const QRectF& area, int alpha) {
  QRectF reach;
  for (std::size_t k : order)
    if (projected.world[k].size() >= 2 && projected.bounds[k].intersects(area))
      reach |= projected.bounds[k].intersected(area);
  if (reach.isEmpty()) return;
  // The part of the target the lines reach, in its logical and its device
  // pixels: within the area, so within the target.
  const double ratio = p.device()->devicePixelRatioF();
  const QRect logical = p.worldTransform().mapRect(reach).toAlignedRect();
  const QRect device = QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toAlignedRect();
  if (device.isEmpty()) return;
  QImage layer(device.size(), QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    QPainter q(&layer);
    q.setRenderHint(QPainter::Antialiasing);
    q.translate(-QPointF(device.topLeft()) / ratio);
    q.setWorldTransform(p.worldTransform(), true);
    strokeLines(q, lines, order, projected, area, true);
  }
  p.save();
  p.resetTransform();
  p.setOpacity(alpha / 255.0);
  p.drawImage(QPointF(device.topLeft()) / ratio, layer);
  p.restore();
}

// The lines of one layer in their order. Translucent lines of one opacity are
// one faded layer, laid down where the first of them comes; opaque lines that
// follow it in the list (a selected line, the centre of a repeated one) lie
// above the whole faded layer.
void paintLines(QPainter& p, const std::vector<MapLine>& lines, const ProjectedLines& projected, const QRectF& area) {
  std::vector<std::size_t> below, faded, above;
  int alpha = 255;
  auto flush = [&] {
    strokeLines(p, lines, below, projected, area, false);
    if (!faded.empty()) paintFaded(p, lines, faded, projected, area, alpha);
    strokeLines(p, lines, above, projected, area, false);
    below.clear(), faded.clear(), above.clear();
  };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int a = lines[k].color.alpha();
    if (a == 0) continue;
    if (a == 255) {
      (faded.empty() ? below : above).push_back(k);
      continue;
    }
    if (!faded.empty() && a != alpha) flush();
    alpha = a;
    faded.push_back(k);
  }
  flush();
}

}  // namespace

BandPool::BandPool(int workers) {
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

BandPool::~BandPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void BandPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    std::function<void()> job = std::move(queue_.back());
    queue_.pop_back();
    lock.unlock();
    job();
    lock.lock();
    if (--running_ == 0) done_.notify_all();
  }
}

void BandPool::run(std::vector<std::function<void()>> jobs) {
  if (jobs.empty()) return;
  std::function<void()> first = std::move(jobs.front());
  jobs.erase(jobs.begin());
  {
    std::lock_guard lock(mutex_);
    running_ += static_cast<int>(jobs.size());
    for (auto& job : jobs) queue_.push_back(std::move(job));
  }
  wake_.notify_all();
  first();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return running_ == 0; });
}

MapRenderer::MapRenderer(int threads) { setBands(threads); }

MapRenderer::~MapRenderer() = default;

void MapRenderer::setBands(int bands) {
  bands_ = std::max(1, bands);
  if (!pool_ || pool_->workers() != bands_ - 1) pool_ = std::make_unique<BandPool>(bands_ - 1);
}

void MapRenderer::project(const MapScene& scene, const MapCamera& camera) {
  if (projectedZoom_ == camera.zoom) return;
  projected_[0].build(scene.network, camera);
  projected_[1].build(scene.requests, camera);
  projected_[2].build(scene.solution, camera);
  projectedZoom_ = camera.zoom;
}

void MapRenderer::render(QImage& target, const MapScene& scene, const MapCamera& camera) {
  project(scene, camera);
  const int height = target.height();
  const int bands = std::min(bands_, std::max(1, height / 32));
  const int step = (height + bands - 1) / bands;
  // Each band paints into its own rows of the target, through an image that
  // shares them; the bands never touch the same memory.
  std::vector<QImage> views;
  views.reserve(static_cast<std::size_t>(bands));
  for (int b = 0; b < bands; ++b) {
    const int top = b * step, rows = std::min(step, height - top);
    if (rows <= 0) break;
    views.emplace_back(target.scanLine(top), target.width(), rows, target.bytesPerLine(), target.format());
    views.back().setDevicePixelRatio(target.devicePixelRatio());
  }
  // The symbols' screen points, once for every band.
  const ScreenMapping toScreen(camera);
  std::vector<QPointF> markers;
  markers.reserve(scene.markers.size());
  for (const SceneMarker& m : scene.markers) markers.push_back(toScreen(m.position));
  std::vector<std::function<void()>> jobs;
  for (std::size_t b = 0; b < views.size(); ++b)
    jobs.emplace_back([this, &views, b, step, &scene, &camera, &markers] {
      renderBand(views[b], static_cast<double>(b) * step / views[b].devicePixelRatio(), scene, camera, markers);
    });
  pool_->run(std::move(jobs));
}

void MapRenderer::renderBand(QImage& band, double top, const MapScene& scene, const MapCamera& camera,
                             const std::vector<QPointF>& markers) const {
  QPainter p(&band);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(0, -top);
  const double ratio = band.devicePixelRatio();  // `top` and the area in logical pixels
  const QRectF screenArea(0, top, band.width() / ratio, band.height() / ratio);
  const QPointF origin = camera.origin();
  const QRectF worldArea = screenArea.translated(origin);

  // Lines in world pixels, moved by the origin.
  p.save();
  p.translate(-origin);
  paintLines(p, scene.network, projected_[0], worldArea);
  p.restore();

  const ScreenMapping toScreen(camera);
  for (const CoverCircle& c : scene.circles) {
    const QPointF at = toScreen(c.center);
    // Metres to pixels at the circle's latitude.
    const double r =
        c.radiusMetres / (earthCircumference * std::cos(c.center.lat * std::numbers::pi / 180)) * camera.worldSize();
    if (!screenArea.adjusted(-r - 2, -r - 2, r + 2, r + 2).contains(at)) continue;
    p.setPen(QPen(c.border, c.borderWidth));
    p.setBrush(c.fill);
    p.drawEllipse(at, r, r);
  }

  p.save();
  p.translate(-origin);
  paintLines(p, scene.requests, projected_[1], worldArea);
  paintLines(p, scene.solution, projected_[2], worldArea);
  p.restore();

  for (const PlacedLabel& placed : scene.placed)
    if (placed.rect.intersects(screenArea)) paintLabel(p, scene.labels[placed.label], placed.rect, scene.font);

  const double half = SPRITE_SIDE / 2.0;
  const QRectF reach = screenArea.adjusted(-half, -half, half, half);
  for (std::size_t i = 0; i < scene.markers.size(); ++i) {
    const SceneMarker& m = scene.markers[i];
    const QPointF c = markers[i];
    if (!reach.contains(c)) continue;
    const QImage& sprite = scene.sprites[m.sprite];
    const double side = sprite.width() / sprite.devicePixelRatio();
    p.drawImage(QPointF(std::round(c.x() - side / 2), std::round(c.y() - side / 2)), sprite);
  }
}

}  // namespace app::map
