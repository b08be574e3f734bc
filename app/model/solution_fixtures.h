#pragma once
// Small "results" maps of solution documents for the tests, written by hand in
// the shapes the backend builds for each kind (node results by id, assignments or
// edges with flows, rates and per-part maps). Route solutions (tsp, vrp, pdp) are
// not written here: the tests that need them solve with the real backend.
namespace app::fixtures {

// Suppliers S1 (supply 10) and S2 (supply 5), customers C1 and C2.
inline constexpr const char* tpp = R"({
  "nodes": {"S1": {"flow": 9}, "S2": {"flow": 4, "unusedSupply": 1}, "C1": {"flow": 6}, "C2": {"flow": 4}},
  "assignments": [
    {"from": "S1", "to": "C1", "flow": 6, "rate": 2},
    {"from": "S1", "to": "C2", "flow": 3, "rate": 3},
    {"from": "S2", "to": "C2", "flow": 1, "rate": 1}],
  "summary": {"totalCosts": 22, "totalVarCosts": 22, "totalFixedCosts": 0, "totalFlow": 10,
              "minCostRate": 1, "maxCostRate": 3}})";

// The same flows when the objective maximises contribution.
inline constexpr const char* tppContribution = R"({
  "nodes": {"S1": {"flow": 9}},
  "assignments": [{"from": "S1", "to": "C1", "flow": 6, "rate": 2}],
  "summary": {"totalContribution": 12, "totalFixedCosts": 0, "netContribution": 12, "totalFlow": 6,
              "minContributionRate": 2, "maxContributionRate": 2}})";

// Candidates W1 (open), W2 (closed), W3 (no flag); ZZ is no node of the scenario.
inline constexpr const char* wlp = R"({
  "nodes": {"W1": {"open": 1, "fixedCost": 5, "capacity": 10, "load": 7, "nrOfAssigned": 3, "utilization": 0.7},
            "W2": {"open": 0, "fixedCost": 5, "capacity": 5, "load": 0, "nrOfAssigned": 0, "utilization": 0},
            "W3": {},
            "ZZ": {"open": 1, "load": 3}},
  "assignments": [
    {"from": "W1", "to": "C1", "flow": 4, "value": 1.5, "costs": 6},
    {"from": "W1", "to": "C2", "flow": 1, "value": 2},
    {"from": "W1", "to": "W3", "flow": 2, "value": 1}],
  "summary": {"nrOfOpen": 2, "totalFixedCosts": 5, "totalVarCosts": 11, "longestAssignment": 2}})";

// A maximal covering whose second assignment has no flow.
inline constexpr const char* mcp = R"({
  "nodes": {"W1": {"open": 1, "load": 4, "nrOfAssigned": 2}, "W2": {"open": 0}},
  "assignments": [{"from": "W1", "to": "C1", "flow": 4, "value": 1, "share": 1}, {"from": "W1", "to": "C2", "value": 3}],
  "summary": {"nrOfOpen": 1, "nrOfUncovered": 1, "coveredDemand": 4, "coverage": 80}})";

// Two locations found by a continuous p-median, "C1" given without coordinates.
inline constexpr const char* contpmedian = R"({
  "nodes": {"F1": {"coordinates": [52.5, 13.0], "load": 4, "nrOfAssigned": 1},
            "F2": {"coordinates": [48.1, 11.6], "load": 2, "nrOfAssigned": 1},
            "F3": {"coordinates": [1]},
            "C1": {"coordinates": [50, 10]}},
  "assignments": [{"from": "F1", "to": "C1", "flow": 4, "value": 3, "costs": 12},
                  {"from": "F2", "to": "C2", "flow": 2, "value": 1, "costs": 2}],
  "summary": {"nrOfOpen": 2, "longestAssignment": 3, "totalDistance": 4}})";

// S (supplier and customer) -> T (transit) -> C on a network; K is a candidate.
inline constexpr const char* mincostflow = R"({
  "edges": [{"from": "S", "to": "T", "flow": 5, "rate": 1}, {"from": "T", "to": "C", "flow": 5, "rate": 2}],
  "nodes": {"S": {}, "T": {"flow": 5, "capacity": 10, "utilization": 0.5}, "C": {"flow": 5, "unmetDemand": 1}},
  "summary": {"totalVarCosts": 15, "totalFixedCosts": 0, "totalShortageCosts": 0}})";

// Two commodities from S over T to C; c1 runs only a trace over S -> C.
inline constexpr const char* multicommodity = R"({
  "edges": [
    {"from": "S", "to": "T", "flow": 4, "flows": {"c1": 3, "c2": 1}, "rates": {"c1": 2, "c2": 1}, "costs": 7,
     "utilization": 0.4, "utilizations": {"c1": 0.3, "c2": 0.1}},
    {"from": "T", "to": "C", "flow": 3, "flows": {"c1": 3}},
    {"from": "S", "to": "C", "flow": 1.0000000005, "flows": {"c1": 0.0000000005, "c2": 1}, "rates": {"c1": 4}}],
  "nodes": {"S": {"flow": {"c1": 3, "c2": 2}, "unusedSupply": {"c1": 1}, "capacity": 10, "utilization": 0.5,
                  "utilizations": {"c1": 0.25}},
            "T": {"flow": {"c1": 3, "c2": 1}, "utilization": 0.4},
            "C": {"flow": {"c1": 3, "c2": 2}, "unmetDemand": {"c2": 0.5}}}})";

// Road and rail between A, B and C.
inline constexpr const char* multimodal = R"({
  "edges": [
    {"from": "A", "to": "B", "flow": 4, "modes": {"road": 4}, "rates": {"road": 1.5}, "costs": 6, "utilization": 0.4},
    {"from": "B", "to": "C", "flow": 2, "modes": {"rail": 2}, "rates": {"rail": 0.5}, "costs": 1}],
  "nodes": {"A": {"flow": 4}, "B": {"flow": 4}, "C": {"flow": 2}},
  "summary": {"totalVarCosts": 7, "totalFixedCosts": 0, "totalShortageCosts": 0}})";

}  // namespace app::fixtures
