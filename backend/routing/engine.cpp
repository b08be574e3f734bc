#include "routing/engine.h"

#include "routing/problem.h"
#include "routing/readout.h"
#include "routing/routingModel.h"
#include "routing/search.h"

namespace routing {

std::unique_ptr<Assignment> solveModel(const RoutingModel& model, const RoutingSearchParameters& parameters) {
  const Problem problem = compileProblem(model);
  const SearchResult result = searchProblem(problem, parameters);
  if (!result.found) return nullptr;
  return readOut(problem, result.routes);
}

}  // namespace routing
