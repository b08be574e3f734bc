/*
 * Supplies the p-median model's kind and its parameters to the assignment base. Both constructors
 * end in the one that takes a kind, which is how a derived model brings its own file and logger.
 * The base receives the matrix, supplies and demands; p and the weighting flag stay here until
 * makeParameters hands them over.
 */
#include "pyCarvanta/pMedian.h"

namespace pyCarvanta {

using base::Json;
using pyModra::ModraParameter;

// pCentreKind starts from a copy of this, so a tuning changed here changes that model too unless
// it overrides the field.
detail::AssignmentKind pMedianKind() {
  return detail::AssignmentKind{.fileName = "pMedian.modra",
                                .loggerName = kPMedianLogger,
                                .nodeThreshold = 100,
                                .bigMEdges = false,
                                .tolFactor = 1.25,
                                .appendTolerances = true,
                                .countTriesAfterIncrement = false};
}

PMedian::PMedian(const Json& p, const Json& varCosts, const Json& supplies, const Json& demands, bool isCap,
                 bool isDemandWeighted, const PMedianOptions& options)
    : PMedian(pMedianKind(), p, varCosts, supplies, demands, isCap, isDemandWeighted, options) {}

// p_ and isDemandWeighted_ are set only after the base constructor has finished, so nothing that
// runs inside it may depend on them.
PMedian::PMedian(detail::AssignmentKind kind, const Json& p, const Json& varCosts, const Json& supplies,
                 const Json& demands, bool isCap, bool isDemandWeighted, const PMedianOptions& options)
    : AssignmentModel(std::move(kind), varCosts, supplies, demands, isCap, options.isSingleSource, options.mipGap,
                      options.maxSolvingTime, options.settings),
      p_(p),
      isDemandWeighted_(isDemandWeighted ? 1 : 0) {}

std::vector<pyModra::ModraParameterPtr> PMedian::makeParameters() {
  auto s = std::make_shared<ModraParameter>("s", sources_);
  s->setValues(suppliesJson_);
  auto d = std::make_shared<ModraParameter>("d", destinations_);
  d->setValues(demandsJson_);
  return {c_,
          scalar("p", p_),
          s,
          d,
          scalar("isCap", isCap_),
          scalar("isDemandWeighted", isDemandWeighted_),
          isRelaxed_,
          scalar("isSingleSource", isSingleSource_)};
}

}  // namespace pyCarvanta
