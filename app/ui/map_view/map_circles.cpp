/*
 * Builds the circles for covering problems of the types "scp" and "mcp" from the scenario's nodes
 * and the problem's parameters. It first rules out cases without a usable distance radius, then
 * turns the radius into metres, and finally walks the active candidates, choosing strength by
 * whether open flags are known.
 */
#include "app/ui/map_view/map_circles.h"

#include <algorithm>
#include <map>
#include <string>

#include "app/app_state.h"
#include "app/ui/map_view/map_colors.h"

namespace app::map {

namespace {
QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}
}  // namespace

std::vector<CoverCircle> coverCircles(AppState& state, bool showSolution) {
  std::vector<CoverCircle> circles;
  const ModuleSpec* spec = state.spec();
  auto problem = state.problem();
  if (!spec || !problem || (spec->id != "scp" && spec->id != "mcp") || spec->roles.empty()) return circles;
  const JsonObject parameters = problem->parameters();
  const Json radius = parameters.get("radius");
  if (!radius.isNumber() || radius.asNumber() <= 0) return circles;
  const Json mode = parameters.get("matrixMode");
  // A missing mode counts as "distances"; in another mode the radius is not a length that could be
  // drawn.
  if (!mode.isNull() && !(mode.isString() && mode.asString() == "distances")) return circles;

  const Scenario& scenario = state.scenario();
  const Json unit = scenario.units().get("distance");
  double metres = radius.asNumber() * (unit.isString() && unit.asString() == "m" ? 1 : 1000);
  // Without roads the circle shrinks by the detour factor: 13 km at 1.3 is drawn with 10000 m.
  if (!scenario.usesRoads()) {
    const Json detour = scenario.matrix().get("detourFactor");
    if (detour.isNumber() && detour.asNumber() > 0) metres /= detour.asNumber();
  }

  std::map<std::string, bool> open;
  if (showSolution)
    for (const auto& [id, isOpen] : state.openNodes()) open[id] = isOpen;
  const std::string candidate = spec->nodeRole(spec->roles.front(), parameters);
  const QColor base = colors::candidateFill;
  for (const Node& node : scenario.nodes()) {
    if (!node.active()) continue;
    const auto roles = node.roles();
    if (std::find(roles.begin(), roles.end(), candidate) == roles.end()) continue;
    // An empty map means no open flags to go by, so candidates are drawn faint; otherwise one that
    // is closed or not listed is left out.
    if (!open.empty()) {
      auto it = open.find(node.id());
      if (it == open.end() || !it->second) continue;
    }
    CoverCircle c;
    c.center = node.position();
    c.radiusMetres = metres;
    c.fill = withAlpha(base, open.empty() ? 0.04 : 0.1);
    c.border = withAlpha(base, open.empty() ? 0.35 : 0.7);
    circles.push_back(c);
  }
  return circles;
}

}  // namespace app::map
