/*
 * Compiles the model into a Problem, searches that and reads the routes found back into an
 * Assignment; a null result means the search found no solution.
 */
#include "routing/engine.h"

#include "routing/problem.h"
#include "routing/readout.h"
#include "routing/routingModel.h"

namespace routing {

std::unique_ptr<Assignment> solveModel(const RoutingModel& model, const RoutingSearchParameters& parameters,
                                       const SearchOptions& options) {
  const Problem problem = compileProblem(model);
  const SearchResult result = searchProblem(problem, parameters, options);
  if (!result.found) return nullptr;
  return readOut(problem, result.routes);
}

}  // namespace routing
