/*
 * Builds the sheets for the solution stored in the application state and encodes them as a
 * workbook. solutionSheets gathers the state, the module spec, the solution document and its
 * results into one Book that the sheet builders share. The overview sheet comes first; when there
 * are results, one builder for locations, routes or flows appends its sheets to the list. A
 * builder first scans its records to decide which optional columns exist, then writes the header
 * and the rows under the same flags. Both must change together, or cells slide under the wrong
 * heading.
 */
#include "app/model/solution_export.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "app/base/json_text.h"
#include "app/model/core_texts.h"
#include "app/model/solution_analysis.h"

namespace app {

namespace {

using Row = std::vector<Json>;

// A missing key and a value of another type both give an empty object, so callers can chain a
// get() or contains() without checking first.
JsonObject objectIn(const JsonObject& o, std::string_view key) {
  const Json* v = o.find(key);
  return v && v->isObject() ? v->asObject() : JsonObject();
}
// As objectIn, for lists: a missing or mistyped member reads as an empty list, and the loops over
// it then do nothing.
JsonArray listIn(const JsonObject& o, std::string_view key) {
  const Json* v = o.find(key);
  return v && v->isArray() ? v->asArray() : JsonArray();
}
// Ids may be written as strings or as other values such as numbers. Both become text, so they can
// serve as map keys and be looked up by name.
std::string idText(const Json& v) { return v.isString() ? v.asString() : plainText(v); }
// Used for cells where a missing number means none, such as a load: they show 0, while a plain
// get() leaves the cell empty.
Json numberOr(const Json& v, Json fallback) { return v.isNumber() ? v : fallback; }

// An index past the end and an entry that is no number both give nullopt, so a window with one end
// or with a null end can still be formatted.
std::optional<double> numberAt(const JsonArray& list, std::size_t i) {
  return i < list.size() && list[i].isNumber() ? std::optional<double>(list[i].asNumber()) : std::nullopt;
}

// The text of a node's first time window among its field texts, or empty; each
// node is found and read once, however many legs end at it. With the seconds
// of its ends when the times are written with seconds.
class TimeWindowTexts {
 public:
  TimeWindowTexts(AppState& state, SheetTimes times) : state_(state), times_(times) {}
  // Returns a reference into texts_. It stays valid while later calls add nodes, because an
  // unordered_map keeps its elements in place when it grows.
  const std::string& of(const std::string& nodeId) {
    // The node index is filled on the first call, so a workbook without timed legs never pays for
    // it.
    if (nodes_.empty())
      for (const Node& n : state_.scenario().nodes()) nodes_.try_emplace(n.id(), n);  // the first of an id
    // The empty text is stored before the search. An unknown node or one without a window is
    // thereby remembered too, and is not searched for again.
    auto [text, fresh] = texts_.try_emplace(nodeId);
    if (!fresh) return text->second;
    if (const auto node = nodes_.find(nodeId); node != nodes_.end())
      for (const auto& entry : state_.nodeData(node->second))
        if (entry.first->kind == FieldKind::timeWindow) {
          // withSeconds formats the raw ends itself, because entry.second is already finished
          // text. The break keeps the first time window field if a node has several.
          text->second = times_ == SheetTimes::withSeconds ? withSeconds(node->second, *entry.first) : entry.second;
          break;
        }
    return text->second;
  }

 private:
  // The ends as the node list writes them, each with its seconds.
  std::string withSeconds(const Node& node, const FieldSpec& field) const {
    // A node without its own window takes the default of the field. If that is no list either, the
    // text is empty, which the leg sheet reads as no window.
    Json value = node[field.key];
    if (value.isNull()) value = field.defaultValue;
    if (!value.isArray()) return {};
    const JsonArray ends = value.asArray();
    const Clock clock = state_.clock();
    return clock.formatWithSeconds(numberAt(ends, 0)) + " \xE2\x80\x93 " + clock.formatWithSeconds(numberAt(ends, 1));
  }

  AppState& state_;
  SheetTimes times_;
  std::unordered_map<std::string, Node> nodes_;
  std::unordered_map<std::string, std::string> texts_;
};
// Turns a fraction into a percentage, 0.4 into 40. Anything but a number gives null and so an
// empty cell, not 0.
Json percent(const Json& v) { return v.isNumber() ? Json(v.asNumber() * 100) : Json(); }

// What every sheet builder reads.
struct Book {
  // State and spec are held by reference and must outlive the Book; solutionSheets keeps it only
  // for the length of its own call.
  AppState& state;
  const ModuleSpec& spec;
  JsonObject doc;
  // Empty when the solution carries no results. The route, flow and location builders dereference
  // it unchecked, so they may run only after solutionSheets has tested it.
  std::optional<JsonObject> results;
  // The status the solution state reports, kept apart from the "status" member of doc; overview
  // uses it to decide whether the message is shown.
  std::string statusOfState;
  SheetTimes times;

  std::string t(const std::string& key, const JsonObject& args = JsonObject()) const {
    return state.strings().call(key, args);
  }
  std::string name(const Json& id) const { return state.nameOf(idText(id)); }
  static std::string with(const std::string& label, const std::string& unit) { return label + " (" + unit + ")"; }
  std::string timeUnit() const { return state.clock().unit(); }
  // Both a missing unit and the word "costs" give the euro sign; another unit such as "km" is
  // taken as it stands. Code that must tell "costs" from other units reads doc itself.
  std::string valueUnit() const {
    const Json u = doc.get("valueUnit");
    return u.isString() && u.asString() != "costs" ? u.asString() : "\xE2\x82\xAC";
  }
  // A value that is no number is passed on as nullopt, so the clock decides how a missing time
  // looks. The choice of seconds is made here for the tour and leg times alike.
  std::string clock(const Json& v) const {
    const auto value = v.isNumber() ? std::optional<double>(v.asNumber()) : std::nullopt;
    return times == SheetTimes::withSeconds ? state.clock().formatWithSeconds(value) : state.clock().format(value);
  }
};

// Writes blocks parted by empty rows: the problem, the results, the parameters and the warnings.
// The last three appear only when they have something to show. The flag true passed to add marks a
// bold row.
XlsxSheet overview(const Book& b) {
  XlsxSheet sheet(b.t("ui.export.overview"));
  const auto problem = b.state.problem();
  sheet.add({b.t("ui.export.problem"), problem ? problem->name() : std::string()}, true);
  sheet.add({b.t("ui.export.type"), b.t(b.spec.label())});
  // A document without a status text is shown with the error status.
  const Json status = b.doc.get("status");
  sheet.add({b.t("ui.sol.status"), b.t("ui.status." + (status.isString() ? status.asString() : "error"))});
  const Json message = b.doc.get("message");
  // The message is meant for runs that did not end in a solution; "Solution has been found" would
  // only repeat the status row.
  if (message.isString() && !message.asString().empty() && b.statusOfState != "solution")
    sheet.add({b.t("ui.export.message"), coreMessage(b.state.strings(), message.asString())});
  if (const Json created = b.doc.get("created"); created.isString()) sheet.add({b.t("ui.export.created"), created});
  // With an empty object in place of missing results, the lookup of the solving time needs no case
  // of its own.
  const JsonObject r = b.results.value_or(JsonObject());
  if (const Json time = r.get("solvingTime"); time.isNumber())
    sheet.add({Book::with(b.t("ui.export.solvingTime"), "s"), time});
  if (const Json source = objectIn(b.doc, "matrixInfo").get("source"); source.isString()) {
    // A source without a translation is written as it stands in the document.
    const std::string key = "choice.matrixSource." + source.asString();
    sheet.add({b.t("field.matrixSource"), b.state.strings().has(key) ? b.t(key) : source.asString()});
  }

  // Read before the results, because the module's choice of the objective column depends on the
  // parameters; the parameter block further down uses the same object.
  const JsonObject parameters = b.state.solutionParameters();
  if (b.results) {
    sheet.add({});
    sheet.add({b.t("ui.export.results"), b.t("ui.export.value"), b.t("ui.export.unit")}, true);
    const JsonObject summary = objectIn(r, "summary");
    // The objective value is read from the results themselves, the other keys from their summary.
    const auto value = [&](const std::string& key) { return key == "objVal" ? r.get("objVal") : summary.get(key); };
    const bool weighted = b.state.objectiveWeighted();
    const std::string objective = b.spec.objective ? b.spec.objective(parameters) : std::string();
    for (const ResultColumn& col : b.spec.results) {
      const Json h = value(col.key);
      if (!h.isNumber()) continue;
      // Drops a figure that repeats another one. With an objective of 15 and a total distance of
      // 15.0000001, isSameAs treats them as equal and the distance gets no row.
      if (col.sameAs && col.isSameAs(h, value(*col.sameAs))) continue;
      std::string label;
      Json v = h;
      std::string unit;
      // With a weighted objective a column may have a label of its own. The number is then written
      // as it is, with an empty unit, since it no longer measures a distance or a cost.
      if (weighted && col.weightedLabelKey) {
        label = b.t(*col.weightedLabelKey);
      } else {
        label = b.t(col.label());
        // The unit in the spec is partly a token. The euro sign stands for the unit of this
        // solution and may become "km", while "EUR" stays euros whatever the solver ran on.
        // "@time" is the time unit of the scenario.
        const std::string token = col.unit.value_or("");
        if (token == "\xE2\x82\xAC")
          unit = b.valueUnit();
        else if (token == "EUR")
          unit = "\xE2\x82\xAC";
        else if (token == "@time")
          unit = b.timeUnit();
        else if (token == "@rate") {
          // A rate carries a unit only if the solution was valued in a time unit; for "km" or
          // "costs" the cell stays empty.
          const Json u = b.doc.get("valueUnit");
          unit = u.isString() && isTimeUnit(u.asString()) ? u.asString() : "";
        } else if (token == "%") {
          // The stored value is a fraction: a coverage of 0.25 is written as 25 with the unit "%".
          v = Json(h.asNumber() * 100);
          unit = "%";
        } else {
          unit = token;
        }
      }
      // The column the module names as its objective is marked twice, by the suffix in its label
      // and by a bold row.
      const bool isObjective = col.key == objective;
      if (isObjective) label += " (" + b.t("ui.export.objective") + ")";
      sheet.add({label, v, unit}, isObjective);
    }
  }

  // The rows are collected first, so that the heading is left out when no parameter survives the
  // filter.
  std::vector<Row> params;
  for (const auto& member : parameters) {
    const std::string& key = member.first;
    const Json& v = member.second;
    // Only single values fit into a cell. From {"isSingleSource": true, "note": "", "roles": {}}
    // just the first one remains.
    if (v.isNull() || v.isObject() || v.isArray() || (v.isString() && v.asString().empty())) continue;
    // A parameter the module does not know is still listed, with its key as the label and its
    // value unchanged.
    const auto field = std::find_if(b.spec.parameters.begin(), b.spec.parameters.end(),
                                    [&](const FieldSpec& f) { return f.key == key; });
    std::string label = key;
    if (field != b.spec.parameters.end() && b.state.strings().has(field->label())) label = b.t(field->label());
    Json shown = v;
    if (v.isBool()) {
      shown = b.t(v.asBool() ? "ui.export.yes" : "ui.export.no");
    } else if (v.isString() && field != b.spec.parameters.end()) {
      // Choices and node references are stored as ids. "round" for tourType becomes "Round trip"
      // and "D" for startNode becomes "Depot"; a choice without a translation keeps its stored
      // text.
      const std::string choice = "choice." + key + "." + v.asString();
      if (field->kind == FieldKind::choice && b.state.strings().has(choice)) shown = b.t(choice);
      if (field->kind == FieldKind::node) shown = b.name(v);
    }
    params.push_back({label, shown});
  }
  if (!params.empty()) {
    sheet.add({});
    sheet.add({b.t("ui.export.parameters")}, true);
    for (auto& p : params) sheet.add(std::move(p));
  }
  const auto warnings = coreWarnings(b.state.strings(), b.doc);
  if (!warnings.empty()) {
    sheet.add({});
    sheet.add({b.t("ui.export.warnings")}, true);
    for (const auto& w : warnings) sheet.add({w});
  }
  return sheet;
}

// Adds the tours sheet if the routes belong to vehicles, then the legs sheet, then the rides sheet
// if there are requests. Needs results to be present.
void routeSheets(const Book& b, std::vector<XlsxSheet>& out) {
  const JsonObject& r = *b.results;
  const JsonArray routes = listIn(r, "routes");
  const auto names = b.state.routeNames();
  // Falls back to the position counted from 1 when there is no name, so index 0 gives "1".
  const auto tourName = [&](std::size_t i) { return i < names.size() ? names[i] : std::to_string(i + 1); };
  const std::string U = b.valueUnit(), T = b.timeUnit();
  // The first route decides: a "capacity" member marks vehicle tours. A single round trip has
  // none, and so gets neither a tours sheet nor a tour column in the legs.
  const bool tours = !routes.empty() && routes[0].isObject() && routes[0].asObject().contains("capacity");
  if (tours) {
    // One route with a numeric duration is enough for the three time columns. It is a separate
    // flag from the one for the legs below, which looks at departures.
    bool timed = false;
    for (const Json& ro : routes)
      if (ro.isObject() && ro.asObject().get("duration").isNumber()) timed = true;
    XlsxSheet sheet(b.t("ui.export.tours"));
    Row header{b.t("ui.sol.tourVehicle"), b.t("ui.sol.stops"), b.t("ui.sol.amount"),
               Book::with(b.t("ui.sol.utilization"), "%"), Book::with(b.t("ui.sol.distance"), U)};
    if (timed)
      for (const Json& h :
           {Json(Book::with(b.t("ui.sol.totalTime"), T)), Json(b.t("ui.sol.departure")), Json(b.t("ui.export.return"))})
        header.push_back(h);
    sheet.add(header, true);
    for (std::size_t i = 0; i < routes.size(); ++i) {
      const JsonObject ro = routes[i].isObject() ? routes[i].asObject() : JsonObject();
      // Same order as the header. A missing load or distance counts as 0, a missing utilization
      // stays empty.
      Row row{tourName(i), ro.get("stops"), numberOr(ro.get("load"), 0), percent(ro.get("utilization")),
              numberOr(ro.get("distance"), 0)};
      if (timed) {
        row.push_back(ro.get("duration"));
        row.push_back(b.clock(ro.get("start")));
        row.push_back(b.clock(ro.get("end")));
      }
      sheet.add(row);
    }
    out.push_back(std::move(sheet));
  }

  const auto legs = b.state.connections();
  const Clock clock = b.state.clock();
  // A column appears as soon as one leg has the value; the legs without it get an empty cell
  // there.
  bool timed = false, amounts = false, loads = false, waits = false, passes = false, windows = false;
  for (const auto& leg : legs) {
    timed = timed || leg.contains("departure");
    amounts = amounts || leg.contains("amount");
    loads = loads || leg.contains("load");
    // Waits are compared in minutes whatever the unit: 0.25 h is 15 minutes and opens the column,
    // 0.005 h is 0.3 minutes and does not.
    const Json w = leg.get("waiting");
    // From half a minute on, in any time unit: shorter waits round to no minute.
    waits = waits || (w.isNumber() && clock.inMinutes(w.asNumber()) > 0.5);
    passes = passes || leg.contains("passes");
  }
  // Windows are looked up for timed legs only, as the column exists only there. The texts found in
  // this scan are kept and used again for the rows.
  TimeWindowTexts windowTexts(b.state, b.times);
  if (timed)
    for (const auto& leg : legs)
      if (!windowTexts.of(idText(leg.get("to"))).empty()) windows = true;
  XlsxSheet sheet(b.t("ui.export.legs"));
  Row header;
  if (tours) header.push_back(b.t("ui.sol.tourVehicle"));
  for (const char* k : {"ui.sol.leg", "ui.sol.from", "ui.sol.to"}) header.push_back(b.t(k));
  // Timed legs have the full schedule, untimed ones at most a waiting column. The rows below
  // repeat these branches in the same order.
  if (timed) {
    header.push_back(b.t("ui.sol.departure"));
    header.push_back(Book::with(b.t("ui.sol.travelTime"), T));
    header.push_back(Book::with(b.t("ui.sol.waiting"), T));
    header.push_back(b.t("ui.sol.arrival"));
    if (windows) header.push_back(b.t("ui.col.timeWindow"));
    header.push_back(Book::with(b.t("ui.sol.service"), T));
  } else if (waits) {
    header.push_back(Book::with(b.t("ui.sol.waiting"), T));
  }
  if (amounts || timed) header.push_back(b.t("ui.sol.amount"));
  if (loads) header.push_back(b.t("ui.sol.load"));
  // Timed legs list the leg value as a distance without a running sum; untimed ones show it as the
  // leg value and add the cumulated column.
  if (timed) {
    header.push_back(Book::with(b.t("ui.sol.distance"), U));
  } else {
    header.push_back(Book::with(b.t("ui.sol.legValue"), U));
    header.push_back(Book::with(b.t("ui.sol.cumulated"), U));
  }
  if (passes) header.push_back(b.t("ui.sol.passes"));
  sheet.add(header, true);
  // One running sum for each route, keyed by its text, so the sum starts from zero with a new
  // tour. Legs without a route share one sum.
  std::map<std::string, double> sums;
  for (const auto& leg : legs) {
    const Json value = leg.get("value");
    // A leg without a numeric value gets no row and adds nothing to the sum.
    if (!value.isNumber()) continue;
    Row row;
    const Json route = leg.get("route");
    // The route is an index counted from 0 into the same names as the tours sheet, so both sheets
    // call a tour alike.
    if (tours) row.push_back(route.isInt() ? Json(tourName(static_cast<std::size_t>(route.asInt()))) : Json(""));
    row.push_back(leg.get("leg"));
    row.push_back(b.name(leg.get("from")));
    std::string to = b.name(leg.get("to"));
    // The path inside a leg goes into the destination cell: a leg from Beta to Depot over Alpha
    // reads "Depot via Alpha".
    if (const std::string v = b.state.via(leg); !v.empty()) to += " " + v;
    row.push_back(to);
    if (timed) {
      row.push_back(b.clock(leg.get("departure")));
      row.push_back(leg.get("travel"));
      row.push_back(leg.get("waiting"));
      // The column shows the arrival with the wait added: 495 plus 5 minutes gives 500, or 08:20.
      // A missing wait counts as 0, a missing arrival leaves the cell empty.
      const Json arrival = leg.get("arrival");
      const Json waiting = leg.get("waiting");
      row.push_back(arrival.isNumber()
                        ? Json(b.clock(Json(arrival.asNumber() + (waiting.isNumber() ? waiting.asNumber() : 0))))
                        : Json(""));
      if (windows) row.push_back(windowTexts.of(idText(leg.get("to"))));
      row.push_back(leg.get("service"));
    } else if (waits) {
      row.push_back(leg.get("waiting"));
    }
    if (amounts || timed) row.push_back(leg.get("amount"));
    if (loads) row.push_back(leg.get("load"));
    row.push_back(value);
    if (!timed) {
      // Values of 10.5, 12 and 8 on one route give the cells 10.5, 22.5 and 30.5.
      double& sum = sums[plainText(route)];
      sum += value.asNumber();
      row.push_back(sum);
    }
    // "1/2" is the first of two passes over the same connection. Legs without "passes" get an
    // empty cell.
    if (passes)
      row.push_back(leg.contains("passes") ? Json(plainText(leg.get("pass")) + "/" + plainText(leg.get("passes")))
                                           : Json(""));
    sheet.add(row);
  }
  out.push_back(std::move(sheet));

  const JsonArray requests = listIn(r, "requests");
  if (!requests.empty()) {
    XlsxSheet rides(b.t("ui.sol.rides"));
    rides.add({b.t("role.pickup"), b.t("role.delivery"), b.t("ui.sol.tourVehicle"), b.t("ui.sol.amount"),
               Book::with(b.t("ui.sol.direct"), T), Book::with(b.t("ui.sol.ride"), T),
               Book::with(b.t("ui.sol.detour"), "\xC3\x97")},
              true);
    for (const Json& q : requests) {
      const JsonObject req = q.isObject() ? q.asObject() : JsonObject();
      const Json vehicle = req.get("vehicle");
      // The vehicle id is the fallback when no route has that vehicle; a request without a vehicle
      // keeps an empty tour cell.
      Json tour = vehicle.isNull() ? Json("") : Json(idText(vehicle));
      for (std::size_t i = 0; i < routes.size(); ++i)
        if (routes[i].isObject() && !vehicle.isNull() && deepEquals(routes[i].asObject().get("vehicle"), vehicle)) {
          tour = tourName(i);
          break;
        }
      rides.add({b.name(req.get("pickup")), b.name(req.get("delivery")), tour, numberOr(req.get("amount"), 0),
                 req.get("direct"), req.get("ride"), req.get("detour")});
    }
    out.push_back(std::move(rides));
  }
}

// Adds the connections sheet, then the open nodes if there are any, then the use of the nodes if
// an analysis exists. This is also the builder for results that are neither locations nor routes.
void flowSheets(const Book& b, std::vector<XlsxSheet>& out) {
  const auto conns = SolutionAnalysis::connectionsOf(b.results);
  // One connection with "flows" makes the parts commodities; otherwise they are transport modes.
  // The key picks both the member read from the connections and the scenario records that name the
  // parts.
  std::string partKey = "modes";
  for (const auto& c : conns)
    if (c.contains("flows")) partKey = "flows";
  const JsonArray records = partKey == "flows" ? b.state.scenario().commodities() : b.state.scenario().modes();
  std::vector<std::pair<std::string, std::string>> parts;  // (id, title)
  for (const Json& rec : records) {
    if (!rec.isObject()) continue;
    const std::string id = idText(rec.asObject().get("id"));
    // A commodity or mode gets its columns only if at least one connection carries it. The order
    // of the columns is that of the scenario records.
    if (std::any_of(conns.begin(), conns.end(), [&](const JsonObject& c) { return objectIn(c, partKey).contains(id); }))
      parts.emplace_back(id, Scenario::recordName(rec.asObject()));
  }
  bool rates = false, utilization = false;
  for (const auto& c : conns) {
    rates = rates || c.contains("rate") || c.contains("rates");
    utilization = utilization || c.contains("utilization");
  }
  const auto [rateLabel, costLabel] = b.state.rateLabels();
  // Rates and their products are in the solution's value unit: euros for a
  // cost matrix, else the distance or time unit the solver ran on.
  const std::string U = b.valueUnit();
  XlsxSheet sheet(b.t("ui.export.connections"));
  Row header{b.t("ui.sol.from"), b.t("ui.sol.to")};
  for (const auto& p : parts) header.push_back(p.second);
  header.push_back(b.t("result.flow"));
  if (rates) {
    // Without parts there is a single rate column; with parts each has its own, such as "Grain:
    // Cost rate (€)". The rows follow the same split.
    if (parts.empty()) header.push_back(Book::with(rateLabel, U));
    for (const auto& p : parts) header.push_back(Book::with(p.second + ": " + rateLabel, U));
    header.push_back(Book::with(costLabel, U));
  }
  if (utilization) header.push_back(Book::with(b.t("ui.sol.utilization"), "%"));
  sheet.add(header, true);
  for (const auto& c : conns) {
    Row row{b.name(c.get("from")), b.name(c.get("to"))};
    const JsonObject perPart = objectIn(c, partKey);
    // A part that does not use this connection gives null, so its cell is empty and not 0.
    for (const auto& p : parts) row.push_back(perPart.get(p.first));
    row.push_back(numberOr(c.get("flow"), 0));
    if (rates) {
      if (parts.empty()) row.push_back(c.get("rate"));
      const JsonObject partRates = objectIn(c, "rates");
      for (const auto& p : parts) row.push_back(partRates.get(p.first));
      // Given costs win. Otherwise they are flow times rate, 3 times 1.5 giving 4.5, and without a
      // rate the cell stays empty.
      const Json costs = c.get("costs");
      const Json rate = c.get("rate");
      if (!costs.isNull())
        row.push_back(costs);
      else if (rate.isNumber())
        row.push_back(numberOr(c.get("flow"), 0).asNumber() * rate.asNumber());
      else
        row.push_back(Json());
    }
    if (utilization) row.push_back(percent(c.get("utilization")));
    sheet.add(row);
  }
  out.push_back(std::move(sheet));

  const auto open = b.state.openNodes();
  if (!open.empty()) {
    XlsxSheet sheet2(b.t("ui.sol.open"));
    sheet2.add({b.t("ui.sol.location"), b.t("ui.sol.status")}, true);
    for (const auto& [id, isOpen] : open) sheet2.add({b.name(id), b.t(isOpen ? "ui.sol.isOpen" : "ui.sol.isClosed")});
    out.push_back(std::move(sheet2));
  }

  const auto analysis = b.state.analysis();
  // The sheets added so far stay in the list; only the one about the nodes is left out.
  if (!analysis) return;
  // One node with a capacity adds both the capacity and the utilization column; nodes without one
  // get empty cells.
  const bool capacities = std::any_of(analysis->uses.begin(), analysis->uses.end(),
                                      [](const NodeUse& u) { return u.capacity.has_value(); });
  XlsxSheet uses(b.t("ui.tab.nodes"));
  Row head{b.t("ui.col.name"), b.t("ui.col.roles"), b.t("ui.sol.target"), b.t("ui.sol.actual"),
           Book::with(b.t("ui.sol.share"), "%")};
  if (capacities) {
    head.push_back(b.t("field.capacity"));
    head.push_back(Book::with(b.t("ui.sol.utilization"), "%"));
  }
  head.push_back(b.t("ui.sol.partners"));
  uses.add(head, true);
  const auto optional = [](const std::optional<double>& v) { return v ? Json(*v) : Json(); };
  for (const NodeUse& u : analysis->uses) {
    // Empty when no share can be given; otherwise a fraction, scaled to percent for the cell.
    const auto share = u.share();
    Row row{u.node.name(), b.t("role." + u.role), optional(u.target), u.actual, share ? Json(*share * 100.0) : Json()};
    if (capacities) {
      row.push_back(optional(u.capacity));
      row.push_back(u.utilization ? Json(*u.utilization * 100.0) : Json());
    }
    // The partners share one cell, as name and amount pairs joined by commas.
    std::string partners;
    for (const auto& partner : u.partners)
      partners +=
          (partners.empty() ? "" : ", ") + b.name(partner.first) + " " + b.state.strings().number(partner.second);
    row.push_back(partners);
    uses.add(row);
  }
  out.push_back(std::move(uses));
}

// Adds the locations sheet and then the assignments sheet, both even when they have no rows. Needs
// results to be present.
void locationSheets(const Book& b, std::vector<XlsxSheet>& out) {
  const JsonObject nodes = objectIn(*b.results, "nodes");
  std::vector<std::pair<std::string, JsonObject>> locations;
  bool capacities = false, fixedCosts = false;
  for (const auto& [id, v] : nodes) {
    const JsonObject m = v.isObject() ? v.asObject() : JsonObject();
    capacities = capacities || m.contains("capacity");
    fixedCosts = fixedCosts || m.contains("fixedCost");
    locations.emplace_back(id, m);
  }
  // A location without a usable "open" value counts as open, because found locations carry none.
  // The limits matter since converting a double beyond the range of long long is undefined in C++.
  const auto openValue = [](const JsonObject& m) {
    const Json o = m.get("open");
    // Held within what a long long holds: a broken answer may say 1e308.
    return o.isNumber() && !std::isnan(o.asNumber()) ? static_cast<long long>(std::clamp(o.asNumber(), -9e18, 9e18))
                                                     : 1;
  };
  // Open locations come first. The stable sort keeps the order of the results among equals, so the
  // sheet does not change from one export to the next.
  std::stable_sort(locations.begin(), locations.end(),
                   [&](const auto& x, const auto& y) { return openValue(x.second) > openValue(y.second); });
  // Coordinates are shown only when the solver placed locations itself; those of the scenario's
  // own nodes are not repeated here.
  const auto found = b.state.foundLocations();
  const std::string U = b.valueUnit(), euro = "\xE2\x82\xAC";
  XlsxSheet sheet(b.t("ui.sol.locations"));
  Row header{b.t("ui.sol.location"), b.t("ui.sol.status"), b.t("ui.sol.customers"), b.t("ui.sol.amount")};
  if (capacities) {
    header.push_back(b.t("field.capacity"));
    header.push_back(Book::with(b.t("ui.sol.utilization"), "%"));
  }
  if (fixedCosts) header.push_back(Book::with(b.t("field.openingCost"), euro));
  if (!found.empty()) {
    header.push_back(b.t("ui.export.latitude"));
    header.push_back(b.t("ui.export.longitude"));
  }
  sheet.add(header, true);
  for (const auto& location : locations) {
    const std::string& id = location.first;
    const JsonObject& m = location.second;
    const bool isOpen = openValue(m) == 1;
    Row row{b.name(id), b.t(isOpen ? "ui.sol.isOpen" : "ui.sol.isClosed")};
    if (isOpen) {
      row.push_back(numberOr(m.get("nrOfAssigned"), 0));
      row.push_back(numberOr(m.get("load"), 0));
    } else {
      // Closed locations have no customers, so the cells stay empty rather than 0. The two nulls
      // are needed to keep the later columns in place.
      row.push_back(Json());
      row.push_back(Json());
    }
    if (capacities) {
      row.push_back(m.get("capacity"));
      row.push_back(percent(m.get("utilization")));
    }
    if (fixedCosts) row.push_back(m.get("fixedCost"));
    if (!found.empty()) {
      const auto f = std::find_if(found.begin(), found.end(), [&](const auto& e) { return e.first == id; });
      row.push_back(f != found.end() ? Json(f->second.lat) : Json());
      row.push_back(f != found.end() ? Json(f->second.lon) : Json());
    }
    sheet.add(row);
  }
  out.push_back(std::move(sheet));

  const auto conns = b.state.connections();
  bool shares = false, costs = false;
  for (const auto& c : conns) {
    shares = shares || c.contains("share");
    costs = costs || c.contains("costs");
  }
  // The raw unit is read here, because valueUnit() has already turned "costs" into the euro sign
  // and the label depends on that word.
  const Json vu = b.doc.get("valueUnit");
  const std::string unitText = vu.isString() ? vu.asString() : "";
  const std::string valueLabel = unitText == "costs"        ? b.t("result.rate")
                                 : unitText == b.timeUnit() ? b.t("ui.sol.travelTime")
                                                            : b.t("ui.sol.value");
  std::string costLabel;
  // A weighted objective mixes measures, so its column is called a rating and has no unit.
  if (b.state.objectiveWeighted()) {
    costLabel = b.t("ui.sol.rating");
  } else {
    const auto problem = b.state.problem();
    // Location problems of type "wlp" speak of costs even if the values are distances, which gives
    // a heading like "Costs (km)".
    const bool money = unitText == "costs" || (problem && problem->type() == "wlp");
    costLabel = Book::with(b.t(money ? "ui.sol.costs" : "ui.sol.rating"), U);
  }
  XlsxSheet assignments(b.t("ui.sol.assignments"));
  Row head{b.t("ui.sol.location"), b.t("role.customer"), b.t("ui.sol.amount")};
  if (shares) head.push_back(Book::with(b.t("ui.sol.share"), "%"));
  head.push_back(Book::with(valueLabel, U));
  if (costs) head.push_back(costLabel);
  assignments.add(head, true);
  for (const auto& c : conns) {
    Row row{b.name(c.get("from")), b.name(c.get("to")), numberOr(c.get("flow"), 0)};
    if (shares) row.push_back(percent(c.get("share")));
    row.push_back(c.get("value"));
    if (costs) row.push_back(c.get("costs"));
    assignments.add(row);
  }
  out.push_back(std::move(assignments));
}

}  // namespace

std::vector<XlsxSheet> solutionSheets(AppState& state, SheetTimes times) {
  const auto solution = state.solution();
  const ModuleSpec* spec = state.spec();
  // Without a stored solution or a known module there is not even an overview.
  if (!solution || !spec) return {};
  // The values follow the order of the members in Book, so a new member must be added at the same
  // position in both.
  const Book b{state, *spec, solution->solution, solution->results(), solution->status(), times};
  std::vector<XlsxSheet> out{overview(b)};
  if (!b.results) return out;
  const Json* nodes = b.results->find("nodes");
  // The order of the tests matters: a location module with "nodes" is taken first, then whatever
  // has "routes", and the rest is shown as flows. "nodes" alone is not enough, since transport
  // results carry it too.
  if (spec->group == ModuleGroup::location && nodes)
    locationSheets(b, out);
  else if (b.results->contains("routes"))
    routeSheets(b, out);
  else
    flowSheets(b, out);
  return out;
}

// Uses the default of whole minutes for the times.
std::string solutionXlsx(AppState& state, const WallClock& clock) { return encodeXlsx(solutionSheets(state), clock); }

}  // namespace app
