#pragma once
// The lines of the map as plain records: the network's edges, and the
// geometry helpers every line kind shares (sideways shift, stretched dashes,
// hit test). Pure functions, so they are tested without a window.
#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QVector>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/model/geo_point.h"
#include "app/ui/map_view/map_camera.h"
#include "app/ui/map_view/map_flows.h"

namespace app {
class AppState;
}

namespace app::map {

struct MapLine {
  std::vector<GeoPoint> points;
  double width = 3;
  bool dashed = false;
  QColor color;
  double borderWidth = 0;  // a band around the stroke, drawn beneath it
  QColor borderColor = Qt::white;
  std::optional<int> hit;  // the value a tap on the line reports
};

// The current problem's network: the selected edge last, wider and orange;
// thin, dashed and faint while a solution with connections is shown.
std::vector<MapLine> networkLines(AppState& state, bool showSolution);

// Dashed lines from each active pickup to its active delivery node; faint
// while a solution is shown. Only for pickup-and-delivery problems.
std::vector<MapLine> requestLines(AppState& state, bool showSolution);

// The solution's connection records as lines: orange when selected, faded when
// the solution is stale, a white centre line over a repeated leg; tours sharing
// a segment shifted beside each other on the screen.
std::vector<MapLine> solutionLines(const MapCamera& camera, const std::vector<FlowRecord>& records, bool stale);

// The points shifted sideways by `offset` screen pixels, to the right of the
// direction of travel for a positive offset.
std::vector<GeoPoint> beside(const MapCamera& camera, const std::vector<GeoPoint>& points, double offset);

// The pieces of a line with one offset per segment: each run of equal offsets
// shifted by its own offset.
std::vector<std::vector<GeoPoint>> parts(const MapCamera& camera, const std::vector<GeoPoint>& points,
                                         const std::vector<double>& offsets);

// The 6-px dash and 5-px gap stretched so that whole patterns fill `length`,
// in units of the pen width as QPen takes them.
QVector<qreal> dashPattern(double length, double penWidth);

// The index of the topmost line within reach of `point` (half its width, at
// least half of `minHitWidth`), or none.
std::optional<std::size_t> lineAt(const MapCamera& camera, const std::vector<MapLine>& lines, QPointF point,
                                  double minHitWidth);

// Lines projected to world pixels at one zoom, with their bounds and screen
// lengths, so that pans and bands reuse them.
struct ProjectedLines {
  std::vector<QPolygonF> world;
  std::vector<QRectF> bounds;  // grown by half the widest stroke
  std::vector<double> lengths;
  void build(const std::vector<MapLine>& lines, const MapCamera& camera);
};

// The topmost line near a point, through a grid of 64-px cells over the
// projected segments.
class LineIndex {
 public:
  void build(const std::vector<MapLine>& lines, const ProjectedLines& projected, double minHitWidth);
  // `world` in world pixels of the zoom the lines were projected at.
  std::optional<std::size_t> at(QPointF world) const;
  bool empty() const { return cells_.empty(); }

 private:
  struct Segment {
    QPointF a, b;
    double reach;
    std::size_t line;
  };
  std::vector<Segment> segments_;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> cells_;
};

// The distance of `p` from the segment a-b.
double segmentDistance(QPointF p, QPointF a, QPointF b);

}  // namespace app::map
