#pragma once
// The handlers of the network-flow kinds: mincostflow (which also serves the
// shortest paths of scenarios), maxflow, multicommodity, multimodal and
// multistagewlp. The base checks the edges and the size, builds the kind's
// public flow class, solves it and writes the flows and the per-node results;
// each kind says how its flow class is built and which further results it reads.
//
// Results, keys in this order: "flows" (one entry per item edge, a row for
// several commodities or modes), the kind's own keys, "nodeFlows" when node
// capacities are given, and "unusedSupplies", "unmetDemands" and
// "totalShortageCosts" when balance "auto" left supply or demand over.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/json.h"
#include "carvantaCore/handlers/problemHandler.h"
#include "carvantaCore/handlers/routingHandlers.h"
#include "pyCarvanta/nwf/extended.h"

namespace carvantaCore {

class FlowHandler : public ProblemHandler {
 public:
  using Problem = std::unique_ptr<pyCarvanta::nwf::Extended>;
  using NodeCounter = std::int64_t (*)(const base::Json& item);
  using ProblemFactory = std::function<Problem(FlowHandler& handler, const base::Json& item)>;

  void solve() override;

  // The item's time limit capped by the section's maxSolvingTime.
  base::Json timeLimit(const base::Json& item) const;
  Logger* modelLogger() { return &logger_; }
  const pyCarvanta::nwf::Extended& problem() const { return *problem_; }

  // The base's node count: the number of supplies.
  static std::int64_t supplyCount(const base::Json& item);

 protected:
  // Refuses an item without edges ("no edges are available") and more nodes
  // than the section allows, sets the size text and builds the problem; a
  // model's refusal becomes CarvCoreException (400).
  FlowHandler(const base::Json& problemData, Logger& logger, const base::Json& conf, NodeCounter nrOfNodes,
              const ProblemFactory& createProblem);

  // After a solution: "flows" and the kind's own keys.
  virtual void setResults_(const pyCarvanta::nwf::Extended& p);

 private:
  void nodeResults_(const pyCarvanta::nwf::Extended& p, const base::Json& d);

  std::string type_;
  base::Json data_;
  Problem problem_;
};

class MinCostFlowHandler : public FlowHandler {
 public:
  MinCostFlowHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);

 protected:
  // "flows", then with fixed costs "usages", "totalVarCosts", "totalFixedCosts".
  void setResults_(const pyCarvanta::nwf::Extended& p) override;
};

class MaxFlowHandler : public FlowHandler {
 public:
  MaxFlowHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);

  // nrOfNodes of the item, or the largest integer node of its edges + 1.
  static std::int64_t nrOfNodes(const base::Json& item);
};

// Several commodities share the capacities: "flows" [edges x commodities].
class MultiCommodityHandler : public FlowHandler {
 public:
  MultiCommodityHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);
};

// Several modes per edge: "flows" and "usages" [edges x modes],
// "totalVarCosts", "totalFixedCosts".
class MultiModalHandler : public FlowHandler {
 public:
  MultiModalHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);

 protected:
  void setResults_(const pyCarvanta::nwf::Extended& p) override;
};

// Multi-stage warehouse location: "flows", "usages", "openNodes",
// "nodeFlows", "totalVarCosts", "totalFixedCosts", "totalOpeningCosts".
class MultiStageWlpHandler : public FlowHandler {
 public:
  MultiStageWlpHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);

 protected:
  void setResults_(const pyCarvanta::nwf::Extended& p) override;
};

}  // namespace carvantaCore
