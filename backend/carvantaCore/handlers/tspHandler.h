#pragma once
// The handler of the problem kind tsp: one route of a single vehicle through
// every node of a matrix of distances, times or costs, as a round trip or as an
// open route between given or free end nodes, with the travelling-salesman model
// of the model package. The matrix comes with the item or is computed from its
// coordinates.
//
// Results: "route", the 0-based matrix rows in visiting order (a round trip
// lists its start again at the end), only when a route was found.
#include <memory>

#include "base/json.h"
#include "carvantaCore/handlers/problemHandler.h"
#include "pyCarvanta/tsp.h"

namespace carvantaCore {

class TspHandler : public ProblemHandler {
 public:
  // Takes or computes the matrix, checks the node limit (before any matrix is
  // computed) and builds the model; refusals are CarvCoreException (400).
  TspHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);

  void solve() override;

 private:
  base::Json distances_;
  std::unique_ptr<pyCarvanta::TspMaster> problem_;
};

}  // namespace carvantaCore
