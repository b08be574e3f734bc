/*
 * Turns a transportation item into a model in the constructor and copies the model's answer into
 * results_ in solve(). The constructor keeps the cost matrix together with a flag that tells
 * whether it was computed, and solve() reads both to decide whether the matrix goes back with the
 * results. The node count is checked before the model is built. The model's options come from the
 * item's fields, while the section adds the solver's log file.
 */
#include "carvantaCore/handlers/tppHandler.h"

#include <string>
#include <tuple>

#include "carvantaCore/common/exception.h"

namespace carvantaCore {

using base::Json;

namespace {
constexpr const char* kModule = "tpp";
}  // namespace

TppHandler::TppHandler(const Json& problemData, Logger& logger, const Json& conf)
    : ProblemHandler(problemData, logger, conf) {
  logger_.debug(kModule, "init tpp");
  std::tie(varCosts_, isCostMatrixCalculated_) = bipartiteMatrix_(problemData, "varCosts");
  const Json supplies = itemField(problemData, "supplies");
  const Json demands = itemField(problemData, "demands");
  // Sources and destinations count together, so 2 supplies and 5 demands need a limit of at least
  // 7.
  checkNrOfNodes_(static_cast<std::int64_t>(supplies.size() + demands.size()));
  size_ = std::to_string(supplies.size()) + "x" + std::to_string(demands.size());
  const Json& logFile = base::memberOrNull(conf_, "solverLogFile");
  try {
    // Designated initialisers have to follow the order in which TppOptions declares its members,
    // so a new option goes in at its declared place. The solving time passes through
    // maxSolvingTime_: an item's 300 under a section's 60 reaches the model as 60.
    problem_ = std::make_unique<pyCarvanta::Tpp>(
        varCosts_, supplies, demands,
        pyCarvanta::TppOptions{.fixedCosts = itemField(problemData, "fixedCosts"),
                               .capacities = itemField(problemData, "capacities"),
                               .minSupplies = itemField(problemData, "minSupplies"),
                               .maxSupplies = itemField(problemData, "maxSupplies"),
                               .minDemands = itemField(problemData, "minDemands"),
                               .maxDemands = itemField(problemData, "maxDemands"),
                               .objSense = itemField(problemData, "objSense"),
                               .isSingleSource = itemField(problemData, "isSingleSource"),
                               .minBlock = itemField(problemData, "minBlock"),
                               .maxBlock = itemField(problemData, "maxBlock"),
                               .sourceNames = itemField(problemData, "sourceNames"),
                               .destinationNames = itemField(problemData, "destinationNames"),
                               .mipGap = itemField(problemData, "mipGap"),
                               .maxSolvingTime = maxSolvingTime_(itemField(problemData, "maxSolvingTime")),
                               .solverLogFile = logFile,
                               .logger = &logger_});
  } catch (...) {
    // Errors of the model's constructor pass through here and reach the caller as
    // CarvCoreException with status 400, which the tests rely on.
    rethrowBuildFailure(std::current_exception());
  }
  logger_.debug(kModule, "init done");
}

void TppHandler::solve() {
  logger_.debug(kModule, "solve");
  // A false result ends the call without a solution, and nothing is written to results_ here.
  if (!runModel([this] { problem_->solve(); })) {
    isSolution_ = false;
    return;
  }
  isSolution_ = problem_->isSolution();
  if (!isSolution_) return;
  setObjVal_(problem_->getObjValue());
  results_["totalCosts"] = problem_->getTotalCosts();
  results_["totalVarCosts"] = problem_->getTotalVarCosts();
  results_["totalFixedCosts"] = problem_->getTotalFixedCosts();
  results_["totalFlow"] = problem_->getTotalFlow();
  results_["flows"] = problem_->getFlows();
  results_["sourceFlows"] = problem_->getSourceFlows();
  results_["destinationFlows"] = problem_->getDestinationFlows();
  const auto [minRate, maxRate] = problem_->getMinMaxCostRate();
  results_["minCostRate"] = minRate;
  results_["maxCostRate"] = maxRate;
  if (isCostMatrixCalculated_) results_["varCosts"] = varCosts_;
}

}  // namespace carvantaCore
