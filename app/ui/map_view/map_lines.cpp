/*
 * Builds the map's lines as records and finds the one under a point. Network, request and solution
 * lines come out in drawing order, and both hit tests prefer the highest index, so what is drawn
 * last is also what a tap reaches first. For the indexed test, ProjectedLines::build must run
 * first, then LineIndex::build with the same lines; lookups must use world pixels of that same
 * zoom. lineAt gives a direct search in screen pixels without any preparation.
 */
#include "app/ui/map_view/map_lines.h"

#include <QLineF>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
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
  // Edge numbers in drawing order. The selected edge is held back and appended last so that it
  // lies above its neighbours and wins taps where they overlap.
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
    // An edge with an unknown end is skipped, so a line's place in the result can differ from its
    // edge number; use hit to get back to the edge.
    if (from == positions.end() || to == positions.end()) continue;
    MapLine line;
    line.points = state.edgePoints(from->second, to->second);
    line.hit = i;
    // Selection is tested first, so the selected edge keeps its full width and colour even while
    // the rest is dimmed.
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

std::vector<MapLine> requestLines(AppState& state, bool showSolution) {
  std::vector<MapLine> lines;
  const ModuleSpec* spec = state.spec();
  auto problem = state.problem();
  // The pickup role is read from the second role of the spec, so a spec with fewer than two has no
  // requests to draw.
  if (!spec || !problem || spec->roles.size() < 2) return lines;
  const std::string pickup = spec->nodeRole(spec->roles[1], problem->parameters());
  const bool faded = showSolution && state.solution().has_value();
  std::unordered_map<std::string, Node> byId;
  const auto nodes = state.scenario().nodes();
  for (const Node& n : nodes) byId.emplace(n.id(), n);
  for (const Node& n : nodes) {
    const auto roles = n.roles();
    if (!n.active() || std::find(roles.begin(), roles.end(), pickup) == roles.end()) continue;
    const Json to = n["deliveryTo"];
    // The reference may be text or a whole number: 7 becomes "7" and is looked up like any id.
    // Other kinds give an empty target, which is skipped below.
    const std::string target = to.isString() ? to.asString() : to.isInt() ? std::to_string(to.asInt()) : std::string();
    auto delivery = byId.find(target);
    if (target.empty() || delivery == byId.end() || !delivery->second.active()) continue;
    MapLine line;
    // A straight line between the two nodes, even in road mode. Its hit stays unset, so the hit
    // tests pass over it.
    line.points = {n.position(), delivery->second.position()};
    line.width = 1.5;
    line.dashed = true;
    line.color = colors::request;
    line.color.setAlphaF(faded ? 0.35f : 0.8f);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<MapLine> solutionLines(const MapCamera& camera, const std::vector<FlowRecord>& records, bool stale) {
  std::vector<MapLine> lines;
  for (const FlowRecord& r : records) {
    QColor color = r.selected ? colors::selection : r.color;
    if (!r.selected && stale) color.setAlphaF(0.4f);
    // Repetition outranks selection here: a selected repeated leg stays 8 wide and shows its
    // selection through colour only.
    const double width = r.repeated ? 8 : r.selected ? 6 : 3.5;
    for (auto& piece : parts(camera, r.points, r.offsets)) {
      MapLine line;
      line.points = std::move(piece);
      line.width = width;
      line.color = color;
      line.hit = r.index;
      if (r.repeated) {
        // Copied before the move empties the original. The copy keeps the same hit, so a tap on
        // the white centre still reports the leg.
        MapLine centre = line;
        lines.push_back(std::move(line));
        centre.width = 3;
        centre.color = Qt::white;
        lines.push_back(std::move(centre));
      } else {
        lines.push_back(std::move(line));
      }
    }
  }
  return lines;
}

// Shifts in screen pixels, so the result fits only the zoom of the camera given. The number of
// points stays the same.
std::vector<GeoPoint> beside(const MapCamera& camera, const std::vector<GeoPoint>& points, double offset) {
  if (offset == 0 || points.size() < 2) return points;
  std::vector<QPointF> screen;
  screen.reserve(points.size());
  for (GeoPoint p : points) screen.push_back(camera.toScreen(p));
  std::vector<GeoPoint> shifted;
  shifted.reserve(points.size());
  const std::size_t last = points.size() - 1;
  for (std::size_t k = 0; k <= last; ++k) {
    // The direction at an inner point runs from its predecessor to its successor, which smooths
    // the shift round a bend; the end points use their only neighbour.
    QPointF d = screen[std::min(k + 1, last)] - screen[k == 0 ? 0 : k - 1];
    double length = std::hypot(d.x(), d.y());
    // Neighbours that coincide, as at the turn of a path A, B, A, give no direction, so the point
    // stays where it is instead of causing a division by zero.
    if (length == 0) {
      shifted.push_back(points[k]);
      continue;
    }
    // Screen y grows downwards, so travel along (1, 0) gives the normal (0, 1), which is to the
    // right of the traveller.
    QPointF normal(-d.y() / length, d.x() / length);
    shifted.push_back(camera.toGeo(screen[k] + offset * normal));
  }
  return shifted;
}

// Offset k belongs to the segment from point k to k + 1. With four points and offsets 2, 2, -2,
// the first piece holds points 0 to 2 and the second points 2 and 3. The shared point appears in
// both, shifted differently, so the pieces need not meet on screen.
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

// For length 100 and pen width 2, 100 / 11 rounds to 9 patterns, each stretched by 100 / 99,
// giving about 3.03 and 2.53 pen widths. A line shorter than one pattern still gets one, shrunk to
// fit.
QVector<qreal> dashPattern(double length, double penWidth) {
  constexpr double dash = 6, gap = 5;
  const double pattern = dash + gap;
  const double whole = std::max(1.0, std::round(length / pattern));
  const double stretch = length > 0 ? length / (whole * pattern) : 1;
  const double unit = penWidth > 0 ? penWidth : 1;
  return {dash * stretch / unit, gap * stretch / unit};
}

// Fills three vectors parallel to the lines, so an index means the same line in each of them.
void ProjectedLines::build(const std::vector<MapLine>& lines, const MapCamera& camera) {
  world.assign(lines.size(), {});
  bounds.assign(lines.size(), {});
  lengths.assign(lines.size(), 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    QPolygonF& poly = world[i];
    poly.reserve(static_cast<qsizetype>(lines[i].points.size()));
    for (GeoPoint g : lines[i].points) poly << camera.toWorld(g);
    double length = 0;
    for (qsizetype k = 1; k < poly.size(); ++k) length += QLineF(poly[k - 1], poly[k]).length();
    lengths[i] = length;
    // Half the stroke, the band beside it and one spare pixel: width 5 with border 1 grows the box
    // by 4.5 on each side.
    const double grow = lines[i].width / 2 + lines[i].borderWidth + 1;
    bounds[i] = poly.boundingRect().adjusted(-grow, -grow, grow, grow);
  }
}

namespace {
constexpr double hitCell = 64;
constexpr double outerCell = 1e15;  // cells beyond this one (far outside the world) are this one
// Packs the low 32 bits of both numbers into one key. Masking y keeps the sign bits of a negative
// value out of x's half. Distant cells may share a key, which only adds candidates, since lookups
// still measure the distance.
std::int64_t cellKey(std::int64_t x, std::int64_t y) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(x) << 32) ^
                                   (static_cast<std::uint64_t>(y) & 0xFFFFFFFF));
}
// The cell number of a world coordinate, as a real number: finite and within
// the outer cells, so that it converts to a whole number without overflow.
double cellOf(double world) {
  // Rounding down rather than towards zero puts -1 in cell -1, so cell 0 is not twice as wide as
  // the others.
  const double cell = std::floor(world / hitCell);
  return cell >= -outerCell && cell <= outerCell ? cell : cell > 0 ? outerCell : -outerCell;
}
}  // namespace

void LineIndex::build(const std::vector<MapLine>& lines, const ProjectedLines& projected, double minHitWidth) {
  segments_.clear();
  cells_.clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].hit) continue;
    // The reach is fixed at build time, so a different minHitWidth needs a new build.
    const double reach = std::max(lines[i].width, minHitWidth) / 2;
    const QPolygonF& poly = projected.world[i];
    for (qsizetype k = 0; k + 1 < poly.size(); ++k) {
      const std::size_t s = segments_.size();
      segments_.push_back({poly[k], poly[k + 1], reach, i});
      // Two corners in arbitrary order can give a negative width, hence normalized. Growing by the
      // reach enters the segment in each cell from which it can be hit, so a lookup needs only the
      // point's own cell.
      const QRectF box = QRectF(poly[k], poly[k + 1]).normalized().adjusted(-reach, -reach, reach, reach);
      const double left = cellOf(box.left()), right = cellOf(box.right());
      const double top = cellOf(box.top()), bottom = cellOf(box.bottom());
      // A segment longer than the view is left to a linear look at its cells.
      if (!((right - left + 1) * (bottom - top + 1) <= 4096)) {
        // This key is the shared bucket that each lookup also searches. A box of 64 by 64 cells
        // still goes into the grid; 65 by 64 lands here, which keeps one long segment from filling
        // thousands of cells.
        cells_[cellKey(INT32_MIN, INT32_MIN)].push_back(s);
        continue;
      }
      const auto x0 = static_cast<std::int64_t>(left), x1 = static_cast<std::int64_t>(right);
      const auto y0 = static_cast<std::int64_t>(top), y1 = static_cast<std::int64_t>(bottom);
      for (auto x = x0; x <= x1; ++x)
        for (auto y = y0; y <= y1; ++y) cells_[cellKey(x, y)].push_back(s);
    }
  }
}

std::optional<std::size_t> LineIndex::at(QPointF world) const {
  std::optional<std::size_t> best;
  auto look = [&](std::int64_t key) {
    auto it = cells_.find(key);
    if (it == cells_.end()) return;
    for (std::size_t s : it->second) {
      const Segment& g = segments_[s];
      // Lines at or below the best so far cannot win, so their distance is not computed.
      if (best && g.line <= *best) continue;
      if (segmentDistance(world, g.a, g.b) <= g.reach) best = g.line;
    }
  };
  look(cellKey(static_cast<std::int64_t>(cellOf(world.x())), static_cast<std::int64_t>(cellOf(world.y()))));
  look(cellKey(INT32_MIN, INT32_MIN));
  return best;
}

double segmentDistance(QPointF p, QPointF a, QPointF b) {
  QPointF ab = b - a;
  double len2 = QPointF::dotProduct(ab, ab);
  // Clamping keeps the nearest point on the segment: for a (0, 0), b (10, 0) and p (13, 4), t
  // drops from 1.3 to 1 and the distance is 5. A segment of no length is treated as a point.
  double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return QLineF(p, a + t * ab).length();
}

std::optional<std::size_t> lineAt(const MapCamera& camera, const std::vector<MapLine>& lines, QPointF point,
                                  double minHitWidth) {
  // Runs from the last line down, so the first match is the topmost. The index is tested before it
  // is lowered, which ends the loop at zero without using a wrapped value.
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
