#pragma once
// The handlers of the discrete location and covering kinds: wlp, pmedian,
// pcentre (the assignment family) and scp, mcp (the covering family). Each
// works on a matrix [sources x destinations], from the item's field or
// computed from its source and destination coordinates.
//
// Results after a solution, all indices 0-based (-1: none):
//   assignment family: activeSources, assignments, shares (to 9 places);
//   covering family: activeSources, coveringSources, assignments;
// then the matrix under the item field's name when it was computed.
#include <memory>
#include <string>

#include "base/json.h"
#include "carvantaCore/handlers/problemHandler.h"
#include "carvantaCore/handlers/routingHandlers.h"
#include "pyCarvanta/assignmentModel.h"
#include "pyCarvanta/coveringModel.h"

namespace carvantaCore {

class LocationHandler : public ProblemHandler {
 public:
  // A model without solution ends with isSolution() false; a failure of the
  // modelling-language program fails the job with the program's message.
  void solve() override;

  // The model as built, for tests of what the handler hands to it.
  const pyCarvanta::detail::AssignmentModel* assignmentModel() const { return assignment_.get(); }
  const pyCarvanta::detail::CoveringModel* coveringModel() const { return covering_.get(); }

 protected:
  // Takes or computes the matrix and checks its shape and the node limit
  // (CarvCoreException, 400). The subclass then builds its model with build().
  LocationHandler(const base::Json& problemData, Logger& logger, const base::Json& conf, std::string matrixField);

  // Runs make() to build the model: a refusal of the model's checks becomes
  // CarvCoreException (400) with its text.
  template <typename Make>
  void build(Make make) {
    try {
      make();
    } catch (...) {
      rethrowBuildFailure(std::current_exception());
    }
    logger_.debug(type_, "init done");
  }

  // What every model gets beside its data.
  pyCarvanta::LocationSettings settings() { return pyCarvanta::LocationSettings{.logger = &logger_}; }

  std::string type_;
  std::string matrixField_;
  base::Json matrix_;
  bool isMatrixCalculated_ = false;
  std::int64_t nrOfSources_ = 0;
  std::int64_t nrOfDestinations_ = 0;
  std::unique_ptr<pyCarvanta::detail::AssignmentModel> assignment_;
  std::unique_ptr<pyCarvanta::detail::CoveringModel> covering_;

 private:
  void assignmentResults();
  void coveringResults();
};

class WlpHandler : public LocationHandler {
 public:
  WlpHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);
};

class PMedianHandler : public LocationHandler {
 public:
  PMedianHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);

 protected:
  // centre: the p-centre model instead of the p-median model.
  PMedianHandler(const base::Json& problemData, Logger& logger, const base::Json& conf, bool centre);
};

class PCentreHandler : public PMedianHandler {
 public:
  PCentreHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);
};

class ScpHandler : public LocationHandler {
 public:
  ScpHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);
};

class McpHandler : public LocationHandler {
 public:
  McpHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);
};

}  // namespace carvantaCore
