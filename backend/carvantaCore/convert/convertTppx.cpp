/*
 * Turns the parsed data of a TPPX file into a scenario with supplier nodes, customer nodes and one
 * transport problem. The ids are kept in two lists in table order, because the matrices address a
 * supplier by row and a customer by column. Costs, capacities and fixed costs are then checked for
 * anything that belongs to a single pair, and if there is some, a network of connections is built
 * and the problem refers to it.
 */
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

// Walks the option's values as a list and needs one that equals the word as a whole, case
// included. An absent option gives false.
bool hasLine(const Json& data, const char* option, const char* word) {
  const Json& options = data.at("options");
  auto it = options.find(option);
  if (it == options.end()) return false;
  for (const Json& text : *it)
    if (text == word) return true;
  return false;
}

// A matrix of the file when it is there and has rows, else null.
const Json* matrixOf(const Json& data, const char* name) {
  // The pointer leads into data and is valid as long as data is. One null covers both the missing
  // and the empty matrix, so callers need a single test.
  const Json& matrices = data.at("matrices");
  auto it = matrices.find(name);
  return it == matrices.end() || it->empty() ? nullptr : &*it;
}

const Json& entry(const Json& matrix, const char* name, std::size_t i, std::size_t j, const std::string& source) {
  // A matrix may have fewer rows or columns than there are nodes, so each access is checked. The
  // message counts from 1: i = 1, j = 0 is reported as row 2, column 1.
  if (i >= matrix.size() || j >= matrix[i].size())
    fail(Kind::Lookup, source + ": matrix " + name + " has no entry in row " + std::to_string(i + 1) + ", column " +
                           std::to_string(j + 1));
  return matrix[i][j];
}

}  // namespace

Json convertTppx(const Json& data, const std::string& id, const std::string& source) {
  Json units = {{"distance", "km"}, {"time", "h"}};
  auto [matrix, kind] = matrixSettings(data, units);

  NodeList nodes;
  std::vector<std::string> suppliers, customers;
  const Json& sources = table(data, "SOURCES", source);
  for (std::size_t k = 0; k < sources.size(); ++k) {
    const Json& row = sources[k];
    Json& node = nodes.add(row, {"supplier"},
                           {{"supply", unlimitedOrNumber(cell(row, "Supply"))},
                            {"minSupply", unlimitedOrNumber(cell(row, "MinSupply"))},
                            {"maxSupply", unlimitedOrNumber(cell(row, "MaxSupply"))}},
                           {.where = rowLabel(source, "SOURCES", k + 1)});
    // The id is taken from the stored node, not from the row, so the edges name what the node list
    // holds. The position in this list is the matrix row.
    suppliers.push_back(node["id"].get<std::string>());
  }
  const Json& destinations = table(data, "DESTINATIONS", source);
  for (std::size_t k = 0; k < destinations.size(); ++k) {
    const Json& row = destinations[k];
    Json& node = nodes.add(row, {"customer"},
                           {{"demand", unlimitedOrNumber(cell(row, "Demand"))},
                            {"minDemand", unlimitedOrNumber(cell(row, "MinDemand"))},
                            {"maxDemand", unlimitedOrNumber(cell(row, "MaxDemand"))}},
                           {.where = rowLabel(source, "DESTINATIONS", k + 1)});
    customers.push_back(node["id"].get<std::string>());
  }

  Json parameters = Json::object();
  // Bottleneck wins over ObjectiveSense and gives minimax. Otherwise the sense is put in lower
  // case, MAX to max, and a missing one gives min.
  parameters["objSense"] = option(data, "Type") == Json("Bottleneck")
                               ? std::string("minimax")
                               : lowerAscii(textForm(option(data, "ObjectiveSense", "MIN")));
  parameters["matrixMode"] = kind;
  if (hasLine(data, "SubjectTo", "SupplyRanges")) parameters["useSupplyRanges"] = true;
  if (hasLine(data, "SubjectTo", "DemandRanges")) parameters["useDemandRanges"] = true;
  if (hasLine(data, "SubjectTo", "Capacities")) parameters["useCapacities"] = true;
  if (hasLine(data, "SubjectTo", "SingleSource")) parameters["isSingleSource"] = true;
  if (option(data, "KeyFigure") == Json("VarAndFixedCosts")) parameters["useFixedCosts"] = true;
  // "5 20" gives minBlock 5 and maxBlock 20; further words are not looked at. The pieces are views
  // into text, which therefore has to be a named variable that outlives them.
  if (const Json blocking = option(data, "Blocking"); !isFalsy(blocking)) {
    const std::string text = textForm(blocking);
    std::vector<std::string_view> pieces = splitWords(text);
    if (pieces.size() < 2) fail(Kind::Value, "option Blocking: two values expected, not " + quoted(blocking));
    parameters["minBlock"] = number(std::string(pieces[0]));
    parameters["maxBlock"] = unlimitedOrNumber(std::string(pieces[1]));
  }

  const Json* costs = matrixOf(data, "COSTS");
  const Json* capacities = matrixOf(data, "CAPACITIES");
  const Json* fixedCosts = matrixOf(data, "FIXEDCOSTS");
  // A single "M" among the costs is enough to need the network, since a forbidden pair is
  // expressed by a connection that is not there.
  bool blocked = false;
  if (costs)
    for (const Json& row : *costs)
      for (const Json& v : row) blocked = blocked || v == "M";

  Json problem = {{"name", id}, {"type", "tpp"}, {"parameters", std::move(parameters)}};
  Json networks = Json::object();
  if (blocked || capacities || fixedCosts) {
    Json edges = Json::array();
    for (std::size_t i = 0; i < suppliers.size(); ++i) {
      for (std::size_t j = 0; j < customers.size(); ++j) {
        // Two suppliers and three customers with one "M" give 5 edges. The pair is left before its
        // capacity and fixed cost are looked up, so gaps in those matrices do not matter for it.
        if (costs && entry(*costs, "COSTS", i, j, source) == "M") continue;
        Json edge = {{"from", suppliers[i]}, {"to", customers[j]}};
        if (capacities) {
          const Json& v = entry(*capacities, "CAPACITIES", i, j, source);
          // "M" as a capacity means no limit on the edge, so the key is left out.
          if (v != "M") edge["capacity"] = v;
        }
        if (fixedCosts) {
          const Json& v = entry(*fixedCosts, "FIXEDCOSTS", i, j, source);
          // Unlike a capacity, an "M" is not dropped here: it reaches the scenario check, which
          // refuses it as not a number.
          if (!isFalsy(v)) edge["fixedCost"] = v;
        }
        edges.push_back(std::move(edge));
      }
    }
    // Each edge runs from supplier to customer, hence directed.
    networks["connections"] = {{"directed", true}, {"edges", std::move(edges)}};
    problem["network"] = "connections";
  }
  return scenario(data, id, source,
                  {.units = std::move(units),
                   .matrix = std::move(matrix),
                   .nodes = nodes,
                   .problems = Json::array({std::move(problem)}),
                   .networks = std::move(networks)});
}

}  // namespace carvantaCore::convertX
