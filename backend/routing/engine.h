#pragma once
// The solve behind RoutingModel::SolveWithParameters: compile, early exits,
// construction, local search and guided local search, read-out.
#include <memory>

#include "routing/assignment.h"
#include "routing/searchParameters.h"

namespace routing {

class RoutingModel;

std::unique_ptr<Assignment> solveModel(const RoutingModel& model, const RoutingSearchParameters& parameters);

}  // namespace routing
