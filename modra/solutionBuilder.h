#pragma once
// The contents of the solution file from the problem and the solver's result:
// the display directives choose the elements, activities are computed from the
// column values, integer activities are rounded.
#include <map>
#include <string>

#include "modra/problem.h"
#include "modra/resultFiles.h"
#include "modra/solver.h"

namespace modra {

struct SolutionContext {
  std::string instanceName;
  bool relaxed = false;
  std::map<std::string, bool> display;  // name -> nonzero only; empty: everything
};

SolutionFile buildSolutionFile(const Problem& problem, const SolveResult& result, const SolutionContext& context);

}  // namespace modra
