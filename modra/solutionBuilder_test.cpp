/*
 * Checks buildSolutionFile on one small problem with a hand-made solver result, with and without
 * duals, relaxed and under display directives. No solver runs, so the expected numbers follow by
 * hand from sample() and result().
 */
#include "modra/solutionBuilder.h"

#include <gtest/gtest.h>

namespace modra {
namespace {

// min 2 x[1] + 3 x[2] + y + 10 with y integer; rows: cap (x[1] + x[2] <= 4),
// free row f (x[1] - y).
Problem sample(bool maximize = false) {
  Problem p;
  p.objectiveName = "cost";
  p.maximize = maximize;
  p.objectiveConstant = 10;
  p.columns = {{"x[1]", 'C', 0, kInfinity, 2}, {"x[2]", 'C', 0, kInfinity, 3}, {"y", 'I', 0, 9, 1}};
  p.rows = {{"cap", RowType::Upper, -kInfinity, 4}, {"f", RowType::Free, -kInfinity, kInfinity}};
  // By column: x[1] has entries 0 and 1, x[2] entry 2 and y entry 3, so x[1] stands in both rows,
  // x[2] in cap and y in f.
  p.columnStart = {0, 2, 3, 4};
  p.rowIndex = {0, 1, 0, 1};
  p.value = {1, 1, 1, -1};
  return p;
}

// The duals are filled in either way, so hasDuals alone decides whether marginals appear.
SolveResult result(bool duals) {
  SolveResult r;
  r.status = SolverStatus::Optimal;
  r.hasSolution = true;
  r.hasDuals = duals;
  r.solverName = "CBC";
  r.solverMsg = "Optimal solution found";
  // The value of y is slightly off a whole number, so that rounded and unrounded results can be
  // told apart.
  r.columnValue = {1.5, 0, 2.0000001};
  r.columnDual = {0, 1, 0};
  r.rowDual = {-0.5, 0};
  return r;
}

TEST(SolutionBuilderTest, ComputesObjectiveAndActivitiesAndRoundsIntegers) {
  SolutionFile f = buildSolutionFile(sample(), result(false), {"m.modra", false, {}});
  EXPECT_EQ(f.nrOfVariables, 3u);
  EXPECT_EQ(f.nrOfConstraints, 2u);
  EXPECT_EQ(f.objectiveSense, "minimize");
  EXPECT_EQ(f.varDisplayOptions, "all");
  ASSERT_TRUE(f.solution);
  EXPECT_EQ(f.solution->status, "optimal");
  // The rounded y counts: 3 + 0 + 2 + 10 = 15, where the unrounded one would give 15.0000001.
  EXPECT_DOUBLE_EQ(f.solution->value, 2 * 1.5 + 2 + 10);
  ASSERT_EQ(f.solution->variables.size(), 3u);
  EXPECT_EQ(f.solution->variables[2].activity, 2);
  EXPECT_EQ(f.solution->variables[2].type, 'I');
  EXPECT_FALSE(f.solution->variables[0].marginal);  // a MIP has no marginals
  ASSERT_EQ(f.solution->constraints.size(), 2u);
  EXPECT_DOUBLE_EQ(f.solution->constraints[0].activity, 1.5);
  EXPECT_EQ(f.solution->constraints[0].type, 'L');
  EXPECT_DOUBLE_EQ(f.solution->constraints[1].activity, 1.5 - 2);
  EXPECT_EQ(f.solution->constraints[1].type, 'N');
}

TEST(SolutionBuilderTest, LinearProgramsCarryMarginalsAndRelaxedColumnsAreContinuous) {
  SolutionFile f = buildSolutionFile(sample(), result(true), {"m.modra", true, {}});
  ASSERT_TRUE(f.solution);
  EXPECT_DOUBLE_EQ(f.solution->variables[2].activity, 2.0000001);
  EXPECT_EQ(f.solution->variables[2].type, 'C');
  EXPECT_EQ(f.solution->variables[1].marginal, 1.0);
  EXPECT_EQ(f.solution->constraints[0].marginal, -0.5);
  // A dual of 0 must arrive as a marginal of 0, not as a missing one.
  EXPECT_EQ(f.solution->constraints[1].marginal, 0.0);
}

TEST(SolutionBuilderTest, DisplayDirectivesChooseTheElements) {
  // The name x covers x[1] and x[2]; cap sits in the same map but must not show up in the
  // variables' options.
  SolutionFile f = buildSolutionFile(sample(), result(false), {"m.modra", false, {{"x", true}, {"cap", false}}});
  EXPECT_EQ(f.varDisplayOptions, "x nonZeros");
  EXPECT_EQ(f.conDisplayOptions, "cap");
  ASSERT_TRUE(f.solution);
  ASSERT_EQ(f.solution->variables.size(), 1u);  // x[2] is 0, y is not named
  EXPECT_EQ(f.solution->variables[0].name, "x[1]");
  EXPECT_EQ(f.solution->variables[0].idx, 0u);
  ASSERT_EQ(f.solution->constraints.size(), 1u);
  EXPECT_EQ(f.solution->constraints[0].name, "cap");
}

TEST(SolutionBuilderTest, NoSolutionKeepsTheGeneralEntries) {
  // hasSolution keeps its default, so building stops after the general entries and the absent
  // column values are not read.
  SolveResult r;
  r.status = SolverStatus::Infeasible;
  r.solverName = "CLP";
  r.solverMsg = "Problem is infeasible";
  SolutionFile f = buildSolutionFile(sample(true), r, {"m.modra", false, {}});
  EXPECT_FALSE(f.solution);
  EXPECT_EQ(f.objectiveSense, "maximize");
  EXPECT_EQ(f.solverMsg, "Problem is infeasible");
}

}  // namespace
}  // namespace modra
