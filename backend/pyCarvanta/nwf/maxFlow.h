#pragma once
// The public max flow: "maximal flow from source to sink (maxFlow.modra)",
// with minimal and maximal capacities of the edges and optionally of the
// nodes (which also apply to the source and the sink). Results refer to the
// caller's edges and nodes; the node flow of the source is the maximal flow.
#include <cstdint>

#include "base/json.h"
#include "pyCarvanta/logger.h"
#include "pyCarvanta/nwf/extended.h"
#include "pyCarvanta/nwf/maxFlowModel.h"

namespace pyCarvanta::nwf {

struct MaxFlowOptions {
  base::Json minCaps = nullptr;      // null: 0 for every edge
  base::Json nrOfNodes = nullptr;    // null: the largest node of the edges + 1
  base::Json maxSolvingTime = 10;    // seconds, an integer
  base::Json nodeMinCaps = nullptr;  // minimal throughput of every node
  base::Json nodeMaxCaps = nullptr;  // maximal throughput of every node
  Logger* logger = nullptr;
};

class MaxFlow : public Extended {
 public:
  // maxCaps: one per edge (a number or unlimited), or null for all unlimited.
  MaxFlow(const base::Json& edges, const base::Json& source, const base::Json& sink, const base::Json& maxCaps,
          const MaxFlowOptions& options = {});

  // CarvException when the flow is unbounded; after a solution the source's
  // node flow is the maximal flow.
  void solve() override;

  const MaxFlowModel& inner() const { return *inner_; }

 private:
  std::int64_t source_;
  MaxFlowModel* inner_;
};

}  // namespace pyCarvanta::nwf
