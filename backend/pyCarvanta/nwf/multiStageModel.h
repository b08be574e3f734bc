#pragma once
// The inner model of the multi-stage warehouse location problem: "fixed charge
// transshipment problem with single source (wlpMultiStage.modra)". A min-cost
// flow with fixed costs whose used arcs carry between their minimal and
// maximal flow; with isSingleSource every node of ssNodes gets its flow over
// at most one of the arcs ssArcs that end at it.
#include "base/json.h"
#include "pyCarvanta/nwf/minCostFlowModel.h"

namespace pyCarvanta::nwf {

class MultiStageModel : public MinCostFlowModel {
 public:
  // The base's checks in its order; ssNodes absent or empty: [0]; ssArcs
  // absent or empty: the first edge.
  MultiStageModel(const base::Json& edges, const base::Json& costs, const base::Json& supplies,
                  const base::Json& demands, const base::Json& minCaps, const base::Json& maxCaps,
                  const base::Json& fixedCosts, const base::Json& isSingleSource, const base::Json& ssNodes,
                  const base::Json& ssArcs, const base::Json& maxSolvingTime, const base::Json& mipGap,
                  Logger* logger = nullptr);

  void solve() override;

  bool isSingleSource() const { return isSingleSource_; }
  const base::Json& ssNodes() const { return ssNodes_; }
  const base::Json& ssArcs() const { return ssArcs_; }

 private:
  bool isSingleSource_;
  base::Json ssNodes_;
  base::Json ssArcs_;
};

}  // namespace pyCarvanta::nwf
