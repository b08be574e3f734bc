#pragma once
// Search parameters, with the field and value names of the routing library's
// parameter message so that models read the same on both.
#include <cstdint>
#include <limits>

namespace routing {

struct FirstSolutionStrategy {
  enum Value {
    PATH_CHEAPEST_ARC = 3,            // extend each route by its cheapest arc
    PARALLEL_CHEAPEST_INSERTION = 8,  // insert nodes (pairs together) where they cost least
  };
};

struct LocalSearchMetaheuristic {
  enum Value {
    GUIDED_LOCAL_SEARCH = 2,  // local search with arc penalties at every local optimum
  };
};

struct TimeLimit {
  int64_t seconds = std::numeric_limits<int64_t>::max();
  int32_t nanos = 0;
};

struct RoutingSearchParameters {
  FirstSolutionStrategy::Value first_solution_strategy = FirstSolutionStrategy::PATH_CHEAPEST_ARC;
  LocalSearchMetaheuristic::Value local_search_metaheuristic = LocalSearchMetaheuristic::GUIDED_LOCAL_SEARCH;
  // Wall-clock limit of the search. Guided local search runs until a limit ends it
  // (or the engine proves the solution optimal or the problem infeasible); with neither
  // limit set it ends after an internal default work budget.
  TimeLimit time_limit;
  // Internal work budget: the number of moves the search may evaluate; 0 = no budget.
  // With a budget and no time limit the result depends on nothing but the model,
  // which is what tests use.
  int64_t work_limit = 0;
};

// The defaults: PATH_CHEAPEST_ARC, GUIDED_LOCAL_SEARCH, no time limit, no work budget.
RoutingSearchParameters DefaultRoutingSearchParameters();

}  // namespace routing
