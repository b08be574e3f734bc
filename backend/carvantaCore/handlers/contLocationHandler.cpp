/*
 * Turns a continuous location item into a p-median or p-centre model, solves it and writes the
 * results. The constructor works in a fixed order: it refuses an item without coordinates, applies
 * the node limit and then builds the model, whose exceptions pass through rethrowBuildFailure. It
 * also works out from the item whether demands may be split, and solve() later uses that flag to
 * decide on the flows. The log adapter is made before the model, because the model writes its
 * progress to it.
 */
#include "carvantaCore/handlers/contLocationHandler.h"

#include <string_view>
#include <utility>

#include "base/text.h"
#include "carvantaCore/common/exception.h"

namespace carvantaCore {

using base::Json;
using pyCarvanta::contLocation::ContLocationOptions;

namespace {

// Only a JSON boolean true counts; null, 1 or the text "true" give false, and the type test in
// front keeps get<bool>() from throwing on them.
bool isTrue(const Json& v) { return v.is_boolean() && v.get<bool>(); }

}  // namespace

// The model package's lines reach the host's log as debug lines under their
// logger's name, stripped of the indentation they carry.
class ContLocationHandler::PackageLog : public Logger {
 public:
  explicit PackageLog(Logger& to) : to_(to) {}
  void debug(std::string_view module, std::string_view message) override { to_.debug(module, base::trim(message)); }
  void info(std::string_view module, std::string_view message) override { to_.debug(module, base::trim(message)); }
  void warning(std::string_view module, std::string_view message) override { to_.debug(module, base::trim(message)); }
  void error(std::string_view module, std::string_view message) override { to_.debug(module, base::trim(message)); }

 private:
  Logger& to_;
};

ContLocationHandler::ContLocationHandler(const Json& d, Logger& logger, const Json& conf)
    : ContLocationHandler(d, logger, conf, false) {}

// problem_ receives a raw pointer to packageLog_, so the adapter has to outlive it. It does, since
// packageLog_ is declared first and members are destroyed in reverse order.
ContLocationHandler::ContLocationHandler(const Json& d, Logger& logger, const Json& conf, bool centre)
    : ProblemHandler(d, logger, conf), packageLog_(std::make_unique<PackageLog>(logger)) {
  const Json type = itemField(d, "type");
  type_ = type.is_string() ? type.get<std::string>() : std::string();
  logger_.debug(type_, "init " + type_);
  const Json coordinates = itemField(d, "coordinates");
  if (!isFilledList(coordinates)) throw CarvCoreException("no coordinates are available", 400);
  // The facilities do not count: the model's memory grows with the customers.
  checkNrOfNodes_(static_cast<std::int64_t>(coordinates.size()));
  size_ = "p=" + base::textOf(itemField(d, "p")) + ", " + std::to_string(coordinates.size()) + " customers";
  // With capacities, a null isSingleSource still counts as split; without capacities the flag
  // stays false whatever isSingleSource says.
  isSplit_ = !itemField(d, "capacities").is_null() && !isTrue(itemField(d, "isSingleSource"));
  try {
    ContLocationOptions options{.isSingleSource = itemField(d, "isSingleSource"),
                                .nrOfStarts = itemField(d, "nrOfStarts"),
                                .mipGap = itemField(d, "mipGap"),
                                .maxSolvingTime = maxSolvingTime_(itemField(d, "maxSolvingTime")),
                                .costFactors = itemField(d, "costFactors"),
                                .isDemandWeighted = itemField(d, "isDemandWeighted"),
                                .settings = pyCarvanta::LocationSettings{.logger = packageLog_.get()}};
    const Json p = itemField(d, "p"), demands = itemField(d, "demands"), capacities = itemField(d, "capacities");
    if (centre)
      problem_ = std::make_unique<pyCarvanta::contLocation::ContPCentre>(p, coordinates, demands, capacities,
                                                                         std::move(options));
    else
      problem_ = std::make_unique<pyCarvanta::contLocation::ContPMedian>(p, coordinates, demands, capacities,
                                                                         std::move(options));
  } catch (...) {
    rethrowBuildFailure(std::current_exception());
  }
}

// Defined here and not in the header, as unique_ptr needs the complete PackageLog to delete it.
ContLocationHandler::~ContLocationHandler() = default;

void ContLocationHandler::solve() {
  // Without a solution no key is written, so results_ stays empty.
  if (!solveModel(*problem_, type_)) return;
  results_["locations"] = problem_->getLocations();
  results_["assignments"] = problem_->getAssignments();
  results_["customerDistances"] = problem_->getCustomerDistances();
  if (isSplit_) results_["flows"] = problem_->getFlows();
}

ContPCentreHandler::ContPCentreHandler(const Json& d, Logger& logger, const Json& conf)
    : ContLocationHandler(d, logger, conf, true) {}

}  // namespace carvantaCore
