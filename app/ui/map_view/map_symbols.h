#pragma once
// Node symbols: the shape of a node's role in the current problem, its colours,
// and while a solution is shown how the node is used (gauges, pies, badge).
// `symbolLook` decides what to draw as a plain value; `paintSymbol` draws it
// (halo included), and the map keeps one sprite per look.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/model/geo_point.h"

class QPainter;

namespace app {
class AppState;
class Node;
class SolutionAnalysis;
}  // namespace app

namespace app::map {

enum class Mark { source, pickup, sink, location, transit };

Mark markOf(const std::vector<std::string>& roles);
// The role word whose colours a mark takes.
const char* markRole(Mark mark);

struct SymbolLook {
  enum class Kind { shape, supplyGauge, demandPie, transitGauge };
  Kind kind = Kind::shape;
  Mark mark = Mark::transit;
  QRgb fill = 0, border = 0;
  double size = 18;
  bool filled = true, faded = false;
  double fraction = 1;  // the filled share of a gauge or pie
  QRgb ring = 0;        // the ring of a pie
  double ringWidth = 2.5;
  int badge = 0;  // the number of senders shown in the badge; 0: no badge
  bool selected = false;
  bool operator==(const SymbolLook&) const = default;
  // The look with its fraction to a hundredth, as the sprite cache keeps it.
  SymbolLook quantized() const;
  struct Hash {
    std::size_t operator()(const SymbolLook& look) const;
  };
};

// What every symbol of one build reads once.
struct SymbolContext {
  const SolutionAnalysis* analysis = nullptr;  // none while the solution layer is off
  bool showSolution = true;
  std::unordered_map<std::string, bool> open;   // locations of the solution
  std::optional<std::string> selected;          // the selected node, or the start of a new edge
  std::unordered_set<std::string> sharedSpots;  // candidates on the spot of another node
};
SymbolContext symbolContext(AppState& state, bool showSolution, const SolutionAnalysis* analysis);

SymbolLook symbolLook(AppState& state, const Node& node, const SymbolContext& context);

// The side of the square image a sprite is drawn in; its centre is the node.
inline constexpr int SPRITE_SIDE = 52;
void paintSymbol(QPainter& p, const SymbolLook& look, QPointF centre);
QImage symbolSprite(const SymbolLook& look, qreal devicePixelRatio = 1);
// The diamond gauge of a transit node, filled from the bottom by `fraction`.
void paintDiamondGauge(QPainter& p, const QRectF& rect, double fraction, const QColor& fill, const QColor& border);

// The rich text of a node's tooltip.
QString nodeTooltip(AppState& state, const Node& node, const SymbolContext& context);

}  // namespace app::map
