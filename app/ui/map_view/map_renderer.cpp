#include "app/ui/map_view/map_renderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace app::map {

namespace {

constexpr double earthCircumference = 40075016.686;

// The part of `s` within `box` (Liang-Barsky); `s` itself when it lies within.
std::optional<QLineF> clipped(const QLineF& s, const QRectF& box) {
  if (box.contains(s.p1()) && box.contains(s.p2())) return s;
  const double dx = s.dx(), dy = s.dy();
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s.x1() - box.left(), box.right() - s.x1(), s.y1() - box.top(), box.bottom() - s.y1()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return std::nullopt;
  }
  return QLineF(s.pointAt(t0), s.pointAt(t1));
}

// A disc of radius `r` about the origin, as a polygon fine enough that it
// looks round at that size; cheaper to fill than an ellipse's curves.
QPolygonF disc(double r) {
  const int corners = r <= 4 ? 16 : r <= 10 ? 32 : 64;
  QPolygonF d;
  d.reserve(corners);
  for (int i = 0; i < corners; ++i) {
    const double a = 2 * std::numbers::pi * i / corners;
    d << QPointF(r * std::cos(a), r * std::sin(a));
  }
  return d;
}

QColor opaqueOf(QColor c) {
  c.setAlpha(255);
  return c;
}

// Lines of one look in a row share their pens: solid lines of one opaque
// colour, width and border. With `opaque`, every line counts in its colour at
// full opacity (the parts of a faded layer).
struct Looks {
  bool opaque;
  QColor colorOf(const QColor& c) const { return opaque ? opaqueOf(c) : c; }
  bool batched(const MapLine& l) const { return !l.dashed && colorOf(l.color).alpha() == 255; }
  bool same(const MapLine& a, const MapLine& b) const {
    return batched(a) && batched(b) && a.width == b.width && colorOf(a.color) == colorOf(b.color) &&
           a.borderWidth == b.borderWidth && colorOf(a.borderColor) == colorOf(b.borderColor);
  }
  // The end of the run of lines of one look that starts at order[i].
  std::size_t runEnd(const std::vector<MapLine>& lines, const std::vector<std::size_t>& order, std::size_t i) const {
    std::size_t j = i + 1;
    while (j < order.size() && same(lines[order[i]], lines[order[j]])) ++j;
    return j;
  }
};

// Strokes the lines of `order`, in that order. Runs of solid lines of one look
// share their pens: all borders of the run, then all strokes, each as one batch
// of the segments that reach the area. Dashed lines are drawn as polylines, so
// that their dashes run on over the joints. Only what reaches `cull`, a part of
// the area, is drawn; what is drawn there is the same as with all of the area.
void strokeLines(QPainter& p, const std::vector<MapLine>& lines, const std::vector<std::size_t>& order,
                 const ProjectedLines& projected, const QRectF& area, const QRectF& cull, bool opaque) {
  const Looks looks{opaque};
  auto colorOf = [&looks](const QColor& c) { return looks.colorOf(c); };
  std::vector<QLineF> segments;
  std::vector<QPointF> ends;
  for (std::size_t i = 0; i < order.size();) {
    const std::size_t j = looks.runEnd(lines, order, i);
    const MapLine& look = lines[order[i]];
    p.setBrush(Qt::NoBrush);
    if (!looks.batched(look)) {
      for (std::size_t n = i; n < j; ++n) {
        const std::size_t k = order[n];
        const MapLine& line = lines[k];
        const QPolygonF& poly = projected.world[k];
        if (poly.size() < 2 || !projected.bounds[k].intersects(cull)) continue;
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
    ends.clear();
    const double grow = look.width / 2 + look.borderWidth + 1;
    // Segments and round ends beyond `near` do not reach the area. A long
    // segment crosses many strips: it is cut to `near`, where its cut ends and
    // their flat caps lie clear of the area.
    const QRectF near = area.adjusted(-grow, -grow, grow, grow), nearCull = cull.adjusted(-grow, -grow, grow, grow);
    for (std::size_t n = i; n < j; ++n) {
      const std::size_t k = order[n];
      if (!projected.bounds[k].intersects(area)) continue;
      const QPolygonF& poly = projected.world[k];
      for (qsizetype m = 0; m + 1 < poly.size(); ++m) {
        const QLineF s(poly[m], poly[m + 1]);
        if (!area.intersects(QRectF(s.p1(), s.p2()).normalized().adjusted(-grow, -grow, grow, grow))) continue;
        if (nearCull.contains(s.p1())) ends.push_back(s.p1());
        if (nearCull.contains(s.p2())) ends.push_back(s.p2());
        if (auto cut = clipped(s, near)) segments.push_back(*cut);
      }
    }
    if (!segments.empty() || !ends.empty()) {
      // Flat-capped segments take the raster engine's fast path for lines; the
      // round caps and joins are discs at the segments' ends, each once.
      std::sort(ends.begin(), ends.end(),
                [](QPointF a, QPointF b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
      ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
      // The raster engine strokes the lines of one call in groups of sixteen,
      // each group as one shape. Where only a part of the area is painted, the
      // groups stay those of the whole area, and only the groups that reach the
      // part are drawn, so that the part looks as it would in the whole.
      std::vector<std::pair<int, int>> groups;  // first segment and count
      const int count = static_cast<int>(segments.size());
      if (cull == area) {
        if (count > 0) groups.emplace_back(0, count);
      } else {
        for (int g = 0; g < count; g += 16) {
          const int n = std::min(16, count - g);
          for (int m = g; m < g + n; ++m) {
            const QLineF& s = segments[static_cast<std::size_t>(m)];
            if (cull.intersects(QRectF(s.p1(), s.p2()).normalized().adjusted(-grow, -grow, grow, grow))) {
              groups.emplace_back(g, n);
              break;
            }
          }
        }
      }
      auto stroke = [&](const QColor& color, double width) {
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        for (const auto& [first, n] : groups) p.drawLines(segments.data() + first, n);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const QPolygonF d = disc(width / 2);
        for (QPointF e : ends) p.drawPolygon(d.translated(e));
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
                const ProjectedLines& projected, const QRectF& area, const QRectF& cull, int alpha) {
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
    strokeLines(q, lines, order, projected, area, cull, true);
  }
  p.save();
  p.resetTransform();
  p.setOpacity(alpha / 255.0);
  p.drawImage(QPointF(device.topLeft()) / ratio, layer);
  p.restore();
}

// The lines of one layer in painting steps. Translucent lines of one opacity
// are one faded layer, laid down where the first of them comes; opaque lines
// that follow it in the list (a selected line, the centre of a repeated one) lie
// above the whole faded layer. Step 3g holds the opaque lines below the g-th
// faded layer, 3g + 1 the layer, 3g + 2 the opaque lines above it; each step
// in list order. Invisible lines are in no step.
std::vector<std::vector<std::size_t>> lineSteps(const std::vector<MapLine>& lines) {
  std::vector<std::vector<std::size_t>> steps(3);
  int alpha = 255;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int a = lines[k].color.alpha();
    if (a == 0) continue;
    auto& faded = steps[steps.size() - 2];
    if (a == 255) {
      steps[steps.size() - (faded.empty() ? 3 : 1)].push_back(k);
      continue;
    }
    if (!faded.empty() && a != alpha) steps.resize(steps.size() + 3);
    alpha = a;
    steps[steps.size() - 2].push_back(k);
  }
  return steps;
}

void paintLines(QPainter& p, const std::vector<MapLine>& lines, const std::vector<std::vector<std::size_t>>& steps,
                const ProjectedLines& projected, const QRectF& area, const QRectF& cull) {
  for (std::size_t s = 0; s < steps.size(); ++s) {
    if (s % 3 != 1)
      strokeLines(p, lines, steps[s], projected, area, cull, false);
    else if (!steps[s].empty())
      paintFaded(p, lines, steps[s], projected, area, cull, lines[steps[s].front()].color.alpha());
  }
}

// How far a line's strokes and their smoothed edges reach beside its points.
double lineReach(const MapLine& l) { return l.width / 2 + l.borderWidth + 2; }

// The drawn lines of one layer: each keyed by its geometry, its look, its step
// and the run of one look it is stroked with (by the key of the run's first
// line), since a line that joins or leaves a run changes how the run's lines
// cover each other.
std::vector<DrawnItem> drawnLines(const std::vector<MapLine>& lines, const std::vector<std::vector<std::size_t>>& steps,
                                  const ProjectedLines& projected, QPointF origin) {
  std::vector<std::uint64_t> own(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const MapLine& l = lines[k];
    std::uint64_t key = mixKey(0, static_cast<std::uint64_t>(l.points.size()));
    for (GeoPoint g : l.points) key = mixKey(mixKey(key, g.lat), g.lon);
    key = mixKey(mixKey(key, l.width), l.borderWidth);
    key = mixKey(key, (static_cast<std::uint64_t>(l.color.rgba()) << 32) | l.borderColor.rgba());
    own[k] = mixKey(key, static_cast<std::uint64_t>(l.dashed));
  }
  std::vector<DrawnItem> items;
  for (std::size_t s = 0; s < steps.size(); ++s) {
    const Looks looks{s % 3 == 1};
    const auto& order = steps[s];
    for (std::size_t i = 0; i < order.size();) {
      const std::size_t j = looks.runEnd(lines, order, i);
      const std::uint64_t run = mixKey(own[order[i]], static_cast<std::uint64_t>(s));
      for (std::size_t n = i; n < j; ++n) {
        const std::size_t k = order[n];
        if (projected.world[k].size() < 2) continue;
        const double reach = lineReach(lines[k]);
        items.push_back({mixKey(own[k], run), projected.bounds[k].translated(-origin).adjusted(-1, -1, 1, 1),
                         projected.world[k].translated(-origin), reach});
      }
      i = j;
    }
  }
  return items;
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
  std::unique_lock lock(mutex_);
  running_ += static_cast<int>(jobs.size());
  for (auto& job : jobs) queue_.push_back(std::move(job));
  lock.unlock();
  wake_.notify_all();
  lock.lock();
  // The calling thread works too, until no job is left to start.
  while (!queue_.empty()) {
    std::function<void()> job = std::move(queue_.back());
    queue_.pop_back();
    lock.unlock();
    job();
    lock.lock();
    --running_;
  }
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

void MapRenderer::render(QImage& target, const MapScene& scene, const MapCamera& camera, bool keep) {
  project(scene, camera);
  const ScreenMapping toScreen(camera);
  std::vector<QPointF> markers;
  markers.reserve(scene.markers.size());
  for (const SceneMarker& m : scene.markers) markers.push_back(toScreen(m.position));
  Steps steps{lineSteps(scene.network), lineSteps(scene.requests), lineSteps(scene.solution)};

  // What this render draws where; with the image still showing the previous
  // render, only the strips that an item came to or left are painted again.
  DrawnScene drawn = drawnScene(target, scene, camera, markers, steps);
  const double ratio = target.devicePixelRatio();
  const int height = target.height();
  const int strips = (height + stripRows - 1) / stripRows;
  // Per strip, the columns to paint (device pixels); none: the strip stays.
  const int width = target.width();
  std::vector<std::vector<std::pair<int, int>>> dirty(static_cast<std::size_t>(strips), {{0, width}});
  if (keep && drawn_)
    if (const auto changed = changedItems(*drawn_, drawn)) {
      dirty = damagedColumns(*changed, width, height, ratio, stripRows, width);
      // A clip within a strip moves the smoothed edges of slanted strokes by a
      // shade, so a strip that changed is painted whole.
      for (auto& columns : dirty)
        if (!columns.empty()) columns = {{0, width}};
    }
  drawn_ = std::move(drawn);

  // Each strip paints into its own rows of the target, through an image that
  // shares them; the strips never touch the same memory.
  struct Strip {
    QImage view;
    int top;
    QRect columns;  // in the view's device pixels
  };
  std::vector<Strip> views;
  for (int i = 0; i < strips; ++i)
    for (const auto& [from, to] : dirty[static_cast<std::size_t>(i)]) {
      const int top = i * stripRows, rows = std::min(stripRows, height - top);
      QImage view(target.scanLine(top), width, rows, target.bytesPerLine(), target.format());
      view.setDevicePixelRatio(ratio);
      views.push_back({std::move(view), top, QRect(from, 0, to - from, rows)});
    }
  painted_ = 0;
  for (const Strip& strip : views) painted_ += static_cast<qint64>(strip.columns.width()) * strip.columns.height();
  std::vector<std::function<void()>> jobs;
  for (std::size_t b = 0; b < views.size(); ++b)
    jobs.emplace_back([this, &views, &steps, b, &scene, &camera, &markers] {
      Strip& strip = views[b];
      const QRect& c = strip.columns;
      for (int y = c.top(); y <= c.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(strip.view.scanLine(y)) + c.left(), c.width(), QRgb(0));
      const double r = strip.view.devicePixelRatio();
      renderBand(strip.view, strip.top / r, QRectF(c.left() / r, strip.top / r, c.width() / r, c.height() / r), scene,
                 camera, markers, steps);
    });
  pool_->run(std::move(jobs));
}

DrawnScene MapRenderer::drawnScene(const QImage& target, const MapScene& scene, const MapCamera& camera,
                                   const std::vector<QPointF>& markers, const Steps& steps) const {
  DrawnScene drawn;
  std::uint64_t whole = mixKey(mixKey(mixKey(0, camera.center.lat), camera.center.lon), camera.zoom);
  whole =
      mixKey(whole, (static_cast<std::uint64_t>(target.width()) << 32) | static_cast<std::uint32_t>(target.height()));
  whole = mixKey(mixKey(whole, target.devicePixelRatio()), static_cast<std::uint64_t>(target.format()));
  whole = mixKey(whole, static_cast<std::uint64_t>(qHash(scene.font.key())));
  for (const CoverCircle& c : scene.circles) {
    whole = mixKey(mixKey(mixKey(mixKey(whole, c.center.lat), c.center.lon), c.radiusMetres), c.borderWidth);
    whole = mixKey(whole, (static_cast<std::uint64_t>(c.fill.rgba()) << 32) | c.border.rgba());
  }
  drawn.whole = whole;
  const QPointF origin = camera.origin();
  drawn.layers.push_back({drawnLines(scene.network, steps[0], projected_[0], origin)});
  drawn.layers.push_back({drawnLines(scene.requests, steps[1], projected_[1], origin)});
  drawn.layers.push_back({drawnLines(scene.solution, steps[2], projected_[2], origin)});
  drawn.layers.push_back({{}, true});
  auto& labels = drawn.layers.back().items;
  labels.reserve(scene.placed.size());
  for (const PlacedLabel& placed : scene.placed) {
    const MapLabel& l = scene.labels[placed.label];
    std::uint64_t key = mixKey(0, static_cast<std::uint64_t>(std::hash<std::string>()(l.text)));
    key = mixKey(key, (static_cast<std::uint64_t>(l.connection) << 2) | (static_cast<std::uint64_t>(l.boxed) << 1) |
                          static_cast<std::uint64_t>(l.borderColor.has_value()));
    key =
        mixKey(mixKey(key, (static_cast<std::uint64_t>(l.textColor) << 32) | l.borderColor.value_or(0)), l.borderWidth);
    key = mixKey(mixKey(mixKey(mixKey(key, placed.rect.x()), placed.rect.y()), placed.rect.width()),
                 placed.rect.height());
    labels.push_back({key, placed.rect.adjusted(-1, -1, 1, 1), {}, 0});
  }
  auto& symbols = drawn.layers.emplace_back().items;
  symbols.reserve(scene.markers.size());
  for (std::size_t i = 0; i < scene.markers.size(); ++i) {
    const QImage& sprite = scene.sprites[scene.markers[i].sprite];
    const double side = sprite.width() / sprite.devicePixelRatio();
    const QPointF at(std::round(markers[i].x() - side / 2), std::round(markers[i].y() - side / 2));
    const std::uint64_t key = mixKey(mixKey(mixKey(0, at.x()), at.y()), static_cast<std::uint64_t>(sprite.cacheKey()));
    symbols.push_back({key, QRectF(at, QSizeF(side, side)).adjusted(-1, -1, 1, 1), {}, 0});
  }
  return drawn;
}

void MapRenderer::renderBand(QImage& band, double top, const QRectF& cull, const MapScene& scene,
                             const MapCamera& camera, const std::vector<QPointF>& markers, const Steps& steps) const {
  QPainter p(&band);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(0, -top);
  const double ratio = band.devicePixelRatio();  // `top` and the area in logical pixels
  const QRectF screenArea(0, top, band.width() / ratio, band.height() / ratio);
  const QPointF origin = camera.origin();
  const QRectF worldArea = screenArea.translated(origin), worldCull = cull.translated(origin);
  if (cull != screenArea) p.setClipRect(cull);

  // Lines in world pixels, moved by the origin.
  p.save();
  p.translate(-origin);
  paintLines(p, scene.network, steps[0], projected_[0], worldArea, worldCull);
  p.restore();

  const ScreenMapping toScreen(camera);
  for (const CoverCircle& c : scene.circles) {
    const QPointF at = toScreen(c.center);
    // Metres to pixels at the circle's latitude.
    const double r =
        c.radiusMetres / (earthCircumference * std::cos(c.center.lat * std::numbers::pi / 180)) * camera.worldSize();
    if (!cull.adjusted(-r - 2, -r - 2, r + 2, r + 2).contains(at)) continue;
    p.setPen(QPen(c.border, c.borderWidth));
    p.setBrush(c.fill);
    p.drawEllipse(at, r, r);
  }

  p.save();
  p.translate(-origin);
  paintLines(p, scene.requests, steps[1], projected_[1], worldArea, worldCull);
  paintLines(p, scene.solution, steps[2], projected_[2], worldArea, worldCull);
  p.restore();

  for (const PlacedLabel& placed : scene.placed)
    if (placed.rect.intersects(cull)) paintLabel(p, scene.labels[placed.label], placed.rect, scene.font);

  const double half = SPRITE_SIDE / 2.0;
  const QRectF reach = cull.adjusted(-half, -half, half, half);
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
