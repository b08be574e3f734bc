#pragma once
// The min-cost flow of several commodities that share the capacities of the
// edges: one unit of commodity k on edge e takes capacityFactors[e][k] of the
// edge's joint capacity. The linear program of multiCommodity.modra, or with
// isInteger the mixed-integer program of integer flows solved to mipGap.
#include <cstdint>
#include <vector>

#include "base/json.h"
#include "pyCarvanta/nwf/modraFlow.h"

namespace pyCarvanta::nwf {

class MultiCommodityModel : public ModraFlow {
 public:
  // supplies, demands [nodes x K]; costs, capacityFactors [edges x K];
  // minCaps, maxCaps one joint capacity per edge. CarvException on bad input.
  MultiCommodityModel(const base::Json& edges, const base::Json& costs, const base::Json& supplies,
                      const base::Json& demands = nullptr, const base::Json& minCaps = nullptr,
                      const base::Json& maxCaps = nullptr, const base::Json& capacityFactors = nullptr,
                      const base::Json& maxSolvingTime = 60, const base::Json& isInteger = false,
                      const base::Json& mipGap = 0.001, Logger* logger = nullptr);

  // Refuses a cycle of negative costs of one commodity on unlimited edges,
  // then runs the model and reads the flows.
  void solve() override;
  // [edges x K] flows; K zeros per edge until a run with a solution.
  const base::Json& getFlows() const override { return flows_; }

  // [edges x K] largest flow of each commodity on each edge; null, "M" or a
  // null row: unlimited (the default of every edge).
  void limitCommodities(const base::Json& caps) { commodityCaps_ = caps; }

  std::int64_t nrOfCommodities() const { return nrOfCommodities_; }
  bool isInteger() const { return isInteger_; }
  // The joint maximal capacities, the bound in place of unlimited ones.
  const base::Json& maxCaps() const { return maxCaps_; }
  // (sum of every edge's largest factor) x total supply + 1.
  const base::Json& capacityBound() const { return bound_; }

 private:
  struct Shape {
    std::int64_t nodes = 0;
    std::int64_t commodities = 0;
  };
  static Shape checkShape(const base::Json& supplies);
  MultiCommodityModel(Shape shape, const base::Json& edges, const base::Json& costs, const base::Json& supplies,
                      const base::Json& demands, const base::Json& minCaps, const base::Json& maxCaps,
                      const base::Json& capacityFactors, const base::Json& maxSolvingTime, const base::Json& isInteger,
                      const base::Json& mipGap, Logger* logger);

  std::int64_t nrOfCommodities_;
  bool isInteger_;
  base::Json supplies_, demands_, costs_, capacityFactors_, minCaps_, maxCaps_, bound_, flows_;
  base::Json commodityCaps_;
  std::vector<bool> unlimited_;
};

}  // namespace pyCarvanta::nwf
