// Answers of the modelling-language program that no solution can have, over
// the line protocol. MODRAHOME names a wrapper that runs the program beside the
// backend and then edits its solution file with the sed script that the test
// wrote: so every job gets a real answer with one fault put in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/paths.h"
#include "tests/e2e/hostTest.h"

namespace e2e {
namespace {

using base::Json;
namespace fs = std::filesystem;

class AnswersE2e : public HostTest {
 protected:
  StdioOptions hostOptions() const override {
    return StdioOptions{.args = {"--noMatrixCache"}, .env = {{"MODRAHOME", home.string()}}};
  }
  void SetUp() override {
    home = base::makeTempDir("answers_e2e_");
    fs::create_directory(home / "bin");
    const fs::path program = stdioProgram().parent_path() / "modra" / "bin" / "modra";
    const fs::path wrapper = home / "bin" / "modra";
    // The real program's exit status stands; the answer it wrote is edited.
    const std::string run = "'" + program.string() + "' \"$@\" || exit $?\n";
    const std::string sed = "sed -i -f '" + (home / "edit.sed").string() + "' \"$sol\"";
    std::ofstream(wrapper) << "#!/bin/sh\n"
                              "sol=; prev=\n"
                              "for a in \"$@\"; do [ \"$prev\" = -solution ] && sol=$a; prev=$a; done\n"
                           << run << "if [ -n \"$sol\" ] && [ -f \"$sol\" ]; then " << sed << "; fi\n";
    ::chmod(wrapper.c_str(), 0755);
    edit("");
    HostTest::SetUp();
  }
  void TearDown() override {
    HostTest::TearDown();
    host.reset();
    fs::remove_all(home);
  }
  // The sed script applied to the solution file of every following run.
  void edit(const std::string& script) const { std::ofstream(home / "edit.sed") << script << "\n"; }
  // The message of a job that has to end in an error.
  std::string failure(const Json& item) {
    const Json answer = solve(item);
    EXPECT_EQ(answer["status"], "error") << item.dump() << "\n" << answer.dump();
    return answer.value("message", "");
  }

  fs::path home;
};

// The objective of the solution's line, and the activities of a variable's elements.
const char* const kNanObjective = R"(s/\(<solution idx="0" status="[^"]*" value="\)[^"]*"/\1nan"/)";
std::string activitiesOf(const std::string& variable, const std::string& value) {
  return "/name=\"" + variable + R"(\[/s/activity="[^"]*"/activity=")" + value + "\"/";
}
std::string activitiesOfX(const std::string& value) { return activitiesOf("x", value); }

const Json kTpp = {
    {"type", "tpp"}, {"supplies", {30, 50}}, {"demands", {20, 40, 15}}, {"varCosts", {{3, 1, 4}, {2, 5, 9}}}};
const Json kTriangle = {
    {"type", "cpp"}, {"edges", {{0, 1}, {1, 2}, {2, 0}}}, {"edgeWeights", {1, 1, 1}}, {"startNode", 0}};
// The same of one-way edges: the model bounds the traversals of no arc (those
// of a network of two-way edges alone are at most 1 each).
const Json kOneWayTriangle = {{"type", "cpp"},
                              {"edges", {{0, 1}, {1, 2}, {2, 0}}},
                              {"edgeWeights", {1, 1, 1}},
                              {"edgeTypes", {0, 0, 0}},
                              {"startNode", 0}};
// Three possible sources for four customers; the cheapest plan opens the second.
const Json kCosts = {{1, 4, 6, 9}, {5, 1, 2, 7}, {8, 6, 1, 2}};
const Json kWlp = {{"type", "wlp"}, {"varCosts", kCosts}, {"fixedCosts", {10, 1, 10}}, {"demands", {1, 1, 1, 1}}};
const Json kPMedian = {{"type", "pmedian"}, {"p", 2}, {"varCosts", kCosts}};

// A solution file whose objective value is nan is no solution, in every kind
// that reads one (these kinds once reported a solution with objVal NaN).
TEST_F(AnswersE2e, ANanObjectiveIsNoSolution) {
  const std::vector<Json> items = {
      kTpp,
      {{"type", "pmedian"}, {"p", 1}, {"varCosts", {{1, 2}, {3, 4}}}},
      {{"type", "wlp"},
       {"varCosts", {{1, 2}, {3, 4}}},
       {"fixedCosts", {5, 5}},
       {"supplies", {10, 10}},
       {"demands", {3, 4}}},
      {{"type", "scp"}, {"distances", {{1, 5}, {5, 1}}}, {"radius", 2}},
      {{"type", "mcp"}, {"distances", {{1, 5}, {5, 1}}}, {"radius", 2}, {"demands", {1, 2}}, {"maxSrcCost", 1}},
      kTriangle,
      {{"type", "mincostflow"}, {"edges", {{0, 1}}}, {"costs", {1}}, {"supplies", {4, 0}}, {"demands", {0, 4}}},
  };
  edit(kNanObjective);
  for (const Json& item : items)
    EXPECT_EQ(failure(item), "the objective value is nan - the costs are too large") << item["type"];
  // The same items with the answer as it came are solved.
  edit("");
  for (const Json& item : items) EXPECT_EQ(solve(item)["status"], "solution") << item["type"];
}

// A field that is no number says where it stands and what it holds, in words
// (it once read "base::StatusError: could not convert ...").
TEST_F(AnswersE2e, AFieldThatIsNoNumberNamesTheFileAndLine) {
  edit(activitiesOfX("abc"));
  for (const Json& item : {kTpp, kTriangle}) {
    const std::string message = failure(item);
    EXPECT_EQ(message.rfind("unexpected failure while solving - conversion error: ModraSolution file ", 0), 0u)
        << message;
    EXPECT_NE(message.find(".msol, line "), std::string::npos) << message;
    EXPECT_NE(message.find(": could not convert text to a real number: 'abc'"), std::string::npos) << message;
    EXPECT_EQ(message.find("::"), std::string::npos) << message;
  }
}

// Values that the solution file's own lines rule out (none that is finite, one
// beyond the variable's bounds, a fraction for an integer or binary variable)
// end the job in an error that names the variable, in every kind; they once
// gave solutions: NaN and negative flows, zero flows where the file said
// NaN, every source open when the binaries stood at 0.7.
TEST_F(AnswersE2e, ValuesThatTheirOwnLinesRuleOutAreNoSolution) {
  const Json maxFlow = {
      {"type", "maxflow"}, {"edges", {{0, 1}, {1, 2}}}, {"source", 0}, {"sink", 2}, {"maxCaps", {3, 4}}};
  const Json minCostFlow = {
      {"type", "mincostflow"}, {"edges", {{0, 1}}}, {"costs", {1}}, {"supplies", {4, 0}}, {"demands", {0, 4}}};
  struct Case {
    Json item;
    std::string script, message;
  };
  const std::vector<Case> cases = {
      {kTpp, activitiesOf("x", "nan"), "the variable x[1,1] has no finite value: nan"},
      {maxFlow, activitiesOf("x", "inf"), "the variable x[0,1] has no finite value: inf"},
      {minCostFlow, activitiesOf("x", "-3"), "the variable x[0,1] has the value -3.0, below its lower bound 0.0"},
      {kWlp, activitiesOf("y", "0.7"), "the variable y[1] of type B has the value 0.7, which is no whole number"},
      {kPMedian, activitiesOf("y", "2"), "the variable y[1] has the value 2.0, above its upper bound 1.0"},
      {kOneWayTriangle, activitiesOf("x", "2.5"),
       "the variable x[1,0,1] of type I has the value 2.5, which is no whole number"},
  };
  for (const Case& c : cases) {
    edit(c.script);
    const std::string message = failure(c.item);
    EXPECT_EQ(message.rfind("unexpected failure while solving - ModraSolution file ", 0), 0u) << message;
    EXPECT_NE(message.find(".msol, line "), std::string::npos) << message;
    EXPECT_EQ(message.substr(message.size() - std::min(message.size(), c.message.size())), c.message) << c.script;
  }
  // A solver's noise around bounds and whole numbers reads as before.
  edit("");
  const Json wlp = solve(kWlp), tpp = solve(kTpp);
  ASSERT_EQ(wlp["status"], "solution") << wlp.dump();
  ASSERT_EQ(tpp["status"], "solution") << tpp.dump();
  edit(R"(/name="y\[/s/activity="1.0"/activity="0.9999999"/)"
       "\n"
       R"(/name="y\[/s/activity="0.0"/activity="1e-9"/)"
       "\n"
       R"(/name="x\[/s/activity="0.0"/activity="-1e-9"/)");
  for (const auto& [item, before] : {std::pair{kWlp, wlp}, std::pair{kTpp, tpp}}) {
    const Json noisy = solve(item);
    ASSERT_EQ(noisy["status"], "solution") << noisy.dump();
    Json results = noisy["results"], expected = before["results"];
    results.erase("solvingTime");
    expected.erase("solvingTime");
    EXPECT_EQ(results, expected) << item["type"];
  }
}

// Elements that the solution lacks are named in words; the messages once named
// the class std::out_of_range (the location and postman kinds) or a bare key.
TEST_F(AnswersE2e, ElementsThatTheSolutionLacksAreNamed) {
  const std::string firstVariable = R"(0,/<variable /{/<variable /d})";
  struct Case {
    Json item;
    std::string script, message;
  };
  const std::vector<Case> cases = {
      {kWlp, firstVariable, "unexpected failure while solving - the solution has no element y[1]"},
      {kTriangle, firstVariable, "unexpected failure while solving - the solution has no element x[1,0,1]"},
      {kTpp, firstVariable, "Can't read the solution <the solution has no element x[1,1]>"},
      {{{"type", "scp"}, {"distances", {{1, 5}, {5, 1}}}, {"radius", 2}},
       "/<variable /d",
       "unexpected failure while solving - the solution has no element x"},
  };
  for (const Case& c : cases) {
    edit(c.script);
    EXPECT_EQ(failure(c.item), c.message) << c.script;
  }
}

// Traversal counts that no postman tour has end the job in an error before a
// tour is built: 1e18 traversals once ran the solver process out of memory,
// counts that do not balance gave a "tour" with steps along no edge, and
// counts that weigh more than the objective a solution of a thousandfold tour.
TEST_F(AnswersE2e, TraversalCountsThatNoTourHasAreRefused) {
  Json weightless = kOneWayTriangle;
  weightless["edgeWeights"] = {0, 0, 0};
  // The edge (0, 1) gives the arc x[1,0,1] (and, two-way, x[2,1,0]).
  const std::string firstArc = R"(/name="x\[1,0,1\]"/s/activity="[^"]*"/activity=")";
  const std::string firstArcAndBound = R"(/name="x\[1,0,1\]"/s/activity="[^"]*" lowerBound="[^"]*"/activity=")";
  struct Case {
    Json item;
    std::string script, message;
  };
  const std::vector<Case> cases = {
      {kOneWayTriangle, activitiesOfX("1e18"), "Carvanta error: the solver's answer traverses the arcs more than "},
      {kOneWayTriangle, activitiesOfX("1000"),
       "Carvanta error: the traversals of the solver's answer weigh 3000.0, not its objective value 3.0"},
      // (A lower bound of its own lets the count past the reading of the file.)
      {kTriangle, firstArcAndBound + "-1\" lowerBound=\"-inf\"/",
       "Carvanta error: the solver's answer traverses the arc (0, 1) -1 times"},
      {kTriangle, activitiesOfX("0"), "Carvanta error: the solver's answer leaves the edge (0, 1) out"},
      {weightless, activitiesOfX("1") + "\n" + firstArc + "5\"/",
       "Carvanta error: the solver's answer enters the node 0 1 times and leaves it 5 times"},
  };
  for (const Case& c : cases) {
    edit(c.script);
    const std::string message = failure(c.item);
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.script;
  }
  // Weightless edges may be traversed as often as the answer says: every such
  // tour is a shortest one.
  edit(activitiesOfX("40"));
  const Json long_ = solve(weightless);
  ASSERT_EQ(long_["status"], "solution") << long_.dump();
  EXPECT_EQ(long_["results"]["edgeUsages"], (Json{40, 40, 40}));
  EXPECT_EQ(long_["results"]["eulerTour"].size(), 121u);
}

// Edges that fall apart give no tour, said in words (it once read
// "pyCarvanta::EulerTourError: ...").
TEST_F(AnswersE2e, EdgesThatFallApartGiveNoTour) {
  const std::string message = failure({{"type", "cpp"},
                                       {"edges", {{0, 1}, {1, 2}, {2, 0}, {5, 6}, {6, 7}, {7, 5}}},
                                       {"edgeWeights", {1, 1, 1, 1, 1, 1}},
                                       {"startNode", 0}});
  EXPECT_EQ(message, "unexpected failure while solving - no Euler tour - the used arcs are not connected");
}

}  // namespace
}  // namespace e2e
