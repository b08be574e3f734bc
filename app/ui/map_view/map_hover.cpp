/*
 * Builds the texts that describe an edge, a flow, a found location or the use of a node, and the
 * figures for what passes through a node. The functions read the state, collect the parts that
 * have a value and put them together, with words and number formats from state.strings(). An index
 * out of range gives none, whereas a single missing value is left out or shown as a dash or zero.
 * foundInfo returns HTML, the other texts are plain.
 */
#include "app/ui/map_view/map_hover.h"

#include <vector>

#include "app/app_state.h"
#include "app/ui/theme.h"

namespace app::map {

namespace {

std::string idText(const Json& value) {
  if (value.isString()) return value.asString();
  if (value.isInt()) return std::to_string(value.asInt());
  return {};
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    // Empty items are skipped so that callers can add a text without checking it: "a", "" and "b"
    // give a and b with one dot between them.
    if (item.empty()) continue;
    if (!out.empty()) out += " · ";
    out += item;
  }
  return out;
}

double numberOr(const Json& value, double fallback) { return value.isNumber() ? value.asNumber() : fallback; }

// Takes a share, not a percentage: 0.25 gives 25. The percent sign is left to the caller.
std::string percent(AppState& state, double share) { return state.strings().number(share * 100, 0); }

std::string label(AppState& state, const char* key) { return state.strings().call(key); }

}  // namespace

// The scenario's nodes come first, so nameOf is asked only for ids that are not among them.
std::string displayName(AppState& state, const std::string& id) {
  if (auto node = state.scenario().node(id)) return node->name();
  // A location the solution found is named as in the tables and its own card.
  return state.nameOf(id);
}

std::optional<Info> edgeInfo(AppState& state, int index) {
  auto network = state.network();
  if (!network || index < 0) return std::nullopt;
  const auto edges = network->edges();
  if (static_cast<std::size_t>(index) >= edges.size()) return std::nullopt;
  const Edge& edge = edges[static_cast<std::size_t>(index)];
  Info info;
  info.title = displayName(state, edge.from()) + " " + edge.arrowIn(*network) + " " + displayName(state, edge.to());
  std::vector<std::string> items;
  // The fields need both a module and a problem; without them the detail has just the flow or leg.
  // A field with no text is still listed, with a dash.
  if (const ModuleSpec* spec = state.spec(); spec && state.problem())
    for (const FieldSpec* field : spec->visibleEdgeFields(state.problem()->parameters()))
      items.push_back(state.strings().call(field->label()) + " " + state.fieldText(edge[field->key]).value_or("–"));
  // A directed edge matches a connection in its own direction alone; an undirected one from a to b
  // matches b to a as well.
  const bool directed = edge.directedIn(*network);
  for (const JsonObject& c : state.connections()) {
    const std::string from = idText(c.get("from")), to = idText(c.get("to"));
    const bool along =
        (from == edge.from() && to == edge.to()) || (!directed && from == edge.to() && to == edge.from());
    if (!along) continue;
    if (const Json flow = c.get("flow"); flow.isNumber())
      items.push_back(label(state, "result.flow") + " " + state.strings().number(flow.asNumber()));
    if (const Json leg = c.get("leg"); !leg.isNull())
      items.push_back(label(state, "ui.sol.leg") + " " +
                      (leg.isNumber() ? state.strings().number(leg.asNumber()) : idText(leg)));
    break;  // the first matching connection only
  }
  info.detail = joined(items);
  return info;
}

std::optional<Info> flowInfo(AppState& state, int index) {
  const std::vector<JsonObject> connections = state.connections();
  // index counts state.connections(), the same numbering as FlowRecord::index, not the position
  // among the records.
  if (index < 0 || static_cast<std::size_t>(index) >= connections.size()) return std::nullopt;
  const JsonObject& c = connections[static_cast<std::size_t>(index)];
  const Strings& s = state.strings();
  const std::string from = displayName(state, idText(c.get("from"))), to = displayName(state, idText(c.get("to")));
  Info info;
  std::vector<std::string> items;
  // An integer leg makes this a step of a tour; anything else, a leg of another type included, is
  // described as a flow.
  if (const Json leg = c.get("leg"); leg.isInt()) {
    info.title = std::to_string(leg.asInt()) + ". " + from + " → " + to;
    if (const Json value = c.get("value"); value.isNumber()) items.push_back(state.valueText(value.asNumber()));
    items.push_back(state.via(c));
    if (c.contains("passes")) {
      JsonObject args;
      args.set("pass", c.get("pass"));
      args.set("passes", c.get("passes"));
      items.push_back(s.call("ui.sol.passOf", args));
    }
    // A missing amount counts as 0 and is left out like a real 0, whereas an arrival of 0 is
    // shown, as that test asks only for a number.
    if (const double amount = numberOr(c.get("amount"), 0); amount > 0)
      items.push_back(label(state, "ui.sol.amount") + " " + s.number(amount));
    if (const Json arrival = c.get("arrival"); arrival.isNumber())
      items.push_back(label(state, "ui.sol.arrival") + " " + state.clock().format(arrival.asNumber()));
    // A wait counts from half a minute on, whatever the scenario's time unit.
    if (const double waiting = numberOr(c.get("waiting"), 0); state.clock().inMinutes(waiting) > 0.5)
      items.push_back(label(state, "ui.sol.waiting") + " " + state.clock().duration(waiting));
  } else {
    info.title = from + " → " + to;
    const Json flow = c.get("flow");
    items.push_back(label(state, "result.flow") + " " + (flow.isNumber() ? s.number(flow.asNumber()) : "–"));
    if (const Json rate = c.get("rate"); rate.isNumber()) {
      const auto [rateLabel, totalLabel] = state.rateLabels();
      // As the flow table writes them: durations when the solution's values are times.
      const bool times = state.valuesAreTimes();
      const auto value = [&](double v) { return times ? state.valueText(v) : s.fixed(v, 2); };
      items.push_back(rateLabel + " " + value(rate.asNumber()));
      // The total is flow times rate, with a missing flow taken as 0: a flow of 3 at a rate of 2.5
      // gives 7.5.
      items.push_back(totalLabel + " " + value(numberOr(flow, 0) * rate.asNumber()));
    }
    items.push_back(state.split(c));
    if (const Json u = c.get("utilization"); u.isNumber()) {
      std::string item = label(state, "ui.sol.utilization") + " " + percent(state, u.asNumber()) + " %";
      if (const Json capacity = c.get("capacity"); capacity.isNumber()) {
        JsonObject args;
        args.set("capacity", capacity);
        // Appended to the same item, so that joined puts no dot between the utilization and its
        // capacity.
        item += " " + s.call("ui.sol.ofCapacity", args);
      }
      items.push_back(item);
    }
  }
  info.detail = joined(items);
  return info;
}

QString foundInfo(AppState& state, const std::string& id, GeoPoint position) {
  const Strings& s = state.strings();
  // Stays empty when any step of the lookup below fails, and the text then shows zeros for the
  // customers and the amount.
  JsonObject entry;
  if (auto solution = state.solution())
    if (auto results = solution->results())
      if (const Json nodes = results->get("nodes"); nodes.isObject())
        if (const Json e = nodes.asObject().get(id); e.isObject()) entry = e.asObject();
  const Json assigned = entry.get("nrOfAssigned");
  const Json load = entry.get("load");
  std::string details =
      s.fixed(position.lat, 5) + " / " + s.fixed(position.lon, 5) + "\n" + label(state, "ui.sol.customers") + ": " +
      (assigned.isNumber() ? s.number(assigned.asNumber()) : std::string("0")) + " · " + label(state, "ui.sol.amount") +
      ": " + (load.isNumber() ? s.number(load.asNumber()) : std::string("0"));
  if (const Json u = entry.get("utilization"); u.isNumber()) details += " (" + percent(state, u.asNumber()) + " %)";
  const QString muted = QColor::fromRgba(colors::muted).name();
  // The texts are escaped before the line break becomes a br tag, since escaping afterwards would
  // turn the tag into visible text. The three values go into one arg call, which replaces them in
  // a single pass, so a %2 within a name stays as it is.
  return QStringLiteral(
             "<span style=\"font-weight:600\">%1</span><br><span style=\"color:%2;font-size:12px\">%3</span>")
      .arg(QString::fromStdString(state.nameOf(id)).toHtmlEscaped(), muted,
           QString::fromStdString(details).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

std::string useInfo(AppState& state, const NodeUse& use) {
  const Strings& s = state.strings();
  // Made first because both returns below end with it; a missing capacity is written as 0.
  std::string tail;
  if (use.utilization) {
    JsonObject args;
    args.set("capacity", use.capacity.value_or(0));
    tail = " · " + label(state, "ui.sol.utilization") + " " + percent(state, *use.utilization) + " % " +
           s.call("ui.sol.ofCapacity", args);
  }
  if (use.through) return label(state, "ui.sol.throughput") + " " + s.number(use.actual) + tail;
  std::string line;
  if (use.target) {
    // The candidate role is tested first, so such a node reads capacity even when supplying is
    // set.
    const char* key = use.role == "candidate" ? "field.capacity" : use.supplying ? "field.supply" : "field.demand";
    line += label(state, key) + " " + s.number(*use.target) + " · ";
  }
  line += label(state, use.supplying ? "ui.sol.shipped" : "ui.sol.received") + " " + s.number(use.actual);
  if (auto share = use.share()) line += " (" + percent(state, *share) + " %)";
  if (!use.partners.empty()) {
    line += " · " + label(state, use.supplying ? "ui.sol.toPartners" : "ui.sol.fromPartners") + " ";
    for (std::size_t i = 0; i < use.partners.size(); ++i)
      line += (i ? ", " : "") + displayName(state, use.partners[i].first) + " " + s.number(use.partners[i].second);
  }
  return line + tail;
}

// Tells three cases apart: none when the module is not one this applies to or the shown results
// have no nodes, a default TransitUse when they have nodes but no entry for this one, and the
// entry's values otherwise. A caller can thus tell a node missing from the results from results
// without nodes.
std::optional<TransitUse> transitUse(AppState& state, const std::string& id) {
  const ModuleSpec* spec = state.spec();
  if (!spec || spec->group != ModuleGroup::network || spec->id == "shortestpath" || spec->id == "cpp")
    return std::nullopt;
  const auto results = state.shownResults();
  const Json nodes = results ? results->get("nodes") : Json();
  if (!nodes.isObject() || nodes.asObject().empty()) return std::nullopt;
  const Json entry = nodes.asObject().get(id);
  if (!entry.isObject()) return TransitUse{};
  const JsonObject e = entry.asObject();
  TransitUse use;
  if (const Json flow = e.get("flow"); flow.isNumber()) {
    use.flow = flow.asNumber();
  } else if (flow.isArray()) {
    // An array is summed and entries that are not numbers are skipped: 2, null and 3 add 5.
    for (const Json& f : flow.asArray())
      if (f.isNumber()) use.flow += f.asNumber();
  }
  if (const Json u = e.get("utilization"); u.isNumber()) use.utilization = u.asNumber();
  return use;
}

}  // namespace app::map
