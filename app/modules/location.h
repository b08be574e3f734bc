#pragma once
// The location and covering modules: warehouse location, p-median, p-centre, set
// and maximal covering, and the continuous p-median and p-centre.
#include <vector>

#include "app/modules/module_spec.h"

namespace app {

const ModuleSpec& wlpSpec();
const ModuleSpec& pMedianSpec();
const ModuleSpec& pCentreSpec();
const ModuleSpec& scpSpec();
const ModuleSpec& mcpSpec();
const ModuleSpec& contPMedianSpec();
const ModuleSpec& contPCentreSpec();
// The seven in the order wlp, pmedian, pcentre, scp, mcp, contpmedian, contpcentre.
const std::vector<const ModuleSpec*>& locationSpecs();

}  // namespace app
