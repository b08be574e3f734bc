#pragma once
// The public multi-stage warehouse location: goods flow from the sources over
// one or more stages of warehouses to the customers. A warehouse is a node
// with opening costs above 0; it is split, and its node edge carries its
// capacity and, as fixed cost, its opening costs, so that opening a warehouse
// and using its node edge are one decision. The objective is "variable costs +
// fixed costs of the edges + opening costs (+ shortage costs)".
#include <cstdint>
#include <map>

#include "base/json.h"
#include "pyCarvanta/logger.h"
#include "pyCarvanta/nwf/extended.h"
#include "pyCarvanta/nwf/multiStageModel.h"

namespace pyCarvanta::nwf {

struct MultiStageWlpOptions {
  base::Json demands = nullptr;
  base::Json nodeFixedCosts = nullptr;  // opening costs; above 0: a warehouse
  base::Json nodeMaxCaps = nullptr;     // maximal throughput
  base::Json nodeMinCaps = nullptr;     // minimal throughput of an open warehouse
  base::Json minCaps = nullptr;         // minimal flow of a used edge
  base::Json maxCaps = nullptr;
  base::Json fixedCosts = nullptr;    // of an edge that carries flow
  base::Json isSingleSource = false;  // a node supplied by warehouses gets its goods from one
  base::Json maxSolvingTime = 60;
  base::Json mipGap = 0.001;
  base::Json balance = "auto";
  base::Json shortageCosts = nullptr;
  Logger* logger = nullptr;
};

class MultiStageWlp : public Extended {
 public:
  MultiStageWlp(const base::Json& edges, const base::Json& costs, const base::Json& supplies,
                const MultiStageWlpOptions& options = {});

  // 1 if the caller's edge is used, else 0; empty without a solution.
  base::Json getUsages() const;
  // Per node: 1 for an open warehouse, 0 for a closed one, null for the
  // others; empty without a solution.
  base::Json getOpenNodes() const;
  base::Json getVarCosts() const;      // without shortage costs
  base::Json getFixedCosts() const;    // "fixed costs of the used edges (without the opening costs)"
  base::Json getOpeningCosts() const;  // "opening costs of the open warehouses"

  const MultiStageModel& inner() const { return *inner_; }

 private:
  // Every split node and the position of its node edge.
  std::map<std::int64_t, std::int64_t> nodeEdge_() const;

  base::Json nodeFixedCosts_;
  base::Json costs_;
  base::Json fixed_;
  bool isSingleSource_;
  MultiStageModel* inner_;
};

}  // namespace pyCarvanta::nwf
