/*
 * Turns the connections of the state's solution into records with points, colour, label and
 * per-segment offsets. flowSet works in passes: it counts the tours, finds the geometry, notes
 * which tours use which segment, and only then builds records, because an offset depends on all
 * tours of a segment. flowRecords marks what the state has selected in a copy of such a set and
 * moves it to the end, so one set can serve again when only the selection changes.
 */
#include "app/ui/map_view/map_flows.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <unordered_map>

#include "app/app_state.h"
#include "app/ui/theme.h"

namespace app::map {

namespace {

// Ids may be strings or integers: 7 and "7" give the same text. Anything else, null included,
// gives an empty one.
std::string idText(const Json& value) {
  if (value.isString()) return value.asString();
  if (value.isInt()) return std::to_string(value.asInt());
  return {};
}

// A number with exactly five decimals, as printf's "%.5f" writes it, without
// its cost per call; the buffer holds the largest double in full.
void appendFixed(std::string& out, double value) {
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
  out.append(buffer, error == std::errc() ? end : buffer);
}

std::string pointText(GeoPoint p) {
  std::string text;
  text.reserve(24);
  appendFixed(text, p.lat);
  text += ',';
  appendFixed(text, p.lon);
  return text;
}

}  // namespace

QColor tourColor(std::int64_t tour) {
  const auto n = static_cast<std::int64_t>(TOUR_COLORS.size());
  // The % of a negative number is not positive in C++, so n is added before the second %: tour -1
  // gives -1 + 8 = 7, and tour 8 gives 0.
  return QColor::fromRgba(TOUR_COLORS[static_cast<std::size_t>(((tour % n) + n) % n)]);
}

std::string segmentKey(GeoPoint a, GeoPoint b) {
  std::string x = pointText(a), y = pointText(b);
  // The ends are ordered as text, not by value, so "10.00000" comes before "3.00000"; all that
  // counts is that both directions agree.
  if (y < x) std::swap(x, y);
  return x + "|" + y;
}

FlowSet flowSet(AppState& state) {
  const std::vector<JsonObject> connections = state.connections();
  if (connections.empty()) return {};
  std::unordered_map<std::string, GeoPoint> positions;
  for (const Node& n : state.scenario().nodes()) positions.emplace(n.id(), n.position());
  std::unordered_map<std::string, GeoPoint> found;
  for (const auto& [id, position] : state.foundLocations()) found.emplace(id, position);

  std::set<std::int64_t> tours;
  for (const JsonObject& c : connections)
    if (const Json route = c.get("route"); route.isInt()) tours.insert(route.asInt());
  const bool severalTours = tours.size() >= 2;

  // Geometry of every connection, by its index.
  std::vector<std::vector<GeoPoint>> geometry(connections.size());
  for (std::size_t i = 0; i < connections.size(); ++i) {
    const JsonObject& c = connections[i];
    const std::string from = idText(c.get("from")), to = idText(c.get("to"));
    const auto toAt = positions.find(to);
    if (auto f = found.find(from); f != found.end()) {
      // From a found location a straight line runs to the node, without edgePoints; if the target
      // is unknown, the geometry stays empty and the connection gives no record.
      if (toAt != positions.end()) geometry[i] = {f->second, toAt->second};
      continue;
    }
    const auto fromAt = positions.find(from);
    if (fromAt == positions.end() || toAt == positions.end()) continue;
    // A leg along its path, when every node of a path of three or more exists.
    const Json path = c.get("path");
    bool along = false;
    if (path.isArray() && path.asArray().size() >= 3) {
      std::vector<GeoPoint> stops;
      for (const Json& id : path.asArray()) {
        auto at = positions.find(idText(id));
        // Stopping here leaves fewer stops than ids, which the size check below takes as a failed
        // path.
        if (at == positions.end()) break;
        stops.push_back(at->second);
      }
      if (stops.size() == path.asArray().size()) {
        along = true;
        for (std::size_t k = 0; k + 1 < stops.size(); ++k) {
          std::vector<GeoPoint> piece = state.edgePoints(stops[k], stops[k + 1]);
          // Each piece after the first starts at the joint where the one before ended, so its
          // first point is skipped: a-b and b-c give a, b, c. An empty piece must not be advanced
          // past its end.
          geometry[i].insert(geometry[i].end(), piece.begin() + (k == 0 || piece.empty() ? 0 : 1), piece.end());
        }
      }
    }
    if (!along) geometry[i] = state.edgePoints(fromAt->second, toAt->second);
  }

  // The tours of every segment, when there are several tours.
  std::unordered_map<std::string, std::set<std::int64_t>> segmentTours;
  if (severalTours)
    for (std::size_t i = 0; i < connections.size(); ++i) {
      const Json route = connections[i].get("route");
      if (!route.isInt()) continue;
      for (std::size_t k = 0; k + 1 < geometry[i].size(); ++k)
        segmentTours[segmentKey(geometry[i][k], geometry[i][k + 1])].insert(route.asInt());
    }

  FlowSet set;
  for (std::size_t i = 0; i < connections.size(); ++i) {
    if (geometry[i].empty()) continue;
    const JsonObject& c = connections[i];
    const Json route = c.get("route");
    FlowRecord r;
    r.index = static_cast<int>(i);
    r.points = std::move(geometry[i]);
    if (const Json leg = c.get("leg"); !leg.isNull())
      r.label = leg.isInt()      ? std::to_string(leg.asInt())
                : leg.isNumber() ? state.strings().number(leg.asNumber())
                                 : idText(leg);
    else if (const Json flow = c.get("flow"); flow.isNumber())
      r.label = state.strings().number(flow.asNumber());
    r.repeated = c.contains("passes");
    r.color = severalTours && route.isInt() ? tourColor(route.asInt()) : QColor::fromRgba(colors::accent);
    r.offsets.assign(r.points.size() > 1 ? r.points.size() - 1 : 0, 0.0);
    if (severalTours && route.isInt())
      for (std::size_t k = 0; k + 1 < r.points.size(); ++k) {
        auto it = segmentTours.find(segmentKey(r.points[k], r.points[k + 1]));
        if (it == segmentTours.end() || it->second.size() < 2) continue;
        const auto rank = static_cast<double>(std::distance(it->second.begin(), it->second.find(route.asInt())));
        // Centres the tours on the segment: two have the ranks 0 and 1 and get -0.5 and 0.5 times
        // 4.5, so -2.25 and 2.25; three get -4.5, 0 and 4.5.
        r.offsets[k] = (rank - (static_cast<double>(it->second.size()) - 1) / 2) * TOUR_SPACING;
      }
    set.records.push_back(std::move(r));
    set.from.push_back(idText(c.get("from")));
    set.to.push_back(idText(c.get("to")));
    set.route.push_back(route.isInt() ? std::optional<std::int64_t>(route.asInt()) : std::nullopt);
  }
  return set;
}

std::vector<FlowRecord> flowRecords(const FlowSet& set, const AppState& state) {
  const std::optional<std::string>& highlighted = state.highlightedNode;
  std::vector<FlowRecord> plain, chosen;
  plain.reserve(set.records.size());
  for (std::size_t i = 0; i < set.records.size(); ++i) {
    FlowRecord r = set.records[i];
    // A flow is compared by r.index, the route and the ends by i: the first counts connections,
    // the second records, and they part once a connection was skipped.
    r.selected = (state.highlightedFlow && *state.highlightedFlow == r.index) ||
                 (state.highlightedRoute && set.route[i] && *set.route[i] == *state.highlightedRoute) ||
                 (highlighted && (set.from[i] == *highlighted || set.to[i] == *highlighted));
    (r.selected ? chosen : plain).push_back(std::move(r));
  }
  for (FlowRecord& r : chosen) plain.push_back(std::move(r));
  return plain;
}

std::vector<FlowRecord> flowRecords(AppState& state) { return flowRecords(flowSet(state), state); }

}  // namespace app::map
