#pragma once
// The maximal flow from a source node to a sink node under minimal and maximal
// capacities of the edges: the linear program of maxFlow.modra. A flow that a
// path of unlimited edges makes unbounded is refused before anything runs.
#include <cstdint>

#include "base/json.h"
#include "pyCarvanta/nwf/singleFlow.h"

namespace pyCarvanta::nwf {

class MaxFlowModel : public SingleFlow {
 public:
  // nrOfNodes null: the largest node of the edges + 1 (0 without edges).
  // Checks in this order: the edges' shape (without a node count), source,
  // sink, their difference, then the base's checks.
  MaxFlowModel(const base::Json& edges, const base::Json& source, const base::Json& sink, const base::Json& maxCaps,
               const base::Json& minCaps = nullptr, const base::Json& nrOfNodes = nullptr,
               const base::Json& maxSolvingTime = 10, Logger* logger = nullptr);

  // CarvException when the sink can be reached over unlimited edges; else runs
  // the model and reads the flows. getObjValue() is the maximal flow.
  void solve() override;

  std::int64_t source() const { return source_; }
  std::int64_t sink() const { return sink_; }
  // The stand-in of unlimited capacities: the finite maximal capacities plus
  // the minimal capacities.
  base::Json capacityBound() const;

 private:
  struct Ends {
    std::int64_t nrOfNodes = 0;
    std::int64_t source = 0;
    std::int64_t sink = 0;
  };
  static Ends checkEnds(const base::Json& edges, const base::Json& source, const base::Json& sink,
                        const base::Json& nrOfNodes);
  MaxFlowModel(Ends ends, const base::Json& edges, const base::Json& maxCaps, const base::Json& minCaps,
               const base::Json& maxSolvingTime, Logger* logger);

  // "True if the sink can be reached from the source only via edges without
  // capacity limits": a depth-first search over the unlimited edges.
  bool unlimitedPath_() const;

  std::int64_t source_;
  std::int64_t sink_;
};

// The node count of an edge list: its largest integer node + 1, 0 without any.
std::int64_t nodeCountOf(const base::Json& edges);

}  // namespace pyCarvanta::nwf
