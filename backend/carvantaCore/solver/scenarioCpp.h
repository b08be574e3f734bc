#pragma once
// The scenario side of cpp problems (Chinese postman): a closed tour from a
// start node over every edge of the problem's network.
//
// ScenarioSolver::cpp_ (defined in scenarioCpp.cpp) checks the network (its
// nodes active, the start on it, every node reachable from the start and back)
// and builds the cpp item: the edges by node position (the edge ends sorted as
// text), their weights in the scenario's unit of the kind, unrounded, and their
// type codes (0 one-way, 1 two-way). Its results mapper turns the Euler tour
// into node ids, legs, edge usages and a summary.
//
// Once the checks have passed, a cpp problem is refused with 501 only in a
// build without a cpp handler in the handler table.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/record.h"

namespace carvantaCore {

// The ids of the end nodes of the network's edges, each once, in text order.
std::vector<std::string> cppNodeIds(const base::Record& net);

// 0 for an edge that may be traversed only from its from-node to its to-node, 1 for a two-way edge.
int edgeTypeCode(const base::Record& edge, const base::Record& net);

// Refuses, with a ScenarioException, a network in which some node cannot be
// reached from the start or cannot reach it. labels: per position (name, else id).
void checkCppConnected(const std::vector<std::pair<std::int64_t, std::int64_t>>& edges, const std::vector<int>& types,
                       std::int64_t start, const std::vector<std::string>& labels, const std::string& prefix);

// What the results mapper keeps of the preparation.
struct CppMapping {
  std::vector<std::string> ids;                               // per position
  std::vector<std::pair<std::string, std::string>> edgeEnds;  // per edge: (from id, to id)
  std::vector<std::pair<std::int64_t, std::int64_t>> edges;   // per edge: positions
  std::vector<int> types;
  std::vector<double> weights;
};

// {objVal, routes, edges, summary} of an answer's results {eulerTour, edgeUsages}.
base::Json mapCppResults(const CppMapping& mapping, const base::Json& results);

}  // namespace carvantaCore
