#pragma once
// The public multi-commodity flow: several commodities share the capacities of
// the edges and, optionally, of the nodes; with balance "auto" every commodity
// is balanced on its own. Results keep one column per commodity.
#include "base/json.h"
#include "pyCarvanta/logger.h"
#include "pyCarvanta/nwf/extended.h"
#include "pyCarvanta/nwf/multiCommodityModel.h"

namespace pyCarvanta::nwf {

struct MultiCommodityFlowOptions {
  base::Json demands = nullptr;          // [nodes x commodities]; null: 0
  base::Json minCaps = nullptr;          // joint minimal capacity per edge
  base::Json maxCaps = nullptr;          // joint maximal capacity per edge; null or "M": unlimited
  base::Json capacityFactors = nullptr;  // [edges x commodities]; null: 1
  base::Json maxSolvingTime = 60;
  base::Json nodeMinCaps = nullptr;  // joint capacities of the nodes
  base::Json nodeMaxCaps = nullptr;
  base::Json balance = "auto";
  base::Json shortageCosts = nullptr;        // [nodes] or [nodes x commodities]
  base::Json nodeCapacityFactors = nullptr;  // [nodes x commodities]; null: 1
  base::Json isInteger = false;
  base::Json mipGap = 0.001;
  Logger* logger = nullptr;
};

class MultiCommodityFlow : public Extended {
 public:
  // costs [edges x commodities], supplies [nodes x commodities].
  MultiCommodityFlow(const base::Json& edges, const base::Json& costs, const base::Json& supplies,
                     const MultiCommodityFlowOptions& options = {});

  const MultiCommodityModel& inner() const { return *inner_; }

 private:
  MultiCommodityModel* inner_;
};

}  // namespace pyCarvanta::nwf
