/*
 * Turns the parsed data of TSPX and VRPX files into scenario documents. Both converters settle
 * units and matrix first, then collect the NODES rows in a node list, build one problem with its
 * parameters and hand everything to scenario(). The tour converter also reads an optional EDGES
 * table, whose cells are resolved through the node list, so the nodes have to be complete before
 * it. The vehicle converter needs its depot name before the node loop, because each row is
 * compared with it.
 */
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carvantaCore/convert/convertBlocks.h"
#include "carvantaCore/convert/convertErrors.h"
#include "carvantaCore/convert/convertX.h"
#include "carvantaCore/convert/converters.h"
#include "carvantaCore/convert/legacyReader.h"
#include "carvantaCore/convert/legacyText.h"

namespace carvantaCore::convertX {

using base::Json;
using Kind = ConvertError::Kind;

namespace {

// The text of an option, or null when it is absent.
Json optionText(const Json& data, const char* name) {
  // Null stays null so that callers can tell an absent option from a text. Other values become
  // text, so a node id read as a number still compares as text with "_Open" and with the other
  // tour end.
  Json v = option(data, name);
  return v.is_null() ? v : Json(textForm(v));
}

// An end of a tsp tour: null when absent or "_Open".
Json tourEnd(const Json& v) { return v.is_null() || v == "_Open" ? Json() : v; }

// Names the tour by which ends are fixed: none gives free, only B as end gives openStart, only A
// as start gives open, A and A give round, A and B give path. Both ends must have gone through
// tourEnd, or "_Open" would count as a node.
const char* tourType(const Json& start, const Json& end) {
  if (start.is_null()) return end.is_null() ? "free" : "openStart";
  if (end.is_null()) return "open";
  return end == start ? "round" : "path";
}

// A whole number with blanks around it allowed.
std::optional<std::int64_t> wholeNumber(std::string_view s) {
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first: "
  // +7 " gives 7.
  s = trim(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  std::int64_t n = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  // The end pointer must reach the end of the text, which refuses "7x"; a number too large for 64
  // bits is refused through r.ec.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return n;
}

// H:MM in minutes (MM is not limited to 59).
std::int64_t minutesOf(const Json& maxTime) {
  const std::string text = textForm(maxTime);
  const std::size_t colon = text.find(':');
  std::optional<std::int64_t> h, mm;
  // Exactly one colon is accepted. With "90" or "1:30:00" both parts stay empty and the check
  // below fails.
  if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    h = wholeNumber(std::string_view(text).substr(0, colon));
    mm = wholeNumber(std::string_view(text).substr(colon + 1));
  }
  // The limits also keep the result far inside 64 bits: at most 1e9 * 60 + 1e9 = 6.1e10. A text
  // such as "2:90" passes and gives 2 * 60 + 90 = 210.
  if (!h || !mm || *h > 1'000'000'000 || *h < -1'000'000'000 || *mm > 1'000'000'000 || *mm < -1'000'000'000)
    fail(Kind::Value, "option MaxTime: " + quoted(maxTime) + " is not a time H:MM");
  return *h * 60 + *mm;
}

}  // namespace

Json convertTspx(const Json& data, const std::string& id, const std::string& source) {
  Json units = {{"distance", "km"}, {"time", "h"}};
  auto [matrix, kind] = matrixSettings(data, units);

  NodeList nodes;
  const Json& nodeRows = table(data, "NODES", source);
  for (std::size_t k = 0; k < nodeRows.size(); ++k) {
    const Json& row = nodeRows[k];
    Json& node = nodes.add(row, {}, {}, {.where = rowLabel(source, "NODES", k + 1)});
    const Json& active = cell(row, "Active");
    // A missing value counts as Y. Just N, NO and FALSE, in any case, switch a node off; with
    // other texts the key is not set here.
    const std::string flag = active.is_null() ? "Y" : upperAscii(trim(textForm(active)));
    if (flag == "N" || flag == "NO" || flag == "FALSE") node["active"] = false;
  }

  Json edges = Json::array();
  const Json& tables = data.at("tables");
  // EDGES may be absent, so it is looked up directly; NODES goes through table(), which fails when
  // the table is missing.
  if (auto it = tables.find("EDGES"); it != tables.end()) {
    for (std::size_t k = 0; k < it->size(); ++k) {
      const Json& row = (*it)[k];
      const RowLabel where = rowLabel(source, "EDGES", k + 1);
      Json edge = {{"from", nodes.idOf(requiredCell(row, "From", where), where)},
                   {"to", nodes.idOf(requiredCell(row, "To", where), where)}};
      const Json& type = cell(row, "Type");
      // The network below is undirected as a whole, so a one-way edge carries its own mark.
      if (!type.is_null() && upperAscii(trim(textForm(type))) == "D") edge["directed"] = true;
      edges.push_back(std::move(edge));
    }
  }

  const std::string problemType = textForm(option(data, "ProblemType", "Tsp"));
  const Json startOption = optionText(data, "StartNode");
  Json networks = Json::object();
  // The edges are copied, not moved, because edges.empty() is asked again below to choose the
  // problem's keys.
  if (!edges.empty()) networks["network"] = {{"directed", false}, {"edges", edges}};

  Json problem;
  if (problemType == "Cpp") {
    // As a SkipFile this puts the file under skipped in convertDir, not under failed.
    if (edges.empty()) throw SkipFile("Cpp without edges");
    problem = {{"name", id},
               {"type", "cpp"},
               {"parameters", {{"matrixMode", kind}, {"startNode", startOption}}},
               {"network", "network"}};
  } else {
    const Json start = tourEnd(startOption);
    Json end = tourEnd(optionText(data, "DestNode"));
    // For OpenTsp an end equal to the start is dropped before the tour type is chosen: A and A
    // become open, where another problem type gives round.
    if (problemType == "OpenTsp" && !start.is_null() && end == start) end = nullptr;
    Json parameters = {
        {"matrixMode", kind}, {"startNode", start}, {"endNode", end}, {"tourType", tourType(start, end)}};
    problem = {{"name", id}, {"type", "tsp"}, {"parameters", std::move(parameters)}};
    // The problem refers to the network just when it exists and the mode asks for it. Otherwise
    // the edges are still stored in the scenario, but the tour does not use them.
    if (option(data, "DistMatrixMode") == Json("edges") && !edges.empty()) {
      problem["network"] = "network";
      problem["networkMode"] = "shortestPaths";
    }
  }
  return scenario(data, id, source,
                  {.units = std::move(units),
                   .matrix = std::move(matrix),
                   .nodes = nodes,
                   .problems = Json::array({std::move(problem)}),
                   .networks = std::move(networks)});
}

Json convertVrpx(const Json& data, const std::string& id, const std::string& source) {
  Json units = {{"distance", "km"}, {"time", "min"}};
  Json matrix = matrixSettings(data, units).first;
  // Without a speed, or with speed 0, the matrix stays as matrixSettings made it. A value that is
  // not a number is kept and goes on to the scenario check.
  if (Json speed = number(option(data, "AvgVehicleSpeed"));
      !speed.is_null() && !(speed.is_number() && speed.get<double>() == 0))
    matrix["averageSpeed"] = std::move(speed);

  // Without a Depot option no row could be the depot and the vehicle would have
  // none: such a file is refused here, by name, rather than by a later check.
  const Json depotOption = option(data, "Depot");
  if (depotOption.is_null()) fail(Kind::Lookup, source + ": no option Depot");
  const std::string depotText = textForm(depotOption);
  // Outer blanks go first, then the quotes, so a value written as "A1" in quotes matches the plain
  // ID A1.
  std::string_view depotView = trim(depotText);
  while (!depotView.empty() && depotView.front() == '"') depotView.remove_prefix(1);
  while (!depotView.empty() && depotView.back() == '"') depotView.remove_suffix(1);
  const std::string depot(depotView);

  NodeList nodes;
  const Json& nodeRows = table(data, "NODES", source);
  for (std::size_t k = 0; k < nodeRows.size(); ++k) {
    const Json& row = nodeRows[k];
    const RowLabel where = rowLabel(source, "NODES", k + 1);
    const bool isDepot = std::string(trim(textForm(requiredCell(row, "ID", where)))) == depot;
    const Json end = number(cell(row, "End TW"));
    // Refused here because the comparison with UNBOUNDED_TIME below reads the value as a double.
    if (!end.is_null() && !end.is_number())
      fail(Kind::Value, where.text() + ": End TW " + quoted(end) + " is not a number");
    Json start = number(cell(row, "Start TW"));
    if (isFalsy(start)) start = 0;
    // Start 480 with end 2147483647 gives the window [480, null]; an empty start with end 600
    // gives [0, 600].
    const Json windowEnd = end.is_null() || end.get<double>() >= static_cast<double>(UNBOUNDED_TIME) ? Json() : end;
    const bool window = !isFalsy(start) || !windowEnd.is_null();
    const Json serviceTime = number(cell(row, "Service time"));
    nodes.add(row, {isDepot ? "depot" : "customer"},
              {{"demand", isDepot ? Json() : number(cell(row, "Demand"))},
               {"serviceTime", isFalsy(serviceTime) ? Json() : serviceTime},
               {"timeWindow", window ? Json::array({start, windowEnd}) : Json()}},
              {.where = where});
  }

  // One vehicle for each row besides the depot: 11 rows in NODES give a count of 10.
  Json vehicle = {{"id", "V"},
                  {"capacity", number(option(data, "Capacity"))},
                  {"count", static_cast<std::int64_t>(nodeRows.size()) - 1},
                  {"depot", depot}};
  Json parameters = {{"useTimeWindows", isTrue(option(data, "WithTimeWindows"))},
                     {"maxSolvingTime", number(option(data, "MaxSolvingTime"))}};
  // MaxTime is parsed only when its switch is on, so a malformed value does no harm while the
  // limit is off. "2:30" gives 150, in the minutes declared in units.
  if (isTrue(option(data, "WithMaxTime"))) parameters["maxTime"] = minutesOf(option(data, "MaxTime"));
  if (isTrue(option(data, "WithMaxLength"))) parameters["maxDist"] = number(option(data, "MaxLength"));
  Json problem = {{"name", id}, {"type", "vrp"}, {"parameters", std::move(parameters)}};
  return scenario(data, id, source,
                  {.units = std::move(units),
                   .matrix = std::move(matrix),
                   .nodes = nodes,
                   .problems = Json::array({std::move(problem)}),
                   .vehicles = Json::array({std::move(vehicle)})});
}

}  // namespace carvantaCore::convertX
