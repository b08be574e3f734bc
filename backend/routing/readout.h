#pragma once
// The assignment of a solution: used routes moved to the lowest vehicles of their class,
// successors and vehicles of every index, the objective, and per dimension the earliest
// cumul of every index after the finalizers fixed route starts and ends.
#include <memory>
#include <vector>

#include "routing/assignment.h"
#include "routing/problem.h"

namespace routing {

// Routes per vehicle (start, customers, end) -> the same routes with every used route on the
// lowest free vehicle of its class, in vehicle order.
std::vector<std::vector<int>> canonicalRoutes(const Problem& problem, const std::vector<std::vector<int>>& routes);

std::unique_ptr<Assignment> readOut(const Problem& problem, const std::vector<std::vector<int>>& routes);

}  // namespace routing
