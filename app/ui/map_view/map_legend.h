#pragma once
// The legend at the bottom left of the map: the symbols of the current problem
// and solution, whether edges follow roads, and the state of the road
// geometries, with a retry for the failed ones.
#include <QColor>
#include <QWidget>
#include <string>
#include <vector>

#include "app/ui/map_view/map_circles.h"
#include "app/ui/map_view/map_flows.h"
#include "app/ui/map_view/map_symbols.h"

namespace app {
class AppState;
}

namespace app::map {

struct LegendEntry {
  enum class Kind { role, networkNode, transitDiamond, found, tour, repeated, edges, coverRoads, loading, missing };
  Kind kind = Kind::role;
  std::string label;
  Mark mark = Mark::transit;  // role and network-node samples
  QRgb fill = 0, border = 0;
  bool filled = true;
  QRgb color = 0;      // tour bars
  bool roads = false;  // the edge sample
  bool operator==(const LegendEntry&) const = default;
};

std::vector<LegendEntry> legendEntries(AppState& state, bool showSolution, bool showCover,
                                       const std::vector<CoverCircle>& circles);

// Paints a sample of an entry in `box`.
void paintLegendSample(QPainter& p, const LegendEntry& entry, const QRectF& box);

// The box of entries in a wrapping row; a tap on the failed-geometries entry
// asks the state to try them again.
class MapLegend : public QWidget {
  Q_OBJECT

 public:
  MapLegend(AppState& state, QWidget* parent);
  void setEntries(std::vector<LegendEntry> entries, int maxWidth);
  const std::vector<LegendEntry>& entries() const { return entries_; }
  // Where an entry lies inside the legend, for taps.
  QRectF entryRect(std::size_t index) const { return rects_.at(index); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void layoutEntries(int maxWidth);
  AppState& state_;
  std::vector<LegendEntry> entries_;
  std::vector<QRectF> rects_;
};

}  // namespace app::map
