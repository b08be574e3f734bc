#pragma once
// Labels of node names and of the solution's connections: collected in order
// of priority, then placed for the camera so that none overlaps another label
// or a node symbol; a label that finds no free place is left out.
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/model/geo_point.h"
#include "app/ui/map_view/map_camera.h"
#include "app/ui/map_view/map_flows.h"

class QPainter;

namespace app {
class AppState;
}

namespace app::map {

struct MapLabel {
  GeoPoint point;
  std::string text;
  bool connection = false;  // the style: 11 px tabular figures, else 12 px
  bool boxed = false;       // centred on its anchor, rounder box
  QRgb textColor = 0;
  std::optional<QRgb> borderColor;
  double borderWidth = 1;
  std::vector<GeoPoint> alternatives;  // further anchors, tried in order

  int pixelSize() const { return connection ? 11 : 12; }
  QFont font(const QFont& base) const;  // the base font in the label's style
};

enum class LabelSide { right, left, above, below, centred };

// The point at `fraction` of the polyline's length, measured in plain degrees.
GeoPoint labelAt(const std::vector<GeoPoint>& points, double fraction);
// The label's box for an anchor at screen point p.
QRectF labelRect(QPointF p, QSizeF size, LabelSide side);

// Measures label boxes once per font, scale, size and text. The measuring is
// injected; the cache is cleared once it holds more than `maxEntries`.
class LabelSizer {
 public:
  static constexpr std::size_t maxEntries = 50000;
  static constexpr double maxTextWidth = 220;
  // The text's width and height in the label's style, on one line.
  using Measure = std::function<QSizeF(const QString& text, const MapLabel& label)>;

  LabelSizer(Measure measure, QString family, double scale = 1);
  // Measures with QFontMetricsF of `base` in each label's style.
  static Measure fontMeasure(const QFont& base);

  QSizeF size(const MapLabel& label);
  std::size_t cached() const { return cached_; }
  // The font family and scale the sizes are measured for.
  const QString& family() const { return family_; }
  double scale() const { return scale_; }

 private:
  Measure measure_;
  QString family_;  // of the measured font, at `scale_`
  double scale_;
  // By pixel size and border (in hundredths), then by text.
  std::map<std::pair<int, long>, std::unordered_map<std::string, QSizeF>> sizes_;
  std::size_t cached_ = 0;
};

struct PlacedLabel {
  std::size_t label;  // its index in the list
  QRectF rect;        // on the screen
  LabelSide side;
};

// Places the labels in list order: each tries its anchors and sides and takes
// the first box that overlaps neither a placed box nor an obstacle's 18-px square.
std::vector<PlacedLabel> placeLabels(const std::vector<MapLabel>& labels, const std::vector<GeoPoint>& obstacles,
                                     const MapCamera& camera, LabelSizer& sizer);

// The labels in order of priority: the selected node, the selected and then the
// other connections (only while the solution is shown), the nodes that take
// part, the others, and the found locations.
std::vector<MapLabel> collectLabels(AppState& state, const std::vector<FlowRecord>& records, bool showSolution);

void paintLabel(QPainter& p, const MapLabel& label, const QRectF& box, const QFont& base);

}  // namespace app::map
