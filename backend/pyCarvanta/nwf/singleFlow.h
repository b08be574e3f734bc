#pragma once
// The base of the flow models of one commodity on edges with a minimal and a
// maximal capacity (min-cost flow, max flow, multi-stage warehouse location):
// the checked capacities, the edges that leave each node, the finite bound
// that stands for unlimited capacities in the model data, and the flows x read
// back after a run.
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "pyCarvanta/nwf/modraFlow.h"

namespace pyCarvanta::nwf {

class SingleFlow : public ModraFlow {
 public:
  // The flow of every edge: 0 before a run with a solution, then x of the run.
  const base::Json& getFlows() const override { return flows_; }
  // One value per edge: minimal capacities (numbers), maximal ones (numbers or
  // the unlimited marker).
  const base::Json& minCaps() const { return minCaps_; }
  const base::Json& maxCaps() const { return maxCaps_; }
  // Per node the positions of the edges that leave it, ascending.
  const std::vector<std::vector<std::int64_t>>& out() const { return out_; }
  // The maximal capacities with every unlimited one replaced by bound; when no flow exceeds bound
  // (limitsEveryFlow), every one above it too.
  base::Json capacities_(const base::Json& bound, bool limitsEveryFlow = false) const;

 protected:
  // The base's checks (edges, parallel edges, gap, time), then the shapes of
  // both capacity vectors, then their values.
  SingleFlow(const base::Json& edges, std::int64_t nrOfNodes, std::string modraFile, const base::Json& minCaps,
             const base::Json& maxCaps, const base::Json& maxSolvingTime, const base::Json& mipGap, Logger* logger);

  void readFlows_();

  base::Json minCaps_;
  base::Json maxCaps_;
  std::vector<std::vector<std::int64_t>> out_;
  base::Json flows_;
};

}  // namespace pyCarvanta::nwf
