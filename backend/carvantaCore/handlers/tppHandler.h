#pragma once
// The handler of the problem kind tpp: flows from sources to destinations with
// the transportation model of the model package. The cost rates come with the
// item or are computed from the coordinates of the sources and destinations.
//
// Results (after a solution): totalCosts, totalVarCosts, totalFixedCosts,
// totalFlow, flows, sourceFlows, destinationFlows, minCostRate, maxCostRate,
// and varCosts when the matrix was computed.
#include <memory>

#include "base/json.h"
#include "carvantaCore/handlers/problemHandler.h"
#include "carvantaCore/handlers/routingHandlers.h"
#include "pyCarvanta/Tpp.h"

namespace carvantaCore {

class TppHandler : public ProblemHandler {
 public:
  // Takes or computes the matrix, checks the node limit and builds the model
  // with every option of the item and the section's solverLogFile; refusals
  // are CarvCoreException (400).
  TppHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);

  // A model without solution ends with isSolution() false; a failure of the
  // modelling-language program fails the job with the program's message.
  void solve() override;

  // The model as built, for the tests of what the handler hands to it.
  const pyCarvanta::Tpp& model() const { return *problem_; }

 private:
  base::Json varCosts_;
  bool isCostMatrixCalculated_ = false;
  std::unique_ptr<pyCarvanta::Tpp> problem_;
};

}  // namespace carvantaCore
