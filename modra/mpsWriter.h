#pragma once
// The problem as a free-format MPS file for the solver. Rows are named R<i> and
// columns C<j> (0-based), so any element name is safe; a maximisation is written
// as the minimisation of the negated objective, and the objective constant is left
// to the caller.
#include <filesystem>
#include <string>

#include "modra/problem.h"

namespace modra {

// relax: write every column as continuous; objectiveExponent: the objective
// coefficients are written multiplied by 2 to that power (exact, barring
// underflow). Throws std::runtime_error when the file cannot be written.
void writeMps(const Problem& problem, bool relax, const std::filesystem::path& path, int objectiveExponent = 0);

std::string mpsText(const Problem& problem, bool relax, int objectiveExponent = 0);

}  // namespace modra
