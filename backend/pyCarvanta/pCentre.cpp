/*
 * Turns the p-median model into the p-centre model by swapping parts of its kind, and recomputes
 * the objective value from the shares.
 */
#include "pyCarvanta/pCentre.h"

#include "pyCarvanta/values.h"

namespace pyCarvanta {

detail::AssignmentKind pCentreKind() {
  detail::AssignmentKind kind = pMedianKind();
  kind.fileName = "pCentre.modra";
  kind.loggerName = kPCentreLogger;
  kind.bigMEdges = true;
  return kind;
}

PCentre::PCentre(const base::Json& p, const base::Json& varCosts, const base::Json& supplies, const base::Json& demands,
                 bool isCap, bool isDemandWeighted, const PMedianOptions& options)
    : PMedian(pCentreKind(), p, varCosts, supplies, demands, isCap, isDemandWeighted, options) {}

double PCentre::valueOf(double solverValue) const {
  const auto& shares = getShares();
  const auto& costs = costRows();
  bool any = false;
  double largest = 0;
  for (std::size_t i = 0; i < shares.size(); ++i)
    for (std::size_t j = 0; j < shares[i].size(); ++j) {
      // The comparison is exact: a pair with even a tiny share counts with its full cost, not cost
      // times share.
      if (shares[i][j] == 0) continue;
      // Costs 1 and 8 with demands 10 and 1 give 10 and 8 when weighted, so 10 is the largest.
      const double cost = costs[i][j] * (isDemandWeighted_ == 1 ? realValue(demands()[j]) : 1.0);
      if (!any || cost > largest) largest = cost;
      any = true;
    }
  return any ? largest : solverValue;
}

}  // namespace pyCarvanta
