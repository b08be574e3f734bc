#pragma once
// The routing modules: travelling salesman (tsp), Chinese postman (cpp), vehicle
// routing (vrp) and pickup and delivery (pdp).
#include "app/modules/module_spec.h"

namespace app {

const ModuleSpec& tspSpec();
const ModuleSpec& cppSpec();
const ModuleSpec& vrpSpec();
const ModuleSpec& pdpSpec();  // built from vrpSpec

}  // namespace app
