#include "modra/solver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/paths.h"

namespace modra {
namespace {

namespace fs = std::filesystem;

// min x + 2y  s.t.  c: x + y >= 3 (y integer when mip), x <= 2
Problem sample(bool mip) {
  Problem p;
  p.objectiveName = "z";
  p.columns = {{"x", 'C', 0, 2, 1}, {"y", mip ? 'I' : 'C', 0, kInfinity, 2}};
  p.rows = {{"c", RowType::Lower, 3, kInfinity}};
  p.columnStart = {0, 1, 2};
  p.rowIndex = {0, 0};
  p.value = {1, 1};
  return p;
}

class SolverTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = base::makeTempDir("modra_test_"); }
  void TearDown() override { fs::remove_all(dir_); }
  SolveSetup setup(const std::string& program, bool primal = false) {
    return {program, dir_, false, {}, nullptr, nullptr, std::nullopt, primal};
  }
  fs::path dir_;
};

TEST_F(SolverTest, CbcArgumentsCarryTheLimitAndTheGap) {
  SolverSettings s{2.5, 1e-05, std::nullopt, {}};
  std::vector<std::string> expected{"/usr/bin/cbc", "/r/p.mps",  "-sec",     "2.5",           "-ratioGap", "1e-05",
                                    "-solve",       "-solution", "/r/s.txt", "-saveSolution", "/r/v.bin"};
  EXPECT_EQ(cbcArguments("/usr/bin/cbc", "/r/p.mps", "/r/s.txt", "/r/v.bin", s), expected);
  expected[6] = "-primalS";
  EXPECT_EQ(cbcArguments("/usr/bin/cbc", "/r/p.mps", "/r/s.txt", "/r/v.bin", s, true, true), expected);
  expected[6] = "-solve";
  expected.insert(expected.begin() + 6, "-dualS");  // a large mixed-integer problem starts from its linear optimum
  EXPECT_EQ(cbcArguments("/usr/bin/cbc", "/r/p.mps", "/r/s.txt", "/r/v.bin", s, true, false, true), expected);
  expected.insert(expected.begin() + 6, {"-basisI", "/r/b.bas"});  // from the basis of the linear first step
  EXPECT_EQ(cbcArguments("/usr/bin/cbc", "/r/p.mps", "/r/s.txt", "/r/v.bin", s, true, false, true, "/r/b.bas"),
            expected);
  // the cut generators a model leaves off, before the search
  s.cutsOff = {"gomory", "zeroHalf"};
  expected.insert(expected.begin() + 6, {"-gomoryCuts", "off", "-zeroHalfCuts", "off"});
  EXPECT_EQ(cbcArguments("/usr/bin/cbc", "/r/p.mps", "/r/s.txt", "/r/v.bin", s, true, false, true, "/r/b.bas"),
            expected);
  // the linear first step itself: no gap, no search, its basis written
  EXPECT_EQ(cbcLinearStepArguments("/usr/bin/cbc", "/r/p.mps", "/r/s.txt", "/r/v.bin", "/r/b.bas", s),
            (std::vector<std::string>{"/usr/bin/cbc", "/r/p.mps", "-sec", "2.5", "-dualS", "-basisO", "/r/b.bas",
                                      "-solution", "/r/s.txt", "-saveSolution", "/r/v.bin"}));
}

// A large problem stopped in its linear first step leaves that program's point,
// which is no incumbent unless it is whole and feasible.
TEST_F(SolverTest, AnIncumbentIsWholeAndWithinEveryBound) {
  struct Case {
    std::vector<double> values;
    bool incumbent;
  };
  const Problem p = sample(true);
  for (const Case& c : std::vector<Case>{{{2, 1}, true},
                                         {{0, 3}, true},
                                         {{2, 1.0000001}, true},  // within the tolerance
                                         {{1.5, 1.5}, false},     // y not whole
                                         {{1, 1}, false},         // row c below 3
                                         {{2.5, 1}, false},       // x above its bound
                                         {{-1, 4}, false},        // x below its bound
                                         {{2}, false}}) {         // a value missing
    EXPECT_EQ(isMipIncumbent(p, c.values), c.incumbent) << ::testing::PrintToString(c.values);
  }
}

// The default dual and the primal simplex method (#@primal-simplex) alike.
TEST_F(SolverTest, LinearProgramGivesValuesAndDuals) {
  for (bool primal : {false, true}) {
    std::vector<Message> messages;
    SolveResult r = solveProblem(sample(false), setup("/usr/bin/cbc", primal), messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(r.status, SolverStatus::Optimal);
    EXPECT_EQ(r.solverName, "CLP");
    ASSERT_TRUE(r.hasSolution) << primal;
    EXPECT_TRUE(r.hasDuals);
    EXPECT_DOUBLE_EQ(r.columnValue[0], 2);
    EXPECT_DOUBLE_EQ(r.columnValue[1], 1);
    EXPECT_DOUBLE_EQ(r.rowDual[0], 2) << primal;  // one more unit of c costs one more y
  }
}

TEST_F(SolverTest, MaximisationRestoresTheSignsOfTheDuals) {
  for (bool primal : {false, true}) {
    Problem p = sample(false);
    p.maximize = true;  // max x + 2y with x + y >= 3 is unbounded
    std::vector<Message> messages;
    EXPECT_EQ(solveProblem(p, setup("/usr/bin/cbc", primal), messages).status, SolverStatus::Unbounded) << primal;
    p.columns[1].upper = 4;  // max x + 2y: x = 2, y = 4; a larger bound of c would cost
    p.rows[0] = {"c", RowType::Upper, -kInfinity, 5};
    SolveResult r = solveProblem(p, setup("/usr/bin/cbc", primal), messages);
    ASSERT_TRUE(r.hasSolution) << primal;
    EXPECT_DOUBLE_EQ(r.columnValue[0], 1);
    EXPECT_DOUBLE_EQ(r.columnValue[1], 4);
    EXPECT_DOUBLE_EQ(r.rowDual[0], 1) << primal;  // one more unit of c gives one more x
    // infeasible: x + y <= 5 and x + y >= 7
    p.rows.push_back({"d", RowType::Lower, 7, kInfinity});
    p.rowIndex = {0, 1, 0, 1};
    p.value = {1, 1, 1, 1};
    p.columnStart = {0, 2, 4};
    EXPECT_EQ(solveProblem(p, setup("/usr/bin/cbc", primal), messages).status, SolverStatus::Infeasible) << primal;
  }
}

TEST_F(SolverTest, MixedIntegerProgramHasNoDuals) {
  // a mixed-integer program goes to the branch and bound also under #@primal-simplex
  for (bool primal : {false, true}) {
    std::vector<Message> messages;
    SolveResult r = solveProblem(sample(true), setup("/usr/bin/cbc", primal), messages);
    EXPECT_EQ(r.solverName, "CBC");
    ASSERT_TRUE(r.hasSolution);
    EXPECT_FALSE(r.hasDuals);
    EXPECT_DOUBLE_EQ(r.columnValue[1], 1);
  }
}

TEST_F(SolverTest, ASolverThatFailsIsAnErrorNotAResult) {
  for (const char* program : {"/bin/false", "/bin/true", "/nonexistent/cbc"}) {
    std::vector<Message> messages;
    SolveResult r = solveProblem(sample(false), setup(program), messages);
    EXPECT_FALSE(r.hasSolution) << program;
    ASSERT_EQ(messages.size(), 1u) << program;
    EXPECT_EQ(messages[0].type, "error");
  }
}

}  // namespace
}  // namespace modra
