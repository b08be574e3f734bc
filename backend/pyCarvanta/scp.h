#pragma once
// The set-covering model: open sources at least total fixed cost so that every
// destination lies within the radius of an open source. Runs "Scp.modra".
#include "pyCarvanta/coveringModel.h"

namespace pyCarvanta {

struct ScpOptions {
  base::Json mipGap = 0.0;         // a real; above 0 handed to the solver
  base::Json maxSolvingTime = 10;  // an integer: seconds
  LocationSettings settings = {};
};

class Scp : public detail::CoveringModel {
 public:
  // Checks the matrix, maxSolvingTime and mipGap (CarvException).
  Scp(const base::Json& distCostMatrix, const base::Json& radius, const ScpOptions& options = {});
};

}  // namespace pyCarvanta
