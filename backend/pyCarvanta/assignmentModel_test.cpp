// The assignment models' checks, sizes and heuristic steps, and their runs
// against the fake program: the retries' log lines, option texts and
// exceptions.
#include "pyCarvanta/assignmentModel.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/recordingLogger_test.h"
#include "pyCarvanta/locationTestSupport.h"
#include "pyCarvanta/pCentre.h"
#include "pyCarvanta/pMedian.h"
#include "pyCarvanta/wlp.h"
#include "pyModra/ModraException.h"

namespace pyCarvanta {
namespace {

using base::Json;
using detail::Pair;
using testing::ModraEnv;

Json J(const char* text) { return base::parseJson(text); }

std::string refusal(const std::function<void()>& make) {
  try {
    make();
  } catch (const CarvException& e) {
    return e.what();
  }
  return "(accepted)";
}

PMedian median(const Json& costs, bool cap, const PMedianOptions& options = {}) {
  const std::size_t n = costs.size(), m = costs[0].size();
  return PMedian(1, costs, Json(std::vector<int>(n, 100)), Json(std::vector<int>(m, 1)), cap, false, options);
}

TEST(AssignmentModel, ConstructorChecksInOrder) {
  const Json costs = J("[[1, 2], [3, 4]]"), two = J("[1, 1]");
  struct Case {
    std::function<void()> make;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[&] { PMedian(1, costs, two, two, false, false, {.mipGap = 0, .maxSolvingTime = 10.0}); },
       "Carvanta error: Wrong maximal solving time: 10.0"},
      {[&] { PMedian(1, J("7"), two, two, false, false, {.mipGap = 0}); }, "Carvanta error: Wrong mipGap: 0"},
      {[&] { PMedian(1, J("7"), two, two, false, false); }, "Carvanta error: Wrong matrix. It is not an array."},
      {[&] { PMedian(1, J("[[1, \"a\"]]"), two, two, false, false); },
       "Carvanta error: Wrong matrix. Contains more than just integers."},
      {[&] { PMedian(1, costs, J("3"), J("[\"x\"]"), false, false); }, "Carvanta error: Wrong vector "},
      {[&] { PMedian(1, costs, two, J("[1, \"x\"]"), false, false); },
       "Carvanta error: Wrong vector, Contains more than just numbers."},
      // Warehouse location checks its fixed costs before the matrix.
      {[&] { Wlp(J("7"), J("[1, \"x\"]"), two, two, false); },
       "Carvanta error: Wrong vector, Contains more than just numbers."},
      {[&] { Wlp(costs, two, two, two, false, {.maxSolvingTime = 10.5}); },
       "Carvanta error: Wrong maximal solving time: 10.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.make), c.message);
}

// Twice the number of destinations decides; the number of sources does not.
TEST(AssignmentModel, AutomaticGapBySize) {
  const std::vector<std::pair<int, double>> table = {{24, 0.001}, {25, 0.02}, {49, 0.02},
                                                     {50, 0.03},  {74, 0.03}, {75, 0.05}};
  for (const auto& [destinations, gap] : table) {
    const Json costs(std::vector<std::vector<int>>(3, std::vector<int>(destinations, 1)));
    EXPECT_EQ(median(costs, false, {.mipGap = 0.0}).mipGap(), gap) << destinations;
    const Json ones(std::vector<int>(3, 1));
    EXPECT_EQ(Wlp(costs, ones, ones, Json(std::vector<int>(destinations, 1)), false).mipGap(), gap);
  }
  const Json wide(std::vector<std::vector<int>>(3, std::vector<int>(75, 1)));
  EXPECT_EQ(median(wide, false).mipGap(), 0.001);  // a given gap stays
  EXPECT_EQ(median(wide, false).nrOfNodes(), 150);
}

TEST(AssignmentModel, ResultsBeforeSolve) {
  PMedian m = median(J("[[1, 2, 3], [4, 5, 6]]"), false);
  EXPECT_FALSE(m.isSolution());
  EXPECT_EQ(m.getObjValue(), 0);
  EXPECT_EQ(m.getActiveSources(), (std::vector<int>{0, 0}));
  EXPECT_EQ(m.getDestSourceMapping(), (std::vector<std::int64_t>{-1, -1, -1}));
  EXPECT_EQ(m.getShares(), (std::vector<std::vector<double>>(2, std::vector<double>(3, 0.0))));
}

// Tolerances: p-median appends 1.25 x avg / max (min / max when the row is
// flat) at every call; warehouse location replaces them with 1.5 x the same.
// A row of zeros takes the factor itself.
TEST(AssignmentModel, CostTolerances) {
  PMedian m = median(J("[[2, 4, 6], [5, 5, 5], [0, 0, 0]]"), true);
  m.setCostTol();
  m.setCostTol();
  EXPECT_EQ(m.costTolSrc(), (std::vector<double>{4.0 / 6 * 1.25, 1.25, 1.25, 4.0 / 6 * 1.25, 1.25, 1.25}));
  const Json three = J("[1, 1, 1]");
  Wlp w(J("[[2, 4, 6], [1, 2, 9], [5, 5, 5], [0, 0, 0]]"), J("[1, 1, 1, 1]"), J("[1, 1, 1, 1]"), three, true);
  w.setCostTol();
  w.setCostTol();
  ASSERT_EQ(w.costTolSrc().size(), 4u);
  EXPECT_DOUBLE_EQ(w.costTolSrc()[0], 1.0);
  EXPECT_NEAR(w.costTolSrc()[1], 0.6667, 1e-4);
  EXPECT_EQ(w.costTolSrc()[2], 1.5);
  EXPECT_EQ(w.costTolSrc()[3], 1.5);
  EXPECT_FALSE(Wlp(J("[[2, 4, 6]]"), J("[1]"), J("[1]"), three, true).checkCostTol());
  w.setCostTolSrc({1.0, 0.99});
  EXPECT_TRUE(w.checkCostTol());
}

TEST(AssignmentModel, EdgesWidenUntilEveryDestinationHasOne) {
  // Limit 10 x 0.5 = 5: the first two destinations; a cost equal to the limit enters.
  PMedian one = median(J("[[2, 4, 10], [5, 5, 5]]"), true);
  one.setCostTolSrc({0.5, 1.0});
  one.setEdges();
  EXPECT_EQ(one.edges(), (std::vector<Pair>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}}));

  // Limits 5, then 6 (tolerances 0.6), then 8 (0.8): three passes.
  PMedian two = median(J("[[2, 10], [10, 7.5]]"), true);
  two.setCostTolSrc({0.5, 0.5});
  two.setEdges();
  EXPECT_EQ(two.edges(), (std::vector<Pair>{{1, 1}, {2, 2}}));
  EXPECT_EQ(two.vCosts(), J("[2, 7.5]"));
  EXPECT_NEAR(two.costTolSrc()[0], 0.8, 1e-12);
  EXPECT_NEAR(two.costTolAdder(), 0.2, 1e-12);

  // Warehouse location, row 1, 2, 9 from its base tolerance: four passes.
  Wlp w(J("[[1, 2, 9]]"), J("[1]"), J("[10]"), J("[1, 1, 1]"), true);
  w.setCostTol();
  w.setEdges();
  EXPECT_EQ(w.edges(), (std::vector<Pair>{{1, 1}, {1, 2}, {1, 3}}));
  EXPECT_NEAR(w.costTolAdder(), 0.3, 1e-12);

  // Without capacities every pair, in one pass, whatever the limit.
  PMedian all = median(J("[[1, 2, 3], [4, 5, 6]]"), false);
  all.setCostTolSrc({0.1, 0.1});
  all.setEdges();
  EXPECT_EQ(all.edges(), (std::vector<Pair>{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}));
  EXPECT_EQ(all.costTolAdder(), 0);
}

TEST(AssignmentModel, CapacitatedEdgesLeaveOutNoConnection) {
  const Json costs = J("[[1000000000, 2, 999999999], [1000000000, 1000000000, 4]]");
  const Json ones = J("[1, 1]"), three = J("[1, 1, 1]");
  // Destination 1 has no cost below 1000000000: the widening stops there.
  PCentre centre(1, costs, ones, three, true, false);
  centre.setCostTol();
  try {
    centre.setEdges();
    FAIL() << "ended with edges";
  } catch (const CarvException& e) {
    EXPECT_NE(std::string(e.what()).find("No solution"), std::string::npos) << e.what();
  }
  // A pair of cost 999999999 enters once within its source's limit.
  const Json reachable = J("[[5, 999999999, 1000000000], [1000000000, 1000000000, 4]]");
  PCentre c2(1, reachable, ones, three, true, false);
  c2.setCostTol();
  c2.setEdges();
  EXPECT_EQ(c2.edges(), (std::vector<Pair>{{1, 1}, {1, 2}, {2, 3}}));
  // The p-median model and an uncapacitated p-centre offer every pair.
  PMedian m(1, costs, ones, three, true, false);
  m.setCostTol();
  m.setEdges();
  EXPECT_EQ(m.edges().size(), 6u);
  PCentre open(1, costs, ones, three, false, false);
  open.setCostTol();
  open.setEdges();
  EXPECT_EQ(open.edges().size(), 6u);
}

// Capacitated instances on the heuristic path that the widening could never
// serve end before any run.
TEST(AssignmentModel, HopelessCapacitatedRowsEndBeforeAnyRun) {
  ModraEnv env;
  std::vector<std::vector<double>> rows(2, std::vector<double>(60, 3));
  rows[0][7] = rows[1][7] = 1e9;
  const Json demands(std::vector<int>(60, 1)), supplies = J("[100, 100]");
  PCentre centre(1, Json(rows), supplies, demands, true, false, {.settings = env.settings()});
  EXPECT_EQ(refusal([&] { centre.solve(); }),
            " No solution has been found: destination 8 has no cost below 1000000000");
  std::vector<std::vector<double>> negative(2, std::vector<double>(60, 3));
  for (double& v : negative[1]) v = -2;
  PMedian m(1, Json(negative), supplies, demands, true, false, {.settings = env.settings()});
  EXPECT_EQ(refusal([&] { m.solve(); }), "Carvanta error: Wrong matrix. Every cost of source 2 is negative.");
  EXPECT_TRUE(env.runs().empty());
  EXPECT_TRUE(env.leftNothing());
}

// The exact path without solution: five full runs, each with the budget left,
// then the call gives up; the fixing probability falls by 0.1 per try.
TEST(AssignmentModel, ExactRunsWithoutSolution) {
  ModraEnv env(false);
  env.answerNoSolution();
  base::testing::RecordingLogger log;
  PMedian m = median(J("[[1, 2], [3, 4]]"), false, {.maxSolvingTime = 30, .settings = env.settings(&log)});
  EXPECT_EQ(refusal([&] { m.solve(); }), " No solution has been found after 5 tries");
  const std::string p = "info|pyCarvanta.pMedian|    ... ";
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           p + "No solution has been found after 1 tries",
                           p + "new try with fixVarProb: 0.30000000000000004",
                           p + "No solution has been found after 2 tries",
                           p + "new try with fixVarProb: 0.20000000000000004",
                           p + "No solution has been found after 3 tries",
                           p + "new try with fixVarProb: 0.10000000000000003",
                           p + "No solution has been found after 4 tries",
                           p + "new try with fixVarProb: 2.7755575615628914e-17",
                           p + "No solution has been found after 5 tries",
                           p + "new try with fixVarProb: 0",
                       }));
  const std::vector<std::string> options = env.runOptions();
  ASSERT_EQ(options.size(), 5u);
  for (const auto& o : options)
    EXPECT_TRUE(o == "-solver highs -opt highs time_limit=30 -opt highs mip_rel_gap=0.001" ||
                o == "-solver highs -opt highs time_limit=29 -opt highs mip_rel_gap=0.001")
        << o;
  EXPECT_FALSE(m.isSolution());

  // Warehouse location names the try after the last one.
  base::testing::RecordingLogger wlpLog;
  Wlp w(J("[[1, 2], [3, 4]]"), J("[5, 5]"), J("[0, 0]"), J("[1, 1]"), false,
        {.mipGap = 1e-05, .settings = env.settings(&wlpLog)});
  EXPECT_EQ(refusal([&] { w.solve(); }), " No solution has been found after 6 tries");
  EXPECT_EQ(wlpLog.lines.back(), "info|pyCarvanta.wlp|    ... new try with fixVarProb: 0");
  EXPECT_EQ(env.runOptions().back(), "-solver highs -opt highs time_limit=10 -opt highs mip_rel_gap=1e-05");
  EXPECT_TRUE(env.leftNothing());
}

// A relaxation without solution while no tolerance is below 1 ends at once.
TEST(AssignmentModel, RelaxationWithoutSolutionAndNothingToWiden) {
  ModraEnv env(false);
  env.answerNoSolution();
  base::testing::RecordingLogger log;
  const Json flat(std::vector<std::vector<int>>(2, std::vector<int>(60, 4)));
  PMedian m = median(flat, true, {.settings = env.settings(&log)});
  EXPECT_EQ(refusal([&] { m.solve(); }), " No solution has been found with relaxation - checkTol");
  const std::string p = "info|pyCarvanta.pMedian|";
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{p + "    ... solving relaxtion ", p + "        ... No solution has been found"}));
  EXPECT_EQ(env.runOptions(), (std::vector<std::string>{"-solver highs -opt highs time_limit=10"}));
}

// Relaxations solved, fixed runs without solution: five cycles of the
// heuristic, each relaxation with the widened tolerances.
TEST(AssignmentModel, FixedRunsWithoutSolution) {
  ModraEnv env;
  env.solveOnlyRelaxations();
  base::testing::RecordingLogger log;
  const testing::Instance in = testing::randomInstance(5, 4, 60, 2);
  PMedian m(2, in.costsJson(), in.suppliesJson(), in.demandsJson(), false, false,
            {.maxSolvingTime = 120, .settings = env.settings(&log)});
  EXPECT_EQ(refusal([&] { m.solve(); }), " No solution has been found after 5 tries");
  const std::string p = "info|pyCarvanta.pMedian|    ... ";
  ASSERT_EQ(log.lines.size(), 25u);
  for (int cycle = 0; cycle < 5; ++cycle) {
    EXPECT_EQ(log.lines[cycle * 5 + 0], p + "solving relaxtion ");
    EXPECT_EQ(log.lines[cycle * 5 + 1].rfind(
                  "info|pyCarvanta.pMedian|        ... Solution has been found with obj value ", 0),
              0u);
    EXPECT_EQ(log.lines[cycle * 5 + 2], p + "solving fixed model ");
    EXPECT_EQ(log.lines[cycle * 5 + 3], p + "No solution has been found after " + std::to_string(cycle + 1) + " tries");
  }
  EXPECT_EQ(log.lines[4], p + "new try with fixVarProb: 0.30000000000000004");
  EXPECT_EQ(log.lines[24], p + "new try with fixVarProb: 0");
  // Relaxations get the time left and no gap; fixed runs the gap too.
  const std::vector<std::string> options = env.runOptions();
  ASSERT_EQ(options.size(), 10u);
  for (std::size_t r = 0; r < options.size(); ++r) {
    EXPECT_EQ(options[r].rfind("-solver highs -opt highs time_limit=1", 0), 0u) << options[r];
    EXPECT_EQ(options[r].find("mip_rel_gap=0.001") != std::string::npos, r % 2 == 1) << options[r];
  }
  // The relaxation's reading stays: the call failed after it.
  EXPECT_TRUE(m.isSolution());
  EXPECT_TRUE(env.leftNothing());
}

// A failed run of the program (a model or data error) is no "no solution".
TEST(AssignmentModel, ProgramFailurePassesUnchanged) {
  ModraEnv env(false);
  env.answerErrors();
  {
    PMedian m = median(J("[[1, 2], [3, 4]]"), false, {.settings = env.settings()});
    try {
      m.solve();
      FAIL() << "solved";
    } catch (const pyModra::ModraException& e) {
      EXPECT_NE(e.msg().find("Modra finished with errors"), std::string::npos) << e.msg();
    }
  }
  EXPECT_EQ(env.runs().size(), 1u);
  // The run's folder goes with the model.
  EXPECT_TRUE(env.leftNothing());
}

}  // namespace
}  // namespace pyCarvanta
