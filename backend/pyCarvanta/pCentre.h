#pragma once
// The p-centre model: open p sources and serve every destination from open
// sources so that the largest cost of a pair in use (weighted by the
// destination's demand when demand-weighted) is least. The data, checks,
// tunings and results of the p-median model; its own model file
// "pCentre.modra" and logger, and its capacitated heuristic never offers a
// pair of cost bigM or more.
#include "pyCarvanta/pMedian.h"

namespace pyCarvanta {

inline constexpr const char* kPCentreLogger = "pyCarvanta.pCentre";

class PCentre : public PMedian {
 public:
  PCentre(const base::Json& p, const base::Json& varCosts, const base::Json& supplies, const base::Json& demands,
          bool isCap, bool isDemandWeighted, const PMedianOptions& options = {});

 private:
  // The largest cost (demand-weighted when so set) of a pair with a share:
  // exactly the value the solver's bound variable approximates.
  double valueOf(double solverValue) const override;
};

detail::AssignmentKind pCentreKind();

}  // namespace pyCarvanta
