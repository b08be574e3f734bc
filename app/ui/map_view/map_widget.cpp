#include "app/ui/map_view/map_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <set>

#include "app/ui/map_view/map_circles.h"
#include "app/ui/map_view/map_colors.h"
#include "app/ui/map_view/map_lines.h"

namespace app::map {

namespace {
constexpr double tapSlop = 4;     // px between press and release of a tap
constexpr double markerBox = 44;  // the hit box of a node symbol
constexpr double symbolRadius = 7;
constexpr double overlayGap = 12;

QFrame* mapBox(QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setAutoFillBackground(true);
  box->setStyleSheet(QStringLiteral("QFrame { background: white; border: 1px solid #D5DBE3; border-radius: 6px; }"));
  return box;
}

QToolButton* mapButton(QWidget* parent, const QString& label, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setText(label);
  b->setToolTip(tip);
  b->setFixedSize(40, 40);
  b->setAutoRaise(true);
  return b;
}
}  // namespace

MapWidget::MapWidget(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setMouseTracking(true);
  setMinimumSize(200, 200);
  fitTimer_.setSingleShot(true);
  connect(&fitTimer_, &QTimer::timeout, this, &MapWidget::fitAll);
  tapTimer_.setSingleShot(true);
  connect(&tapTimer_, &QTimer::timeout, this, [this] { groundTap(pendingTap_); });
  connect(&state_, &AppState::changed, this, &MapWidget::rebuild);

  zoomBox_ = mapBox(this);
  auto* zoomColumn = new QVBoxLayout(zoomBox_);
  zoomColumn->setContentsMargins(0, 0, 0, 0);
  zoomColumn->setSpacing(0);
  auto* fit = mapButton(zoomBox_, QStringLiteral("◎"), text("ui.map.fitProblem"));
  auto* in = mapButton(zoomBox_, QStringLiteral("+"), text("ui.map.zoomIn"));
  auto* out = mapButton(zoomBox_, QStringLiteral("−"), text("ui.map.zoomOut"));
  fit->setObjectName(QStringLiteral("mapFit"));
  in->setObjectName(QStringLiteral("mapZoomIn"));
  out->setObjectName(QStringLiteral("mapZoomOut"));
  for (auto* b : {fit, in, out}) zoomColumn->addWidget(b);
  connect(fit, &QToolButton::clicked, this, &MapWidget::fitProblem);
  connect(in, &QToolButton::clicked, this, [this] { zoomStep(1); });
  connect(out, &QToolButton::clicked, this, [this] { zoomStep(-1); });

  layersButton_ = mapButton(this, QStringLiteral("≡"), text("ui.layers"));
  layersButton_->setObjectName(QStringLiteral("mapLayers"));
  connect(layersButton_, &QToolButton::clicked, this, [this] { setLayersOpen(true); });
  layersPanel_ = mapBox(this);
  layersPanel_->setObjectName(QStringLiteral("mapLayerPanel"));
  auto* column = new QVBoxLayout(layersPanel_);
  auto* header = new QLabel(text("ui.layers").toUpper(), layersPanel_);
  column->addWidget(header);
  struct Switch {
    const char* key;
    bool* value;
  };
  for (Switch s : {Switch{"ui.layer.solution", &showSolution}, Switch{"ui.layer.labels", &showLabels},
                   Switch{"ui.layer.network", &showNetwork}, Switch{"ui.layer.cover", &showCover}}) {
    auto* box = new QCheckBox(text(s.key), layersPanel_);
    box->setChecked(*s.value);
    bool* value = s.value;
    connect(box, &QCheckBox::toggled, this, [this, value](bool on) {
      *value = on;
      rebuild();
    });
    column->addWidget(box);
  }
  layersPanel_->hide();
  placeOverlays();
  settleTimer_.setSingleShot(true);
  settleTimer_.setInterval(120);
  connect(&settleTimer_, &QTimer::timeout, this, &MapWidget::invalidateLayers);
  rebuild();
  setTileSource(std::make_unique<TileSource>(TileSettings::fromEnvironment()));
}

void MapWidget::setTileSource(std::unique_ptr<TileSource> tiles) {
  tiles_ = std::move(tiles);
  connect(tiles_.get(), &TileSource::arrived, this, qOverload<>(&QWidget::update));
  update();
}

MapWidget::~MapWidget() = default;

QString MapWidget::text(const char* key) const { return QString::fromStdString(state_.strings().call(key)); }

void MapWidget::setCamera(const MapCamera& camera) {
  camera_ = camera;
  camera_.size = size();
  cameraChanged();
}

void MapWidget::setLayersOpen(bool open) {
  layersOpen_ = open;
  layersPanel_->setVisible(open);
  layersButton_->setVisible(!open);
  placeOverlays();
}

void MapWidget::placeOverlays() {
  zoomBox_->adjustSize();
  zoomBox_->move(width() - overlayGap - zoomBox_->width(), height() - 36 - zoomBox_->height());
  layersButton_->move(width() - overlayGap - layersButton_->width(), overlayGap);
  layersPanel_->adjustSize();
  layersPanel_->move(width() - overlayGap - layersPanel_->width(), overlayGap);
}

void MapWidget::rebuild() {
  scheduleFit();
  markers_ = markers();
  networkLines_ = showNetwork ? networkLines(state_, showSolution) : std::vector<MapLine>();
  circles_ = coverCircles(state_, showSolution);
  invalidateLayers();
}

void MapWidget::scheduleFit() {
  const int v = state_.coordinatesRevision;
  if (v == fittedVersion_) return;
  if (v == state_.tapRevision) {
    fittedVersion_ = v;  // added or moved by a tap: the camera stays where the user works
    return;
  }
  fitTimer_.start(state_.unsaved ? 600 : 0);
}

void MapWidget::fitAll() {
  fittedVersion_ = state_.coordinatesRevision;
  std::vector<GeoPoint> points;
  for (const Node& n : state_.scenario().nodes()) points.push_back(n.position());
  if (!ready_ || points.empty()) return;
  camera_.fit(points);
  cameraChanged();
}

void MapWidget::fitProblem() {
  std::vector<GeoPoint> all, relevant;
  const bool chosen = state_.problem().has_value();
  for (const Node& n : state_.scenario().nodes()) {
    all.push_back(n.position());
    if (!chosen || state_.isRelevant(n)) relevant.push_back(n.position());
  }
  const auto& points = relevant.empty() ? all : relevant;
  if (!ready_ || points.empty()) return;
  camera_.fit(points);
  cameraChanged();
}

void MapWidget::zoomStep(double delta) {
  camera_.setZoom(camera_.zoom + delta);
  cameraChanged();
}

void MapWidget::cameraChanged() {
  // Read by the generator's city choice; no notification of its own.
  state_.visibleArea = camera_.visibleBounds();
  update();
}

void MapWidget::resizeEvent(QResizeEvent*) {
  camera_.size = size();
  placeOverlays();
  if (!ready_) {
    ready_ = true;
    fitAll();
  }
  cameraChanged();
}

std::vector<MapWidget::Marker> MapWidget::markers() const {
  std::vector<Marker> candidates, others;
  for (const Node& n : state_.scenario().nodes()) {
    auto roles = n.roles();
    bool candidate = std::find(roles.begin(), roles.end(), "candidate") != roles.end();
    (candidate ? candidates : others).push_back({n.id(), n.position(), std::move(roles)});
  }
  candidates.insert(candidates.end(), others.begin(), others.end());
  return candidates;
}

std::optional<std::string> MapWidget::markerAt(QPointF point) const {
  for (auto it = markers_.rbegin(); it != markers_.rend(); ++it) {
    QPointF c = camera_.toScreen(it->position);
    if (std::abs(point.x() - c.x()) <= markerBox / 2 && std::abs(point.y() - c.y()) <= markerBox / 2) return it->id;
  }
  return std::nullopt;
}

void MapWidget::invalidateLayers() {
  layersValid_ = false;
  update();
}

const QImage& MapWidget::sprite(const QColor& fill, bool selected) {
  const quint64 key = (static_cast<quint64>(fill.rgba()) << 1) | (selected ? 1 : 0);
  auto it = sprites_.find(key);
  if (it != sprites_.end()) return it->second;
  // The symbol with its halo, drawn once per look and reused for every node.
  const double r = symbolRadius + (selected ? 2 : 0);
  const int side = static_cast<int>(std::ceil(2 * r + 6));
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colors::halo, 2));
  p.setBrush(fill);
  p.drawEllipse(QPointF(side / 2.0, side / 2.0), r, r);
  return sprites_.emplace(key, std::move(image)).first->second;
}

void MapWidget::renderLayers(QPainter& p, const MapCamera& camera) {
  p.setRenderHint(QPainter::Antialiasing);
  if (showNetwork) paintLines(p, networkLines_, camera);
  if (showCover) {
    for (const CoverCircle& c : circles_) {
      const QPointF at = camera.toScreen(c.center);
      // Metres to pixels at the circle's latitude.
      const double px = c.radiusMetres / (40075016.686 * std::cos(c.center.lat * M_PI / 180)) * camera.worldSize();
      p.setPen(QPen(c.border, c.borderWidth));
      p.setBrush(c.fill);
      p.drawEllipse(at, px, px);
    }
  }
  const QRectF area(QPointF(-20, -20), camera.size + QSizeF(40, 40));
  for (const Marker& m : markers_) {
    const QPointF c = camera.toScreen(m.position);
    if (!area.contains(c)) continue;
    const bool selected = state_.selectedNode == m.id || state_.edgeStart == m.id;
    const QImage& image = sprite(colors::roleColor(m.roles), selected);
    p.drawImage(QPointF(c.x() - image.width() / 2.0, c.y() - image.height() / 2.0), image);
  }
}

void MapWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), colors::ground);
  if (tiles_ && tiles_->enabled()) {
    const auto placements = camera_.visibleTiles();
    std::set<TileKey> keys;
    for (const TilePlacement& t : placements) keys.insert({t.z, t.x, t.y});
    tiles_->want(keys);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const TilePlacement& t : placements)
      if (const QImage* image = tiles_->tile({t.z, t.x, t.y})) p.drawImage(t.rect, *image);
  }
  // The layers above the tiles are rendered again only when their inputs or the
  // zoom change; a pan moves the cached image and re-renders once it settles.
  if (!layersValid_ || layersCamera_.zoom != camera_.zoom || layersCamera_.size != camera_.size) {
    layers_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    layers_.fill(Qt::transparent);
    QPainter lp(&layers_);
    renderLayers(lp, camera_);
    layersCamera_ = camera_;
    layersValid_ = true;
  }
  const QPointF shift = camera_.toScreen(layersCamera_.center) - QPointF(width() / 2.0, height() / 2.0);
  p.drawImage(shift, layers_);
  if (shift != QPointF(0, 0)) settleTimer_.start();
  // Attribution at the bottom left.
  QString credit = QStringLiteral("© ") + text("ui.osm.contributors").remove(QStringLiteral("© "));
  QFont f = font();
  f.setPixelSize(11);
  p.setFont(f);
  QRectF box(0, height() - 18, p.fontMetrics().horizontalAdvance(credit) + 12, 18);
  p.fillRect(box, QColor(255, 255, 255, 200));
  p.setPen(QColor(0x44, 0x4C, 0x58));
  p.drawText(box, Qt::AlignCenter, credit);
}

void MapWidget::paintLines(QPainter& p, const std::vector<MapLine>& lines, const MapCamera& camera) const {
  // Runs of solid lines of one look share their pens: all borders of the run,
  // then all strokes, in two batched calls.
  const QRectF view = QRectF(QPointF(0, 0), camera.size).adjusted(-10, -10, 10, 10);
  auto same = [](const MapLine& a, const MapLine& b) {
    return !a.dashed && !b.dashed && a.width == b.width && a.color == b.color && a.borderWidth == b.borderWidth &&
           a.borderColor == b.borderColor;
  };
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t j = i + 1;
    while (j < lines.size() && same(lines[i], lines[j])) ++j;
    if (lines[i].dashed) {
      for (std::size_t k = i; k < j; ++k) paintLine(p, lines[k], camera);
      i = j;
      continue;
    }
    std::vector<QLineF> segments;
    for (std::size_t k = i; k < j; ++k) {
      const auto& points = lines[k].points;
      for (std::size_t n = 0; n + 1 < points.size(); ++n) {
        QLineF segment(camera.toScreen(points[n]), camera.toScreen(points[n + 1]));
        if (view.intersects(QRectF(segment.p1(), segment.p2()).normalized().adjusted(-1, -1, 1, 1)))
          segments.push_back(segment);
      }
    }
    const MapLine& look = lines[i];
    p.setBrush(Qt::NoBrush);
    if (look.borderWidth > 0) {
      p.setPen(QPen(look.borderColor, look.width + 2 * look.borderWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLines(segments.data(), static_cast<int>(segments.size()));
    }
    p.setPen(QPen(look.color, look.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLines(segments.data(), static_cast<int>(segments.size()));
    i = j;
  }
}

void MapWidget::paintLine(QPainter& p, const MapLine& line, const MapCamera& camera) const {
  QPolygonF screen;
  screen.reserve(static_cast<qsizetype>(line.points.size()));
  for (GeoPoint g : line.points) screen << camera.toScreen(g);
  if (screen.size() < 2) return;
  p.setBrush(Qt::NoBrush);
  if (line.borderWidth > 0) {  // the border is a wider stroke beneath
    p.setPen(QPen(line.borderColor, line.width + 2 * line.borderWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(screen);
  }
  QPen pen(line.color, line.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  if (line.dashed) {
    double length = 0;
    for (qsizetype k = 1; k < screen.size(); ++k) length += QLineF(screen[k - 1], screen[k]).length();
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern(dashPattern(length, line.width));
  }
  p.setPen(pen);
  p.drawPolyline(screen);
}

void MapWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressAt_ = lastDrag_ = event->position();
  dragging_ = false;
}

void MapWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || !pressAt_) {
    const bool over = markerAt(event->position()) || lineAt(camera_, networkLines_, event->position(), 12);
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return;
  }
  QPointF at = event->position();
  if (!dragging_ && (at - *pressAt_).manhattanLength() > tapSlop) dragging_ = true;
  if (dragging_) {
    camera_.panBy(at - *lastDrag_);
    lastDrag_ = at;
    cameraChanged();
  }
}

void MapWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressAt_) return;
  QPointF at = event->position();
  bool tap = !dragging_ && QLineF(at, *pressAt_).length() <= tapSlop;
  pressAt_.reset();
  dragging_ = false;
  if (afterDoubleClick_) {  // the second release of a double click: it only zooms
    afterDoubleClick_ = false;
    return;
  }
  if (!tap) return;
  if (auto id = markerAt(at)) {
    tapTimer_.stop();
    if (auto key = state_.tapNode(*id)) emit note(QString::fromStdString(*key));
    return;
  }
  if (auto line = lineAt(camera_, networkLines_, at, 12)) {
    tapTimer_.stop();
    state_.selectEdge(networkLines_[*line].hit, true);
    return;
  }
  // Wait for a possible second click, so that a double click only zooms.
  pendingTap_ = at;
  tapTimer_.start(QApplication::doubleClickInterval());
}

void MapWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  tapTimer_.stop();
  afterDoubleClick_ = true;
  pressAt_ = lastDrag_ = event->position();
  camera_.zoomAbout(1, event->position());
  cameraChanged();
}

void MapWidget::wheelEvent(QWheelEvent* event) {
  double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  camera_.zoomAbout(steps * 0.5, event->position());
  cameraChanged();
}

void MapWidget::groundTap(QPointF point) {
  if (layersOpen_) setLayersOpen(false);
  state_.tapMap(camera_.toGeo(point));
}

}  // namespace app::map
