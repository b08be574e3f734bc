/*
 * Builds a scenario with a single location problem from the SOURCES and DESTINATIONS tables. Both
 * converters read the matrix settings first, so a file to be skipped is refused before its tables
 * are touched; then they gather nodes, choose the problem kind from the option Type, collect the
 * parameters and pass everything to scenario. In convertDlpx the sources become candidate nodes.
 * In convertClpx they give only the count p and the capacities, and the nodes come from the
 * destinations alone.
 */
#include <cstdint>
#include <string>
#include <string_view>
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

struct TypeEntry {
  std::string_view word;
  const char* kind;
};
// The order here is also the order in which an unknown Type's message lists the known ones.
constexpr TypeEntry DLPX_TYPES[] = {
    {"WLP", "wlp"}, {"P-Median", "pmedian"}, {"P-Centre", "pcentre"}, {"Maximal-Covering-Location", "mcp"}};
constexpr TypeEntry CLPX_TYPES[] = {{"P-Median", "contpmedian"}, {"P-Centre", "contpcentre"}};

// The problem kind of the option Type (compared exactly).
template <std::size_t N>
std::string kindOf(const Json& data, const TypeEntry (&types)[N], const std::string& source) {
  const Json type = option(data, "Type");
  if (type.is_null()) fail(Kind::Lookup, source + ": no option Type");
  std::string known;
  for (const TypeEntry& t : types) {
    if (type == Json(std::string(t.word))) return t.kind;
    // The list grows only while no entry matches, so it is complete exactly when the message below
    // needs it.
    known += (known.empty() ? "" : ", ") + std::string(t.word);
  }
  fail(Kind::Lookup, source + ": unknown Type " + quoted(type) + " - known are " + known);
}

Json units() { return {{"distance", "km"}, {"time", "h"}}; }

// Values that compare equal (5 and 5.0) count once.
bool sameValue(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
  return a == b;
}

}  // namespace

Json convertDlpx(const Json& data, const std::string& id, const std::string& source) {
  Json u = units();
  // May switch the distance unit in u, which is why u moves into the skeleton only at the end.
  auto [matrix, matrixKind] = matrixSettings(data, u);
  NodeList nodes;
  const Json& sources = table(data, "SOURCES", source);
  for (std::size_t k = 0; k < sources.size(); ++k) {
    const Json& row = sources[k];
    // Name serves as the id. A site that DESTINATIONS repeats with the same name and place becomes
    // one node with the roles candidate and customer, in that order because the sources are added
    // first.
    nodes.add(row, {"candidate"},
              {{"fixedCost", number(cell(row, "FixedCosts"))}, {"capacity", unlimitedOrNumber(cell(row, "Supply"))}},
              {.idColumn = "Name", .where = rowLabel(source, "SOURCES", k + 1)});
  }
  const Json& destinations = table(data, "DESTINATIONS", source);
  for (std::size_t k = 0; k < destinations.size(); ++k) {
    const Json& row = destinations[k];
    nodes.add(row, {"customer"}, {{"demand", number(cell(row, "Demand"))}},
              {.idColumn = "Name", .where = rowLabel(source, "DESTINATIONS", k + 1)});
  }
  const std::string kind = kindOf(data, DLPX_TYPES, source);
  Json parameters = {{"matrixMode", matrixKind}, {"maxSolvingTime", number(option(data, "MaxSolvingTime"))}};
  if (kind == "wlp") {
    parameters["isCapacitated"] = isTrue(option(data, "Capacitated"));
  } else if (kind == "pmedian" || kind == "pcentre") {
    parameters["p"] = number(option(data, "NrOfSources"));
    parameters["isCapacitated"] = isTrue(option(data, "Capacitated"));
    parameters["isDemandWeighted"] = isTrue(option(data, "DemandWeighted"));
  } else {
    parameters["radius"] = number(option(data, "CoveringRadius"));
    parameters["maxSrcCost"] = number(option(data, "MaxCoveringCosts"));
    parameters["useFixedCosts"] = true;
  }
  Json problem = {{"name", id}, {"type", kind}, {"parameters", std::move(parameters)}};
  return scenario(data, id, source,
                  {.units = std::move(u),
                   .matrix = std::move(matrix),
                   .nodes = nodes,
                   .problems = Json::array({std::move(problem)})});
}

Json convertClpx(const Json& data, const std::string& id, const std::string& source) {
  Json u = units();
  // The matrix kind is dropped: these parameters carry no matrixMode.
  Json matrix = matrixSettings(data, u).first;
  NodeList nodes;
  const Json& sources = table(data, "SOURCES", source);
  const Json& destinations = table(data, "DESTINATIONS", source);
  for (std::size_t k = 0; k < destinations.size(); ++k) {
    const Json& row = destinations[k];
    const Json& factor = cell(row, "CostFactor");
    // No factor and a factor of 1 are both passed on as null, so the node gets no costFactor key.
    const bool plain = factor.is_null() || factor == "" || (factor.is_number() && factor.get<double>() == 1);
    nodes.add(row, {"customer"},
              {{"demand", number(cell(row, "Demand"))}, {"costFactor", plain ? Json() : number(factor)}},
              {.idColumn = "Name", .where = rowLabel(source, "DESTINATIONS", k + 1)});
  }
  const std::string kind = kindOf(data, CLPX_TYPES, source);
  const bool capacitated = isTrue(option(data, "Capacitated"));
  // p is the number of SOURCES rows, not an option as in convertDlpx; zero rows give 0.
  Json parameters = {{"p", static_cast<std::int64_t>(sources.size())},
                     {"isCapacitated", capacitated},
                     {"isDemandWeighted", isTrue(option(data, "DemandWeighted"))}};
  if (capacitated) {
    Json values = Json::array();
    // Starts false for an empty table, so that front() below is not called on an empty list.
    bool one = !sources.empty();
    for (const Json& row : sources) {
      values.push_back(unlimitedOrNumber(cell(row, "Capacity")));
      one = one && sameValue(values.back(), values.front());
    }
    // Equal capacities collapse to one value: 5 and 5.0 give 5, while 5 and "M" stay a list in row
    // order. With no rows the list is empty.
    parameters["capacities"] = one ? values.front() : values;
  }
  Json problem = {{"name", id}, {"type", kind}, {"parameters", std::move(parameters)}};
  return scenario(data, id, source,
                  {.units = std::move(u),
                   .matrix = std::move(matrix),
                   .nodes = nodes,
                   .problems = Json::array({std::move(problem)})});
}

}  // namespace carvantaCore::convertX
