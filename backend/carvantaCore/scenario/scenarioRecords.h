#pragma once
// The record types of a scenario document (a .crva file): the scenario with its
// units, matrix settings and problems, and the records inside it (nodes with
// their address, networks of edges, transport modes, commodities, vehicles, data
// variants). Every record refuses keys that it does not declare; the aliased
// fields (the scenario's "$schema", an edge's "from") are accepted under the
// alias or under the field name and written out under the alias.
//
// Cross-references between records are not fields' business: the document check
// of scenarioChecks.h runs once the whole document is valid.
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "base/record.h"
#include "carvantaCore/common/problemKinds.h"

namespace carvantaCore {

inline constexpr const char* FORMAT = "carvanta";
inline constexpr const char* SOLUTION_FORMAT = "carvantaSolution";
inline constexpr int VERSION = 1;

// Metres per distance unit and seconds per time unit of a scenario's units.
inline constexpr std::array<std::pair<std::string_view, int>, 2> TO_M{{{"m", 1}, {"km", 1000}}};
inline constexpr std::array<std::pair<std::string_view, int>, 3> TO_S{{{"s", 1}, {"min", 60}, {"h", 3600}}};

// The roles a node may have (any number of them, repeats included).
inline constexpr std::array<std::string_view, 7> NODE_ROLES = {"supplier", "customer", "candidate", "depot",
                                                               "transit",  "pickup",   "delivery"};

// Every scenario record type, built once in this order (each after the types it uses).
struct ScenarioTypes {
  ScenarioTypes();

  base::RecordType Item;  // the base of every record except MatrixSettings
  base::RecordType Units;
  base::RecordType MatrixSettings;  // on the request items' MatrixOptions and CostOptions
  base::RecordType Problem;
  base::RecordType AddressDetails;
  base::RecordType Node;
  base::RecordType Mode;
  base::RecordType ModeDefinition;
  base::RecordType EdgeCommodity;
  base::RecordType Commodity;
  base::RecordType Edge;
  base::RecordType Network;
  base::RecordType Vehicle;
  base::RecordType Variant;
  base::RecordType Scenario;
};

// The scenario record types; built on first use, read-only afterwards (any thread).
const ScenarioTypes& scenarioTypes();

// The field names that a data variant may change at a node: every field of the
// node record except its identity, place, roles and links. A field added to the
// node record may differ in a variant unless it joins the exclusions.
const std::set<std::string, std::less<>>& VARIANT_NODE_FIELDS();
// The field names that a data variant may change at an edge.
const std::set<std::string, std::less<>>& VARIANT_EDGE_FIELDS();

}  // namespace carvantaCore
