/*
 * Supplies what sets the warehouse-location model apart from the shared AssignmentModel base: a
 * kind record with model file, logger and size limit, and the parameters written for the program.
 */
#include "pyCarvanta/wlp.h"

namespace pyCarvanta {

using base::Json;
using pyModra::ModraParameter;

// 15 destinations make 30 nodes and stay exact; 16 make 32 and go to relax-and-fix.
detail::AssignmentKind wlpKind() {
  return detail::AssignmentKind{.fileName = "Wlp.modra",
                                .loggerName = kWlpLogger,
                                .nodeThreshold = 30,
                                .bigMEdges = true,
                                .tolFactor = 1.5,
                                .appendTolerances = false,
                                .countTriesAfterIncrement = true};
}

Wlp::Wlp(const Json& varCosts, const Json& fixedCosts, const Json& supplies, const Json& demands, bool isCap,
         const WlpOptions& options)
    : AssignmentModel(wlpKind(), varCosts, supplies, demands, isCap, options.isSingleSource, options.mipGap,
                      options.maxSolvingTime, options.settings, &fixedCosts) {}

// F and s are indexed over the sources, d over the destinations; c_ and isRelaxed_ are parameters
// already and pass through as they stand.
std::vector<pyModra::ModraParameterPtr> Wlp::makeParameters() {
  auto F = std::make_shared<ModraParameter>("F", sources_);
  F->setValues(fixedCostsJson_);
  auto s = std::make_shared<ModraParameter>("s", sources_);
  s->setValues(suppliesJson_);
  auto d = std::make_shared<ModraParameter>("d", destinations_);
  d->setValues(demandsJson_);
  return {c_, F, s, d, scalar("isCap", isCap_), isRelaxed_, scalar("isSingleSource", isSingleSource_)};
}

}  // namespace pyCarvanta
