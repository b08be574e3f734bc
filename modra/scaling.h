#pragma once
// Row and column factors, exact powers of two, that bring the numbers of a
// problem nearer to 1 for the solver: its simplex works with absolute
// tolerances and fails on coefficients, right-hand sides and bounds of about
// 1e15 and more. Row i is multiplied by 2^row[i]; the solver's column j is the
// problem's divided by 2^column[j], so its matrix entries and cost are
// multiplied by that power and its bounds divided by it. The products are
// exact, so values and duals map back without loss.
#include <optional>
#include <vector>

#include "modra/problem.h"

namespace modra {

struct Scaling {
  std::vector<int> row;
  std::vector<int> column;  // 0 for every integer column: its values stay whole
};

// Factors by geometric means of each row's and column's numbers (the matrix
// entries of the constrained rows, the rows' ends and the columns' bounds
// below 1e15), alternating rows and columns until they settle. The objective
// has no part in them; the data's infinities (1e308) and free rows are left as
// they are.
Scaling balancedScaling(const Problem& problem);

// The problem the solver gets under those factors; none when a nonzero number
// would leave the range of normal doubles.
std::optional<Problem> scaledProblem(const Problem& problem, const Scaling& scaling);

// The problem's column values from the solver's (in place).
void unscaleValues(const Scaling& scaling, std::vector<double>& columnValue);

// The problem's row duals and reduced costs from the solver's (in place).
void unscaleDuals(const Scaling& scaling, std::vector<double>& rowDual, std::vector<double>& columnDual);

}  // namespace modra
