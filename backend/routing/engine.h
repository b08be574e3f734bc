#pragma once
// The solve behind RoutingModel::SolveWithParameters: compile, early exits,
// construction, local search and guided local search, read-out. The options (the seed among
// them) stay at their defaults there; the benchmark sets them.
#include <memory>

#include "routing/assignment.h"
#include "routing/search.h"
#include "routing/searchParameters.h"

namespace routing {

class RoutingModel;

std::unique_ptr<Assignment> solveModel(const RoutingModel& model, const RoutingSearchParameters& parameters,
                                       const SearchOptions& options = {});

}  // namespace routing
