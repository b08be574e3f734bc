#pragma once
// The solution's connections as records the map draws and labels: geometry,
// colour (one per tour when there are several), label text, selection, repeated
// legs, and per segment the sideways offset that separates tours sharing it.
#include <QColor>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/model/geo_point.h"

namespace app {
class AppState;
}

namespace app::map {

// Tour i has the colour at i modulo 8.
inline constexpr std::array<QRgb, 8> TOUR_COLORS{0xFF1D5FD1, 0xFFC2185B, 0xFF6A4C93, 0xFFB8860B,
                                                 0xFF5D4037, 0xFF283593, 0xFFD32F2F, 0xFF00838F};
inline constexpr double TOUR_SPACING = 4.5;  // px between tours on a shared segment

QColor tourColor(std::int64_t tour);

struct FlowRecord {
  QColor color;
  int index = 0;  // the connection's position in AppState::connections
  std::string label;
  std::vector<double> offsets;  // one per segment of points
  std::vector<GeoPoint> points;
  bool repeated = false;
  bool selected = false;
};

// The key of the undirected segment a-b, the same in both directions.
std::string segmentKey(GeoPoint a, GeoPoint b);

// The records of the shown solution in connection order, none selected, and
// per record what a selection picks it by. Connections without geometry give
// no record but keep their index.
struct FlowSet {
  std::vector<FlowRecord> records;
  std::vector<std::string> from, to;
  std::vector<std::optional<std::int64_t>> route;
};
FlowSet flowSet(AppState& state);

// The records with the state's selection: the unselected ones first, then the
// selected ones, each group in connection order.
std::vector<FlowRecord> flowRecords(const FlowSet& set, const AppState& state);
std::vector<FlowRecord> flowRecords(AppState& state);

}  // namespace app::map
