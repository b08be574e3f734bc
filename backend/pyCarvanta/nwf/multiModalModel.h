#pragma once
// The min-cost flow of one commodity over edges with several modes of
// transport: per edge and mode a cost rate, a fixed cost paid when the mode is
// used, a minimal flow of a used mode and a maximal flow; a mode whose cost is
// absent is unavailable on the edge. The mixed-integer program of
// multimodal.modra, solved to mipGap.
#include <cstdint>
#include <vector>

#include "base/json.h"
#include "pyCarvanta/nwf/modraFlow.h"

namespace pyCarvanta::nwf {

class MultiModalModel : public ModraFlow {
 public:
  // costs, fixedCosts, minCaps, maxCaps [edges x modes]; supplies and demands
  // one per node. CarvException on bad input.
  MultiModalModel(const base::Json& edges, const base::Json& costs, const base::Json& supplies,
                  const base::Json& demands = nullptr, const base::Json& fixedCosts = nullptr,
                  const base::Json& minCaps = nullptr, const base::Json& maxCaps = nullptr,
                  const base::Json& mipGap = 0.001, const base::Json& maxSolvingTime = 60, Logger* logger = nullptr);

  // Refuses a cycle of negative costs on unlimited modes, then runs the model
  // and reads flows and usages.
  void solve() override;
  // "[edges x modes] flows "
  const base::Json& getFlows() const override { return flows_; }
  // "[edges x modes] 1 if the mode is used on the edge "
  const base::Json& getUsages() const { return usages_; }
  base::Json getVarCosts() const;
  base::Json getFixedCosts() const;

  std::int64_t nrOfModes() const { return nrOfModes_; }
  // The matrices as handed to the model file (unavailable modes all 0, the
  // bound in place of unlimited maximal flows).
  const base::Json& costs() const { return costs_; }
  const base::Json& maxCaps() const { return maxCaps_; }
  // The total supply, and with negative costs also the finite maximal flows.
  const base::Json& capacityBound() const { return bound_; }

 private:
  struct Nodes {
    base::Json supplies;
    base::Json demands;
    std::int64_t count = 0;
  };
  static Nodes checkNodes(const base::Json& supplies, const base::Json& demands);
  MultiModalModel(Nodes nodes, const base::Json& edges, const base::Json& costs, const base::Json& fixedCosts,
                  const base::Json& minCaps, const base::Json& maxCaps, const base::Json& mipGap,
                  const base::Json& maxSolvingTime, Logger* logger);

  base::Json supplies_, demands_;
  std::int64_t nrOfModes_ = 0;
  base::Json costs_, fixedCosts_, minCaps_, maxCaps_, bound_, flows_, usages_;
  std::vector<std::vector<bool>> unlimited_;
};

// "Carvanta error: Wrong costs - matrix [edges x modes] expected" unless costs
// is a non-empty list whose first element is a list; the number of modes.
std::int64_t modesOf(const base::Json& costs);

}  // namespace pyCarvanta::nwf
