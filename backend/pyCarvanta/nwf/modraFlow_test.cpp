// The model run through a probe on the base: sets, parameters, options, the
// outcome of a run and the removal of its folder, with the built modra program.
#include "pyCarvanta/nwf/modraFlow.h"

#include <gmock/gmock.h>

#include <fstream>

#include "pyCarvanta/nwf/nwfTestSupport.h"
#include "pyCarvanta/package.h"

namespace pyCarvanta::nwf {
namespace {

using base::Json;

// A model file written beside the others for the length of one test.
class ModelFile {
 public:
  // The stream is a temporary, so the text is written out and the file closed at the end of this
  // statement. A run started afterwards reads the whole model.
  ModelFile(std::string name, const std::string& text) : name_(std::move(name)) {
    std::ofstream(modelFolder() / name_) << text;
  }
  // Runs also when an ASSERT leaves the test early, so the model does not stay in the shared model
  // folder.
  ~ModelFile() { std::filesystem::remove(modelFolder() / name_); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// Small enough to solve by hand: each edge carries 0 to 4 and all edges together at most 6, with
// no balance at the nodes. N occurs in no constraint; runWith hands it over together with A.
constexpr const char* kPathModel =
    "set N; set A dimen 2; param c{A};\n"
    "#@display x nonzero\n"
    "var x{A} >= 0, <= 4;\n"
    "maximize total: sum{(i,j) in A} c[i,j] * x[i,j];\n"
    "s.t. cap: sum{(i,j) in A} x[i,j] <= 6;\n";

// The using-declarations open the inherited steps of a run to the tests. Since solve is empty, a
// run starts only through runWith, and getFlows just returns a placeholder array.
class ProbeFlow : public ModraFlow {
 public:
  ProbeFlow(const Json& edges, std::int64_t nodes, const std::string& file, const Json& gap = 0.0,
            const Json& time = 10, Logger* logger = nullptr)
      : ModraFlow(edges, nodes, file, gap, time, logger) {}
  void solve() override {}
  const Json& getFlows() const override { return flows; }
  using ModraFlow::activity_;
  using ModraFlow::parameters_;
  using ModraFlow::run_;
  using ModraFlow::sets_;
  using ModraFlow::variable_;
  // costs needs one value per edge in the order of the edges, because c is indexed by sets[1], the
  // edge set A. The same sets go to run_, so parameter and model refer to one edge set. The result
  // is that of run_: true for a run with a solution.
  bool runWith(const Json& costs) {
    auto sets = sets_();
    return run_(sets, parameters_({{"c", {sets[1]}, costs}}));
  }
  Json flows = Json::array();
};

using ModraFlowTest = FlowRunTest;

TEST_F(ModraFlowTest, SetsAreTheNodesTheEdgesAndAnIndexSet) {
  ProbeFlow flow(Json::parse("[[0, 1], [1, 2]]"), 3, "minCostFlow.modra");
  // The count 2 yields the index values 0 and 1 under the given name; the call without arguments
  // further down leaves this third set out.
  auto sets = flow.sets_(2, "K");
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0]->name(), "N");
  EXPECT_EQ(sets[0]->values(), Json::parse("[0, 1, 2]"));
  EXPECT_EQ(sets[1]->name(), "A");
  EXPECT_EQ(sets[1]->rank(), 2);
  EXPECT_EQ(sets[1]->values(), Json::parse("[[0, 1], [1, 2]]"));
  EXPECT_EQ(sets[2]->name(), "K");
  EXPECT_EQ(sets[2]->values(), Json::parse("[0, 1]"));
  EXPECT_EQ(flow.sets_().size(), 2u);
  EXPECT_EQ(flow.modelName(), (modelFolder() / "minCostFlow.modra").string());
}

TEST_F(ModraFlowTest, ChecksEdgesParallelEdgesGapAndTimeInThisOrder) {
  struct Case {
    const char* edges;
    Json gap, time;
    const char* message;
  };
  // The first three cases break several rules at once, so the message shows which check comes
  // first. The JSON type matters: gap 0 is refused but 0.0 passes, time 10.0 is refused but 10
  // passes. With 5 nodes the end 5 is out of range. The opposite edges [0, 1] and [1, 0] do not
  // count as parallel, so that case gets as far as the gap. An empty message means that
  // construction must succeed.
  const std::vector<Case> cases = {
      {"[[0, 5]]", 0.5, 10.0, "Carvanta error: Wrong edges [0, 5]"},
      {"[[0, 1], [0, 1]]", 0, 10.0, "Carvanta error: Parallel edges (i,j) are not supported by this model"},
      {"[[0, 1], [1, 0]]", 0, 10.0, "Carvanta error: Wrong mipGap: 0"},
      {"[[0, 1]]", 0.0, 10.0, "Carvanta error: Wrong maximal solving time: 10.0"},
      {"[[0, 1]]", 0.0, 10, ""},
      {"\"edges\"", 0.0, 10, "Carvanta error: Wrong edges. It is not an list or tuple."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal([&] { ProbeFlow(base::parseJson(c.edges), 5, "x.modra", c.gap, c.time); }), c.message) << c.edges;
  // Without nodes an edge has no ends in range.
  EXPECT_EQ(refusal([] { ProbeFlow(Json::parse("[[0, 1]]"), 0, "x.modra"); }), "Carvanta error: Wrong edges [0, 1]");
}

TEST_F(ModraFlowTest, ParametersFromDefinitions) {
  ProbeFlow flow(Json::parse("[[0, 1]]"), 3, "x.modra");
  auto sets = flow.sets_();
  // a takes one value per node in node order. q has no index sets, which makes it a scalar of rank
  // 0, read through value() instead of values().
  auto parameters = flow.parameters_({{"a", {sets[0]}, Json::parse("[5, 0, -5]")}, {"q", {}, 0}});
  ASSERT_EQ(parameters.size(), 2u);
  EXPECT_EQ(parameters[0]->name(), "a");
  EXPECT_EQ(parameters[0]->values(), Json::parse("[5, 0, -5]"));
  EXPECT_EQ(parameters[1]->rank(), 0);
  EXPECT_EQ(parameters[1]->value(), 0);
}

TEST_F(ModraFlowTest, ASolvedRunReadsObjectiveAndVariables) {
  ModelFile model("probePath.modra", kPathModel);
  ProbeFlow flow(Json::parse("[[0, 1], [1, 2], [0, 2]]"), 3, model.name(), 0.0, 60, &log);
  EXPECT_FALSE(flow.isSolution());
  EXPECT_EQ(flow.getObjValue(), 0);
  EXPECT_EQ(flow.getMessage(), "");
  // The total of 6 is spent on the best rates first: 4 on the edge with rate 3, where its own
  // limit stops it, then 2 on the edge with rate 1. Nothing is left for [0, 2], whose rate is 0
  // anyway.
  ASSERT_TRUE(flow.runWith(Json::parse("[3, 1, 0]")));
  EXPECT_TRUE(flow.isSolution());
  EXPECT_EQ(flow.getMessage(), "optimal");
  EXPECT_DOUBLE_EQ(num(flow.getObjValue()), 14);  // 4 x 3 + 2 x 1
  // The gap 0.0 adds no option of its own; only the solver and the time limit are passed.
  EXPECT_EQ(flow.lastRun().options, (std::vector<std::string>{"-solver highs", "-opt highs time_limit=60"}));
  const pyModra::ElementFamily* x = flow.variable_("x");
  ASSERT_NE(x, nullptr);
  EXPECT_DOUBLE_EQ(num(ProbeFlow::activity_(x, Json::parse("[0, 1]"))), 4);
  EXPECT_EQ(ProbeFlow::activity_(x, Json::parse("[0, 2]")), 0);  // zero: not listed
  EXPECT_EQ(ProbeFlow::activity_(nullptr, Json::parse("[0, 2]")), 0);
  // The folder is already gone although the objective, options and variables were read after the
  // run, so these must be held in memory.
  EXPECT_EQ(runFolders(), 0);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(ModraFlowTest, AllZeroFlowsLeaveNoVariable) {
  ModelFile model("probePath.modra", kPathModel);
  ProbeFlow flow(Json::parse("[[0, 1]]"), 2, model.name());
  // Maximizing with rate -1 makes 0 the best flow. No nonzero value is reported, variable_ then
  // yields null, and activity_ has to turn that into 0.
  ASSERT_TRUE(flow.runWith(Json::parse("[-1]")));
  EXPECT_EQ(flow.variable_("x"), nullptr);
  EXPECT_EQ(ProbeFlow::activity_(flow.variable_("x"), Json::parse("[0, 1]")), 0);
}

TEST_F(ModraFlowTest, GapOptionOnlyAboveZeroAfterTheTimeLimit) {
  ModelFile model("probePath.modra", kPathModel);
  for (const auto& [gap, options] : std::vector<std::pair<Json, std::vector<std::string>>>{
           {0.0, {"-solver highs", "-opt highs time_limit=10"}},
           {0.001, {"-solver highs", "-opt highs time_limit=10", "-opt highs mip_rel_gap=0.001"}},
           {1e-05, {"-solver highs", "-opt highs time_limit=10", "-opt highs mip_rel_gap=1e-05"}}}) {
    ProbeFlow flow(Json::parse("[[0, 1]]"), 2, model.name(), gap);
    // The outcome is ignored because only the options of the run are compared. The last case also
    // pins how a small gap is spelled: 1e-05.
    flow.runWith(Json::parse("[1]"));
    EXPECT_EQ(flow.lastRun().options, options);
  }
}

TEST_F(ModraFlowTest, AFailedRunIsNoErrorAndKeepsTheObjective) {
  ModelFile good("probePath.modra", kPathModel);
  // The var statement lacks its semicolon, so the model cannot be parsed.
  ModelFile broken("probeBroken.modra", "set N; set A dimen 2; param c{A};\nvar x{A} >= 0\nminimize z: 1;\n");
  // The only edge must carry at least 1 while the sum may not exceed 0, so the model is valid but
  // has no solution.
  ModelFile infeasible("probeInfeasible.modra",
                       "set N; set A dimen 2; param c{A};\nvar x{A} >= 1;\n"
                       "minimize z: sum{(i,j) in A} x[i,j];\ns.t. none: sum{(i,j) in A} x[i,j] <= 0;\n");
  ProbeFlow flow(Json::parse("[[0, 1]]"), 2, good.name(), 0.0, 10, &log);
  ASSERT_TRUE(flow.runWith(Json::parse("[2]")));
  // A copy, compared at the end: the failed runs of the two other flows must leave this flow's
  // objective as it is.
  const Json objective = flow.getObjValue();

  ProbeFlow failing(Json::parse("[[0, 1]]"), 2, broken.name(), 0.0, 10, &log);
  EXPECT_FALSE(failing.runWith(Json::parse("[2]")));
  EXPECT_FALSE(failing.isSolution());
  EXPECT_THAT(failing.getMessage(), ::testing::StartsWith("ERROR: Modra finished with errors"));
  // The successful run before used the same log, so a count of 1 also shows that it wrote nothing.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "info|pyCarvanta.nwf|    ... no solution has been found (" + failing.getMessage() + ")");
  EXPECT_EQ(failing.getObjValue(), 0);

  ProbeFlow none(Json::parse("[[0, 1]]"), 2, infeasible.name(), 0.0, 10, &log);
  EXPECT_FALSE(none.runWith(Json::parse("[2]")));
  EXPECT_FALSE(none.getMessage().empty());
  // The wording for an infeasible model is left open; it only has to be there and differ from the
  // message of a solved run.
  EXPECT_NE(none.getMessage(), "optimal");
  EXPECT_EQ(runFolders(), 0);
  EXPECT_EQ(flow.getObjValue(), objective);
}

TEST_F(ModraFlowTest, TheRunFolderGoesAlsoWhenHandingOverFails) {
  ModelFile model("probePath.modra", kPathModel);
  // Construction accepts an empty edge list and also, below, an unknown model name; both come to
  // light only in the run. Unlike a model that fails to solve, which returns false, these cases
  // throw, and the folder count afterwards covers the cleanup on that path.
  ProbeFlow empty(Json::array(), 2, model.name());
  EXPECT_THROW(empty.runWith(Json::array()), pyModra::ModraException);
  ProbeFlow missing(Json::parse("[[0, 1]]"), 2, "noSuchModel.modra");
  EXPECT_ANY_THROW(missing.runWith(Json::parse("[1]")));
  EXPECT_EQ(runFolders(), 0);
}

}  // namespace
}  // namespace pyCarvanta::nwf
