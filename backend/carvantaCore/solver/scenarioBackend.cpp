/*
 * Answers a solver's matrix request through one stored callable, either handed in or built here to
 * validate the request before it is computed, and turns a status error into a ScenarioException.
 */
#include "carvantaCore/solver/scenarioBackend.h"

#include "base/errors.h"
#include "carvantaCore/geo/geoService.h"
#include "carvantaCore/requests/items.h"

namespace carvantaCore {

CoreBackend::CoreBackend(Logger& logger, MatrixService& matrices)
    : geo_([&logger, &matrices](const std::string& service, const base::Json& request) {
        return handleGeo(service, validateGeo(service, request), logger, matrices);
      }) {}

base::Json CoreBackend::matrix(const base::Json& payload) {
  try {
    return geo_("matrix", payload);
  } catch (const base::StatusError& e) {
    throw ScenarioException(std::string("matrix: ") + e.what());
  }
}

}  // namespace carvantaCore
