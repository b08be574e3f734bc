#include "pyCarvanta/pCentre.h"

namespace pyCarvanta {

detail::AssignmentKind pCentreKind() {
  detail::AssignmentKind kind = pMedianKind();
  kind.fileName = "pCentre.modra";
  kind.loggerName = kPCentreLogger;
  kind.bigMEdges = true;
  return kind;
}

PCentre::PCentre(const base::Json& p, const base::Json& varCosts, const base::Json& supplies,
                 const base::Json& demands, bool isCap, bool isDemandWeighted, const PMedianOptions& options)
    : PMedian(pCentreKind(), p, varCosts, supplies, demands, isCap, isDemandWeighted, options) {}

}  // namespace pyCarvanta
