#pragma once
// The search on a compiled problem: early exits, exact solving of small problems,
// construction, repair, local search and guided local search.
#include <vector>

#include "routing/problem.h"
#include "routing/searchParameters.h"

namespace routing {

struct SearchOptions {
  bool exactSmall = true;  // tests switch it off to exercise the heuristic on small problems
  int neighbours = 30;
  uint64_t seed = 0x5EED5EEDull;
};

struct SearchResult {
  bool found = false;
  bool proven = false;                   // optimal, or infeasible when nothing was found
  std::vector<std::vector<int>> routes;  // per vehicle: start, customers, end
};

SearchResult searchProblem(const Problem& problem, const RoutingSearchParameters& parameters,
                           const SearchOptions& options = {});

// Reasons to answer "no solution" at once: an empty cumul range, customers without
// vehicles, vehicles that must be used (Problem::mustUse) that cannot all have an entity of
// their own that they reach, a customer that no vehicle reaches within its range even by the
// shortest way, a pair whose cumul bound its ranges and the shortest way between them break,
// or more demand than all vehicles hold.
bool provenInfeasible(const Problem& problem);

}  // namespace routing
