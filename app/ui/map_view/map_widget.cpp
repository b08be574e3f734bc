/*
 * Shows the scenario as a map that can be panned and zoomed, and turns pointer input into calls on
 * AppState. A change of the state starts a zero timer; rebuild() then makes the scene of lines,
 * symbols and labels, refreshes the boxes on top and marks the cached layer image as outdated.
 * paintEvent() draws the tiles, then that image, rendering it anew if the scene, the zoom or the
 * size has changed. Camera moves go through cameraChanged(), which needs no new scene. Painting,
 * hovering and releasing the button call settle() first, so that they work on the scene of the
 * current state.
 */
#include "app/ui/map_view/map_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <set>
#include <thread>

#include "app/ui/map_view/map_colors.h"
#include "app/ui/map_view/map_hover.h"
#include "app/ui/map_view/map_icons.h"
#include "app/ui/map_view/map_legend.h"
#include "app/ui/map_view/map_overlays.h"
#include "app/ui/map_view/map_tools.h"

namespace app::map {

namespace {
constexpr double tapSlop = 4;     // px between press and release of a tap
constexpr double markerBox = 44;  // the hit box of a node symbol
constexpr double overlayGap = 12;
constexpr double minHitWidth = 12;
constexpr double flingMinSpeed = 0.3;  // px per ms at release
constexpr double flingDecay = 325;     // ms of the speed's exponential decay
// Once this many looks are cached, spriteOf() empties the cache.
constexpr std::size_t maxSprites = 4096;
constexpr double dragZoomPixels = 100;  // of a double-tap drag per zoom level

// A row of the layer panel: a click anywhere on it switches its layer, not
// only on the box and the label.
class LayerRow : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// hardware_concurrency() may return 0 when the number is unknown; the clamp makes that 1 band. A
// machine with 16 threads gets 4.
int defaultBands() {
  const unsigned n = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(n, 1u, 4u));
}
}  // namespace

MapWidget::MapWidget(AppState& state, QWidget* parent) : QWidget(parent), state_(state), renderer_(defaultBands()) {
  setMouseTracking(true);
  setMinimumSize(200, 200);
  setAttribute(Qt::WA_AcceptTouchEvents);
  installMapAccessibility();
  grabGesture(Qt::PinchGesture);
  clock_.start();
  // Starting a single-shot timer that runs already begins its wait anew, so a series of changes
  // leads to one fit after the last.
  fitTimer_.setSingleShot(true);
  connect(&fitTimer_, &QTimer::timeout, this, &MapWidget::fitAll);
  tapTimer_.setSingleShot(true);
  connect(&tapTimer_, &QTimer::timeout, this, [this] { groundTap(pendingTap_); });
  flingTimer_.setInterval(16);
  connect(&flingTimer_, &QTimer::timeout, this, &MapWidget::flingStep);
  // Once per turn of the event loop, however many changes the turn brought.
  rebuildTimer_.setSingleShot(true);
  rebuildTimer_.setInterval(0);
  connect(&rebuildTimer_, &QTimer::timeout, this, &MapWidget::rebuild);
  // A solve's progress changes nothing the map shows.
  connect(&state_, &AppState::changed, this, [this] {
    if (!state_.progressOnly()) rebuildSoon();
  });

  QFont base = font();
  base.setFamily(QStringLiteral("DejaVu Sans"));
  // The scene and the label sizer start from the same font, so that label sizes are measured with
  // the font handed to the renderer.
  scene_.font = base;
  sizer_ = std::make_unique<LabelSizer>(LabelSizer::fontMeasure(base), base.family());

  legend_ = new MapLegend(state_, this);
  legend_->setAttribute(Qt::WA_NoMousePropagation);
  tools_ = new MapTools(state_, this);
  card_ = new HoverCard(this);

  zoomBox_ = mapBox(this, "mapZoomBox");
  auto* zoomColumn = new QVBoxLayout(zoomBox_);
  zoomColumn->setContentsMargins(0, 0, 0, 0);
  zoomColumn->setSpacing(0);
  auto* fit = mapButton(zoomBox_, MapIcon::fit, text("ui.map.fitProblem"));
  auto* in = mapButton(zoomBox_, MapIcon::plus, text("ui.map.zoomIn"));
  auto* out = mapButton(zoomBox_, MapIcon::minus, text("ui.map.zoomOut"));
  fit->setObjectName(QStringLiteral("mapFit"));
  in->setObjectName(QStringLiteral("mapZoomIn"));
  out->setObjectName(QStringLiteral("mapZoomOut"));
  for (auto* b : {fit, in, out}) {
    if (b != fit) {  // a thin divider between two buttons
      auto* divider = new QFrame(zoomBox_);
      divider->setFixedHeight(1);
      divider->setStyleSheet(
          QStringLiteral("background: %1; border: none;").arg(QColor::fromRgba(app::colors::divider).name()));
      zoomColumn->addWidget(divider);
    }
    zoomColumn->addWidget(b);
  }
  // Texts follow the language: each is set again when it changes.
  translated_.emplace_back([this, fit, in, out] {
    fit->setToolTip(text("ui.map.fitProblem"));
    in->setToolTip(text("ui.map.zoomIn"));
    out->setToolTip(text("ui.map.zoomOut"));
  });
  connect(fit, &QToolButton::clicked, this, &MapWidget::fitProblem);
  connect(in, &QToolButton::clicked, this, [this] { zoomStep(1); });
  connect(out, &QToolButton::clicked, this, [this] { zoomStep(-1); });

  // Collapsed, the layer panel is a box with one button, like the zoom box.
  layersBox_ = mapBox(this, "mapLayersBox");
  auto* layersRow = new QVBoxLayout(layersBox_);
  layersRow->setContentsMargins(0, 0, 0, 0);
  layersButton_ = mapButton(layersBox_, MapIcon::layers, text("ui.layers"));
  layersButton_->setObjectName(QStringLiteral("mapLayers"));
  layersRow->addWidget(layersButton_);
  connect(layersButton_, &QToolButton::clicked, this, [this] { setLayersOpen(true); });
  layersPanel_ = mapBox(this, "mapLayerPanel");
  auto* column = new QVBoxLayout(layersPanel_);
  auto* headerRow = new QHBoxLayout;
  auto* header = new QLabel(text("ui.layers").toUpper(), layersPanel_);
  header->setStyleSheet(
      QStringLiteral("border: none; color: %1; font-size: 11px;").arg(QColor::fromRgba(app::colors::muted).name()));
  auto* close = mapButton(layersPanel_, MapIcon::close, text("ui.close"));
  close->setObjectName(QStringLiteral("mapLayersClose"));
  close->setFixedSize(24, 24);
  connect(close, &QToolButton::clicked, this, [this] { setLayersOpen(false); });
  translated_.emplace_back([this, header, close] {
    layersButton_->setToolTip(text("ui.layers"));
    header->setText(text("ui.layers").toUpper());
    close->setToolTip(text("ui.close"));
  });
  headerRow->addWidget(header, 1);
  headerRow->addWidget(close);
  column->addLayout(headerRow);
  // Ties a row to the flag it switches and to the place where its pointer is kept. The solution
  // and label rows are never hidden later, so their pointers go to a throwaway variable.
  struct Switch {
    const char* key;
    bool* value;
    QCheckBox** row;
  };
  QCheckBox* ignored = nullptr;
  for (Switch s :
       {Switch{"ui.layer.solution", &showSolution, &ignored}, Switch{"ui.layer.labels", &showLabels, &ignored},
        Switch{"ui.layer.network", &showNetwork, &networkRow_}, Switch{"ui.layer.cover", &showCover, &coverRow_}}) {
    auto* box = new LayerRow(text(s.key), layersPanel_);
    box->setObjectName(QString::fromLatin1(s.key));
    box->setMinimumHeight(32);
    box->setStyleSheet(QStringLiteral("border: none; font-size: 13px;"));
    // Set before the signal is connected, so the starting value causes no rebuild.
    box->setChecked(*s.value);
    // The lambda outlives the loop variable s, so it captures the pointer to the member flag, not
    // s.
    bool* value = s.value;
    connect(box, &QCheckBox::toggled, this, [this, value](bool on) {
      *value = on;
      rebuildSoon();
    });
    column->addWidget(box);
    *s.row = box;
    translated_.emplace_back([this, box, key = s.key] { box->setText(text(key)); });
  }
  layersPanel_->hide();
  tooltip_ = new MapTooltip(this);
  settleTimer_.setSingleShot(true);
  // paintEvent() starts this again for each frame drawn with a shifted image, so the layers are
  // rendered 120 ms after the last such frame.
  settleTimer_.setInterval(120);
  connect(&settleTimer_, &QTimer::timeout, this, &MapWidget::invalidateLayers);
  // The pointer on a box over the map has left the lines and symbols below.
  for (QWidget* box :
       {static_cast<QWidget*>(tools_), static_cast<QWidget*>(zoomBox_), static_cast<QWidget*>(layersBox_),
        static_cast<QWidget*>(layersPanel_), static_cast<QWidget*>(legend_)})
    box->installEventFilter(this);
  // Must come after all boxes, rows and the tooltip are made: rebuild() uses them without a null
  // check.
  rebuild();
  setTileSource(std::make_unique<TileSource>(TileSettings::fromEnvironment()));
}

// Watches the boxes without taking events from them: the base class returns false, so the box
// still handles the Enter event itself.
bool MapWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    card_->hide();
    tooltip_->dismiss();
    setCursor(Qt::ArrowCursor);
  }
  return QWidget::eventFilter(watched, event);
}

// Takes ownership. The source held before is destroyed by the assignment, and its connection to
// this widget ends with it.
void MapWidget::setTileSource(std::unique_ptr<TileSource> tiles) {
  tiles_ = std::move(tiles);
  connect(tiles_.get(), &TileSource::arrived, this, qOverload<>(&QWidget::update));
  update();
}

MapWidget::~MapWidget() = default;

QString MapWidget::text(const char* key) const { return QString::fromStdString(state_.strings().call(key)); }

void MapWidget::setRenderBands(int bands) {
  renderer_.setBands(bands);
  invalidateLayers();
}

// Takes centre and zoom from the caller, but the size is the widget's own, whatever the given
// camera says.
void MapWidget::setCamera(const MapCamera& camera) {
  camera_ = camera;
  camera_.size = size();
  cameraChanged();
}

// Either the button box or the panel is visible, never both, as they share the top right corner.
void MapWidget::setLayersOpen(bool open) {
  layersOpen_ = open;
  layersPanel_->setVisible(open);
  layersBox_->setVisible(!open);
  placeOverlays();
}

// Each box is sized before it is moved, because the right and bottom edges are reached by
// subtracting its size. In a map 800 wide a box 40 wide goes to x = 800 - 12 - 40 = 748. The tools
// box may grow to 800 - 220 - 12 = 568, and in a narrow map still to 120.
void MapWidget::placeOverlays() {
  tools_->adjustSize();
  tools_->setMaximumWidth(std::max(120, width() - 220 - static_cast<int>(overlayGap)));
  tools_->move(static_cast<int>(overlayGap), static_cast<int>(overlayGap));
  zoomBox_->adjustSize();
  zoomBox_->move(width() - static_cast<int>(overlayGap) - zoomBox_->width(), height() - 36 - zoomBox_->height());
  layersBox_->adjustSize();
  layersBox_->move(width() - static_cast<int>(overlayGap) - layersBox_->width(), static_cast<int>(overlayGap));
  layersPanel_->adjustSize();
  layersPanel_->move(width() - static_cast<int>(overlayGap) - layersPanel_->width(), static_cast<int>(overlayGap));
  // The same entries are set again because the width they may fill depends on the map's: 800 gives
  // 716, the limit rebuild() uses too.
  legend_->setEntries(legend_->entries(), std::max(100, width() - 12 - 72));
  legend_->move(static_cast<int>(overlayGap), height() - 30 - legend_->height());
}

void MapWidget::rebuildSoon() {
  if (!rebuildTimer_.isActive()) rebuildTimer_.start();
}

// Does a waiting rebuild at once and costs next to nothing if none waits, so it can be called
// before each use of the scene.
void MapWidget::settle() {
  if (rebuildTimer_.isActive()) rebuild();
}

void MapWidget::rebuild() {
  // Stopped first for two reasons: a call from settle() must not be followed by the timer's own,
  // and hover() at the end calls settle(), which would start another rebuild if the timer still
  // ran.
  rebuildTimer_.stop();
  scheduleFit();
  if (state_.strings().language() != language_) {
    language_ = state_.strings().language();
    for (const auto& apply : translated_) apply();
  }
  // The cover row is offered whenever there are circles, so that a layer
  // switched off can be switched on again.
  const std::vector<CoverCircle> circles = coverCircles(state_, showSolution);
  buildScene(circles);
  // The tools box and the legend get their new content before placeOverlays(), which measures
  // them.
  tools_->refresh();
  networkRow_->setVisible(state_.problem() && state_.problem()->network().has_value());
  coverRow_->setVisible(!circles.empty());
  legend_->setEntries(legendEntries(state_, showSolution, showCover, circles), std::max(100, width() - 84));
  placeOverlays();
  invalidateLayers();
  // A card shown stays while the pointer rests, told afresh from the new state
  // (a road that arrived, a selection made elsewhere).
  if (card_->isVisible()) hover(hoverAt_);
}

// Returns the index of the sprite for a look, drawing it on first use. Looks that are equal once
// quantized share a sprite. A call may empty the whole list, so indices got earlier hold only
// while the list has not shrunk.
std::size_t MapWidget::spriteOf(const SymbolLook& look) {
  const SymbolLook key = look.quantized();
  if (auto it = spriteIndex_.find(key); it != spriteIndex_.end()) return it->second;
  if (scene_.sprites.size() >= maxSprites) {
    // Gauges of many fractions: start again rather than grow without end.
    scene_.sprites.clear();
    spriteIndex_.clear();
    // The old indices point into the emptied list. Index 0 is valid again as soon as the new
    // sprite is pushed below; the right sprites come with the next full build of the markers.
    for (SceneMarker& m : scene_.markers) m.sprite = 0;
  }
  scene_.sprites.push_back(symbolSprite(key, devicePixelRatioF()));
  return spriteIndex_.emplace(key, scene_.sprites.size() - 1).first->second;
}

// Remakes only the parts of the scene whose inputs changed. The inputs are compared with those of
// the last build, separately for symbols, lines and flows, so a mere selection does not draw every
// symbol again. The order counts: the flows come before the solution lines and the labels, which
// read them, and the symbol context before the markers.
void MapWidget::buildScene(const std::vector<CoverCircle>& circles) {
  analysis_ = showSolution ? state_.analysis() : std::nullopt;
  BuildInputs inputs{state_.editCount,
                     state_.coordinatesRevision,
                     state_.problemName,
                     state_.solutionPart,
                     state_.strings().language(),
                     showSolution ? state_.shownResults() : std::nullopt,
                     state_.routeGeometries.size(),
                     showSolution};
  const bool keepSymbols = symbolInputs_ && symbolInputs_->same(inputs);
  const std::optional<std::string> wasSelected = symbols_.selected;
  if (keepSymbols) {
    // The context holds a pointer into analysis_, which was assigned just above, so it is set
    // again even when the symbols are kept.
    symbols_.analysis = analysis_ ? &*analysis_ : nullptr;
    // While an edge is being drawn, its start node is shown as selected in place of the node
    // selected in the state.
    symbols_.selected = state_.drawingEdge && state_.edgeStart ? state_.edgeStart : state_.selectedNode;
  } else {
    symbols_ = symbolContext(state_, showSolution, analysis_ ? &*analysis_ : nullptr);
  }
  // Lines depend on more than symbols do: the selected edge, the number of failed routes and the
  // network switch. A new edge selection thus remakes lines but leaves the markers alone.
  LineInputs lines{inputs, state_.selectedEdge, state_.routeFailures.size(), showNetwork};
  if (!lineInputs_ || !lineInputs_->same(lines)) {
    scene_.network = showNetwork ? networkLines(state_, showSolution) : std::vector<MapLine>();
    const ModuleSpec* spec = state_.spec();
    scene_.requests = spec && spec->id == "pdp" ? requestLines(state_, showSolution) : std::vector<MapLine>();
    lineInputs_ = std::move(lines);
  }
  scene_.circles = showCover ? circles : std::vector<CoverCircle>();
  flows_.clear();
  if (showSolution) {
    // The flow set is the cached part, made again only for new inputs; the records are derived
    // from it on each build with the solution shown.
    if (!flowSet_ || !inputs.same(flowInputs_)) {
      flowSet_ = flowSet(state_);
      flowInputs_ = inputs;
    }
    flows_ = flowRecords(*flowSet_, state_);
  }
  buildSolutionLines();
  scene_.labels = showLabels ? collectLabels(state_, flows_, showSolution) : std::vector<MapLabel>();

  // Symbols: candidates first, so that every other node at the same place lies
  // above. Over a selection only those of the nodes selected before and now.
  if (keepSymbols && wasSelected != symbols_.selected) {
    // The list grows with new looks and shrinks only when spriteOf() starts it again. With 4096
    // sprites, one more look leaves a list of 1, and 1 < 4096 shows that the other markers lost
    // their sprites.
    const std::size_t sprites = scene_.sprites.size();
    for (const auto& id : {wasSelected, symbols_.selected}) {
      if (!id) continue;
      const auto at = markerIndex_.find(*id);
      // Both checks are needed: the id selected before may have no marker or may no longer be a
      // node of the scenario.
      if (const auto node = state_.scenario().node(*id); at != markerIndex_.end() && node)
        scene_.markers[at->second].sprite = spriteOf(symbolLook(state_, *node, symbols_));
    }
    if (scene_.sprites.size() < sprites) symbolInputs_.reset();  // the sprites started again: all anew
  }
  // Entered when the inputs differ, on the first build, or when the check above reset
  // symbolInputs_ because the sprites started again.
  if (!symbolInputs_ || !keepSymbols) {
    scene_.markers.clear();
    const auto nodes = state_.scenario().nodes();
    std::vector<SceneMarker> others;
    for (const Node& n : nodes) {
      const bool candidate = state_.playsRole(n, "candidate");
      SceneMarker m{n.id(), n.position(), spriteOf(symbolLook(state_, n, symbols_)), false};
      (candidate ? scene_.markers : others).push_back(std::move(m));
    }
    scene_.markers.insert(scene_.markers.end(), others.begin(), others.end());
    // Found locations come last, so hit tests, which run from the back, meet them before the
    // nodes.
    if (showSolution)
      for (const auto& [id, position] : state_.foundLocations()) {
        SymbolLook found;
        found.mark = Mark::location;
        found.fill = colors::candidateFill.rgba();
        found.border = colors::candidateBorder.rgba();
        found.size = 20;
        scene_.markers.push_back({id, position, spriteOf(found), true});
      }
    // Holds scenario nodes only. Found locations are left out, as the selection update above looks
    // up nodes by id.
    markerIndex_.clear();
    for (std::size_t i = 0; i < scene_.markers.size(); ++i)
      if (!scene_.markers[i].found) markerIndex_.emplace(scene_.markers[i].id, i);
    // inputs is moved from here, so nothing below may read it.
    symbolInputs_ = std::move(inputs);
  }
  // The renderer is told of new lines, and the hit index and symbol buttons are dropped, since
  // they were made from the old scene. Both are made again at their next use.
  renderer_.linesChanged();
  indexZoom_ = -1;
  buttons_.reset();
}

// Both results must be present or both absent before sameAs() is reached; that makes the
// dereference of other.results valid.
bool MapWidget::BuildInputs::same(const BuildInputs& other) const {
  return edits == other.edits && coordinates == other.coordinates && problem == other.problem && part == other.part &&
         language == other.language && results.has_value() == other.results.has_value() &&
         (!results || results->sameAs(*other.results)) && roads == other.roads && solution == other.solution;
}

bool MapWidget::LineInputs::same(const LineInputs& other) const {
  return inputs.same(other.inputs) && edge == other.edge && failures == other.failures && network == other.network;
}

// Lists the node symbols in view as boxes in widget coordinates, made on first use and kept until
// the camera or the scene changes. The reference returned is good only until then. Found locations
// are not listed.
const std::vector<SymbolButton>& MapWidget::symbolButtons() const {
  if (buttons_) return *buttons_;
  buttons_.emplace();
  buttonIndex_.clear();
  std::unordered_map<std::string, QString> names;
  for (const Node& n : state_.scenario().nodes()) names.emplace(n.id(), QString::fromStdString(n.name()));
  for (const SceneMarker& m : scene_.markers) {
    if (m.found) continue;
    const QPointF c = camera_.toScreen(m.position);
    // A box of 44 px around the symbol's centre: a centre at (100.4, 50) gives the corner (78,
    // 28).
    const QRect box(static_cast<int>(std::lround(c.x() - markerBox / 2)),
                    static_cast<int>(std::lround(c.y() - markerBox / 2)), static_cast<int>(markerBox),
                    static_cast<int>(markerBox));
    if (!box.intersects(rect())) continue;
    auto name = names.find(m.id);
    buttonIndex_[m.id] = buttons_->size();
    buttons_->push_back({m.id, name != names.end() ? name->second : QString::fromStdString(m.id), box,
                         symbols_.selected && *symbols_.selected == m.id});
  }
  return *buttons_;
}

// The call to symbolButtons() comes first because it also fills buttonIndex_. Returns null for a
// node out of view or unknown; the pointer lives as long as the cached list.
const SymbolButton* MapWidget::symbolButton(const std::string& id) const {
  const auto& buttons = symbolButtons();
  auto it = buttonIndex_.find(id);
  return it != buttonIndex_.end() ? &buttons[it->second] : nullptr;
}

// The lines are made for one zoom, noted here. Users of the lines compare it with the camera's and
// call this again after a zoom; a pan leaves them valid.
void MapWidget::buildSolutionLines() {
  scene_.solution = solutionLines(camera_, flows_, showSolution && state_.solutionIsStale());
  solutionZoom_ = camera_.zoom;
}

// Fits the camera after the coordinates changed, unless a tap made that change. With unsaved edits
// the fit waits 600 ms, and each rebuild before it starts the wait again, so that the map does not
// jump during a series of edits.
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
  // Noted before the early return, so later rebuilds do not schedule a fit for this revision
  // again.
  fittedVersion_ = state_.coordinatesRevision;
  std::vector<GeoPoint> points;
  for (const Node& n : state_.scenario().nodes()) points.push_back(n.position());
  if (!ready_ || points.empty() || !isVisible()) return;
  camera_.fit(points);
  cameraChanged();
}

// Fits the nodes that matter to the current problem. Without a problem every node counts; if the
// problem has no relevant node, all nodes are fitted instead. With no nodes at all the camera
// stays.
void MapWidget::fitProblem() {
  std::vector<GeoPoint> all, relevant;
  const auto problem = state_.problem();
  for (const Node& n : state_.scenario().nodes()) {
    all.push_back(n.position());
    if (!problem || state_.isRelevant(n)) relevant.push_back(n.position());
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

// To be called after every change of camera_. It drops what depends on screen positions, such as
// the symbol buttons and a shown card. The layer image is not invalidated here: paintEvent()
// compares zoom and size itself and can shift the image for a pan.
void MapWidget::cameraChanged() {
  // Read by the generator's city choice; no notification of its own.
  state_.visibleArea = camera_.visibleBounds();
  buttons_.reset();
  card_->hide();
  tooltip_->dismiss();
  update();
}

void MapWidget::resizeEvent(QResizeEvent*) {
  // The camera needs the new size before the first fit. That fit waits for the first resize, since
  // ready_ is false until then.
  camera_.size = size();
  placeOverlays();
  if (!ready_) {
    ready_ = true;
    fitAll();
  }
  cameraChanged();
}

// Searches from the back, so the marker added last wins where several overlap. The hit area is a
// square: a point 20 px right and 20 px below the centre hits, though it is 28 px away.
std::optional<std::size_t> MapWidget::markerIndexAt(QPointF point) const {
  for (std::size_t i = scene_.markers.size(); i-- > 0;) {
    const QPointF c = camera_.toScreen(scene_.markers[i].position);
    if (std::abs(point.x() - c.x()) <= markerBox / 2 && std::abs(point.y() - c.y()) <= markerBox / 2) return i;
  }
  return std::nullopt;
}

// As markerIndexAt(), but found locations are passed over, so a node beneath one is still
// returned.
std::optional<std::string> MapWidget::markerAt(QPointF point) const {
  for (std::size_t i = scene_.markers.size(); i-- > 0;) {
    const SceneMarker& m = scene_.markers[i];
    if (m.found) continue;
    const QPointF c = camera_.toScreen(m.position);
    if (std::abs(point.x() - c.x()) <= markerBox / 2 && std::abs(point.y() - c.y()) <= markerBox / 2) return m.id;
  }
  return std::nullopt;
}

// Returns the hit value of the solution line at a widget point, or nothing. Lines and index are
// brought up to the current zoom first: the lines are remade, then projected, then indexed, each
// step reading the result of the one before.
std::optional<int> MapWidget::solutionLineAt(QPointF point) {
  if (!showSolution || scene_.solution.empty()) return std::nullopt;
  if (solutionZoom_ != camera_.zoom) {
    buildSolutionLines();
    renderer_.linesChanged();
  }
  if (indexZoom_ != camera_.zoom) {
    renderer_.project(scene_, camera_);
    // Both indexes are built together because they share indexZoom_; filling just one would make
    // the other pass for current.
    networkIndex_.build(scene_.network, renderer_.projected(0), minHitWidth);
    solutionIndex_.build(scene_.solution, renderer_.projected(2), minHitWidth);
    indexZoom_ = camera_.zoom;
  }
  // The index holds projected coordinates of the whole map, so the widget point is moved by the
  // camera's origin. That is why a pan does not need a new index.
  auto line = solutionIndex_.at(point + camera_.origin());
  return line ? scene_.solution[*line].hit : std::nullopt;
}

std::optional<int> MapWidget::networkLineAt(QPointF point) {
  if (!showNetwork || scene_.network.empty()) return std::nullopt;
  if (indexZoom_ != camera_.zoom) {
    if (solutionZoom_ != camera_.zoom) {
      buildSolutionLines();
      renderer_.linesChanged();
    }
    renderer_.project(scene_, camera_);
    networkIndex_.build(scene_.network, renderer_.projected(0), minHitWidth);
    solutionIndex_.build(scene_.solution, renderer_.projected(2), minHitWidth);
    indexZoom_ = camera_.zoom;
  }
  auto line = networkIndex_.at(point + camera_.origin());
  return line ? scene_.network[*line].hit : std::nullopt;
}

void MapWidget::invalidateLayers() {
  layersValid_ = false;
  update();
}

// Brings lines and label places up to the camera, then renders them into layers_. Labels are
// placed here and not in buildScene(), because their places depend on the camera.
void MapWidget::renderLayers() {
  if (solutionZoom_ != camera_.zoom) {
    buildSolutionLines();
    renderer_.linesChanged();
  }
  // Node positions are handed over as obstacles for the labels; found locations are not among
  // them.
  scene_.placed = showLabels ? placeLabels(
                                   scene_.labels,
                                   [this] {
                                     std::vector<GeoPoint> obstacles;
                                     obstacles.reserve(scene_.markers.size());
                                     for (const SceneMarker& m : scene_.markers)
                                       if (!m.found) obstacles.push_back(m.position);
                                     return obstacles;
                                   }(),
                                   camera_, *sizer_)
                             : std::vector<PlacedLabel>();
  const qreal ratio = devicePixelRatioF();
  // The image keeps the last render: the renderer paints again only what changed.
  bool keep = !layers_.isNull();
  // The image is measured in device pixels: 800 x 600 at a ratio of 1.5 needs 1200 x 900. A new
  // QImage has undefined content, so keep must be false for it.
  if (layers_.size() != size() * ratio || layers_.devicePixelRatio() != ratio) {
    layers_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layers_.setDevicePixelRatio(ratio);
    keep = false;
  }
  renderer_.render(layers_, scene_, camera_, keep);
  // Remembers the camera of this render, from which paintEvent() works out the shift of the image.
  layersCamera_ = camera_;
  layersValid_ = true;
}

void MapWidget::paintEvent(QPaintEvent*) {
  settle();  // a change of this turn is never painted late
  QPainter p(this);
  p.fillRect(rect(), colors::ground);
  if (tiles_ && tiles_->enabled()) {
    const auto placements = camera_.visibleTiles();
    std::set<TileKey> keys;
    for (const TilePlacement& t : placements) keys.insert({t.z, t.x, t.y});
    // The source is told the whole set of tiles in view before single tiles are asked for.
    tiles_->want(keys);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    bool fading = false;
    for (const TilePlacement& t : placements)
      if (const QImage* image = tiles_->tile({t.z, t.x, t.y})) {
        const double opacity = tiles_->opacity({t.z, t.x, t.y});
        fading = fading || opacity < 1;
        p.setOpacity(opacity);
        p.drawImage(t.rect, *image);
      }
    // Back to full opacity, or the layers and the attribution would be as faint as the last tile.
    p.setOpacity(1);
    // Keeps frames coming while a tile fades in, and ends by itself once all drawn tiles are
    // opaque.
    if (fading) QTimer::singleShot(16, this, qOverload<>(&QWidget::update));
  }
  // The layers above the tiles are rendered again only when their inputs or the
  // zoom change; a pan moves the cached image and re-renders once it settles.
  if (!layersValid_ || layersCamera_.zoom != camera_.zoom || layersCamera_.size != camera_.size) renderLayers();
  // Where the centre of the last render now lies, relative to the middle of the widget. After a
  // pan of 30 px to the right this is (30, 0), and the image is drawn there. After a fresh render
  // it is zero and the settle timer is not started again.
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
  p.setPen(QColor::fromRgba(app::colors::secondary));
  p.drawText(box, Qt::AlignCenter, credit);
}

// Shows what lies under the pointer, in the order symbol, solution line, network line. A symbol
// uses the tooltip and a line the card, so the other one is put away. The point is kept for
// rebuild(), which calls this again while a card is visible.
void MapWidget::hover(QPointF point) {
  settle();
  hoverAt_ = point;
  if (auto i = markerIndexAt(point)) {
    card_->hide();
    setCursor(Qt::PointingHandCursor);
    const SceneMarker& m = scene_.markers[*i];
    // The prefix keeps a found location and a node with the same id apart. The marker is captured
    // by value, since a rebuild may replace the list before the text is asked for; a node gone by
    // then gives an empty text.
    tooltip_->hover(
        QString::fromStdString((m.found ? "found|" : "node|") + m.id),
        [this, m] {
          if (m.found) return foundInfo(state_, m.id, m.position);
          auto node = state_.scenario().node(m.id);
          return node ? nodeTooltip(state_, *node, symbols_) : QString();
        },
        point);
    return;
  }
  tooltip_->hover(
      QString(), [] { return QString(); }, point);
  // The solution's lines lie above the network's: their card wins.
  std::optional<Info> info;
  bool overLine = false;
  if (auto flow = solutionLineAt(point)) {
    overLine = true;
    // The info may be empty although a line was hit. The hand cursor still shows then, but no
    // card.
    info = flowInfo(state_, *flow);
  } else if (auto edge = networkLineAt(point)) {
    overLine = true;
    info = edgeInfo(state_, *edge);
  }
  setCursor(overLine ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (info)
    card_->showAt(QString::fromStdString(info->title), QString::fromStdString(info->detail), point);
  else
    card_->hide();
}

void MapWidget::leaveEvent(QEvent*) {
  card_->hide();
  tooltip_->dismiss();
}

// Stops a running fling and starts a new trail with the press itself, so that the first move
// already has a point to measure from.
void MapWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  flingTimer_.stop();
  pressAt_ = lastDrag_ = event->position();
  dragging_ = false;
  dragTrail_.clear();
  dragTrail_.emplace_back(clock_.elapsed(), event->position());
}

void MapWidget::mouseMoveEvent(QMouseEvent* event) {
  // Without a press noted here the move is a hover, even if the button is down.
  if (!(event->buttons() & Qt::LeftButton) || !pressAt_) {
    hover(event->position());
    return;
  }
  QPointF at = event->position();
  // Manhattan distance: 3 px right and 2 px down make 5, more than the slop of 4, and a drag
  // begins. It stays a drag until release, even if the pointer returns to its start.
  if (!dragging_ && (at - *pressAt_).manhattanLength() > tapSlop) dragging_ = true;
  if (dragging_ && afterDoubleClick_) {
    // Double tap and drag: down zooms in, up zooms out, about the double tap.
    camera_.zoomAbout((at.y() - lastDrag_->y()) / dragZoomPixels, *pressAt_);
    lastDrag_ = at;
    cameraChanged();
    return;
  }
  if (dragging_) {
    camera_.panBy(at - *lastDrag_);
    lastDrag_ = at;
    const qint64 now = clock_.elapsed();
    // The trail covers about the last 100 ms but keeps at least two points, so that
    // mouseReleaseEvent() can work out a speed from it.
    dragTrail_.emplace_back(now, at);
    while (dragTrail_.size() > 2 && now - dragTrail_.front().first > 100) dragTrail_.pop_front();
    cameraChanged();
  }
}

// Sorts a release into the end of a double click, a fling or a tap. A tap goes to the first thing
// hit: symbol, solution line, network line, then the ground.
void MapWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressAt_) return;
  settle();  // a tap hits what the state shows now
  QPointF at = event->position();
  bool tap = !dragging_ && QLineF(at, *pressAt_).length() <= tapSlop;
  const bool dragged = dragging_;
  // Cleared before the branches, as each of them may return; moves from here on count as hovering.
  pressAt_.reset();
  dragging_ = false;
  if (afterDoubleClick_) {  // the second release of a double click: it only zooms
    afterDoubleClick_ = false;
    return;
  }
  if (dragged && dragTrail_.size() >= 2) {
    // A fling: the drag's speed over its last 100 ms carries on and decays.
    const auto& [t0, p0] = dragTrail_.front();
    // At least 1 ms, so that the speed is never divided by zero.
    const qint64 dt = std::max<qint64>(1, clock_.elapsed() - t0);
    const QPointF v = (at - p0) / static_cast<double>(dt);
    // 60 px in 100 ms are 0.6 px per ms, enough for a fling. If the last move is 50 ms old or
    // more, the pointer had come to rest before the release and the map stays put.
    if (std::hypot(v.x(), v.y()) >= flingMinSpeed && clock_.elapsed() - dragTrail_.back().first < 50) {
      flingVelocity_ = v;
      flingLast_ = clock_.elapsed();
      flingTimer_.start();
    }
  }
  if (!tap) return;
  // A tap on the ground still waiting for a second click was no double click:
  // it is done first.
  if (tapTimer_.isActive()) {
    tapTimer_.stop();
    groundTap(pendingTap_);
    // The earlier tap may have changed the state, for example by adding a node; this tap must be
    // tested against the new scene.
    settle();
  }
  if (auto i = markerIndexAt(at)) {
    const SceneMarker& m = scene_.markers[*i];
    if (m.found) {
      state_.highlightNode(m.id);
    } else if (auto key = state_.tapNode(m.id)) {
      // tapNode() may return a text key, which is passed on as a signal; this widget does not show
      // it itself.
      emit note(QString::fromStdString(*key));
    }
    return;
  }
  if (auto flow = solutionLineAt(at)) {
    state_.selectFlow(*flow, true);
    return;
  }
  if (auto edge = networkLineAt(at)) {
    state_.selectEdge(*edge, true);
    return;
  }
  // Wait for a possible second click, so that a double click only zooms.
  pendingTap_ = camera_.toGeo(at);  // where it was tapped, even if the map moves meanwhile
  tapTimer_.start(QApplication::doubleClickInterval());
}

// Uses the time really passed, not the timer's 16 ms, so late ticks do not slow the map down. At
// 0.6 px per ms a step of 16 ms decays the speed by exp(-16 / 325) = 0.952 to 0.571 and moves the
// map by about 9 px. Below 0.02 px per ms it stops.
void MapWidget::flingStep() {
  const qint64 now = clock_.elapsed();
  const double dt = static_cast<double>(std::max<qint64>(1, now - flingLast_));
  flingLast_ = now;
  flingVelocity_ *= std::exp(-dt / flingDecay);
  if (std::hypot(flingVelocity_.x(), flingVelocity_.y()) < 0.02) {
    flingTimer_.stop();
    return;
  }
  camera_.panBy(flingVelocity_ * dt);
  cameraChanged();
}

// Qt sends this in place of the second press, so the press point is set here as well. Stopping the
// tap timer drops the first click's ground tap. The flag then makes a drag zoom instead of pan and
// lets the release do nothing more.
void MapWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  tapTimer_.stop();
  flingTimer_.stop();
  afterDoubleClick_ = true;
  pressAt_ = lastDrag_ = event->position();
  camera_.zoomAbout(1, event->position());
  cameraChanged();
}

void MapWidget::wheelEvent(QWheelEvent* event) {
  // A usual wheel notch is 120 units, so one notch zooms by half a level and a touchpad step of 30
  // by an eighth. A purely sideways scroll gives 0 and is ignored.
  double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  camera_.zoomAbout(steps * 0.5, event->position());
  cameraChanged();
}

void MapWidget::pinch(double scale, QPointF centre) {
  // A scale of 0 or less has no logarithm. A scale of 2 zooms in by one level, 0.5 out by one.
  if (scale <= 0) return;
  camera_.zoomAbout(std::log2(scale), centre);
  cameraChanged();
}

// Takes the pinch gestures and leaves every other event to QWidget, which passes it on to the
// handlers above.
bool MapWidget::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    // A touchpad's pinch: the value is the change of scale since the last event.
    auto* g = static_cast<QNativeGestureEvent*>(event);
    if (g->gestureType() == Qt::ZoomNativeGesture) {
      // A value of 0.1 means a scale of 1.1, which is about 0.14 zoom levels.
      pinch(1 + g->value(), g->position());
      return true;
    }
  }
  if (event->type() == QEvent::Gesture) {
    auto* g = static_cast<QGestureEvent*>(event);
    if (auto* p = static_cast<QPinchGesture*>(g->gesture(Qt::PinchGesture))) {
      // The gesture's centre is in global coordinates and must be mapped to the widget for
      // zooming. The pan below uses a difference of two centres, which needs no mapping.
      const QPointF centre = mapFromGlobal(p->centerPoint());
      if (p->changeFlags() & QPinchGesture::CenterPointChanged) {
        camera_.panBy(p->centerPoint() - p->lastCenterPoint());
      }
      // scaleFactor() is the change since the last gesture event, not since the start, so each
      // event adds its own part to the zoom.
      if (p->changeFlags() & QPinchGesture::ScaleFactorChanged) pinch(p->scaleFactor(), centre);
      cameraChanged();
      g->accept(p);
      return true;
    }
  }
  return QWidget::event(event);
}

// Runs when no second click followed, or when the next tap comes before the wait is over. An open
// layer panel closes first, and the tap still reaches the state.
void MapWidget::groundTap(GeoPoint point) {
  if (layersOpen_) setLayersOpen(false);
  // The map repeats sideways, so a tap beyond the date line means the same place
  // within -180..180 degrees: a node stored at 226 degrees east would stop every
  // solve of the scenario ("coordinates [lat, lon] expected").
  const double turns = std::isfinite(point.lon) ? std::floor((point.lon + 180) / 360) : 0;
  // 226 degrees give floor(406 / 360) = 1 turn and become -134; -200 gives -1 turn and becomes
  // 160. Exactly 180 becomes -180. For a longitude that is not finite, turns is 0.
  point.lon -= 360 * turns;
  // Kept to see whether tapMap() really added or moved something; only then does the camera follow
  // to the other copy of the world.
  const int tapped = state_.tapRevision;
  state_.tapMap(point);
  if (turns != 0 && state_.tapRevision != tapped) {
    // The same picture, seen on the world's own copy, where the node is drawn.
    camera_.center.lon -= 360 * turns;
    cameraChanged();
  }
}

}  // namespace app::map
