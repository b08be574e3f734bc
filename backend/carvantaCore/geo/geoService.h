#pragma once
// One geo request of the core: `matrix`, `routing`, `coordinates`, `search` or
// `reverse`, run synchronously on the calling thread by the service's handler.
#include <string>

#include "base/json.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/geo/matrixService.h"

namespace carvantaCore {

// The answer {"message", then the service's fields} for `request`, the validated
// item (its dump) of the service. Raises CarvCoreException "unknown service <name>"
// (400) for another service, the handlers' own refusals (empty input, 400), and the
// handler's message and status when the handler did not succeed. The web-service
// client is that of `matrices`.
base::Json handleGeo(const std::string& service, const base::Json& request, Logger& logger,
                     MatrixService& matrices = processMatrixService());

}  // namespace carvantaCore
