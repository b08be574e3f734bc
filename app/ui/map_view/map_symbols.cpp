/*
 * Decides how each node of the map looks, paints it and writes its tooltip. symbolContext()
 * gathers once what the nodes have in common, such as the selection, the open candidates and the
 * analysis; symbolLook() combines it with one node into a SymbolLook, a value of shape, colours
 * and shares. paintSymbol() draws from that value alone, without asking the state, and
 * symbolSprite() does so into an image of its own. The context keeps the pointer to the analysis
 * it was given, so the analysis has to outlive it.
 */
#include "app/ui/map_view/map_symbols.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/app_state.h"
#include "app/ui/map_view/map_hover.h"
#include "app/ui/theme.h"

namespace app::map {

namespace {

constexpr QRgb grey = colors::inactive;
constexpr QRgb amber = colors::warning;
constexpr QRgb selectionBlue = colors::accent;
constexpr QRgb networkFill = colors::network, networkBorder = colors::networkBorder;
// About 1.1 m of latitude. It is both the largest distance of a shared spot and the size of the
// search cells in symbolContext(), which looks no further than the adjacent cells.
constexpr double sameSpot = 0.00001;  // degrees

bool has(const std::vector<std::string>& roles, const char* role) {
  return std::find(roles.begin(), roles.end(), role) != roles.end();
}

// The plain QColor constructor would drop the alpha of a QRgb; fromRgba() keeps it.
QColor rgba(QRgb c) { return QColor::fromRgba(c); }

// A shortest path and a postman's tour only pass the nodes of their network:
// nothing flows through them, so they show as the network's own nodes (as the
// legend explains them), not as transit gauges of a throughput.
bool passesOnly(const AppState& state) {
  // Without a spec the answer is no, and transit nodes keep their gauges.
  const ModuleSpec* spec = state.spec();
  return spec && (spec->id == "shortestpath" || spec->id == "cpp");
}

// A cheap blur of a small image: three box passes each way.
void blur(QImage& image, int radius) {
  if (radius < 1) return;
  const int w = image.width(), h = image.height();
  // Holds a copy of one row or column, four bytes to a pixel. The averages are read from the copy,
  // because the image is overwritten as the pass goes along.
  std::vector<int> line(static_cast<std::size_t>(std::max(w, h)) * 4);
  auto pass = [&](bool horizontal) {
    const int outer = horizontal ? h : w, inner = horizontal ? w : h;
    for (int o = 0; o < outer; ++o) {
      auto at = [&](int i) -> uchar* { return horizontal ? image.scanLine(o) + i * 4 : image.scanLine(i) + o * 4; };
      for (int i = 0; i < inner; ++i)
        for (int c = 0; c < 4; ++c) line[static_cast<std::size_t>(i * 4 + c)] = at(i)[c];
      for (int i = 0; i < inner; ++i)
        for (int c = 0; c < 4; ++c) {
          int sum = 0, n = 0;
          for (int k = std::max(0, i - radius); k <= std::min(inner - 1, i + radius); ++k, ++n)
            sum += line[static_cast<std::size_t>(k * 4 + c)];
          // The divisor is the full width of the box even at the edge, so what lies outside counts
          // as transparent: with radius 1, a 255 at the border next to a 0 becomes 85. The
          // channels can be averaged one by one because the image is premultiplied.
          at(i)[c] = static_cast<uchar>(sum / (2 * radius + 1));
        }
    }
  };
  for (int k = 0; k < 2; ++k) {
    pass(true);
    pass(false);
  }
}

// The two shadows every shape carries: a white outline of spread x/12 and a
// soft black shadow at 28 % opacity, x/18 down, blurred by x/6.
void paintHalo(QPainter& p, const QPainterPath& outline, double x) {
  const QRectF bounds = outline.boundingRect();
  // Room for the blur and the shift downwards, with 2 px to spare: a size of 18 gives 3 + 1 + 2 =
  // 6 px on each side.
  const int margin = static_cast<int>(std::ceil(x / 6 + x / 18)) + 2;
  const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1;
  // The shadow gets the density of the device it is laid on, so its size is in device pixels while
  // the drawing below stays in logical ones.
  QImage shadow((bounds.size() + QSizeF(2 * margin, 2 * margin)).toSize() * ratio, QImage::Format_ARGB32_Premultiplied);
  shadow.setDevicePixelRatio(ratio);
  shadow.fill(Qt::transparent);
  {
    QPainter s(&shadow);
    s.setRenderHint(QPainter::Antialiasing);
    s.translate(margin - bounds.left(), margin - bounds.top() + x / 18);
    s.fillPath(outline, QColor(0, 0, 0, 71));
  }
  // The radius is in device pixels: a size of 18 gives 2 at a ratio of 1 (1.5 rounded) and 3 at a
  // ratio of 2.
  blur(shadow, static_cast<int>(std::lround(x / 6 / 2 * ratio)));
  p.drawImage(bounds.topLeft() - QPointF(margin, margin), shadow);
  // The pen is centred on the outline, so half of its width, x / 12, shows outside. The white fill
  // covers the shadow under the shape. Pen and brush stay changed, and the callers set their own
  // afterwards.
  p.setPen(QPen(Qt::white, 2 * x / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  p.drawPath(outline);
}

QPainterPath squarePath(QPointF c, double side, double radius) {
  QPainterPath path;
  path.addRoundedRect(QRectF(c.x() - side / 2, c.y() - side / 2, side, side), radius, radius);
  return path;
}

QPainterPath discPath(QPointF c, double diameter) {
  QPainterPath path;
  path.addEllipse(c, diameter / 2, diameter / 2);
  return path;
}

QPainterPath diamondPath(QPointF c, double side) {
  const double h = side / std::sqrt(2.0);  // half the diagonal of the turned square
  QPainterPath path;
  path.moveTo(c.x(), c.y() - h);
  path.lineTo(c.x() + h, c.y());
  path.lineTo(c.x(), c.y() + h);
  path.lineTo(c.x() - h, c.y());
  path.closeSubpath();
  return path;
}

// A path filled, then stroked inside its outline by `width`.
void fillAndBorder(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& border, double width) {
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawPath(path);
  p.save();
  // The clip cuts off the outer half of a pen of double width, which leaves a border of `width`
  // inside. It intersects a clip already set on the painter, and restore() takes it away again.
  p.setClipPath(path, Qt::IntersectClip);
  p.setPen(QPen(border, 2 * width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.restore();
}

void paintShape(QPainter& p, const SymbolLook& l, QPointF c) {
  const double x = l.size;
  switch (l.mark) {
    case Mark::source:
    case Mark::pickup: {
      QPainterPath path = squarePath(c, x, x / 8);
      paintHalo(p, path, x);
      fillAndBorder(p, path, rgba(l.fill), rgba(l.border), x / 8);
      break;
    }
    case Mark::sink: {
      QPainterPath path = discPath(c, x);
      paintHalo(p, path, x);
      // A sink's ring takes the fill colour, not the border colour, around a white middle: at size
      // 18 the ring is 4.5 px wide and the middle 9 px.
      fillAndBorder(p, path, Qt::white, rgba(l.fill), 0.25 * x);
      break;
    }
    case Mark::location: {
      // At size 18 the side is 14.76, which puts the corners 10.4 px from the centre, a little
      // beyond the 9 px of a square or disc of that size.
      QPainterPath path = diamondPath(c, 0.82 * x);
      paintHalo(p, path, x);
      // Faded wins over the role's border colour, while the inside depends on `filled` alone.
      fillAndBorder(p, path, l.filled ? rgba(l.fill) : QColor(Qt::white), rgba(l.faded ? grey : l.border), 0.2 * x);
      break;
    }
    case Mark::transit: {
      QPainterPath path = discPath(c, 0.8 * x);
      paintHalo(p, path, x);
      fillAndBorder(p, path, rgba(l.fill), rgba(l.border), x / 9);
      break;
    }
  }
}

void paintPie(QPainter& p, QPointF c, double s, double fraction, const QColor& fill, const QColor& ring, double w) {
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(c, s / 2, s / 2);
  // The wedge starts at twelve o'clock and runs clockwise, hence the negative span: 0.25 gives
  // -1440 sixteenths. Its radius ends in the middle of the ring, which is drawn over it, so no
  // white gap shows between them.
  if (fraction > 0) {
    const double r = s / 2 - w / 2;
    p.setBrush(fill);
    // Qt counts angles anticlockwise in sixteenths of a degree from three o'clock.
    p.drawPie(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90 * 16, -static_cast<int>(std::lround(fraction * 360 * 16)));
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ring, w));
  p.drawEllipse(c, s / 2 - w / 2, s / 2 - w / 2);
}

void paintBadge(QPainter& p, QPointF topRight, int n) {
  const QRectF disc(topRight.x() - 15, topRight.y(), 15, 15);
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(rgba(selectionBlue));
  // Drawn in by half the pen's width, so that the white edge stays within the 15 px of the badge.
  p.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(9);
  f.setWeight(QFont::Bold);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(disc, Qt::AlignCenter, QString::number(n));
}

}  // namespace

// The order of the tests decides for nodes with several roles: a depot that is also a customer is
// a source, and a candidate that is also a customer is a location, which symbolLook() then
// enlarges. No roles, or none of those named, give transit.
Mark markOf(const std::vector<std::string>& roles) {
  if (has(roles, "supplier") || has(roles, "depot")) return Mark::source;
  if (has(roles, "pickup")) return Mark::pickup;
  if (has(roles, "candidate")) return Mark::location;
  if (has(roles, "customer") || has(roles, "delivery")) return Mark::sink;
  return Mark::transit;
}

// Gives one role to stand for each mark when the colours are looked up, so a depot is coloured as
// a supplier and a delivery as a customer.
const char* markRole(Mark mark) {
  switch (mark) {
    case Mark::source: return "supplier";
    case Mark::pickup: return "pickup";
    case Mark::sink: return "customer";
    case Mark::location: return "candidate";
    case Mark::transit: return "transit";
  }
  return "transit";
}

// Rounds to whole hundredths, so that looks with almost the same share become equal: 0.123 and
// 0.118 both turn into 0.12. Shares from 0 to 1 then have 101 values at most.
SymbolLook SymbolLook::quantized() const {
  SymbolLook l = *this;
  l.fraction = std::round(fraction * 100) / 100;
  return l;
}

// Looks that compare equal must give the same hash, so only values of the look itself may go in.
std::size_t SymbolLook::Hash::operator()(const SymbolLook& l) const {
  std::size_t h = std::hash<double>()(l.fraction);
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  // The factor 8 leaves room for the five marks, so no two pairs of kind and mark give the same
  // number.
  mix(static_cast<std::size_t>(l.kind) * 8 + static_cast<std::size_t>(l.mark));
  mix((static_cast<std::size_t>(l.fill) << 32) ^ l.border);
  mix(std::hash<double>()(l.size));
  mix(static_cast<std::size_t>(l.filled) * 4 + static_cast<std::size_t>(l.faded) * 2 +
      static_cast<std::size_t>(l.selected));
  mix((static_cast<std::size_t>(l.ring) << 16) ^ static_cast<std::size_t>(l.badge));
  mix(std::hash<double>()(l.ringWidth));
  return h;
}

SymbolContext symbolContext(AppState& state, bool showSolution, const SolutionAnalysis* analysis) {
  SymbolContext context;
  context.showSolution = showSolution;
  // Without the solution the analysis is null and `open` stays empty. The nodes then find no use
  // of their own, and candidates are drawn neither filled nor faded.
  context.analysis = showSolution ? analysis : nullptr;
  if (showSolution)
    for (const auto& [id, open] : state.openNodes()) context.open.emplace(id, open);
  // While an edge is being drawn, its start carries the selection frame instead of the selected
  // node.
  context.selected = state.drawingEdge && state.edgeStart ? state.edgeStart : state.selectedNode;
  // Candidates on the spot of another node, found through cells of the spot's size.
  struct Cell {
    std::int64_t a, b;
    bool operator==(const Cell&) const = default;
  };
  struct CellHash {
    std::size_t operator()(const Cell& c) const {
      // The cell numbers can be negative; as unsigned values they wrap around in a defined way
      // when multiplied and added.
      return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(c.a) * 1000003u + static_cast<std::uint64_t>(c.b));
    }
  };
  // A coordinate far outside the world (a file may hold one) falls into the
  // outermost cell on its side instead of overflowing the cell number.
  auto cellIndex = [](double degrees) {
    constexpr double kOuter = 1e15;
    const double cell = std::floor(degrees / sameSpot);
    // Within the world the numbers stay small, 18 million at 180 degrees. The limit leaves room
    // for the steps of one cell made below. NaN fails every comparison and ends in the lowest
    // cell, so it is not converted to an integer either.
    return static_cast<std::int64_t>(cell >= -kOuter && cell <= kOuter ? cell : cell > 0 ? kOuter : -kOuter);
  };
  auto cellOf = [&cellIndex](GeoPoint p) { return Cell{cellIndex(p.lat), cellIndex(p.lon)}; };
  const auto nodes = state.scenario().nodes();
  std::vector<std::pair<std::string, GeoPoint>> candidates;
  // Points into `nodes`, which therefore has to stay unchanged until the cells are filled.
  std::vector<const Node*> rest;
  rest.reserve(nodes.size());
  for (const Node& n : nodes) {
    if (state.playsRole(n, "candidate"))
      candidates.emplace_back(n.id(), n.position());
    else
      rest.push_back(&n);
  }
  // The other nodes are put into cells only when there is a candidate to look for.
  std::unordered_map<Cell, std::vector<std::pair<std::string, GeoPoint>>, CellHash> others;
  if (!candidates.empty())
    for (const Node* n : rest) others[cellOf(n->position())].emplace_back(n->id(), n->position());
  for (const auto& [id, p] : candidates) {
    const Cell c = cellOf(p);
    bool shared = false;
    // Points closer than one cell can lie on two sides of a border: 0.000009 and 0.000011 fall
    // into cells 0 and 1. So the eight cells around are searched too, and the loops end at the
    // first hit.
    for (std::int64_t da = -1; da <= 1 && !shared; ++da)
      for (std::int64_t db = -1; db <= 1 && !shared; ++db) {
        auto it = others.find({c.a + da, c.b + db});
        if (it == others.end()) continue;
        // The distance is still compared, since adjacent cells can hold points almost two cells
        // apart. Two candidates on one spot do not count as shared, because only the other nodes
        // are in the cells.
        for (const auto& [otherId, q] : it->second)
          if (otherId != id && std::abs(q.lat - p.lat) < sameSpot && std::abs(q.lon - p.lon) < sameSpot) shared = true;
      }
    if (shared) context.sharedSpots.insert(id);
  }
  return context;
}

SymbolLook symbolLook(AppState& state, const Node& node, const SymbolContext& context) {
  const std::vector<std::string> roles = state.symbolRoles(node);
  const bool relevant = state.isRelevant(node);
  SymbolLook l;
  l.mark = markOf(roles);
  const RoleColors role = Ui::roleColors(markRole(l.mark));
  // A node that is not relevant keeps the shape of its mark and loses its colours.
  l.fill = relevant ? role.fill.rgba() : grey;
  l.border = relevant ? role.border.rgba() : grey;
  l.selected = context.selected && *context.selected == node.id();
  const NodeUse* use = context.analysis ? context.analysis->use(node.id()) : nullptr;
  // The badge shows the number of partners and is set before the kind is chosen, so it can go with
  // any of the symbols.
  if (use && use->multipleReceiver()) l.badge = static_cast<int>(use->partners.size());
  // Empty means there is nothing to say about service, and a sink without a use then keeps its
  // plain shape.
  const std::optional<bool> served =
      context.showSolution && relevant && l.mark == Mark::sink ? state.customerServed(node.id()) : std::nullopt;
  if (l.mark == Mark::source && use) {
    l.kind = SymbolLook::Kind::supplyGauge;
    l.size = 18;
    if (use->unused()) l.border = grey;
    // A use without a share is drawn as a full gauge.
    l.fraction = use->share().value_or(1);
  } else if (l.mark == Mark::sink && (use || served)) {
    l.kind = SymbolLook::Kind::demandPie;
    l.size = 19;
    // The use takes precedence over `served`. Without one, `served` is set, as the branch
    // requires: a served customer gets a full pie, another an empty pie and the wider amber ring.
    const bool shortfall = use ? use->notFull() : !*served;
    l.fraction = use ? use->share().value_or(1) : (*served ? 1 : 0);
    l.ring = shortfall ? amber : l.border;
    l.ringWidth = shortfall ? 3 : 2.5;
  } else if (l.mark == Mark::transit && relevant && state.isTransit(node) && !passesOnly(state)) {
    l.kind = SymbolLook::Kind::transitGauge;
    l.size = 26;
    if (auto t = context.showSolution ? transitUse(state, node.id()) : std::nullopt) {
      // Without a utilization any flow fills the gauge. One above 1 is cut to 1 here, while the
      // tooltip prints it as it is.
      l.fraction = t->utilization ? std::clamp(*t->utilization, 0.0, 1.0) : (t->flow > 0 ? 1 : 0);
      if (t->flow <= 0)
        l.border = grey;
      else if (t->utilization.value_or(0) >= 0.999)
        l.border = amber;
    }
  } else if (l.mark == Mark::transit && relevant) {
    // The size is left at the default of SymbolLook here.
    l.fill = networkFill;
    l.border = networkBorder;
  } else {
    // The corners of a diamond of size 24 reach 13.9 px from the centre, so they stay visible
    // around a symbol of 18 or 19 px on the same spot.
    const bool big = l.mark == Mark::location && (has(roles, "customer") || context.sharedSpots.count(node.id()));
    l.size = big ? 24 : 18;
    if (l.mark == Mark::location) {
      auto open = context.open.find(node.id());
      // A candidate has three states: open is filled, closed is faded, and one without an entry is
      // neither and keeps its role's border around a white middle.
      l.filled = open != context.open.end() && open->second;
      l.faded = open != context.open.end() && !open->second;
    }
  }
  return l;
}

void paintSymbol(QPainter& p, const SymbolLook& l, QPointF c) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  double box = l.size;
  switch (l.kind) {
    case SymbolLook::Kind::shape: paintShape(p, l, c); break;
    case SymbolLook::Kind::supplyGauge: {
      // The gauges and the pie are painted at fixed sizes, which match those set in symbolLook().
      // The badge and the selection frame are placed by `size`, so both places have to change
      // together.
      QPainterPath path = squarePath(c, 18, 2);
      paintHalo(p, path, 18);
      fillAndBorder(p, path, Qt::white, rgba(l.border), 2);
      const double inner = 18 - 4;
      // The level rises from the bottom edge of the 14 px left inside the border: a fraction of
      // 0.5 fills the lower 7 px.
      const double h = inner * std::clamp(l.fraction, 0.0, 1.0);
      p.fillRect(QRectF(c.x() - inner / 2, c.y() + inner / 2 - h, inner, h), rgba(l.fill));
      break;
    }
    case SymbolLook::Kind::demandPie:
      paintHalo(p, discPath(c, 19), 19);
      paintPie(p, c, 19, l.fraction, rgba(l.fill), rgba(l.ring), l.ringWidth);
      break;
    case SymbolLook::Kind::transitGauge:
      paintDiamondGauge(p, QRectF(c.x() - 13, c.y() - 13, 26, 26), l.fraction, rgba(l.fill), rgba(l.border));
      break;
  }
  if (l.badge > 0) paintBadge(p, QPointF(c.x() + box / 2 + 9, c.y() - box / 2 - 9), l.badge);
  if (l.selected) {
    // Leaves 3 px free around the symbol, then adds half the pen: at size 18 the frame's line runs
    // from 12 to 15 px from the centre.
    const double half = box / 2 + 3 + 1.5;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgba(selectionBlue), 3));
    p.drawRoundedRect(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half), 6, 6);
  }
  p.restore();
}

void paintDiamondGauge(QPainter& p, const QRectF& r, double fraction, const QColor& fill, const QColor& border) {
  // Half the border's width. The path is drawn in by it, so that the border's tips end at the
  // edges of `r`; only the white outline goes 1.5 px beyond them.
  const double W = r.width(), H = r.height(), a = W / 9 / 2;
  QPainterPath path;
  path.moveTo(r.left() + W / 2, r.top() + a);
  path.lineTo(r.left() + W - a, r.top() + H / 2);
  path.lineTo(r.left() + W / 2, r.top() + H - a);
  path.lineTo(r.left() + a, r.top() + H / 2);
  path.closeSubpath();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.strokePath(path, QPen(Qt::white, 3 + W / 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.fillPath(path, Qt::white);
  if (fraction > 0) {
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    // The fraction is one of height, not of area: 0.25 colours the lowest quarter, which is only
    // about an eighth of the diamond. The clip keeps the rectangle inside the path.
    p.fillRect(QRectF(r.left(), r.top() + (1 - fraction) * H, W, fraction * H), fill);
    p.restore();
  }
  p.strokePath(path, QPen(border, W / 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.restore();
}

QImage symbolSprite(const SymbolLook& look, qreal devicePixelRatio) {
  QImage image(QSize(SPRITE_SIDE, SPRITE_SIDE) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // The centre is in logical pixels, and what reaches beyond the image is cut off. At size 26 a
  // badge ends 22 px from the centre, so SPRITE_SIDE has to be 44 at least.
  paintSymbol(p, look, QPointF(SPRITE_SIDE / 2.0, SPRITE_SIDE / 2.0));
  return image;
}

QString nodeTooltip(AppState& state, const Node& node, const SymbolContext& context) {
  // The text is escaped, so a name with a < shows as written. It goes in with the last three
  // arguments in one call, which does not replace place markers such as %1 inside the text.
  auto span = [](const std::string& text, int size, QRgb color, const char* weight = "400") {
    return QStringLiteral("<span style=\"font-size:%1px;color:%2;font-weight:%3\">%4</span>")
        .arg(size)
        .arg(QColor::fromRgba(color).name(), QLatin1String(weight), QString::fromStdString(text).toHtmlEscaped());
  };
  const QString br = QStringLiteral("<br>");
  QString out = span(node.name(), 13, colors::text, "600");
  // Takes a label's part in parentheses away together with the space before it: "Demand (t)"
  // becomes "Demand". The value is added afterwards and keeps its own parentheses.
  static const QRegularExpression parenthesis(QStringLiteral("\\s*\\(.*\\)"));
  for (const auto& [field, value] : state.nodeData(node)) {
    QString label = QString::fromStdString(state.strings().call(field->label())).remove(parenthesis);
    out += br + span(label.toStdString() + ": " + value, 12, colors::muted);
  }
  const NodeUse* use = context.analysis ? context.analysis->use(node.id()) : nullptr;
  const bool sink = markOf(state.symbolRoles(node)) == Mark::sink;
  // Asked only when the analysis has no use for the node, so a tooltip has either the line of the
  // use or the one about service, not both.
  const std::optional<bool> served =
      context.showSolution && state.isRelevant(node) && sink && !use ? state.customerServed(node.id()) : std::nullopt;
  if (use) out += br + span(useInfo(state, *use), 12, colors::secondary);
  if (served) {
    if (*served) {
      std::vector<std::string> names;
      for (const JsonObject& c : state.connections()) {
        const Json to = c.get("to"), from = c.get("from");
        if (!(to.isString() && to.asString() == node.id())) continue;
        std::string name = state.nameOf(from.isString() ? from.asString() : std::string());
        // A name is listed once, in the order of the connections, even if several of them come
        // from the same node.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      }
      std::string joined;
      for (const std::string& n : names) joined += (joined.empty() ? "" : ", ") + n;
      JsonObject args;
      args.set("nodes", joined);
      out += br + span(state.strings().call("ui.sol.servedBy", args), 12, colors::secondary);
    } else {
      out += br + span(state.strings().call("ui.sol.notServed"), 12, amber);
    }
  }
  const bool transit =
      markOf(state.symbolRoles(node)) == Mark::transit && state.isRelevant(node) && state.isTransit(node);
  if (auto t = transit && context.showSolution ? transitUse(state, node.id()) : std::nullopt) {
    std::string line = state.strings().call("ui.sol.throughput") + ": " + state.strings().number(t->flow);
    // A utilization of 0.25 is written as 25 %; without one the line ends after the flow.
    if (t->utilization) line += " (" + state.strings().number(*t->utilization * 100, 0) + " %)";
    out += br + span(line, 12, colors::secondary);
  }
  return out;
}

}  // namespace app::map
