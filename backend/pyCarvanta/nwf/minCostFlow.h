#pragma once
// The public min-cost flow: "min cost flow problem (minCostFlow.modra), with
// fixed costs (minCostFlowFixed.modra)". It accepts capacities of the nodes
// and, with balance "auto", unequal totals of supply and demand (surplus
// supply stays at its nodes, unmet demand costs the shortage costs); results
// refer to the caller's edges and nodes.
#include "base/json.h"
#include "pyCarvanta/logger.h"
#include "pyCarvanta/nwf/extended.h"
#include "pyCarvanta/nwf/minCostFlowModel.h"

namespace pyCarvanta::nwf {

struct MinCostFlowOptions {
  base::Json demands = nullptr;        // null: 0 for every node
  base::Json minCaps = nullptr;        // null: 0 for every edge
  base::Json maxCaps = nullptr;        // null (or an element null / "M"): unlimited
  base::Json maxSolvingTime = 10;      // seconds, an integer
  base::Json fixedCosts = nullptr;     // null: no fixed costs (the linear program)
  base::Json mipGap = 0.001;           // used and checked only with fixed costs
  base::Json nodeMinCaps = nullptr;    // minimal throughput of every node
  base::Json nodeMaxCaps = nullptr;    // maximal throughput of every node
  base::Json balance = "auto";         // "auto" or "exact"
  base::Json shortageCosts = nullptr;  // per unit of unmet demand: n numbers or n rows of one
  Logger* logger = nullptr;
};

class MinCostFlow : public Extended {
 public:
  // supplies: one number per node (their count is the node count). Checks
  // supplies and demands, then the extension's and the inner model's checks.
  MinCostFlow(const base::Json& edges, const base::Json& costs, const base::Json& supplies,
              const MinCostFlowOptions& options = {});

  bool isFixedCosts() const { return inner_->isFixedCosts(); }
  // "1 if the edge is used ", one value per caller's edge.
  base::Json getUsages() const;
  // Cost rate x flow over the caller's edges (shortage costs not included).
  base::Json getVarCosts() const;
  base::Json getFixedCosts() const { return inner_->getFixedCosts(); }

  const MinCostFlowModel& inner() const { return *inner_; }
  const base::Json& costs() const { return costs_; }

 private:
  base::Json costs_;
  MinCostFlowModel* inner_;
};

}  // namespace pyCarvanta::nwf
