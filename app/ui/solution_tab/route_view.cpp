/*
 * Turns the solution held by the AppState into tables of legs, tours and rides. routeView numbers
 * the connections, derives one set of RouteFlags from them and then picks a shape: a single leg
 * table, or an overview with one leg table per tour when the first tour has a "capacity". The
 * flags have to exist before a leg table is built, because its header and its rows both branch on
 * them. Leg rows are made on demand by a callback, while overview and ride rows are made at once.
 * The callbacks hold the AppState by reference, so it must outlive the tables.
 */
#include "app/ui/solution_tab/route_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/app_state.h"
#include "app/ui/map_view/map_flows.h"

namespace app {

namespace {

// The true minus sign. amount() puts it before an absolute value, so the number's own sign is not
// shown as well.
const char* const kMinus = "\u2212";

// An absent key and a value of another type both give an empty array, so callers need only test
// empty().
JsonArray arrayIn(const JsonObject& o, std::string_view key) {
  const Json* v = o.find(key);
  return v && v->isArray() ? v->asArray() : JsonArray();
}

// An index past the end or an entry that is no object gives an empty object, so callers can read
// fields without checking the entry first.
JsonObject objectAt(const JsonArray& list, std::size_t i) {
  return i < list.size() && list[i].isObject() ? list[i].asObject() : JsonObject();
}

// The list of route names may be shorter than the list of tours; a tour without a name gets an
// empty text.
std::string nameAt(const std::vector<std::string>& names, std::size_t i) { return i < names.size() ? names[i] : ""; }

// A count as its text: a whole number as it is, any other number in the
// language's format (a sum of counts may be too large for a whole number).
std::string countText(const Strings& strings, const Json& value) {
  // Counts summed in overviewTable arrive as reals, so a total of 3.0 still has to read "3".
  if (!value.isReal()) return cells::plain(value);
  const double v = value.asNumber();
  // Below 9e15 a double holds whole numbers exactly and the cast fits 64 bits. 2.5 fails the first
  // test and an infinite value the second; both go to the language's format.
  if (std::trunc(v) == v && std::fabs(v) < 9e15) return std::to_string(static_cast<std::int64_t>(v));
  return strings.number(v, 2);
}

// A leg is selected by its own index or by touching the highlighted node, so one node can mark
// several rows: the leg that ends there and the leg that starts there. Ids are compared as text.
bool isSelectedLeg(AppState& state, int index, const JsonObject& leg) {
  if (state.highlightedFlow == index) return true;
  if (!state.highlightedNode) return false;
  return *state.highlightedNode == cells::plain(leg.get("from")) ||
         *state.highlightedNode == cells::plain(leg.get("to"));
}

}  // namespace

QRgb tourColor(std::size_t index) { return map::tourColor(static_cast<std::int64_t>(index)).rgba(); }

// A flag that one leg has set stays set, so a single leg is enough to give the whole table a
// column. Without legs all flags stay false.
RouteFlags routeFlags(AppState& state, const std::vector<IndexedLeg>& legs) {
  RouteFlags f;
  const Clock clock = state.clock();
  for (const auto& [index, leg] : legs) {
    f.timed = f.timed || leg.contains("departure");
    f.amounts = f.amounts || leg.contains("amount");
    f.loads = f.loads || leg.contains("load");
    // The same limit as in routeCells::duration, so the column appears only if at least one of its
    // cells would have text. Legs waiting 0.4 minutes do not bring it in.
    f.waits = f.waits || clock.inMinutes(cells::numberOf(leg.get("waiting")).value_or(0)) > 0.5;
    f.arrivals = f.arrivals || leg.contains("arrival");
    f.passes = f.passes || leg.contains("passes");
  }
  // Windows are looked up only for timed legs, since legTable reads this flag in its timed layout
  // alone. The search stops at the first leg whose end has a window.
  if (f.timed)
    f.windowed = std::any_of(legs.begin(), legs.end(), [&](const IndexedLeg& l) {
      return !routeCells::window(state, l.second.get("to")).empty();
    });
  return f;
}

namespace routeCells {

std::string time(const Clock& clock, const Json& value) {
  const auto v = cells::numberOf(value);
  return v ? clock.format(*v) : std::string();
}

std::string duration(const Clock& clock, const Json& value) {
  // Half a minute, in any time unit: what rounds to no minute is left out.
  const auto v = cells::numberOf(value);
  // Only the comparison is made in minutes; the value goes to the clock in its own unit. Negative
  // values are left out too.
  return v && clock.inMinutes(*v) > 0.5 ? clock.duration(*v) : std::string();
}

// This sum, not the bare arrival, fills the arrival column of the leg tables. Arrival 480 with
// waiting 15 gives 495.
std::optional<double> ready(const JsonObject& leg) {
  const auto arrival = cells::numberOf(leg.get("arrival"));
  if (!arrival) return std::nullopt;
  return *arrival + cells::numberOf(leg.get("waiting")).value_or(0);
}

std::string window(AppState& state, const Json& nodeId) {
  const auto node = state.nodeById(cells::plain(nodeId));
  if (!node) return "";
  // The first field of the time window kind decides, even if its text is empty.
  for (const auto& [field, text] : state.nodeData(*node))
    if (field->kind == FieldKind::timeWindow) return text;
  return "";
}

std::string amount(const Strings& strings, const Json& value, bool loads) {
  const auto v = cells::numberOf(value);
  if (!v || *v == 0) return "";
  // The sign is written by hand, so -2.5 becomes the minus sign followed by the text of 2.5, and a
  // gain gets a plus that the plain number format is not relied on to give.
  if (loads) return std::string(*v > 0 ? "+" : kMinus) + strings.number(std::abs(*v), 2);
  return *v > 0 ? strings.number(*v, 2) : std::string();
}

}  // namespace routeCells

// The key list here and the cells pushed in the row callback below must stay in step: the same
// columns, in the same order, under the same flags. A column added in one place alone would shift
// the cells away from their headings.
SolutionTable legTable(AppState& state, const std::vector<IndexedLeg>& legs, const RouteFlags& flags) {
  const Strings& s = state.strings();
  std::vector<std::string> keys{"ui.sol.leg", "ui.sol.from", "ui.sol.to"};
  // The timed layout has its waiting, arrival and amount columns in any case, so it does not ask
  // the flags waits, arrivals, amounts or passes.
  if (flags.timed) {
    keys.insert(keys.end(), {"ui.sol.departure", "ui.sol.travelTime", "ui.sol.waiting", "ui.sol.arrival"});
    if (flags.windowed) keys.push_back("ui.col.timeWindow");
    keys.insert(keys.end(), {"ui.sol.service", "ui.sol.amount"});
    if (flags.loads) keys.push_back("ui.sol.load");
    keys.push_back("ui.sol.distance");
  } else {
    if (flags.amounts) keys.push_back("ui.sol.amount");
    if (flags.loads) keys.push_back("ui.sol.load");
    keys.insert(keys.end(), {"ui.sol.legValue", "ui.sol.cumulated"});
    if (flags.waits) keys.push_back("ui.sol.waiting");
    if (flags.arrivals) keys.push_back("ui.sol.arrival");
    if (flags.passes) keys.push_back("ui.sol.passes");
  }
  std::vector<std::string> header;
  for (const auto& k : keys) header.push_back(s.call(k));
  SolutionTable table;
  table.rows.push_back(solutionRow(
      std::move(header), 3, [&state] { state.clearHighlights(); }, true));

  // The legs listed, each with the running sum of the values up to it; their
  // rows are made when the table asks for them.
  struct Listed {
    int index;
    JsonObject leg;
    double value, sum;
  };
  // Shared, because the callback runs after this function has returned and copies of it then use
  // the same list.
  auto listed = std::make_shared<std::vector<Listed>>();
  double sum = 0;
  for (const auto& [index, leg] : legs) {
    const auto value = cells::numberOf(leg.get("value"));
    // A leg without a numeric value gets no row and leaves the sum as it is. The others keep their
    // index from the connection list, so row position and index may differ.
    if (!value) continue;
    // Added before the leg is stored, so a row's sum includes its own value: 2.5, 1.5 and 3.5 give
    // 2.5, 4 and 7.5.
    sum += *value;
    listed->push_back({index, leg, *value, sum});
  }
  // Counts the leg rows without the header, which is already in rows.
  table.laterCount = static_cast<int>(listed->size());
  // The flags are captured by value because the caller's may be gone when a row is made. Strings,
  // clock and selection are read from the state at that time, not when the table is built. n
  // starts at 0 and must stay below laterCount.
  table.later = [&state, listed, flags](int n) {
    const Strings& s = state.strings();
    const Clock clock = state.clock();
    const auto& [index, leg, value, sum] = (*listed)[static_cast<std::size_t>(n)];
    const auto readyAt = routeCells::ready(leg);
    // A leg without an arrival gives a null value here, which routeCells::time turns into an empty
    // cell.
    const Json readyValue = readyAt ? Json(*readyAt) : Json();
    std::vector<std::string> t{cells::plain(leg.get("leg")), cells::nodeName(state, leg.get("from")),
                               cells::nodeName(state, leg.get("to"))};
    // Filled in the untimed layout only; in a timed table it stays empty.
    std::string via;
    if (flags.timed) {
      t.push_back(routeCells::time(clock, leg.get("departure")));
      t.push_back(routeCells::duration(clock, leg.get("travel")));
      t.push_back(routeCells::duration(clock, leg.get("waiting")));
      t.push_back(routeCells::time(clock, readyValue));
      if (flags.windowed) t.push_back(routeCells::window(state, leg.get("to")));
      t.push_back(routeCells::duration(clock, leg.get("service")));
      t.push_back(routeCells::amount(s, leg.get("amount"), flags.loads));
      if (flags.loads) t.push_back(cells::amount(s, leg.get("load")));
      // The timed layout shows the leg's value under the distance heading and has no running sum.
      t.push_back(state.valueText(value));
    } else {
      via = state.via(leg);
      if (flags.amounts) t.push_back(routeCells::amount(s, leg.get("amount"), flags.loads));
      if (flags.loads) t.push_back(cells::amount(s, leg.get("load")));
      t.push_back(state.valueText(value));
      t.push_back(state.valueText(sum));
      if (flags.waits) t.push_back(routeCells::duration(clock, leg.get("waiting")));
      if (flags.arrivals) t.push_back(routeCells::time(clock, readyValue));
      // Once the column exists, a leg without "passes" still needs a cell, so it gets an empty
      // one. A leg with pass 1 of passes 2 reads "1/2".
      if (flags.passes)
        t.push_back(leg.contains("passes") ? cells::plain(leg.get("pass")) + "/" + cells::plain(leg.get("passes"))
                                           : std::string());
    }
    // The position in the connection list, not n: if the second of three legs was skipped, n = 1
    // stands for index 2, and selectFlow needs the 2.
    const int i = index;
    SolutionRow row = solutionRow(
        std::move(t), 3, [&state, i] { state.selectFlow(i); }, false, isSelectedLeg(state, index, leg));
    // Cell 2 is the end of the leg; the via text becomes its second text.
    row.cells[2].second = via;
    return row;
  };
  return table;
}

// The tours are walked twice. The first pass adds up the totals and finds out whether any tour is
// timed, which must be known before the header and the first row are made.
SolutionTable overviewTable(AppState& state, const JsonArray& tours) {
  const Strings& s = state.strings();
  const Clock clock = state.clock();
  const std::vector<std::string> names = state.routeNames();
  bool timed = false;
  double stops = 0, load = 0, distance = 0, duration = 0, capacity = 0, onBoard = 0;
  for (std::size_t i = 0; i < tours.size(); ++i) {
    const JsonObject t = objectAt(tours, i);
    // One tour with a numeric duration adds the two time columns to the whole table, the total row
    // included.
    timed = timed || t.get("duration").isNumber();
    stops += cells::numberOf(t.get("stops")).value_or(0);
    const double tourLoad = cells::numberOf(t.get("load")).value_or(0);
    load += tourLoad;
    // A pickup-and-delivery tour is as full as its largest load on board, as
    // its own utilisation and the summary's count it.
    onBoard += cells::numberOf(t.get("maxLoad")).value_or(tourLoad);
    distance += cells::numberOf(t.get("distance")).value_or(0);
    duration += cells::numberOf(t.get("duration")).value_or(0);
    capacity += cells::numberOf(t.get("capacity")).value_or(0);
  }
  // Tours and the total go through this one function, so their columns cannot drift apart. A
  // missing distance or duration counts as 0.
  const auto row = [&](const std::string& label, const JsonObject& t) {
    std::vector<std::string> c{label, countText(s, t.get("stops")), cells::amount(s, t.get("load"), "0"),
                               cells::percent(s, t.get("utilization")),
                               state.valueText(cells::numberOf(t.get("distance")).value_or(0))};
    if (timed) {
      c.push_back(clock.duration(cells::numberOf(t.get("duration")).value_or(0)));
      const Json start = t.get("start"), end = t.get("end");
      // The span needs both ends. The total has neither, so its last cell stays empty.
      c.push_back(start.isNumber() && end.isNumber()
                      ? clock.format(start.asNumber()) + " \u2013 " + clock.format(end.asNumber())
                      : std::string());
    }
    return c;
  };
  std::vector<std::string> header;
  for (const char* k : {"ui.sol.tourVehicle", "ui.sol.stops", "ui.sol.amount", "ui.sol.utilization", "ui.sol.distance"})
    header.push_back(s.call(k));
  if (timed) {
    header.push_back(s.call("ui.sol.totalTime"));
    header.push_back(s.call("ui.sol.time"));
  }
  SolutionTable table;
  table.rows.push_back(solutionRow(
      std::move(header), 1, [&state] { state.clearHighlights(); }, true));
  for (std::size_t i = 0; i < tours.size(); ++i) {
    const int index = static_cast<int>(i);
    table.rows.push_back(solutionRow(
        row(nameAt(names, i), objectAt(tours, i)), 1, [&state, index] { state.selectRoute(index); }, false,
        state.highlightedRoute == index));
  }
  // With a single tour the total would only repeat its row.
  if (tours.size() >= 2) {
    JsonObject total;
    total.set("stops", stops);
    // The load shown is the sum of the tours' "load", while the utilisation below uses the largest
    // loads on board, so the two need not match.
    total.set("load", load);
    total.set("distance", distance);
    total.set("duration", duration);
    // Weighted by capacity, not a mean of percentages: 3 of 5 and 5 of 15 give 8 / 20 = 40 %.
    // Without any capacity the field stays unset, which also avoids dividing by zero.
    if (capacity > 0) total.set("utilization", onBoard / capacity);
    table.rows.push_back(solutionRow(
        row(s.call("ui.sol.total"), total), 1, [&state] { state.clearHighlights(); }, true));
  }
  return table;
}

SolutionTable ridesTable(AppState& state, const JsonArray& requests, const JsonArray& tours) {
  const Strings& s = state.strings();
  const Clock clock = state.clock();
  const std::vector<std::string> names = state.routeNames();
  // Finds the tour a request's vehicle drives; the first match wins. A null vehicle matches
  // nothing, not even a tour that has no vehicle either.
  const auto tourOf = [&](const Json& vehicle) -> std::optional<std::size_t> {
    if (vehicle.isNull()) return std::nullopt;
    for (std::size_t i = 0; i < tours.size(); ++i) {
      const Json v = objectAt(tours, i).get("vehicle");
      // Ids are compared as text, and both must be strings or both not: the string "1" does not
      // match the number 1.
      if (!v.isNull() && cells::plain(v) == cells::plain(vehicle) && v.isString() == vehicle.isString()) return i;
    }
    return std::nullopt;
  };
  std::vector<std::string> header;
  for (const char* k : {"role.pickup", "role.delivery", "ui.sol.tourVehicle", "ui.sol.amount", "ui.sol.direct",
                        "ui.sol.ride", "ui.sol.detour"})
    header.push_back(s.call(k));
  SolutionTable table;
  table.rows.push_back(solutionRow(
      std::move(header), 3, [&state] { state.clearHighlights(); }, true));
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const JsonObject r = objectAt(requests, i);
    const Json vehicle = r.get("vehicle");
    const auto tour = tourOf(vehicle);
    // Without a matching or named tour the cell falls back to the vehicle's own id.
    const std::string tourText = tour && *tour < names.size() ? names[*tour] : cells::plain(vehicle);
    const auto detour = cells::numberOf(r.get("detour"));
    std::vector<std::string> t{cells::nodeName(state, r.get("pickup")),
                               cells::nodeName(state, r.get("delivery")),
                               tourText,
                               cells::amount(s, r.get("amount"), "0"),
                               clock.duration(cells::numberOf(r.get("direct")).value_or(0)),
                               clock.duration(cells::numberOf(r.get("ride")).value_or(0)),
                               detour ? s.fixed(*detour, 2) + " \u00D7" : std::string()};
    std::function<void()> tap = [&state, tour] {
      // selectRoute on the tour already highlighted would clear it, so that case is skipped:
      // tapping another ride of the same tour keeps the tour selected.
      if (tour && state.highlightedRoute != static_cast<int>(*tour)) state.selectRoute(static_cast<int>(*tour));
    };
    table.rows.push_back(solutionRow(std::move(t), 3, std::move(tap)));
  }
  return table;
}

RouteView routeView(AppState& state) {
  RouteView view;
  const auto shown = state.solution();
  // Without a solution or results the tour list is empty, and the function ends with the single
  // table below.
  const auto results = shown ? shown->results() : std::nullopt;
  const JsonArray tours = results ? arrayIn(*results, "routes") : JsonArray();
  std::vector<IndexedLeg> legs;
  const std::vector<JsonObject> list = state.connections();
  // The position in this list becomes the leg's index, which selectFlow and highlightedFlow use.
  // It is taken before the legs are split by tour, so it holds in the tour tables as well.
  for (std::size_t i = 0; i < list.size(); ++i) legs.emplace_back(static_cast<int>(i), list[i]);
  // Taken over all legs, not tour by tour, so the tour tables share the same columns.
  const RouteFlags flags = routeFlags(state, legs);
  // The first tour decides for all of them; later tours are not asked for a capacity.
  if (tours.empty() || !objectAt(tours, 0).contains("capacity")) {
    view.single = legTable(state, legs, flags);
    return view;
  }
  view.tours = true;
  view.overview = overviewTable(state, tours);
  const Strings& s = state.strings();
  const Clock clock = state.clock();
  const std::vector<std::string> names = state.routeNames();
  // The legs of each tour, in their order: those whose route number is the tour's index.
  std::vector<std::vector<IndexedLeg>> byTour(tours.size());
  for (const IndexedLeg& l : legs) {
    const auto route = cells::numberOf(l.second.get("route"));
    // The range is checked on the double, before the cast. With two tours, 0 and 1 pass, while -1,
    // 2 and 1.5 are dropped: such a leg appears in no tour table, though it still counted for the
    // flags.
    if (route && *route >= 0 && *route < static_cast<double>(tours.size()) && *route == std::floor(*route))
      byTour[static_cast<std::size_t>(*route)].push_back(l);
  }
  for (std::size_t i = 0; i < tours.size(); ++i) {
    const JsonObject t = objectAt(tours, i);
    std::vector<IndexedLeg>& own = byTour[i];
    // Parts that are missing are left out altogether, and the separator is put only between parts,
    // so a title never starts with one.
    std::vector<std::string> parts;
    if (!nameAt(names, i).empty()) parts.push_back(nameAt(names, i));
    if (const auto load = cells::numberOf(t.get("load")))
      parts.push_back(s.call("ui.sol.amount") + " " + s.number(*load, 2));
    if (const auto distance = cells::numberOf(t.get("distance"))) parts.push_back(state.valueText(*distance));
    if (t.get("start").isNumber() && t.get("end").isNumber())
      parts.push_back(routeCells::time(clock, t.get("start")) + " \u2013 " + routeCells::time(clock, t.get("end")));
    std::string title;
    for (const auto& p : parts) title += (title.empty() ? "" : " \u00B7 ") + p;
    // legTable starts its sum at 0 on each call, which gives every tour its own running sum.
    view.sections.push_back(TourSection{.title = std::move(title),
                                        .color = tours.size() >= 2 ? std::optional<QRgb>(tourColor(i)) : std::nullopt,
                                        .legs = legTable(state, own, flags)});
  }
  // Safe to dereference: tours is not empty here, so results exist.
  const JsonArray requests = arrayIn(*results, "requests");
  if (!requests.empty()) view.rides = ridesTable(state, requests, tours);
  return view;
}

}  // namespace app
