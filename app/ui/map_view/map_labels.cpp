/*
 * Turns nodes, connections and found locations into labels, gives each a free box on the screen
 * and paints it. collectLabels() builds a list whose order is the priority; placeLabels() walks it
 * once, so an earlier label keeps its box and a later one has to give way. LabelSizer supplies the
 * box sizes and BoxGrid remembers the space already taken. A PlacedLabel refers to its label by
 * index, so the list must stay unchanged until painting is done. The padding in LabelSizer::size()
 * and paintLabel() must agree.
 */
#include "app/ui/map_view/map_labels.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/ui/theme.h"

namespace app::map {

namespace {

constexpr double obstacleSide = 18;
constexpr double cellSize = 32;  // of the grid index of placed boxes

// The comparisons are strict, so boxes that merely share an edge do not overlap.
bool overlaps(const QRectF& a, const QRectF& b) {
  return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// Boxes in cells of 32 px over a bounded area, so that a test looks at its
// neighbourhood only. A box beyond the area counts in the cells at its edge:
// the overlap test itself stays exact.
class BoxGrid {
 public:
  // At least one column and one row keep the clamp in cell() valid even for an empty area. An 800
  // x 600 view widened by 300 on each side gives 1400 / 32, so 44 columns, and 38 rows.
  explicit BoxGrid(const QRectF& area)
      : origin_(area.topLeft()),
        columns_(std::max(1, static_cast<int>(std::ceil(area.width() / cellSize)))),
        rows_(std::max(1, static_cast<int>(std::ceil(area.height() / cellSize)))),
        cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}
  void add(const QRectF& box) {
    const std::size_t index = boxes_.size();
    boxes_.push_back(box);
    // A box is listed in each cell it touches; returning false keeps forCells() going through all
    // of them.
    forCells(box, [&](std::vector<std::size_t>& cell) {
      cell.push_back(index);
      return false;
    });
  }
  bool hits(const QRectF& box) {
    return forCells(box, [&](const std::vector<std::size_t>& cell) {
      for (std::size_t i : cell)
        if (overlaps(boxes_[i], box)) return true;
      return false;
    });
  }

 private:
  // Clamps as a double before the cast, so a far-off coordinate cannot overflow the int. With
  // `from` -300, 14 lands in cell 9 (314 / 32 = 9.8).
  int cell(double at, double from, int count) const {
    return static_cast<int>(std::clamp(std::floor((at - from) / cellSize), 0.0, static_cast<double>(count - 1)));
  }
  // Calls f on every cell the box touches until f returns true.
  template <typename F>
  bool forCells(const QRectF& box, F f) {
    // The mapping never reverses order, so two overlapping boxes share at least one cell even
    // after clamping. That is why hits() misses none.
    const int x0 = cell(box.left(), origin_.x(), columns_), x1 = cell(box.right(), origin_.x(), columns_);
    const int y0 = cell(box.top(), origin_.y(), rows_), y1 = cell(box.bottom(), origin_.y(), rows_);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (f(cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(x)]))
          return true;
    return false;
  }
  QPointF origin_;
  // Must stay declared before cells_, whose initializer multiplies them.
  int columns_, rows_;
  std::vector<QRectF> boxes_;
  std::vector<std::vector<std::size_t>> cells_;
};

}  // namespace

QFont MapLabel::font(const QFont& base) const {
  QFont f = base;
  f.setPixelSize(pixelSize());
  f.setWeight(QFont::DemiBold);
  return f;
}

// Walks the segments, subtracting their lengths until the target falls inside one. For (0,0),
// (0,1), (3,1) and 0.5 the total is 4 and the target 2; the first segment takes 1, and the
// remaining 1 of 3 gives (1,1). An empty list yields a default GeoPoint.
GeoPoint labelAt(const std::vector<GeoPoint>& points, double fraction) {
  if (points.size() < 2) return points.empty() ? GeoPoint{} : points.front();
  auto length = [](GeoPoint a, GeoPoint b) { return std::hypot(b.lat - a.lat, b.lon - a.lon); };
  double total = 0;
  for (std::size_t k = 0; k + 1 < points.size(); ++k) total += length(points[k], points[k + 1]);
  double target = fraction * total;
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    const double l = length(points[k], points[k + 1]);
    // The last segment takes whatever is left, so rounding cannot push the target past the end.
    if (target <= l || k + 2 == points.size()) {
      // Identical neighbours have length 0; t = 0 avoids the division.
      const double t = l > 0 ? std::clamp(target / l, 0.0, 1.0) : 0.0;
      return {points[k].lat + t * (points[k + 1].lat - points[k].lat),
              points[k].lon + t * (points[k + 1].lon - points[k].lon)};
    }
    target -= l;
  }
  return points.back();
}

QRectF labelRect(QPointF p, QSizeF size, LabelSide side) {
  const double w = size.width(), h = size.height();
  switch (side) {
    // The gaps of 14 px sideways and 10 px vertically exceed the 9 px an obstacle square reaches
    // from its centre, so a node's own symbol does not block its label.
    case LabelSide::right: return {p.x() + 14, p.y() - h / 2, w, h};
    case LabelSide::left: return {p.x() - 14 - w, p.y() - h / 2, w, h};
    case LabelSide::above: return {p.x() - w / 2, p.y() - 10 - h, w, h};
    case LabelSide::below: return {p.x() - w / 2, p.y() + 10, w, h};
    case LabelSide::centred: break;
  }
  return {p.x() - w / 2, p.y() - h / 2, w, h};
}

LabelSizer::LabelSizer(Measure measure, QString family, double scale)
    : measure_(std::move(measure)), family_(std::move(family)), scale_(scale) {}

LabelSizer::Measure LabelSizer::fontMeasure(const QFont& base) {
  // Captures the font by value, so the returned function may outlive the argument.
  return [base](const QString& text, const MapLabel& label) {
    const QFontMetricsF metrics(label.font(base));
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
  };
}

QSizeF LabelSizer::size(const MapLabel& label) {
  // The style and the border take part in the box: one map of texts for each.
  // The text stays in UTF-8: a hit converts nothing.
  const double border = label.borderColor ? 2 * label.borderWidth : 0;
  // The border becomes an integer number of hundredths to serve as an exact key: width 2 counts on
  // both sides, 4 px, so 400.
  const std::pair<int, long> style{label.pixelSize(), std::lround(border * 100)};
  auto& texts = sizes_[style];
  if (auto it = texts.find(label.text); it != texts.end()) return it->second;
  // Bounded: a long session of changing texts must not grow it without end.
  if (cached_ >= maxEntries) {
    // Empties the inner maps but keeps them, because `texts` refers to one of them and is filled
    // below.
    for (auto& [ignored, map] : sizes_) map.clear();
    cached_ = 0;
  }
  const QSizeF text_ = measure_(QString::fromStdString(label.text), label);
  // A text 300 px wide is capped at 220 and gets a box of 232 without a border. Rounding up keeps
  // the text from losing a fraction of a pixel.
  const QSizeF box(std::ceil(std::min(text_.width(), maxTextWidth) + 12 + border),
                   std::ceil(text_.height() + 4 + border));
  texts.emplace(label.text, box);
  ++cached_;
  return box;
}

std::vector<PlacedLabel> placeLabels(const std::vector<MapLabel>& labels, const std::vector<GeoPoint>& obstacles,
                                     const MapCamera& camera, LabelSizer& sizer) {
  const QRectF view(QPointF(0, 0), camera.size);
  const ScreenMapping toScreen(camera);
  // Symbols far outside the view cannot meet a box that overlaps it.
  const QRectF near = view.adjusted(-300, -300, 300, 300);
  BoxGrid taken(near);
  for (GeoPoint g : obstacles) {
    const QPointF p = toScreen(g);
    if (near.contains(p)) taken.add({p.x() - obstacleSide / 2, p.y() - obstacleSide / 2, obstacleSide, obstacleSide});
  }
  std::vector<PlacedLabel> placed;
  static constexpr LabelSide nodeSides[] = {LabelSide::right, LabelSide::left, LabelSide::above, LabelSide::below};
  static constexpr LabelSide boxedSides[] = {LabelSide::centred};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const MapLabel& label = labels[i];
    // Most labels of a large scenario lie off the screen: a cheap test first.
    const QPointF first = toScreen(label.point);
    // The widest borderless box ends 14 + 232 = 246 px from its anchor, so one beyond the 300 px
    // margin cannot reach the view. A label with alternatives goes on, since another anchor may be
    // visible.
    if (label.alternatives.empty() && !near.contains(first)) continue;
    const QSizeF size = sizer.size(label);
    bool done = false;
    // Round 0 is the label's own point and round a is alternative a - 1, hence the <= in the
    // condition.
    for (std::size_t a = 0; a <= label.alternatives.size() && !done; ++a) {
      const QPointF p = a == 0 ? first : toScreen(label.alternatives[a - 1]);
      const auto* sides = label.boxed ? boxedSides : nodeSides;
      const std::size_t count = label.boxed ? 1 : 4;
      for (std::size_t s = 0; s < count; ++s) {
        const QRectF r = labelRect(p, size, sides[s]);
        if (!overlaps(r, view)) break;  // wholly outside: the next anchor
        // Tests a box shrunk by 1 px on each side, so neighbours may touch or overlap slightly,
        // but records the full box.
        if (taken.hits(r.adjusted(1, 1, -1, -1))) continue;
        taken.add(r);
        placed.push_back({i, r, sides[s]});
        done = true;
        break;
      }
    }
  }
  return placed;
}

std::vector<MapLabel> collectLabels(AppState& state, const std::vector<FlowRecord>& records, bool showSolution) {
  std::vector<MapLabel> out;
  const auto nodes = state.scenario().nodes();
  out.reserve(nodes.size() + records.size());
  auto nodeLabel = [&](const Node& n, bool relevant) {
    MapLabel l;
    l.point = n.position();
    l.text = n.name();
    l.textColor = relevant ? colors::text : colors::muted;
    return l;
  };
  const std::optional<std::string>& selected = state.selectedNode;
  // The selected node's places in the list, found once.
  std::vector<bool> isSelected(nodes.size(), false);
  // Marks each match, so that the later pass over the nodes does not add it a second time.
  if (selected)
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].id() == *selected) {
        out.push_back(nodeLabel(nodes[i], state.isRelevant(nodes[i])));
        isSelected[i] = true;
      }
  if (showSolution) {
    const bool stale = state.solutionIsStale();
    auto flowLabel = [&](const FlowRecord& r) {
      MapLabel l;
      l.point = labelAt(r.points, 0.5);
      // Steps away from the middle on alternating sides, so the label stays as central as the free
      // space allows.
      for (double f : {0.35, 0.65, 0.25, 0.75, 0.15, 0.85}) l.alternatives.push_back(labelAt(r.points, f));
      l.text = r.label;
      l.connection = true;
      l.boxed = true;
      // Selection outranks the connection's own colour. The accent colour is replaced for the text
      // only; the border keeps it, unless the solution is stale and the border is muted.
      l.textColor = r.selected ? 0xFFC25A0E : r.color.rgba() == colors::accent ? colors::variant : r.color.rgba();
      l.borderColor = r.selected ? 0xFFEF6C00 : stale ? colors::muted : r.color.rgba();
      l.borderWidth = r.selected ? 2 : 1;
      return l;
    };
    // Two passes put the selected connection ahead of the others without disturbing their order.
    for (const FlowRecord& r : records)
      if (r.selected) out.push_back(flowLabel(r));
    for (const FlowRecord& r : records)
      if (!r.selected) out.push_back(flowLabel(r));
  }
  // Holds back the nodes that take no part, so they compete for space only after the relevant
  // ones.
  std::vector<MapLabel> idle;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (isSelected[i]) continue;
    const Node& n = nodes[i];
    const bool relevant = state.isRelevant(n);
    (relevant ? out : idle).push_back(nodeLabel(n, relevant));
  }
  out.insert(out.end(), idle.begin(), idle.end());
  if (showSolution)
    for (const auto& [id, position] : state.foundLocations()) {
      MapLabel l;
      l.point = position;
      l.text = state.nameOf(id);
      l.textColor = 0xFF5B3FA0;
      out.push_back(std::move(l));
    }
  return out;
}

void paintLabel(QPainter& p, const MapLabel& label, const QRectF& box, const QFont& base) {
  const double radius = label.boxed ? 9 : 4;
  QColor ground = Qt::white;
  // Without a border the ground lets a little of the map show through; a bordered label stays
  // opaque.
  if (!label.borderColor) ground.setAlphaF(0.85f);
  if (label.borderColor) {
    const double w = label.borderWidth;
    p.setPen(QPen(QColor::fromRgba(*label.borderColor), w));
    p.setBrush(ground);
    // A pen is centred on its path, so the path moves in by half the width to keep the stroke
    // inside the box.
    p.drawRoundedRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius, radius);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(box, radius, radius);
  }
  p.setFont(label.font(base));
  p.setPen(QColor::fromRgba(label.textColor));
  const double border = label.borderColor ? label.borderWidth : 0;
  // Takes off what LabelSizer::size() added: 6 + 6 across, 2 + 2 down, and the border on both
  // sides.
  const QRectF inner = box.adjusted(6 + border, 2 + border, -6 - border, -2 - border);
  // Confines the clip to this label; otherwise the next label's clip would be intersected with it.
  p.save();
  p.setClipRect(inner, Qt::IntersectClip);  // within the part of the map being painted
  // A text wider than its box keeps its start and is cut at the right.
  const QString text = QString::fromStdString(label.text);
  // The half pixel absorbs the difference between these whole-pixel metrics and a fractional
  // measurement, so a fitting text stays centred.
  const bool fits = p.fontMetrics().horizontalAdvance(text) <= inner.width() + 0.5;
  p.drawText(inner, (fits ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, text);
  p.restore();
}

}  // namespace app::map
