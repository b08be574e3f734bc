#pragma once
// The warehouse-location model: open sources, each at its fixed cost, and
// serve every destination's demand from open sources at the least total of
// fixed and variable costs (a variable cost is per unit of demand), within the
// supplies when capacitated and with one source per destination when single
// source. Runs the model file "Wlp.modra"; above 30 nodes (twice the number of
// destinations) by relax-and-fix.
#include "pyCarvanta/assignmentModel.h"

namespace pyCarvanta {

inline constexpr const char* kWlpLogger = "pyCarvanta.wlp";

struct WlpOptions {
  base::Json mipGap = 0.0;         // a real; 0.0 chooses the gap by size
  base::Json maxSolvingTime = 10;  // an integer: seconds of the whole solve
  bool isSingleSource = true;
  LocationSettings settings = {};
};

class Wlp : public detail::AssignmentModel {
 public:
  // Checks maxSolvingTime, mipGap, fixedCosts, the matrix, supplies and demands
  // in this order (CarvException); the lengths are the caller's to ensure.
  Wlp(const base::Json& varCosts, const base::Json& fixedCosts, const base::Json& supplies, const base::Json& demands,
      bool isCap, const WlpOptions& options = {});

 private:
  std::vector<pyModra::ModraParameterPtr> makeParameters() override;
};

detail::AssignmentKind wlpKind();

}  // namespace pyCarvanta
