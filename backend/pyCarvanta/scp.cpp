/*
 * Builds a covering model on "Scp.modra", deriving the covering from radius after the base is
 * constructed.
 */
#include "pyCarvanta/scp.h"

namespace pyCarvanta {

Scp::Scp(const base::Json& distCostMatrix, const base::Json& radius, const ScpOptions& options)
    : CoveringModel("Scp.modra", distCostMatrix, options.mipGap, options.maxSolvingTime, options.settings, 0) {
  makeCovering(radius);
}

}  // namespace pyCarvanta
