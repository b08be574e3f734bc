#pragma once
// What `cbc` leaves after "-solution FILE -saveSolution BINFILE":
// - the text file begins with its status line ("Stopped on time - objective value ...");
// - the binary file holds, in full precision: int rows, int columns, double objective,
//   then row activities, row duals, column values, reduced costs (rows x double each).
// Rows are those of the MPS file (free rows left out), in its order.
#include <string>
#include <string_view>
#include <vector>

namespace modra {

enum class SolverStatus {
  Optimal,            // solved (within the gap for a MIP)
  Stopped,            // stopped early (time limit, interrupt) with a feasible solution
  StoppedNoSolution,  // stopped early without a feasible solution
  Infeasible,
  Unbounded,
  Unknown,
};

// The status of the text file's first line.
SolverStatus statusOfLine(std::string_view line);

struct SavedSolution {
  std::vector<double> rowDual;
  std::vector<double> columnValue;
  std::vector<double> columnDual;
};

// Throws std::runtime_error when the bytes are not a saved solution of that size.
SavedSolution readSavedSolution(std::string_view bytes, std::size_t rows, std::size_t columns);

}  // namespace modra
