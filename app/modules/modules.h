#pragma once
// The registry of the eighteen problem modules, in their fixed order: tpp; wlp,
// pmedian, pcentre, scp, mcp, contpmedian, contpcentre; mincostflow, maxflow,
// multicommodity, multimodal, multistagewlp, shortestpath; tsp, cpp, vrp, pdp.
// Built once at first use, immutable, shared by every reader.
#include <string_view>
#include <vector>

#include "app/modules/module_spec.h"

namespace app {

const std::vector<const ModuleSpec*>& modules();
// The module of a problem type, or nullptr for a type that has none.
const ModuleSpec* moduleFor(std::string_view type);

}  // namespace app
