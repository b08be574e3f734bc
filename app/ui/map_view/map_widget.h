#pragma once
// The map pane: the scenario's nodes and network over the camera, with the
// pointer gestures (drag, wheel and double-click zoom about the pointer), the
// ground tap that feeds the tools, the zoom box and the layer panel.
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ui/map_view/map_camera.h"
#include "app/ui/map_view/map_circles.h"
#include "app/ui/map_view/map_lines.h"
#include "app/ui/map_view/map_tiles.h"

class QCheckBox;
class QFrame;
class QPainter;
class QToolButton;

namespace app::map {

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
  void fitProblem();
  // Renders the layers above the tiles again at the next paint.
  void invalidateLayers();
  void zoomStep(double delta);  // the same centre, zoom ± 1

 signals:
  // A note for the user (a translation key), such as a refused edge.
  void note(const QString& key);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  struct Marker {
    std::string id;
    GeoPoint position;
    std::vector<std::string> roles;
  };
  void rebuild();
  void scheduleFit();
  void fitAll();
  void cameraChanged();
  void groundTap(QPointF point);
  std::vector<Marker> markers() const;  // in drawing order
  void placeOverlays();
  void paintLine(QPainter& p, const MapLine& line, const MapCamera& camera) const;
  void paintLines(QPainter& p, const std::vector<MapLine>& lines, const MapCamera& camera) const;
  void renderLayers(QPainter& p, const MapCamera& camera);
  const QImage& sprite(const QColor& fill, bool selected);
  QString text(const char* key) const;

  AppState& state_;
  MapCamera camera_;
  bool ready_ = false;
  int fittedVersion_ = -1;
  QTimer fitTimer_, tapTimer_;
  bool layersOpen_ = false;
  std::optional<QPointF> pressAt_, lastDrag_;
  bool dragging_ = false, afterDoubleClick_ = false;
  QPointF pendingTap_;
  QFrame* zoomBox_ = nullptr;
  QToolButton* layersButton_ = nullptr;
  QFrame* layersPanel_ = nullptr;
  std::unique_ptr<TileSource> tiles_;
  std::vector<MapLine> networkLines_;  // as last built, for hits
  std::vector<Marker> markers_;        // in drawing order
  std::vector<CoverCircle> circles_;
  std::map<quint64, QImage> sprites_;
  QImage layers_;  // lines, circles and symbols at layersCamera_
  MapCamera layersCamera_;
  bool layersValid_ = false;
  QTimer settleTimer_;
};

}  // namespace app::map
