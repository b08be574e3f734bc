#pragma once
// The scenario side of tsp problems: one tour through every active node.
//
// ScenarioSolver::tsp_ (defined in scenarioTsp.cpp) turns the problem into a tsp
// item: the value matrix of the problem's kind in whole item units (metres,
// seconds or hundredths of a cost unit; "M" as NO_WAY), the positions of the
// fixed ends or null, and, over the edges of a network, the allowed arcs. Its
// results mapper turns the answer's route back into node ids, legs and a
// summary in the scenario's unit of the kind.
//
// The pieces below are the parts of it that need no solver.
#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/record.h"

namespace carvantaCore {

// The ends of a tour: a node id, or null for an end that is free.
struct TourEnds {
  base::Json start = nullptr;
  base::Json end = nullptr;
};

// The ends from the parameters startNode, endNode and tourType; firstId is the
// id of the first active node (null when there is none). `prefix` begins every
// failure text ("problem P: ").
TourEnds tspTourEnds(const base::Json& par, const base::Json& firstId, const std::string& prefix);

// Integer factor from the scenario's unit of the kind to the item's unit.
int tspScale(const std::string& kind, const std::string& distanceUnit, const std::string& timeUnit);

// The item matrix of a value matrix: "M" -> NO_WAY, else value x scale rounded
// to the nearest integer, halves to even.
base::Json tspDistances(const base::Json& values, int scale);

// Refuses, with a ScenarioException, ends that no tour over `values` can join
// while passing every node. overEdges: the problem's network is used edge by edge.
void checkReachable(const std::vector<const base::Record*>& nodes, const base::Json& values, const base::Json& start,
                    const base::Json& end, bool overEdges, const std::string& prefix);

// What the results mapper keeps of the preparation.
struct TspMapping {
  std::string prefix;              // "problem P: "
  std::vector<std::string> ids;    // per position
  std::vector<std::string> names;  // per position: the name, else the id
  base::Json values;               // the value matrix, in the scenario's unit
  int scale = 1;
  bool overEdges = false;  // network mode "edges" (adds the hint to a missing way)
  bool withPaths = false;  // a network in mode "shortestPaths": legs get their way through it
};

// The node ids of the way from a to b through the network, both included.
using PathOf = std::function<std::vector<std::string>(const std::string& a, const std::string& b)>;

// {objVal, routes, summary} of an answer's results {objVal, route}; a
// ScenarioException when the route takes a way that does not exist.
base::Json mapTspResults(const TspMapping& mapping, const base::Json& results, const PathOf& path);

}  // namespace carvantaCore
