#pragma once
// The lines of the map as plain records: the network's edges, and the
// geometry helpers every line kind shares (sideways shift, stretched dashes,
// hit test). Pure functions, so they are tested without a window.
#include <QColor>
#include <QPointF>
#include <QVector>
#include <optional>
#include <vector>

#include "app/model/geo_point.h"
#include "app/ui/map_view/map_camera.h"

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

// The distance of `p` from the segment a-b.
double segmentDistance(QPointF p, QPointF a, QPointF b);

}  // namespace app::map
