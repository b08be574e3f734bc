/*
 * Checks the status words against sample lines, and the binary reader against byte strings built
 * in memory, one well formed and others of a wrong size or shape.
 */
#include "modra/solutionReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace modra {
namespace {

TEST(SolutionReaderTest, StatusOfTheFirstLine) {
  struct Case {
    const char* line;
    SolverStatus status;
  };
  // Some lines hold two keywords, or one past the start as in "Integer infeasible", so they pin
  // down the order and the kind of the searches.
  const std::vector<Case> cases = {
      {"Optimal - objective value 24.00000000", SolverStatus::Optimal},
      {"Stopped on time - objective value -5664.00000000", SolverStatus::Stopped},
      {"Stopped on iterations - objective value -5664.00000000", SolverStatus::Stopped},
      {"Stopped on time (no integer solution - continuous used) - objective value -5700",
       SolverStatus::StoppedNoSolution},
      {"Infeasible - objective value 2.00000000", SolverStatus::Infeasible},
      {"Integer infeasible - objective value 0.00000000", SolverStatus::Infeasible},
      {"Unbounded - objective value 0.00000000", SolverStatus::Unbounded},
      {"", SolverStatus::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(statusOfLine(c.line), c.status) << c.line;
}

// The counts go into the header as given, without a check against doubles, so a test can make them
// disagree.
std::string saved(std::int32_t m, std::int32_t n, const std::vector<double>& doubles) {
  std::string bytes(8 + 8 * doubles.size(), '\0');
  std::memcpy(bytes.data(), &m, 4);
  std::memcpy(bytes.data() + 4, &n, 4);
  std::memcpy(bytes.data() + 8, doubles.data(), 8 * doubles.size());
  return bytes;
}

TEST(SolutionReaderTest, ReadsTheSavedSolutionInFullPrecision) {
  // objective, row activity, row dual, two column values, two reduced costs
  SavedSolution s = readSavedSolution(saved(1, 2, {7.5, 3, -0.25, 1.0 / 3, 2, 0, 0.125}), 1, 2);
  EXPECT_EQ(s.rowDual, std::vector<double>{-0.25});
  // Compared exactly: 1.0 / 3 is equal only if all its bits come through.
  EXPECT_EQ(s.columnValue, (std::vector<double>{1.0 / 3, 2}));
  EXPECT_EQ(s.columnDual, (std::vector<double>{0, 0.125}));
}

TEST(SolutionReaderTest, RefusesASavedSolutionOfAnotherSize) {
  // Six doubles make 56 bytes where 64 are due.
  EXPECT_THROW(readSavedSolution(saved(1, 2, {7.5, 3, -0.25, 1, 2, 0}), 1, 2), std::runtime_error);
  // Here the 64 bytes fit, and the swapped counts alone cause the refusal.
  EXPECT_THROW(readSavedSolution(saved(2, 1, {7.5, 3, -0.25, 1, 2, 0, 0}), 1, 2), std::runtime_error);
  // Even a problem of size 0 needs 16 bytes, for the two counts and the objective.
  EXPECT_THROW(readSavedSolution("", 0, 0), std::runtime_error);
}

}  // namespace
}  // namespace modra
