/*
 * Adds demands and a cost budget to the shared covering model, which receives both through
 * moreParameters as "d", indexed by destination, and the scalar "p".
 */
#include "pyCarvanta/mcp.h"

#include "pyCarvanta/tools.h"

namespace pyCarvanta {

using pyModra::ModraParameter;

Mcp::Mcp(const base::Json& distCostMatrix, const base::Json& radius, const base::Json& maxSrcCost,
         const base::Json& demands, const McpOptions& options)
    : CoveringModel("Mcp.modra", distCostMatrix, options.mipGap, options.maxSolvingTime, options.settings, -1) {
  // The base constructor has already run its checks, so faulty demands are reported before a
  // faulty maxSrcCost.
  demands_ = setNumVector(demands);
  maxSrcCost_ = setNum(maxSrcCost);
  makeCovering(radius);
}

std::vector<pyModra::ModraParameterPtr> Mcp::moreParameters(const pyModra::ModraSetPtr& destinations) {
  auto d = std::make_shared<ModraParameter>("d", destinations);
  d->setValues(demands_);
  auto p = std::make_shared<ModraParameter>("p");
  p->setValues(maxSrcCost_);
  return {d, p};
}

}  // namespace pyCarvanta
