#include "app/ui/map_view/map_lines.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "app/app_state.h"
#include "app/ui/map_view/map_colors.h"

namespace app::map {

std::vector<MapLine> networkLines(AppState& state, bool showSolution) {
  std::vector<MapLine> lines;
  auto network = state.network();
  if (!network) return lines;
  const bool dimmed = showSolution && !state.connections().empty();
  const auto edges = network->edges();
  std::vector<int> order;
  const bool selectedExists = state.edge().has_value() && state.selectedEdge;
  for (int i = 0; i < static_cast<int>(edges.size()); ++i)
    if (!(selectedExists && *state.selectedEdge == i)) order.push_back(i);
  if (selectedExists) order.push_back(*state.selectedEdge);
  // One look-up table of positions, not a search of the node list per edge end.
  std::unordered_map<std::string, GeoPoint> positions;
  for (const Node& n : state.scenario().nodes()) positions.emplace(n.id(), n.position());
  for (int i : order) {
    auto from = positions.find(edges[static_cast<std::size_t>(i)].from());
    auto to = positions.find(edges[static_cast<std::size_t>(i)].to());
    if (from == positions.end() || to == positions.end()) continue;
    MapLine line;
    line.points = state.edgePoints(from->second, to->second);
    line.hit = i;
    if (selectedExists && *state.selectedEdge == i) {
      line.width = 5, line.color = colors::selection, line.borderWidth = 1;
    } else if (!dimmed) {
      line.width = 3, line.color = colors::network, line.borderWidth = 1;
    } else {
      line.width = 2, line.dashed = true, line.color = colors::network;
      line.color.setAlphaF(0.45f);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<GeoPoint> beside(const MapCamera& camera, const std::vector<GeoPoint>& points, double offset) {
  if (offset == 0 || points.size() < 2) return points;
  std::vector<QPointF> screen;
  screen.reserve(points.size());
  for (GeoPoint p : points) screen.push_back(camera.toScreen(p));
  std::vector<GeoPoint> shifted;
  shifted.reserve(points.size());
  const std::size_t last = points.size() - 1;
  for (std::size_t k = 0; k <= last; ++k) {
    QPointF d = screen[std::min(k + 1, last)] - screen[k == 0 ? 0 : k - 1];
    double length = std::hypot(d.x(), d.y());
    if (length == 0) {
      shifted.push_back(points[k]);
      continue;
    }
    QPointF normal(-d.y() / length, d.x() / length);
    shifted.push_back(camera.toGeo(screen[k] + offset * normal));
  }
  return shifted;
}

std::vector<std::vector<GeoPoint>> parts(const MapCamera& camera, const std::vector<GeoPoint>& points,
                                         const std::vector<double>& offsets) {
  if (offsets.empty() || points.size() < 2) return {points};
  std::vector<std::vector<GeoPoint>> pieces;
  std::size_t i = 0;
  while (i < offsets.size() && i + 1 < points.size()) {
    std::size_t j = i;
    while (j + 1 < offsets.size() && j + 2 < points.size() && offsets[j + 1] == offsets[i]) ++j;
    std::vector<GeoPoint> run(points.begin() + static_cast<std::ptrdiff_t>(i),
                              points.begin() + static_cast<std::ptrdiff_t>(j + 2));
    pieces.push_back(beside(camera, run, offsets[i]));
    i = j + 1;
  }
  return pieces;
}

QVector<qreal> dashPattern(double length, double penWidth) {
  constexpr double dash = 6, gap = 5;
  const double pattern = dash + gap;
  const double whole = std::max(1.0, std::round(length / pattern));
  const double stretch = length > 0 ? length / (whole * pattern) : 1;
  const double unit = penWidth > 0 ? penWidth : 1;
  return {dash * stretch / unit, gap * stretch / unit};
}

double segmentDistance(QPointF p, QPointF a, QPointF b) {
  QPointF ab = b - a;
  double len2 = QPointF::dotProduct(ab, ab);
  double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return QLineF(p, a + t * ab).length();
}

std::optional<std::size_t> lineAt(const MapCamera& camera, const std::vector<MapLine>& lines, QPointF point,
                                  double minHitWidth) {
  for (std::size_t i = lines.size(); i-- > 0;) {
    const MapLine& line = lines[i];
    if (!line.hit) continue;
    const double reach = std::max(line.width, minHitWidth) / 2;
    for (std::size_t k = 0; k + 1 < line.points.size(); ++k) {
      if (segmentDistance(point, camera.toScreen(line.points[k]), camera.toScreen(line.points[k + 1])) <= reach)
        return i;
    }
  }
  return std::nullopt;
}

}  // namespace app::map
