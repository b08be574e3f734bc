#pragma once
// The backend object that the core facade hands to every scenario solver: the
// geo request `matrix` of the core, run synchronously on the calling thread.
#include <functional>
#include <string>

#include "base/json.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/geo/matrixService.h"
#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

class CoreBackend : public ScenarioBackend {
 public:
  // A geo request of the facade: (service, request) -> answer; refusals are
  // base::StatusError (CarvCoreException, ValidationError).
  using GeoCall = std::function<base::Json(const std::string& service, const base::Json& request)>;

  // Through the facade's own geo service.
  explicit CoreBackend(GeoCall geo) : geo_(std::move(geo)) {}
  // Validates and runs the request itself with this logger and matrix service,
  // which must outlive the backend.
  explicit CoreBackend(Logger& logger, MatrixService& matrices = processMatrixService());

  // payload: the fields of the geo request `matrix` (coordinates, sources,
  // destinations, matrixMode, rounded and the matrix options); undeclared fields
  // are refused. Every refusal or failure is ScenarioException "matrix: " + its
  // message (its status is not passed on).
  base::Json matrix(const base::Json& payload) override;

 private:
  GeoCall geo_;
};

}  // namespace carvantaCore
