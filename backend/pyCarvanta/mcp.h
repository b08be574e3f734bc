#pragma once
// The maximal covering model: open sources whose fixed costs (1 each unless
// set) stay within the budget maxSrcCost so that the most demand lies within
// the radius of an open source. Runs "Mcp.modra"; a solution that covers no
// demand counts as none.
#include "pyCarvanta/coveringModel.h"

namespace pyCarvanta {

struct McpOptions {
  base::Json mipGap = 0.0;         // a real; above 0 handed to the solver
  base::Json maxSolvingTime = 30;  // an integer: seconds
  LocationSettings settings = {};
};

class Mcp : public detail::CoveringModel {
 public:
  // Checks the matrix, maxSolvingTime, mipGap, demands and maxSrcCost in this
  // order (CarvException).
  Mcp(const base::Json& distCostMatrix, const base::Json& radius, const base::Json& maxSrcCost,
      const base::Json& demands, const McpOptions& options = {});

 private:
  std::vector<pyModra::ModraParameterPtr> moreParameters(const pyModra::ModraSetPtr& destinations) override;
  bool acceptsObjective(double value) const override { return value != 0; }

  base::Json demands_;
  base::Json maxSrcCost_;
};

}  // namespace pyCarvanta
