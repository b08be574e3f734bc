#pragma once
// What the models log through: the backend's logger interface. The solver
// process hands in its pipe logger; the models never own it.
#include "base/logger.h"

namespace pyCarvanta {

using base::Logger;

}  // namespace pyCarvanta
