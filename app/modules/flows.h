#pragma once
// The network-flow modules: min-cost flow, max flow, multi-commodity flow,
// multimodal flow, multi-stage warehouse location and shortest path.
#include <vector>

#include "app/modules/module_spec.h"

namespace app {

const ModuleSpec& minCostFlowSpec();
const ModuleSpec& maxFlowSpec();
const ModuleSpec& multiCommoditySpec();
const ModuleSpec& multimodalSpec();
const ModuleSpec& multiStageWlpSpec();
const ModuleSpec& shortestPathSpec();
// The six in the order mincostflow, maxflow, multicommodity, multimodal,
// multistagewlp, shortestpath.
const std::vector<const ModuleSpec*>& flowSpecs();

}  // namespace app
