/*
 * Turns the NODES and EDGES tables into a scenario with one directed network and one problem on
 * it. The sign of a node's volume decides its role and whether it is stored as supply or demand.
 * Edges refer to nodes by id, so the nodes must be gathered first. The nonzero volumes are kept
 * aside to decide at the end between a minimum cost flow and a shortest path.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "carvantaCore/convert/convertBlocks.h"
#include "carvantaCore/convert/convertErrors.h"
#include "carvantaCore/convert/converters.h"
#include "carvantaCore/convert/legacyReader.h"
#include "carvantaCore/convert/legacyText.h"

namespace carvantaCore::convertX {

using base::Json;
using Kind = ConvertError::Kind;

namespace {

// The volume of a node row: a number, 0 for no value.
Json volumeOf(const Json& row, const RowLabel& where) {
  Json v = number(cell(row, "Volume"));
  // Has to come before the number check, which would refuse the null of an empty cell.
  if (isFalsy(v)) return 0;
  if (!v.is_number()) fail(Kind::Value, where.text() + ": Volume " + quoted(v) + " is not a number");
  return v;
}

// Whole numbers stay whole: -3 gives 3, not 3.0.
Json negated(const Json& v) {
  // The negation of -2^63 does not fit 64 bits: it is the real 2^63.
  if (v.is_number_integer() && v.get<std::int64_t>() != std::numeric_limits<std::int64_t>::min())
    return -v.get<std::int64_t>();
  return -v.get<double>();
}

bool isOne(const Json& v) { return v.is_number() && v.get<double>() == 1; }

}  // namespace

Json convertNwfx(const Json& data, const std::string& id, const std::string& source) {
  Json units = {{"distance", "km"}, {"time", "h"}};
  auto [matrix, kind] = matrixSettings(data, units);

  NodeList nodes;
  const Json& nodeRows = table(data, "NODES", source);
  std::vector<double> volumes;
  for (std::size_t k = 0; k < nodeRows.size(); ++k) {
    const Json& row = nodeRows[k];
    const RowLabel where = rowLabel(source, "NODES", k + 1);
    const Json volume = volumeOf(row, where);
    const double v = volume.get<double>();
    // Transit nodes are left out, so any number of them can still lie on a shortest path.
    if (v != 0) volumes.push_back(v);
    Json minCap = number(cell(row, "MinCap"));
    Json maxCap = unlimitedOrNumber(cell(row, "MaxCap"));
    // "M" and 0 both mean no limit at a node, and null keeps the key from being stored.
    if (maxCap == "M" || (maxCap.is_number() && maxCap.get<double>() == 0)) maxCap = nullptr;
    // Demand is stored as a positive amount: a volume of -3 gives the role customer and demand 3,
    // without a supply key.
    nodes.add(row,
              {v > 0   ? "supplier"
               : v < 0 ? "customer"
                       : "transit"},
              {{"supply", v > 0 ? volume : Json()},
               {"demand", v < 0 ? negated(volume) : Json()},
               {"minCap", isFalsy(minCap) ? Json() : minCap},
               {"maxCap", maxCap}},
              {.where = where});
  }

  Json edges = Json::array();
  const Json& edgeRows = table(data, "EDGES", source);
  for (std::size_t k = 0; k < edgeRows.size(); ++k) {
    const Json& row = edgeRows[k];
    const RowLabel where = rowLabel(source, "EDGES", k + 1);
    // A bare name leads to the first node of that id; a node renamed to "A#2" is reached only when
    // the edge names it so.
    Json edge = {{"from", nodes.idOf(requiredCell(row, "From", where), where)},
                 {"to", nodes.idOf(requiredCell(row, "To", where), where)}};
    Json capacity = unlimitedOrNumber(cell(row, "MaxCap"));
    // Unlike a node's limit, an edge capacity of 0 is kept.
    if (!capacity.is_null() && capacity != "M") edge["capacity"] = std::move(capacity);
    Json minFlow = number(cell(row, "MinCap"));
    if (!isFalsy(minFlow)) edge["minFlow"] = std::move(minFlow);
    edges.push_back(std::move(edge));
  }

  Json problem = {
      {"name", id}, {"type", "mincostflow"}, {"parameters", {{"matrixMode", kind}}}, {"network", "network"}};
  // Sorting makes the test independent of row order. It holds only for exactly one volume of 1 and
  // one of -1: a single unit sent from one node to another, which is a shortest path.
  std::sort(volumes.begin(), volumes.end());
  if (volumes == std::vector<double>{-1, 1}) {
    Json start, end;
    for (const Json& node : nodes.nodes()) {
      if (start.is_null() && node.contains("supply") && isOne(node["supply"])) start = node["id"];
      if (end.is_null() && node.contains("demand") && isOne(node["demand"])) end = node["id"];
    }
    problem = {{"name", id},
               {"type", "shortestpath"},
               {"parameters", {{"matrixMode", kind}, {"startNode", start}, {"endNode", end}}},
               {"network", "network"}};
  }
  Json networks = Json::object();
  // This key must match the "network" value that both forms of the problem carry.
  networks["network"] = {{"directed", true}, {"edges", std::move(edges)}};
  return scenario(data, id, source,
                  {.units = std::move(units),
                   .matrix = std::move(matrix),
                   .nodes = nodes,
                   .problems = Json::array({std::move(problem)}),
                   .networks = std::move(networks)});
}

}  // namespace carvantaCore::convertX
