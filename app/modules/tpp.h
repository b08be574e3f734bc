#pragma once
// The transportation module (tpp): suppliers ship to customers at least cost, with
// the largest net contribution, the largest flow or the smallest largest rate.
#include "app/modules/module_spec.h"

namespace app {

const ModuleSpec& tppSpec();

}  // namespace app
