#pragma once
// The public multi-modal flow: one commodity over edges with several modes of
// transport and fixed costs per used mode, with optional maximal capacities of
// the nodes and balance "auto". Flows and usages per caller's edge and mode;
// throughput, unused supply and unmet demand per caller's node. An added edge
// of the extended network is carried by mode 0 alone.
#include "base/json.h"
#include "pyCarvanta/logger.h"
#include "pyCarvanta/nwf/extended.h"
#include "pyCarvanta/nwf/multiModalModel.h"

namespace pyCarvanta::nwf {

struct MultiModalFlowOptions {
  base::Json demands = nullptr;
  base::Json fixedCosts = nullptr;  // [edges x modes]; null: 0
  base::Json minCaps = nullptr;     // [edges x modes] minimal flow of a used mode; null: 0
  base::Json maxCaps = nullptr;     // [edges x modes]; null: unlimited
  base::Json mipGap = 0.001;
  base::Json maxSolvingTime = 60;
  base::Json nodeMinCaps = nullptr;  // not supported: only absent, empty or zeros
  base::Json nodeMaxCaps = nullptr;
  base::Json balance = "auto";
  base::Json shortageCosts = nullptr;
  Logger* logger = nullptr;
};

class MultiModalFlow : public Extended {
 public:
  // costs [edges x modes], a null cost: the mode is not available on the edge.
  MultiModalFlow(const base::Json& edges, const base::Json& costs, const base::Json& supplies,
                 const MultiModalFlowOptions& options = {});

  void solve() override;
  // "[edges x modes] flows "; empty without a solution.
  base::Json getFlows() const override;
  // "[edges x modes] 1 if the mode is used on the edge "; zeros without a solution.
  base::Json getUsages() const;
  // Cost rate x flow over the caller's edges and their available modes.
  base::Json getVarCosts() const;
  base::Json getFixedCosts() const { return inner_->getFixedCosts(); }

  const MultiModalModel& inner() const { return *inner_; }

 private:
  base::Json costs_;
  base::Json modeFlows_ = base::Json::array();
  MultiModalModel* inner_;
};

}  // namespace pyCarvanta::nwf
