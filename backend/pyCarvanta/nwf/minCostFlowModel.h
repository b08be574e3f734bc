#pragma once
// The min-cost flow of one commodity on a network whose totals of supply and
// demand are equal: the linear program of minCostFlow.modra, or with fixed
// costs of the edges the mixed-integer program of minCostFlowFixed.modra,
// solved to the relative gap mipGap. Balancing with dummy nodes and capacities
// of nodes belong to the extended network of the public class MinCostFlow.
#include <cstdint>
#include <string>

#include "base/json.h"
#include "pyCarvanta/nwf/singleFlow.h"

namespace pyCarvanta::nwf {

class MinCostFlowModel : public SingleFlow {
 public:
  // Checks in this order: supplies (the node count), demands, the balance,
  // the base's checks, costs, fixed costs. CarvException on bad input.
  MinCostFlowModel(const base::Json& edges, const base::Json& costs, const base::Json& supplies,
                   const base::Json& demands = nullptr, const base::Json& minCaps = nullptr,
                   const base::Json& maxCaps = nullptr, const base::Json& maxSolvingTime = 10,
                   const base::Json& fixedCosts = nullptr, const base::Json& mipGap = 0.001, Logger* logger = nullptr);

  // Refuses a cycle of negative costs on unlimited edges (CarvException), then
  // runs the model and, with a solution, reads flows and usages.
  void solve() override;

  bool isFixedCosts() const { return isFixedCosts_; }
  // Per edge 1 when it is used: flow above 1e-9, or with a positive fixed cost
  // a use variable that rounds to 1.
  const base::Json& getUsages() const { return usages_; }
  base::Json getVarCosts() const;    // cost rate x flow, summed over the edges
  base::Json getFixedCosts() const;  // fixed cost x usage, summed

  const base::Json& supplies() const { return supplies_; }
  const base::Json& demands() const { return demands_; }
  const base::Json& costs() const { return costs_; }
  const base::Json& fixedCosts() const { return fixedCosts_; }
  // The finite stand-in of unlimited capacities: total supply + total minimal
  // capacity, and with negative costs also the finite maximal capacities.
  base::Json capacityBound() const;
  // Whether no flow of an optimum exceeds that bound: no supply and no minimal capacity is negative.
  bool boundLimitsEveryFlow() const;

 protected:
  struct Nodes {
    base::Json supplies;
    base::Json demands;
    std::int64_t count = 0;
    bool isFixedCosts = false;
  };
  static Nodes checkNodes(const base::Json& supplies, const base::Json& demands, const base::Json& fixedCosts);
  MinCostFlowModel(Nodes nodes, const base::Json& edges, const base::Json& costs, const base::Json& minCaps,
                   const base::Json& maxCaps, const base::Json& maxSolvingTime, const base::Json& fixedCosts,
                   const base::Json& mipGap, Logger* logger);

  void refuseNegativeCycle() const;
  // Usages from the flows and, for edges with a positive fixed cost and no
  // flow, the use variable y.
  void readUsages();

  base::Json supplies_;
  base::Json demands_;
  bool isFixedCosts_ = false;
  base::Json costs_;
  base::Json fixedCosts_;
  base::Json usages_;
};

}  // namespace pyCarvanta::nwf
