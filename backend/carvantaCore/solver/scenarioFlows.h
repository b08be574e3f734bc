#pragma once
// The scenario side of flow problems (mincostflow, maxflow, shortestpath,
// multicommodity, multimodal, multistagewlp).
//
// The kinds' preparations are members of ScenarioSolver (scenarioFlowNetwork.cpp
// holds the shared network, flow ends, node options, rates and node results;
// scenarioFlows.cpp the single-commodity kinds, scenarioFlowKinds.cpp the
// multi-commodity, multi-modal and multi-stage ones). The pieces below need no
// solver.
#include <cstddef>
#include <string>
#include <vector>

#include "base/json.h"
#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

// Values at or below this count as no flow.
inline constexpr double FLOW_EPS = 1e-9;

// The number of a node entry: the entry itself, or the sum of a list's numbers.
double flowTotal(const base::Json& entry);

// The edge entries of the arcs whose flow is above FLOW_EPS, in arc order:
// {from, to, flow, rate[, capacity, utilization][, used]}. rates and maxCaps per
// arc; flows and usages from the answer (pairs end with the shorter list).
base::Json flowEdgeResults(const std::vector<FlowArc>& arcs, const base::Json& rates, const base::Json& maxCaps,
                           const base::Json& flows, const base::Json& usages);

// The route of a shortest-path answer: the arcs with flow above 0.5 walked from
// `start` (the later of two used arcs leaving a node wins) until `end`, a node
// without a used arc, or one entry more than the network has nodes.
// {objVal, routes: [{nodes, legs}], summary: {pathLength, nrOfLegs}}.
base::Json shortestPathWalk(const std::vector<FlowArc>& arcs, const base::Json& costs, const base::Json& flows,
                            const std::string& start, const std::string& end, std::size_t nrOfNodes);

// The values above FLOW_EPS of a per-commodity (or per-mode) row by id, in row order.
base::Json perCommodityValues(const std::vector<std::string>& ids, const base::Json& values);

// The edge entry of an arc of a multi-commodity answer: {from, to, flow, flows,
// rates, costs[, capacity, utilization, utilizations]}; flows, rates and factors
// are the arc's rows in commodity order.
base::Json multicommodityEdgeResult(const FlowArc& arc, const std::vector<std::string>& ids, const base::Json& flows,
                                    const base::Json& rates, const base::Json& factors, const base::Json& maxCap);

// The edge entry of an arc of a multi-modal answer: {from, to, flow, modes, rates,
// costs[, utilization, utilizations]}; the rows in mode order.
base::Json multimodalEdgeResult(const FlowArc& arc, const std::vector<std::string>& ids, const base::Json& flows,
                                const base::Json& rates, const base::Json& maxCaps);

}  // namespace carvantaCore
