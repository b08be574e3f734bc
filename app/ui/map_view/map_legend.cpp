/*
 * Turns the application state into a list of legend entries, then lays them out, paints them and
 * handles taps on them. Data flows one way: legendEntries reads the state and returns plain
 * records, setEntries stores them, and layoutEntries computes one rectangle for each. Painting and
 * the mouse handlers walk entries_ and rects_ by the same index, so the two vectors must change
 * together, which is why layout runs inside setEntries. Nothing here watches the state; the list
 * shown is the one last handed to setEntries. The only call that goes back to the state from the
 * widget is the retry of failed routes.
 */
#include "app/ui/map_view/map_legend.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/ui/theme.h"

namespace app::map {

namespace {

constexpr double padding = 8, gap = 10, sampleGap = 6, rowHeight = 18;
constexpr double sampleWidth = 22;

// Problems whose supplier and customer rows are worded as start, stops or end instead of by role
// name. A null spec counts as not path-like.
bool pathLike(const ModuleSpec* spec) {
  return spec && (spec->id == "tsp" || spec->id == "shortestpath" || spec->id == "cpp");
}

// Layout measures with this font and painting draws with it, so both must pass the same flag for
// an entry or its label will not fit the width reserved for it.
QFont legendFont(const QWidget& w, bool missing) {
  QFont f = w.font();
  f.setPixelSize(missing ? 11 : 12);  // 11.5 px rounds to whole pixels in Qt
  return f;
}

}  // namespace

// The order of the blocks below is the order on screen: roles, network-only nodes, found
// locations, tours, repeated legs, edges, cover, loading, missing. The edges entry is added
// unconditionally, so the result is never empty.
std::vector<LegendEntry> legendEntries(AppState& state, bool showSolution, bool showCover,
                                       const std::vector<CoverCircle>& circles) {
  std::vector<LegendEntry> out;
  const Strings& s = state.strings();
  const ModuleSpec* spec = state.spec();
  const std::string id = spec ? spec->id : std::string();
  auto problem = state.problem();

  std::vector<std::string> roles;
  if (pathLike(spec)) {
    roles = id == "cpp" ? std::vector<std::string>{"supplier"} : std::vector<std::string>{"supplier", "customer"};
  } else {
    static const std::vector<std::string> shown{"supplier", "depot", "candidate", "customer", "pickup", "delivery"};
    // Rows follow the order of problemRoles(), not that of the list above, which only filters. A
    // role outside the list gets no row.
    for (const std::string& r : state.problemRoles())
      if (std::find(shown.begin(), shown.end(), r) != shown.end()) roles.push_back(r);
  }
  for (const std::string& r : roles) {
    LegendEntry e;
    e.mark = markOf({r});
    const RoleColors c = Ui::roleColors(r);
    e.fill = c.fill.rgba();
    e.border = c.border.rgba();
    e.filled = r != "candidate";
    // For a path-like problem the supplier is the start; the other role is the end for a shortest
    // path and the stops otherwise. Other problems take the plural name of the role.
    if (pathLike(spec))
      e.label = s.call(r == "supplier"                                ? "ui.tsp.start"
                       : problem && problem->type() == "shortestpath" ? "ui.tsp.end"
                                                                      : "ui.tsp.stops");
    else
      e.label = s.call("role." + r + ".plural");
    out.push_back(e);
  }

  bool networkOnly = false;
  // One relevant node without a symbol role is enough for the row, so the search stops at the
  // first.
  for (const Node& n : state.scenario().nodes())
    if (state.isRelevant(n) && state.symbolRoles(n).empty()) {
      networkOnly = true;
      break;
    }
  if (networkOnly) {
    LegendEntry e;
    // These two problems get the network-node symbol; others, including tsp, get the diamond.
    if (id == "shortestpath" || id == "cpp") {
      e.kind = LegendEntry::Kind::networkNode;
      e.mark = Mark::transit;
      e.fill = colors::network;
      e.border = colors::networkBorder;
      e.label = s.call("ui.legend.networkNodes");
    } else {
      e.kind = LegendEntry::Kind::transitDiamond;
      e.fill = 0xFFB0256A;
      e.border = 0xFF7A1449;
      e.label = s.call("role.transit.plural");
    }
    out.push_back(e);
  }
  if (showSolution && !state.foundLocations().empty()) {
    LegendEntry e;
    e.kind = LegendEntry::Kind::found;
    e.mark = Mark::location;
    e.fill = 0xFF7B5CC4;
    e.border = 0xFF5B3FA0;
    e.label = s.call("ui.sol.locations");
    out.push_back(e);
  }
  if (showSolution) {
    const std::vector<std::string> names = state.routeNames();
    // A single tour needs no colour key, so tour rows start at two names.
    if (names.size() >= 2)
      for (std::size_t i = 0; i < names.size(); ++i) {
        LegendEntry e;
        e.kind = LegendEntry::Kind::tour;
        // The colour depends on the position in routeNames(), so reordering the names would change
        // which colour stands beside which tour.
        e.color = tourColor(static_cast<std::int64_t>(i)).rgba();
        e.label = names[i];
        out.push_back(e);
      }
    const auto connections = state.connections();
    // One connection carrying "passes" is enough to explain the doubled line style.
    if (std::any_of(connections.begin(), connections.end(), [](const JsonObject& c) { return c.contains("passes"); })) {
      LegendEntry e;
      e.kind = LegendEntry::Kind::repeated;
      e.label = s.call("ui.sol.repeated");
      out.push_back(e);
    }
  }
  const bool roads = state.scenario().usesRoads();
  LegendEntry edges;
  edges.kind = LegendEntry::Kind::edges;
  edges.roads = roads;
  edges.label = s.call(roads ? "ui.edges.osm" : "ui.edges.beeline");
  out.push_back(edges);
  // The switch alone is not enough: this row also needs road mode and at least one circle.
  if (showCover && roads && !circles.empty()) {
    LegendEntry e;
    e.kind = LegendEntry::Kind::coverRoads;
    e.label = s.call("ui.legend.coverRoads");
    out.push_back(e);
  }
  if (roads && state.routesLoading() > 0) {
    JsonObject args;
    args.set("n", state.routesLoading());
    LegendEntry e;
    e.kind = LegendEntry::Kind::loading;
    e.label = s.call("ui.routes.loading", args);
    out.push_back(e);
  }
  if (roads && state.routesMissing() > 0) {
    JsonObject args;
    args.set("n", state.routesMissing());
    LegendEntry e;
    e.kind = LegendEntry::Kind::missing;
    // The retry wording is part of the label, so the count and the retry form one entry with one
    // tap area.
    e.label = s.call("ui.routes.missing", args) + " · " + s.call("ui.routes.retry");
    out.push_back(e);
  }
  return out;
}

// Each sample is drawn around the centre of the box with fixed sizes, so a larger box moves it but
// does not scale it. Save and restore keep the pen, brush and hints set here from leaking into the
// caller's painting.
void paintLegendSample(QPainter& p, const LegendEntry& e, const QRectF& box) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c = box.center();
  switch (e.kind) {
    case LegendEntry::Kind::role:
    case LegendEntry::Kind::networkNode:
    case LegendEntry::Kind::found: {
      SymbolLook look;
      look.mark = e.mark;
      look.fill = e.fill;
      look.border = e.border;
      look.size = 10;
      look.filled = e.filled;
      paintSymbol(p, look, c);
      break;
    }
    case LegendEntry::Kind::transitDiamond:
      paintDiamondGauge(p, QRectF(c.x() - 6, c.y() - 6, 12, 12), 1, QColor::fromRgba(e.fill),
                        QColor::fromRgba(e.border));
      break;
    case LegendEntry::Kind::tour:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(e.color));
      p.drawRoundedRect(QRectF(c.x() - 7, c.y() - 2, 14, 4), 2, 2);
      break;
    case LegendEntry::Kind::repeated:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(colors::accent));
      p.drawRoundedRect(QRectF(c.x() - 10, c.y() - 4, 20, 8), 4, 4);
      // A white stripe 3 high inside a bar 8 high, the same widths solutionLines uses for a
      // repeated leg; change them together.
      p.fillRect(QRectF(c.x() - 10, c.y() - 1.5, 20, 3), Qt::white);
      break;
    case LegendEntry::Kind::edges: {
      // The 18 x 9 sample: a bent line for roads, a straight one otherwise.
      const QPointF o(c.x() - 11, c.y() - 4.5);
      QPolygonF line;
      if (e.roads)
        line << QPointF(1, 7) << QPointF(7, 2) << QPointF(14, 8) << QPointF(21, 3);
      else
        line << QPointF(1, 5) << QPointF(21, 5);
      line.translate(o);
      p.setPen(QPen(QColor::fromRgba(colors::network), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(line);
      break;
    }
    case LegendEntry::Kind::coverRoads: {
      QColor ring = QColor::fromRgba(0xFF7B5CC4);
      ring.setAlphaF(0.7f);
      p.setPen(QPen(ring, 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c, 5.25, 5.25);
      break;
    }
    case LegendEntry::Kind::loading:
      p.setPen(QPen(QColor::fromRgba(colors::accent), 1.5, Qt::SolidLine, Qt::RoundCap));
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This
      // starts at twelve o'clock and runs 270 degrees clockwise to nine, leaving a quarter open.
      p.drawArc(QRectF(c.x() - 3.75, c.y() - 3.75, 7.5, 7.5), 90 * 16, -270 * 16);
      break;
    case LegendEntry::Kind::missing: {
      const QColor amber = QColor::fromRgba(colors::warning);
      p.setPen(QPen(amber, 1.5, Qt::SolidLine, Qt::RoundCap));
      // Starts at 60 degrees and runs 300 anticlockwise, ending at three o'clock. The open sixth
      // lies at the upper right, where the arrowhead is placed.
      p.drawArc(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9), 60 * 16, 300 * 16);
      p.setBrush(amber);
      p.setPen(Qt::NoPen);
      QPolygonF arrow;
      arrow << QPointF(c.x() + 1, c.y() - 6.5) << QPointF(c.x() + 4.5, c.y() - 4) << QPointF(c.x() + 1, c.y() - 1.5);
      p.drawPolygon(arrow);
      break;
    }
  }
  p.restore();
}

MapLegend::MapLegend(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("mapLegend"));
  // Without tracking, Qt sends move events only while a button is held, and the pointing hand
  // would not appear on hover.
  setMouseTracking(true);
}

// Entries are stored before the layout because it reads them. The explicit update matters when new
// entries leave the size unchanged, as the resize alone would then cause no repaint.
void MapLegend::setEntries(std::vector<LegendEntry> entries, int maxWidth) {
  entries_ = std::move(entries);
  layoutEntries(maxWidth);
  update();
}

// Places entries left to right and wraps when the next one would cross maxWidth. With maxWidth 200
// and two entries 100 wide, the first sits at x 8; the second would start at 118 and need 226, so
// it moves to x 8, y 30. The widget then becomes 116 by 56.
void MapLegend::layoutEntries(int maxWidth) {
  rects_.clear();
  double x = padding, y = padding, widest = 0;
  for (const LegendEntry& e : entries_) {
    const QFontMetricsF m(legendFont(*this, e.kind == LegendEntry::Kind::missing));
    const double w = sampleWidth + sampleGap + std::ceil(m.horizontalAdvance(QString::fromStdString(e.label)));
    // The first test keeps an entry that is too wide by itself at the start of its row; wrapping
    // it would only leave an empty row. The widget can therefore grow beyond maxWidth.
    if (x > padding && x + w + padding > maxWidth) {
      x = padding;
      y += rowHeight + 4;
    }
    rects_.emplace_back(x, y, w, rowHeight);
    // Measured before the gap is added, so the right margin is the padding alone.
    widest = std::max(widest, x + w);
    x += w + gap;
  }
  resize(static_cast<int>(std::ceil(widest + padding)), static_cast<int>(std::ceil(y + rowHeight + padding)));
}

void MapLegend::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor ground = Qt::white;
  ground.setAlphaF(0.92f);
  p.setPen(QPen(QColor::fromRgba(colors::divider), 1));
  p.setBrush(ground);
  // Moving the outline in by half a pixel centres the one-pixel pen on whole pixels and keeps it
  // from being cut off at the widget's edge.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const LegendEntry& e = entries_[i];
    const QRectF r = rects_[i];
    paintLegendSample(p, e, QRectF(r.left(), r.top(), sampleWidth, r.height()));
    const bool missing = e.kind == LegendEntry::Kind::missing;
    p.setFont(legendFont(*this, missing));
    p.setPen(QColor::fromRgba(missing ? colors::warning : colors::secondary));
    // The text starts 28 pixels in, the sample width plus its gap, which is what layoutEntries
    // added to the label's width.
    p.drawText(QRectF(r.left() + sampleWidth + sampleGap, r.top(), r.width() - sampleWidth - sampleGap, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(e.label));
  }
}

// Only the missing entry reacts. Other presses are not handed to the base class, so they stay
// accepted and do not travel on to the parent widget.
void MapLegend::mousePressEvent(QMouseEvent* event) {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].kind == LegendEntry::Kind::missing && rects_[i].contains(event->position())) {
      state_.retryRoutes();
      return;
    }
}

void MapLegend::mouseMoveEvent(QMouseEvent* event) {
  bool over = false;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    over = over || (entries_[i].kind == LegendEntry::Kind::missing && rects_[i].contains(event->position()));
  setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

}  // namespace app::map
