#pragma once
// The handlers of the continuous location kinds contpmedian and contpcentre.
// They need no matrix: the models compute great-circle distances from the
// customers' coordinates. Results after a solution, facilities and customers
// 0-based in the item's order: locations ([lat, lon] per facility),
// assignments (per customer the facility with the largest flow, -1 for none),
// customerDistances (km to the farthest supplying facility) and, when demands
// may be split (capacities given and isSingleSource not true), flows
// [facilities x customers].
#include <memory>
#include <string>

#include "base/json.h"
#include "carvantaCore/handlers/problemHandler.h"
#include "pyCarvanta/contLocation/contLocation.h"

namespace carvantaCore {

class ContLocationHandler : public ProblemHandler {
 public:
  ContLocationHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);
  ~ContLocationHandler() override;

  // A model without solution ends with isSolution() false; its refusals and
  // the failures of its inner models fail the job (400).
  void solve() override;

  // The model as built, for tests of what the handler hands to it.
  const pyCarvanta::contLocation::ContLocation& model() const { return *problem_; }

 protected:
  ContLocationHandler(const base::Json& problemData, Logger& logger, const base::Json& conf, bool centre);

 private:
  class PackageLog;

  std::string type_;
  bool isSplit_ = false;
  std::unique_ptr<PackageLog> packageLog_;
  std::unique_ptr<pyCarvanta::contLocation::ContLocation> problem_;
};

class ContPCentreHandler : public ContLocationHandler {
 public:
  ContPCentreHandler(const base::Json& problemData, Logger& logger, const base::Json& conf);
};

}  // namespace carvantaCore
