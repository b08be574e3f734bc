#pragma once
// The problem kinds: the one table that the configuration, the handler table,
// the request items, the result records and the scenario records read. A new
// kind is one row here (plus its item, results record and handler).
#include <algorithm>
#include <array>
#include <string_view>

namespace carvantaCore {

// A request kind: the `type` of its request item, the names of its item and of
// its results record (several kinds share a results record).
struct ProblemKind {
  std::string_view name;
  std::string_view item;
  std::string_view results;
};

// The sixteen request kinds, in the order of the request protocol (the problem
// items and their union, the results, the configuration sections).
inline constexpr std::array<ProblemKind, 16> PROBLEM_KINDS{{
    {"tsp", "TspItem", "TspResults"},
    {"tpp", "TppItem", "TppResults"},
    {"wlp", "WlpItem", "LocationResults"},
    {"pmedian", "PMedianItem", "LocationResults"},
    {"pcentre", "PCentreItem", "LocationResults"},
    {"contpmedian", "ContPMedianItem", "ContLocationResults"},
    {"contpcentre", "ContPCentreItem", "ContLocationResults"},
    {"scp", "ScpItem", "CoveringResults"},
    {"mcp", "McpItem", "CoveringResults"},
    {"cpp", "CppItem", "CppResults"},
    {"vrp", "VrpItem", "VrpResults"},
    {"mincostflow", "MinCostFlowItem", "FlowResults"},
    {"maxflow", "MaxFlowItem", "FlowResults"},
    {"multicommodity", "MultiCommodityItem", "MultiCommodityResults"},
    {"multimodal", "MultiModalItem", "MultiModalResults"},
    {"multistagewlp", "MultiStageWlpItem", "MultiStageWlpResults"},
}};

// The kinds that a scenario's problem may name, in the scenario's order: the
// request kinds and two that the scenario solver sends as another kind ("pdp"
// as a vrp item, "shortestpath" as a mincostflow item).
inline constexpr std::array<std::string_view, 18> PROBLEM_TYPES = {
    "tpp",           "wlp",         "pmedian", "pcentre", "scp",         "mcp",     "contpmedian",    "contpcentre",
    "tsp",           "cpp",         "vrp",     "pdp",     "mincostflow", "maxflow", "multicommodity", "multimodal",
    "multistagewlp", "shortestpath"};

// True when `name` is one of the sixteen request kinds.
constexpr bool isRequestKind(std::string_view name) {
  return std::any_of(PROBLEM_KINDS.begin(), PROBLEM_KINDS.end(),
                     [name](const ProblemKind& kind) { return kind.name == name; });
}

namespace problemKindsDetail {
constexpr bool scenarioTypesCoverRequestKinds() {
  for (const ProblemKind& kind : PROBLEM_KINDS)
    if (std::find(PROBLEM_TYPES.begin(), PROBLEM_TYPES.end(), kind.name) == PROBLEM_TYPES.end()) return false;
  std::size_t others = 0;
  for (std::string_view type : PROBLEM_TYPES)
    if (!isRequestKind(type)) ++others;
  return others == PROBLEM_TYPES.size() - PROBLEM_KINDS.size();
}
}  // namespace problemKindsDetail

static_assert(problemKindsDetail::scenarioTypesCoverRequestKinds(),
              "every request kind is a scenario kind, and the scenario has no repeats");

}  // namespace carvantaCore
