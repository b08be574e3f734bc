#pragma once
// The map pane: the scenario's nodes, network, requests and solution over the
// camera, with labels, legend, hover card and tooltips; the pointer gestures
// (drag, fling, wheel, double-click and pinch zoom about the pointer), the
// ground tap that feeds the tools, the tools box, the zoom box and the layer
// panel. The layers above the tiles are prepared here and painted by a
// MapRenderer in bands on worker threads.
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/app_state.h"
#include "app/ui/map_view/map_accessible.h"
#include "app/ui/map_view/map_camera.h"
#include "app/ui/map_view/map_circles.h"
#include "app/ui/map_view/map_flows.h"
#include "app/ui/map_view/map_labels.h"
#include "app/ui/map_view/map_lines.h"
#include "app/ui/map_view/map_renderer.h"
#include "app/ui/map_view/map_symbols.h"
#include "app/ui/map_view/map_tiles.h"

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPainter;
class QToolButton;

namespace app::map {

class HoverCard;
class MapLegend;
class MapTools;
class MapTooltip;

class MapWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MapWidget(AppState& state, QWidget* parent = nullptr);
  ~MapWidget() override;

  const MapCamera& camera() const { return camera_; }
  void setCamera(const MapCamera& camera);
  // The tiles beneath everything; by default from the environment's settings.
  void setTileSource(std::unique_ptr<TileSource> tiles);
  TileSource* tiles() const { return tiles_.get(); }
  bool layersOpen() const { return layersOpen_; }
  void setLayersOpen(bool open);
  bool showNetwork = true, showLabels = true, showSolution = true, showCover = true;
  // The node whose 44x44 box holds `point`, topmost first.
  std::optional<std::string> markerAt(QPointF point) const;
  // The index of the connection or edge of the topmost line at `point`.
  std::optional<int> solutionLineAt(QPointF point);
  std::optional<int> networkLineAt(QPointF point);
  void fitProblem();
  // Renders the layers above the tiles again at the next paint.
  void invalidateLayers();
  void zoomStep(double delta);  // the same centre, zoom ± 1
  // Threads that render the layers, one horizontal band each.
  void setRenderBands(int bands);
  int renderBands() const { return renderer_.bands(); }
  // The device pixels of the layers image that their last render painted.
  qint64 layerPixelsPainted() const { return renderer_.pixelsPainted(); }
  const MapScene& scene() const { return scene_; }
  const HoverCard& hoverCard() const { return *card_; }
  const MapTooltip& tooltip() const { return *tooltip_; }
  const MapLegend& legend() const { return *legend_; }
  // The node symbols in view, in drawing order, as assistive technology sees them.
  const std::vector<SymbolButton>& symbolButtons() const;
  const SymbolButton* symbolButton(const std::string& id) const;

 signals:
  // A note for the user (a translation key), such as a refused edge.
  void note(const QString& key);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The scene follows the state once per turn of the event loop; settle()
  // builds a pending change at once, before a paint or a hit test.
  void rebuildSoon();
  void settle();
  void rebuild();
  void buildScene(const std::vector<CoverCircle>& circles);
  void buildSolutionLines();
  void scheduleFit();
  void fitAll();
  void cameraChanged();
  void groundTap(GeoPoint point);
  std::optional<std::size_t> markerIndexAt(QPointF point) const;
  void hover(QPointF point);
  void placeOverlays();
  void renderLayers();
  void pinch(double scale, QPointF centre);
  void flingStep();
  std::size_t spriteOf(const SymbolLook& look);
  QString text(const char* key) const;

  AppState& state_;
  MapCamera camera_;
  bool ready_ = false;
  int fittedVersion_ = -1;
  QTimer rebuildTimer_, fitTimer_, tapTimer_, settleTimer_, flingTimer_;
  bool layersOpen_ = false;
  std::optional<QPointF> pressAt_, lastDrag_;
  bool dragging_ = false, afterDoubleClick_ = false;
  GeoPoint pendingTap_;  // a tap on the ground waiting for a possible double click
  QPointF hoverAt_;      // where the pointer last moved over the map
  // Recent drag positions for the fling's speed.
  std::deque<std::pair<qint64, QPointF>> dragTrail_;
  QElapsedTimer clock_;
  QPointF flingVelocity_;  // px per ms
  qint64 flingLast_ = 0;
  double pinchScale_ = 1;

  MapTools* tools_ = nullptr;
  std::string language_;                           // of the texts shown
  std::vector<std::function<void()>> translated_;  // set the texts again
  QFrame* zoomBox_ = nullptr;
  QFrame* layersBox_ = nullptr;
  QToolButton* layersButton_ = nullptr;
  QFrame* layersPanel_ = nullptr;
  QCheckBox* networkRow_ = nullptr;
  QCheckBox* coverRow_ = nullptr;
  HoverCard* card_ = nullptr;
  MapTooltip* tooltip_ = nullptr;
  MapLegend* legend_ = nullptr;
  std::unique_ptr<TileSource> tiles_;

  MapScene scene_;
  std::vector<FlowRecord> flows_;
  // What the solution's records and the node symbols are made from, but the
  // selection: while it stays, a selection only marks and orders the records
  // and draws the symbols of the nodes selected before and now again.
  struct BuildInputs {
    int edits = -1, coordinates = -1;
    std::optional<std::string> problem, part;
    std::string language;
    std::optional<JsonObject> results;  // held, so that its address is not taken by another
    std::size_t roads = 0;
    bool solution = false;  // the solution layer on
    bool same(const BuildInputs& other) const;
  };
  BuildInputs flowInputs_;
  // What the network's and the requests' lines are made from besides the
  // BuildInputs: while all stay (a selection of a node or a flow), the lines
  // stay too.
  struct LineInputs {
    BuildInputs inputs;
    std::optional<int> edge;   // the selected one
    std::size_t failures = 0;  // roads that could not be had
    bool network = true;       // the network layer on
    bool same(const LineInputs& other) const;
  };
  std::optional<LineInputs> lineInputs_;  // of the lines in the scene
  std::optional<BuildInputs> symbolInputs_;                   // of the symbols in the scene
  std::unordered_map<std::string, std::size_t> markerIndex_;  // a node's symbol in the scene
  std::optional<FlowSet> flowSet_;
  std::optional<SolutionAnalysis> analysis_;
  SymbolContext symbols_;
  std::unordered_map<SymbolLook, std::size_t, SymbolLook::Hash> spriteIndex_;
  std::unique_ptr<LabelSizer> sizer_;
  MapRenderer renderer_;
  double solutionZoom_ = -1;
  LineIndex networkIndex_, solutionIndex_;
  double indexZoom_ = -1;

  mutable std::optional<std::vector<SymbolButton>> buttons_;  // made when asked for, until the scene or camera changes
  mutable std::unordered_map<std::string, std::size_t> buttonIndex_;

  QImage layers_;  // everything above the tiles at layersCamera_
  MapCamera layersCamera_;
  bool layersValid_ = false;
};

}  // namespace app::map
