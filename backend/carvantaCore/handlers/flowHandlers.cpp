/*
 * Serves five kinds of network-flow items through one sequence. A derived constructor passes a
 * node counter and a factory lambda to FlowHandler, whose constructor checks the edges and the
 * node count, forms the size text and calls the factory. solve() runs the model, then the kind's
 * setResults_ and last the shared nodeResults_, so the kind's keys are written before the shared
 * ones. Item fields go to the models as raw JSON, apart from the time limit, which is capped
 * first; judging their content is left to the models.
 */
#include "carvantaCore/handlers/flowHandlers.h"

#include <algorithm>

#include "carvantaCore/common/exception.h"
#include "pyCarvanta/nwf/maxFlow.h"
#include "pyCarvanta/nwf/minCostFlow.h"
#include "pyCarvanta/nwf/multiCommodityFlow.h"
#include "pyCarvanta/nwf/multiModalFlow.h"
#include "pyCarvanta/nwf/multiStageWlp.h"
#include "pyCarvanta/values.h"

namespace carvantaCore {

using base::Json;
namespace nwf = pyCarvanta::nwf;

namespace {

// The total of a result list: rows count with the sum of their members.
double total(const Json& list) {
  // Only one level of nesting is followed, and entries that are not numbers are skipped: [1, [2,
  // 3], null] gives 6.
  double sum = 0;
  for (const Json& entry : list) {
    if (entry.is_array()) {
      for (const Json& member : entry)
        if (member.is_number()) sum += member.get<double>();
    } else if (entry.is_number()) {
      sum += entry.get<double>();
    }
  }
  return sum;
}

std::string textField(const Json& item, const char* name) {
  const Json value = itemField(item, name);
  return value.is_string() ? value.get<std::string>() : std::string();
}

}  // namespace

// Supplies hold one entry per node, and for several commodities one row per node, so the outer
// size is the count either way: [[1, 2], [0, 0], [0, 0]] gives 3. Anything but an array gives 0.
std::int64_t FlowHandler::supplyCount(const Json& item) {
  const Json supplies = itemField(item, "supplies");
  return supplies.is_array() ? static_cast<std::int64_t>(supplies.size()) : 0;
}

// data_ keeps a copy of the item, as solve() reads the node capacities and the balance from it
// later. The factory runs while the derived object is not yet constructed, so it may use only what
// FlowHandler already offers, such as timeLimit() and modelLogger().
FlowHandler::FlowHandler(const Json& problemData, Logger& logger, const Json& conf, NodeCounter nrOfNodes,
                         const ProblemFactory& createProblem)
    : ProblemHandler(problemData, logger, conf), type_(textField(problemData, "type")), data_(problemData) {
  logger_.debug(type_, "init " + type_);
  const Json edges = itemField(data_, "edges");
  if (!isFilledList(edges)) throw CarvCoreException("no edges are available", 400);
  // The count is checked before the build, so an oversized item is refused without the cost of
  // building its model.
  const std::int64_t n = nrOfNodes(data_);
  checkNrOfNodes_(n);
  size_ = std::to_string(n) + " nodes, " + std::to_string(edges.size()) + " edges";
  try {
    problem_ = createProblem(*this, data_);
  } catch (...) {
    rethrowBuildFailure(std::current_exception());
  }
}

// With a section limit of 60, a requested 120 becomes 60 and 30 stays 30; without a section limit
// 120 stays.
Json FlowHandler::timeLimit(const Json& item) const { return maxSolvingTime_(itemField(item, "maxSolvingTime")); }

void FlowHandler::solve() {
  if (!solveModel(*problem_, type_)) return;
  setResults_(*problem_);
  nodeResults_(*problem_, data_);
}

// Default for the kinds that have no keys of their own, MaxFlowHandler and MultiCommodityHandler.
void FlowHandler::setResults_(const nwf::Extended& p) { results_["flows"] = p.getFlows(); }

// One given node bound, lower or upper, is enough for the node flows to be reported.
void FlowHandler::nodeResults_(const nwf::Extended& p, const Json& d) {
  if (!itemField(d, "nodeMinCaps").is_null() || !itemField(d, "nodeMaxCaps").is_null())
    results_["nodeFlows"] = p.getNodeFlows();
  // A missing balance counts as "exact" and a null one reads as empty text; both end the method
  // here, as only "auto" goes on to the shortages.
  const std::string balance = d.is_object() && d.contains("balance") ? textField(d, "balance") : "exact";
  if (balance != "auto") return;
  // The threshold keeps rounding residues such as 1e-12 from counting as a shortage. Once either
  // side exceeds it, all three keys are written, so unmet demands of zero can stand next to unused
  // supplies.
  if (total(p.getUnusedSupplies()) > 1e-9 || total(p.getUnmetDemands()) > 1e-9) {
    results_["unusedSupplies"] = p.getUnusedSupplies();
    results_["unmetDemands"] = p.getUnmetDemands();
    results_["totalShortageCosts"] = p.getShortageCosts();
  }
}

MinCostFlowHandler::MinCostFlowHandler(const Json& problemData, Logger& logger, const Json& conf)
    : FlowHandler(problemData, logger, conf, &FlowHandler::supplyCount, [](FlowHandler& h, const Json& d) -> Problem {
        // Designated initialisers have to follow the declaration order of the options struct, so a
        // new option goes in at its place there, not simply at the end.
        return std::make_unique<nwf::MinCostFlow>(
            itemField(d, "edges"), itemField(d, "costs"), itemField(d, "supplies"),
            nwf::MinCostFlowOptions{.demands = itemField(d, "demands"),
                                    .minCaps = itemField(d, "minCaps"),
                                    .maxCaps = itemField(d, "maxCaps"),
                                    .maxSolvingTime = h.timeLimit(d),
                                    .fixedCosts = itemField(d, "fixedCosts"),
                                    .mipGap = itemField(d, "mipGap"),
                                    .nodeMinCaps = itemField(d, "nodeMinCaps"),
                                    .nodeMaxCaps = itemField(d, "nodeMaxCaps"),
                                    .balance = itemField(d, "balance"),
                                    .shortageCosts = itemField(d, "shortageCosts"),
                                    .logger = h.modelLogger()});
      }) {}

// The cast is unchecked; it holds because this class's own factory builds a MinCostFlow and
// nothing else.
void MinCostFlowHandler::setResults_(const nwf::Extended& p) {
  const auto& flow = static_cast<const nwf::MinCostFlow&>(p);
  results_["flows"] = flow.getFlows();
  if (!flow.isFixedCosts()) return;
  results_["usages"] = flow.getUsages();
  results_["totalVarCosts"] = flow.getVarCosts();
  results_["totalFixedCosts"] = flow.getFixedCosts();
}

// An integer nrOfNodes in the item wins. Otherwise nodes are numbered from 0, so the largest
// number plus 1 is the count: edges [[0, 1], [1, 3]] give 4, with node 2 counted although no edge
// touches it.
std::int64_t MaxFlowHandler::nrOfNodes(const Json& item) {
  const Json given = itemField(item, "nrOfNodes");
  if (given.is_number_integer()) return pyCarvanta::intValue(given);
  std::int64_t count = 0;
  const Json edges = itemField(item, "edges");
  if (edges.is_array())
    for (const Json& edge : edges) {
      if (!edge.is_array()) continue;
      // A plain + 1 on the largest 64-bit number would overflow, hence satAdd.
      for (const Json& member : edge)
        if (member.is_number_integer()) count = std::max(count, pyCarvanta::satAdd(pyCarvanta::intValue(member), 1));
    }
  return count;
}

// A max-flow item has a source and a sink in place of supplies, so the nodes are counted from the
// edges. The model gets the item's own nrOfNodes, possibly null, and not the count derived for the
// limit check.
MaxFlowHandler::MaxFlowHandler(const Json& problemData, Logger& logger, const Json& conf)
    : FlowHandler(problemData, logger, conf, &MaxFlowHandler::nrOfNodes, [](FlowHandler& h, const Json& d) -> Problem {
        return std::make_unique<nwf::MaxFlow>(itemField(d, "edges"), itemField(d, "source"), itemField(d, "sink"),
                                              itemField(d, "maxCaps"),
                                              nwf::MaxFlowOptions{.minCaps = itemField(d, "minCaps"),
                                                                  .nrOfNodes = itemField(d, "nrOfNodes"),
                                                                  .maxSolvingTime = h.timeLimit(d),
                                                                  .nodeMinCaps = itemField(d, "nodeMinCaps"),
                                                                  .nodeMaxCaps = itemField(d, "nodeMaxCaps"),
                                                                  .logger = h.modelLogger()});
      }) {}

// supplies is a matrix [nodes x commodities] here, and supplyCount counts its rows.
MultiCommodityHandler::MultiCommodityHandler(const Json& problemData, Logger& logger, const Json& conf)
    : FlowHandler(problemData, logger, conf, &FlowHandler::supplyCount, [](FlowHandler& h, const Json& d) -> Problem {
        return std::make_unique<nwf::MultiCommodityFlow>(
            itemField(d, "edges"), itemField(d, "costs"), itemField(d, "supplies"),
            nwf::MultiCommodityFlowOptions{.demands = itemField(d, "demands"),
                                           .minCaps = itemField(d, "minCaps"),
                                           .maxCaps = itemField(d, "maxCaps"),
                                           .capacityFactors = itemField(d, "capacityFactors"),
                                           .maxSolvingTime = h.timeLimit(d),
                                           .nodeMinCaps = itemField(d, "nodeMinCaps"),
                                           .nodeMaxCaps = itemField(d, "nodeMaxCaps"),
                                           .balance = itemField(d, "balance"),
                                           .shortageCosts = itemField(d, "shortageCosts"),
                                           .nodeCapacityFactors = itemField(d, "nodeCapacityFactors"),
                                           .isInteger = itemField(d, "isInteger"),
                                           .mipGap = itemField(d, "mipGap"),
                                           .logger = h.modelLogger()});
      }) {}

// nodeMinCaps is handed over although MultiModalFlow does not support it: the model then refuses
// the item, where leaving it out would ignore the field silently.
MultiModalHandler::MultiModalHandler(const Json& problemData, Logger& logger, const Json& conf)
    : FlowHandler(problemData, logger, conf, &FlowHandler::supplyCount, [](FlowHandler& h, const Json& d) -> Problem {
        return std::make_unique<nwf::MultiModalFlow>(
            itemField(d, "edges"), itemField(d, "costs"), itemField(d, "supplies"),
            nwf::MultiModalFlowOptions{.demands = itemField(d, "demands"),
                                       .fixedCosts = itemField(d, "fixedCosts"),
                                       .minCaps = itemField(d, "minCaps"),
                                       .maxCaps = itemField(d, "maxCaps"),
                                       .mipGap = itemField(d, "mipGap"),
                                       .maxSolvingTime = h.timeLimit(d),
                                       .nodeMinCaps = itemField(d, "nodeMinCaps"),
                                       .nodeMaxCaps = itemField(d, "nodeMaxCaps"),
                                       .balance = itemField(d, "balance"),
                                       .shortageCosts = itemField(d, "shortageCosts"),
                                       .logger = h.modelLogger()});
      }) {}

// Unlike the min-cost kind, usages and the cost split are written without asking for fixed costs.
void MultiModalHandler::setResults_(const nwf::Extended& p) {
  const auto& flow = static_cast<const nwf::MultiModalFlow&>(p);
  results_["flows"] = flow.getFlows();
  results_["usages"] = flow.getUsages();
  results_["totalVarCosts"] = flow.getVarCosts();
  results_["totalFixedCosts"] = flow.getFixedCosts();
}

// Nodes are counted by supplies, so the list needs an entry for every node of every stage, zeros
// included, for the limit to see the whole network: [1, 0] counts 2.
MultiStageWlpHandler::MultiStageWlpHandler(const Json& problemData, Logger& logger, const Json& conf)
    : FlowHandler(problemData, logger, conf, &FlowHandler::supplyCount, [](FlowHandler& h, const Json& d) -> Problem {
        return std::make_unique<nwf::MultiStageWlp>(
            itemField(d, "edges"), itemField(d, "costs"), itemField(d, "supplies"),
            nwf::MultiStageWlpOptions{.demands = itemField(d, "demands"),
                                      .nodeFixedCosts = itemField(d, "nodeFixedCosts"),
                                      .nodeMaxCaps = itemField(d, "nodeMaxCaps"),
                                      .nodeMinCaps = itemField(d, "nodeMinCaps"),
                                      .minCaps = itemField(d, "minCaps"),
                                      .maxCaps = itemField(d, "maxCaps"),
                                      .fixedCosts = itemField(d, "fixedCosts"),
                                      .isSingleSource = itemField(d, "isSingleSource"),
                                      .maxSolvingTime = h.timeLimit(d),
                                      .mipGap = itemField(d, "mipGap"),
                                      .balance = itemField(d, "balance"),
                                      .shortageCosts = itemField(d, "shortageCosts"),
                                      .logger = h.modelLogger()});
      }) {}

// nodeFlows is written here whether or not node capacities are given; if they are, nodeResults_
// assigns the same key once more afterwards.
void MultiStageWlpHandler::setResults_(const nwf::Extended& p) {
  const auto& wlp = static_cast<const nwf::MultiStageWlp&>(p);
  results_["flows"] = wlp.getFlows();
  results_["usages"] = wlp.getUsages();
  results_["openNodes"] = wlp.getOpenNodes();
  results_["nodeFlows"] = wlp.getNodeFlows();
  results_["totalVarCosts"] = wlp.getVarCosts();
  results_["totalFixedCosts"] = wlp.getFixedCosts();
  results_["totalOpeningCosts"] = wlp.getOpeningCosts();
}

}  // namespace carvantaCore
