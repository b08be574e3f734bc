#pragma once
// The public max flow: "maximal flow from source to sink (maxFlow.modra)",
// with minimal and maximal capacities of the edges and optionally of the
// nodes (which also apply to the source and the sink). Results refer to the
// caller's edges and nodes; the node flow of the source is the maximal flow.
//
// Without node capacities the model is built on the nodes that occur (the
// ends of the edges, the source and the sink), numbered in the caller's order:
// node numbers far apart, such as 0 and 3000000000, cost nothing. When every
// node 0 .. nrOfNodes - 1 occurs, that numbering is the caller's own.
#include <cstdint>
#include <vector>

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
  // One value per caller's node 0 .. nrOfNodes() - 1 (0 for a node that occurs
  // in no edge and is neither source nor sink).
  base::Json getNodeFlows() const override;
  base::Json getUnusedSupplies() const override;
  base::Json getUnmetDemands() const override;

  // The caller's node count: given, or the largest node of the edges + 1.
  std::int64_t nrOfNodes() const { return nrOfNodes_; }
  const MaxFlowModel& inner() const { return *inner_; }

 private:
  // The rows of the model's nodes as one value per caller's node.
  base::Json callerNodes_(base::Json values) const;

  std::int64_t nrOfNodes_ = 0;
  // The caller's node of each node of the model; empty when both are the same.
  std::vector<std::int64_t> nodes_;
  std::int64_t sourceRow_ = 0;
  MaxFlowModel* inner_;
};

}  // namespace pyCarvanta::nwf
