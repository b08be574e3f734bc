#include "carvantaCore/handlers/tspHandler.h"

#include "carvantaCore/common/exception.h"

namespace carvantaCore {

using base::Json;

namespace {
constexpr const char* kModule = "tsp";
}  // namespace

TspHandler::TspHandler(const Json& problemData, Logger& logger, const Json& conf)
    : ProblemHandler(problemData, logger, conf) {
  logger_.debug(kModule, "init tsp");
  const Json edges = itemField(problemData, "edges");
  const Json startNode = itemField(problemData, "startNode");
  const Json endNode = itemField(problemData, "endNode");
  Json openRoute = itemField(problemData, "openRoute");
  // Different ends make an open route whatever the item says; null is a value of
  // its own here (0 and null differ, two nulls do not).
  if (startNode != endNode) openRoute = true;

  const Json given = itemField(problemData, "distances");
  const Json coordinates = itemField(problemData, "coordinates");
  if (isFilledList(given)) {
    checkNrOfNodes_(static_cast<std::int64_t>(given.size()));
    distances_ = given;
  } else if (isFilledList(coordinates)) {
    // The limit is known from the coordinates: nothing is computed for a problem
    // that would be refused.
    checkNrOfNodes_(static_cast<std::int64_t>(coordinates.size()));
    logger_.debug(kModule, "load distances");
    distances_ = loadMatrix_(coordinates, problemData, itemField(problemData, "matrixMode"));
  } else {
    throw CarvCoreException("no distances and coordinates are available", 400);
  }
  size_ = std::to_string(distances_.size()) + " nodes";

  try {
    problem_ = std::make_unique<pyCarvanta::TspMaster>(
        distances_, pyCarvanta::TspOptions{.edges = edges,
                                           .startNode = startNode,
                                           .endNode = endNode,
                                           .openRoute = openRoute.is_boolean() && openRoute.get<bool>()});
  } catch (...) {
    rethrowBuildFailure(std::current_exception());
  }
  logger_.debug(kModule, "init done");
}

void TspHandler::solve() {
  try {
    logger_.debug(kModule, "solve");
    problem_->solve();
    isSolution_ = problem_->isSolution();
    if (isSolution_) {
      pyCarvanta::TspSolution solution = problem_->solution();
      // The tour's length in the item's units: whole as the model counts it, unless the
      // costs had decimals and the model counted them in a finer unit.
      const std::int64_t factor = problem_->costFactor();
      if (!solution.objective)
        objVal_ = nullptr;
      else if (factor == 1)
        objVal_ = *solution.objective;
      else
        objVal_ = static_cast<double>(*solution.objective) / static_cast<double>(factor);
      results_["route"] = solution.route ? Json(*solution.route) : Json::array();
    }
  } catch (...) {
    rethrowSolveFailure(std::current_exception());
  }
}

}  // namespace carvantaCore
