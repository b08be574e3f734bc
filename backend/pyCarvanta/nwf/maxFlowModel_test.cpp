/*
 * Tests MaxFlowModel on its own: the refusals of its constructor, the search for unlimited paths,
 * the bound that replaces unlimited capacities, and solved flows. Refusals are compared by their
 * exact text, where an empty text stands for no error. The tables of cases therefore hold accepted
 * and refused input side by side.
 */
#include "pyCarvanta/nwf/maxFlowModel.h"

#include <gmock/gmock.h>

#include "pyCarvanta/nwf/nwfTestSupport.h"

namespace pyCarvanta::nwf {
namespace {

using base::Json;

using MaxFlowModelTest = FlowRunTest;

constexpr const char* kUnbounded =
    "Carvanta error: The maximal flow is unbounded - there is a path from source to sink without capacity limits";

TEST_F(MaxFlowModelTest, NodeCountSourceAndSinkChecks) {
  const Json path = Json::parse("[[0, 1], [1, 2]]");
  EXPECT_EQ(MaxFlowModel(path, 0, 2, nullptr).nrOfNodes(), 3);
  struct Case {
    Json edges, source, sink, nodes;
    const char* message;
  };
  // The source 7 is named although the sink 9 is out of range too, which fixes the order of the
  // checks. 1.0 is refused because it is no integer. With 5 nodes given, the sink 4 is accepted
  // though no edge touches it.
  const std::vector<Case> cases = {
      {path, 0, 3, nullptr, "Carvanta error: Wrong sink <3>"},
      {Json::array(), 0, 1, nullptr, "Carvanta error: Wrong source <0>"},
      {path, -1, 2, nullptr, "Carvanta error: Wrong source <-1>"},
      {path, 1.0, 2, nullptr, "Carvanta error: Wrong source <1.0>"},
      {path, 7, 9, nullptr, "Carvanta error: Wrong source <7>"},
      {path, 1, 1, nullptr, "Carvanta error: Source and sink must be different"},
      {path, 0, 4, 5, ""},
      {Json::parse("[[0, 1], [0, 1]]"), 0, 1, nullptr,
       "Carvanta error: Parallel edges (i,j) are not supported by this model"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal([&] { MaxFlowModel(c.edges, c.source, c.sink, nullptr, nullptr, c.nodes); }), c.message)
        << c.edges << " " << c.source << " " << c.sink;
}

TEST_F(MaxFlowModelTest, UnboundedFlowsAreRefusedBeforeAnyRun) {
  struct Case {
    const char* edges;
    const char* maxCaps;
    bool unbounded;
  };
  // null, "M" and "m" all mean unlimited, while 0 and 1000000 are limits. In the last case both
  // edges out of the source are limited, so the unlimited edge 1 -> 2 is never reached.
  const std::vector<Case> cases = {
      {"[[0, 1], [1, 2]]", "null", true},
      {"[[1, 0], [2, 1]]", "null", false},  // the path runs the other way
      {"[[0, 1], [1, 2]]", R"(["M", "m"])", true},
      {"[[0, 1], [1, 2]]", R"(["M", 0])", false},
      {"[[0, 1], [1, 2], [0, 2]]", R"([1000000, null, 5])", false},
  };
  for (const Case& c : cases) {
    // The cases share one log, so it is emptied to make lines[0] the first line of this model.
    // Refused cases log it as well, since solve() writes it before the search.
    log.lines.clear();
    MaxFlowModel model(Json::parse(c.edges), 0, 2, base::parseJson(c.maxCaps), nullptr, nullptr, 10, &log);
    EXPECT_EQ(refusal([&] { model.solve(); }), c.unbounded ? kUnbounded : "") << c.edges << c.maxCaps;
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0], "info|pyCarvanta.nwf|    ... solving maximal flow problem");
  }
  // No run folder is left, not even by the bounded cases, which do run.
  EXPECT_EQ(runFolders(), 0);
}

TEST_F(MaxFlowModelTest, BoundIsTheFiniteMaximalPlusTheMinimalCapacities) {
  MaxFlowModel model(Json::parse("[[0, 1], [1, 2], [2, 3], [1, 3]]"), 0, 3, Json::parse(R"([5, "M", 3, null])"),
                     Json::parse("[0, 2, 0, 1]"));
  // The finite maxima 5 + 3 and the minima 2 + 1 make 11, which then replaces just the "M" and the
  // null.
  EXPECT_EQ(model.capacityBound(), 11);
  EXPECT_EQ(model.capacities_(model.capacityBound()), Json::parse("[5, 11, 3, 11]"));
  // A bound of 0 is valid: the second edge lets nothing through, so the unlimited first edge needs
  // no capacity either.
  MaxFlowModel zero(Json::parse("[[0, 1], [1, 2]]"), 0, 2, Json::parse(R"(["M", 0])"));
  EXPECT_EQ(zero.capacityBound(), 0);
  zero.solve();
  ASSERT_TRUE(zero.isSolution());
  EXPECT_DOUBLE_EQ(num(zero.getObjValue()), 0);
  EXPECT_EQ(zero.getFlows(), Json::parse("[0, 0]"));
}

TEST_F(MaxFlowModelTest, MaximalFlowThroughABoundedPath) {
  // The first edge limits the path to 10, and the unlimited second edge gets the bound 10 as well.
  MaxFlowModel model(Json::parse("[[0, 1], [1, 2]]"), 0, 2, Json::parse("[10, null]"));
  model.solve();
  ASSERT_TRUE(model.isSolution()) << model.getMessage();
  EXPECT_EQ(model.lastRun().options.size(), 2u);
  EXPECT_DOUBLE_EQ(num(model.getObjValue()), 10);
  EXPECT_EQ(model.getFlows(), Json::parse("[10.0, 10.0]"));
  // A sink that no edge enters gets nothing.
  MaxFlowModel isolated(Json::parse("[[0, 1], [1, 3]]"), 0, 4, Json::parse("[2, 2]"), nullptr, 5);
  // Node 4 lies beyond the largest node of the edges, so the count 5 has to be given. An
  // unreachable sink is a solved problem with flow 0, not an error.
  isolated.solve();
  ASSERT_TRUE(isolated.isSolution());
  EXPECT_DOUBLE_EQ(num(isolated.getObjValue()), 0);
}

}  // namespace
}  // namespace pyCarvanta::nwf
