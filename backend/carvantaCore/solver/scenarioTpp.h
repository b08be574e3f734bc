#pragma once
// The scenario side of transportation problems (tpp): flows from the suppliers
// to the customers of a scenario.
//
// ScenarioSolver::tpp_ (scenarioTpp.cpp) turns such a problem into a tpp item.
// The objective sense decides the rates: "min" ships at the value matrix of the
// problem's kind; "max" earns the contribution of each connection (customer's
// price - supplier's unit cost - transport costs, ScenarioSolver::contributions_);
// "maxflow" ships as much as possible over the connections that the rate bounds
// leave open, sent to the model as a maximisation over synthetic contributions
// just below 1. Capacities and fixed costs come from the edges of the problem's
// network. Its results mapper (below) tells the answer in node ids.
#include <string>
#include <vector>

#include "base/json.h"

namespace carvantaCore {

// What the results mapper keeps of the preparation.
struct TppMapping {
  std::string prefix;  // "problem P: "
  struct Place {
    std::string id, name;  // name: the name, else the id
  };
  std::vector<Place> suppliers;  // rows, in the item's order
  std::vector<Place> customers;  // columns
  // [suppliers x customers]: the cost rates ("maxflow": blocked ones "M"), or
  // the contributions per unit for "max"; "M" where there is no connection.
  base::Json rates;
  base::Json capacities = nullptr;  // [suppliers x customers] when capacities are used, else null
  bool isMax = false;
  bool isMaxFlow = false;
};

// {objVal (maxflow only), summary, nodes, assignments} of a tpp answer's
// results. A ScenarioException for results that do not fit the problem (list
// lengths, values that are no numbers) or that ship over a pair without a
// connection.
base::Json mapTppResults(const TppMapping& mapping, const base::Json& results);

}  // namespace carvantaCore
