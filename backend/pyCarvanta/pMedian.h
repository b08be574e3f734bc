#pragma once
// The p-median model: open p sources (rows of the cost matrix) and serve every
// destination (column) from open sources at the least total cost, optionally
// weighted by the destinations' demands, within the sources' supplies
// (capacitated) and with one source per destination (single source). Runs the
// model file "pMedian.modra"; above 100 nodes (twice the number of
// destinations) by relax-and-fix.
//
//   PMedian model(2, costs, supplies, demands, false, false, {.maxSolvingTime = 60});
//   model.solve();                 // CarvException " No solution ..." without one
//   model.getActiveSources();      // 0/1 per source
#include "pyCarvanta/assignmentModel.h"

namespace pyCarvanta {

inline constexpr const char* kPMedianLogger = "pyCarvanta.pMedian";

struct PMedianOptions {
  base::Json mipGap = 0.001;       // a real; 0.0 chooses the gap by size
  base::Json maxSolvingTime = 10;  // an integer: seconds of the whole solve
  bool isSingleSource = true;
  LocationSettings settings = {};
};

class PMedian : public detail::AssignmentModel {
 public:
  // Checks maxSolvingTime, mipGap, the matrix, supplies and demands in this
  // order (CarvException); p and the lengths are the caller's to ensure.
  PMedian(const base::Json& p, const base::Json& varCosts, const base::Json& supplies, const base::Json& demands,
          bool isCap, bool isDemandWeighted, const PMedianOptions& options = {});

 protected:
  // A model with the data of the p-median model and another file and logger.
  PMedian(detail::AssignmentKind kind, const base::Json& p, const base::Json& varCosts, const base::Json& supplies,
          const base::Json& demands, bool isCap, bool isDemandWeighted, const PMedianOptions& options);

 private:
  std::vector<pyModra::ModraParameterPtr> makeParameters() override;

  base::Json p_;

 protected:
  int isDemandWeighted_ = 0;
};

// The kind of the p-median model (file, logger, tunings).
detail::AssignmentKind pMedianKind();

}  // namespace pyCarvanta
