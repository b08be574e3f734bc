// Network flows over the line protocol: `solve` of each flow kind, the job's
// end and the answer of `result`, the refusal of unbounded problems, and no
// "nwf_" run folder left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/paths.h"
#include "tests/e2e/hostTest.h"

namespace e2e {
namespace {

using base::Json;
namespace fs = std::filesystem;

// Each host gets a temporary folder of its own, in which no "nwf_" run folder
// may stay behind a job.
class FlowsE2e : public HostTest {
 protected:
  // Reads `tmp`, so it gives a usable TMPDIR only once SetUp has made the folder. Pointing the
  // host's temporary files there keeps `runFolders()` from counting run folders that other
  // processes leave in the system's shared temporary folder. The log checks in NodeNumbersFarApart
  // and InfeasibleMinimalCapacitiesGiveNoSolution rely on these options too.
  StdioOptions hostOptions() const override {
    // --debug: the model package's lines are debug lines of the host's log.
    return StdioOptions{.args = {"--noMatrixCache", "--debug"}, .env = {{"TMPDIR", tmp.string()}}};
  }
  // The folder comes first because `hostOptions()` puts its path into the host's environment. With
  // the two lines swapped, a host started by the base set-up would get an empty TMPDIR.
  void SetUp() override {
    tmp = base::makeTempDir("flows_e2e_");
    HostTest::SetUp();
  }
  // The reverse of SetUp: the host is released before its temporary folder is deleted, so that the
  // folder does not vanish under a host that may still use it. This `remove_all` has no error code
  // argument, so a failed removal throws.
  void TearDown() override {
    HostTest::TearDown();
    host.reset();
    fs::remove_all(tmp);
  }
  // Hides the base class's `solve`, so that each job of these tests, whether solved, refused or
  // without a solution, is followed by the check for leftover run folders. The check is an EXPECT:
  // a leftover folder marks the test as failed, but the answer is still returned and examined.
  Json solve(const Json& problem) {
    const Json result = HostTest::solve(problem);
    EXPECT_EQ(runFolders(), 0);
    return result;
  }
  int runFolders() const {
    int count = 0;
    // Looks at the direct entries of `tmp` and does not descend into subfolders. `rfind(prefix, 0)
    // == 0` is a "starts with" test: the search may match at position 0 and nowhere else.
    for (const auto& entry : fs::directory_iterator(tmp))
      if (entry.path().filename().string().rfind("nwf_", 0) == 0) ++count;
    return count;
  }

  // Empty until SetUp; owned by the fixture and deleted with its contents in TearDown.
  fs::path tmp;
};

TEST_F(FlowsE2e, MinCostFlowWithFixedCostsAndUnmetDemand) {
  // 0 -> 1 direct (fixed cost 10) or over node 2; node 1 wants 6 of the 4 supplied
  const Json answer = solve({{"type", "mincostflow"},
                             {"edges", {{0, 1}, {0, 2}, {2, 1}}},
                             {"costs", {1, 1, 1}},
                             {"supplies", {4, 0, 0}},
                             {"demands", {0, 6, 0}},
                             {"fixedCosts", {10, 0, 0}},
                             {"shortageCosts", {0, 50, 0}}});
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& r = answer["results"];
  // The whole list is compared, so a missing or an extra key fails. Which keys appear depends on
  // the problem: the usages and fixed costs belong to `fixedCosts`, the unmet demands to
  // `shortageCosts`. A multi-commodity answer without either has just objVal, solvingTime and
  // flows (see MultiCommodityFlowsAsRowsPerCommodity).
  EXPECT_EQ(keysOf(r),
            (std::vector<std::string>{"objVal", "solvingTime", "flows", "usages", "totalVarCosts", "totalFixedCosts",
                                      "unusedSupplies", "unmetDemands", "totalShortageCosts"}))
      << r.dump();
  // Over node 2 the four units cost 4 x 2 = 8. The direct edge would take 4 x 1 + 10 = 14, and as
  // it saves 1 a unit, no split wins back its fixed cost either. The two units that stay unmet
  // cost 2 x 50 = 100.
  EXPECT_DOUBLE_EQ(r["objVal"].get<double>(), 8 + 100);
  EXPECT_EQ(r["flows"], (Json{0, 4.0, 4.0}));
  EXPECT_EQ(r["usages"], (Json{0, 1, 1}));
  EXPECT_EQ(r["unmetDemands"], (Json{0, 2.0, 0}));
  EXPECT_DOUBLE_EQ(r["totalShortageCosts"].get<double>(), 100);
}

// Nothing is supplied: node 1's demand cannot be met more cheaply by sending
// the shortage of node 0 on over the edge; each node's unmet demand is its own.
TEST_F(FlowsE2e, UnmetDemandStaysAtItsNode) {
  // Each item holds what differs between the kinds, such as the multimodal costs with one value
  // per mode; the loop adds the edge, supplies, demands and shortage costs they share.
  const std::vector<Json> items = {
      {{"type", "mincostflow"}, {"costs", {3}}, {"fixedCosts", {0}}},
      {{"type", "multimodal"}, {"costs", {{3}}}},
      {{"type", "multistagewlp"}, {"costs", {3}}},
  };
  // Taken by value, because the loop completes its own copy and `items` is const.
  for (Json item : items) {
    SCOPED_TRACE(item["type"].get<std::string>());
    item["edges"] = {{0, 1}};
    item["supplies"] = {0, 0};
    item["demands"] = {4, 9};
    item["shortageCosts"] = {21, 30};
    const Json answer = solve(item);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& r = answer["results"];
    // The numbers are chosen so that a wrong model shows. If a shortage at node 0 could be shipped
    // on, a unit for node 1 would cost 21 + 3 = 24 instead of 30, and the total would drop to 13 x
    // 21 + 9 x 3 = 300. The right answer is 84 + 270 = 354.
    EXPECT_DOUBLE_EQ(r["objVal"].get<double>(), 4 * 21 + 9 * 30) << r.dump();
    EXPECT_EQ(r["unmetDemands"], (Json{4.0, 9.0})) << r.dump();
    EXPECT_DOUBLE_EQ(r["totalShortageCosts"].get<double>(), 4 * 21 + 9 * 30);
  }
  // Of two commodities, the shortage of the first at node 0 leaves no room
  // there for the second's on its way to node 1.
  const Json answer = solve({{"type", "multicommodity"},
                             {"edges", {{2, 0}, {0, 1}}},
                             {"costs", {{1, 1}, {3, 3}}},
                             {"supplies", {{0, 0}, {0, 0}, {4, 0}}},
                             {"demands", {{8, 0}, {0, 9}, {0, 0}}},
                             {"shortageCosts", {21, 30, 0}}});
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& r = answer["results"];
  // Node 2 sends its 4 units of the first commodity to node 0 (4 x 1), where 4 of the 8 wanted
  // stay unmet (4 x 21). The second commodity has no supply, so node 1 lacks all 9 (9 x 30), which
  // gives 358. Taking its shortage at node 0 and shipping it on would look cheaper, at 21 + 3 a
  // unit.
  EXPECT_DOUBLE_EQ(r["objVal"].get<double>(), 4 * 1 + 4 * 21 + 9 * 30) << r.dump();
  // Flows have one row per edge and one column per commodity; the unmet demands below have one row
  // per node.
  EXPECT_EQ(r["flows"], (Json{{4.0, 0}, {0, 0}})) << r.dump();
  EXPECT_EQ(r["unmetDemands"], (Json{{4.0, 0}, {0, 9.0}, {0, 0}})) << r.dump();
}

// Each round 1 -> 2 -> 1 costs -3 + 1 = -2 and no `maxCaps` is given, so the cost falls without
// end, although the two units demanded could go straight over 0 -> 1. The job must end in an
// error, not in "noSolution", which stands for bounds that cannot be met.
TEST_F(FlowsE2e, MinCostFlowRefusesANegativeCycleWithoutLimits) {
  const Json answer = solve({{"type", "mincostflow"},
                             {"edges", {{0, 1}, {1, 2}, {2, 1}}},
                             {"costs", {1, -3, 1}},
                             {"supplies", {2, 0, 0}},
                             {"demands", {0, 2, 0}}});
  EXPECT_EQ(answer["status"], "error") << answer.dump();
  EXPECT_EQ(
      answer["message"],
      "Carvanta error: The min cost flow is unbounded - there is a cycle with negative costs and without capacity "
      "limits");
}

// The edge back has a capacity of 100, but a unit of the commodity uses none of it.
TEST_F(FlowsE2e, MultiCommodityRefusesANegativeCycleOverACapacityItDoesNotUse) {
  // A round costs -5 + 1 = -4. Edge 0 is unlimited ("M"), and with a capacity factor of 0 any flow
  // x on the edge back loads it with 0 * x = 0, so the 100 is never reached. With a factor of 0.5
  // the same cycle is bounded, as ANegativeCycleIsRunRoundToTheCapacityThatClosesIt shows.
  const Json answer = solve({{"type", "multicommodity"},
                             {"edges", {{0, 1}, {1, 0}}},
                             {"costs", {{-5}, {1}}},
                             {"supplies", {{1}, {0}}},
                             {"demands", {{0}, {1}}},
                             {"maxCaps", {"M", 100}},
                             {"capacityFactors", {{1}, {0}}}});
  EXPECT_EQ(answer["status"], "error") << answer.dump();
  EXPECT_EQ(
      answer["message"],
      "Carvanta error: The min cost flow is unbounded - there is a cycle with negative costs and without capacity "
      "limits");
}

TEST_F(FlowsE2e, MaxFlowWithNodeCapacitiesAndAnUnboundedOne) {
  const Json answer = solve({{"type", "maxflow"},
                             {"edges", {{0, 1}, {0, 2}, {1, 3}, {2, 3}}},
                             {"source", 0},
                             {"sink", 3},
                             {"maxCaps", {"M", 4, "M", 4}},
                             {"nodeMaxCaps", {nullptr, 3, nullptr, nullptr}}});
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& r = answer["results"];
  EXPECT_EQ(keysOf(r), (std::vector<std::string>{"objVal", "solvingTime", "flows", "nodeFlows"})) << r.dump();
  // Node 1 lets 3 units through although its edges are unlimited, and the way over node 2 carries
  // 4, hence 7. A null node capacity means no limit. The source has no inflow, so its node flow of
  // 7 is what leaves it.
  EXPECT_DOUBLE_EQ(r["objVal"].get<double>(), 7);
  EXPECT_EQ(r["flows"], (Json{3.0, 4.0, 3.0, 4.0}));
  EXPECT_EQ(r["nodeFlows"][0], 7.0);

  // "M" and null both stand for an unlimited edge. Here they are mixed on the one path from source
  // to sink, so that neither form may be read as a bound.
  const Json unbounded = solve(
      {{"type", "maxflow"}, {"edges", {{0, 1}, {1, 2}}}, {"source", 0}, {"sink", 2}, {"maxCaps", {"M", nullptr}}});
  EXPECT_EQ(unbounded["status"], "error") << unbounded.dump();
  EXPECT_EQ(unbounded["message"],
            "Carvanta error: The maximal flow is unbounded - there is a path from source to sink without capacity "
            "limits");

  // A node beyond the largest 64-bit integer gives no node count: the edge is refused.
  const std::vector<std::pair<Json, std::string>> beyond = {
      {INT64_MAX, "Carvanta error: Wrong edges [1, 9223372036854775807]"},
      {UINT64_MAX, "Carvanta error: Wrong edges [1, 18446744073709551615]"},
  };
  // The node count would be the largest node + 1, which for INT64_MAX no longer fits a signed
  // 64-bit integer; UINT64_MAX does not even fit as a node. The faulty edge leads away from the
  // sink, so it is refused for its number and not for its effect on the flow. The message must
  // show the number as given, not wrapped to a negative one.
  for (const auto& [node, message] : beyond) {
    const Json refused =
        solve({{"type", "maxflow"}, {"edges", {{0, 1}, {1, node}}}, {"source", 0}, {"sink", 1}, {"maxCaps", {1, 1}}});
    EXPECT_EQ(refused["status"], "error") << refused.dump();
    EXPECT_EQ(refused["message"], message) << refused.dump();
  }
}

// Node numbers far apart (a max flow's node count is its largest node + 1, or
// given) are solved on the nodes that occur; the other kinds count their nodes
// by their supplies and refuse a node beyond them.
TEST_F(FlowsE2e, NodeNumbersFarApart) {
  // `far` lies above the largest signed 32-bit integer, 2147483647. As doubles, `beyond53` and
  // `beyond53 - 1` would both become 2^53: source and sink would be one node, and the edge between
  // them a loop.
  const std::int64_t far = 3000000000, beyond53 = 9007199254740993;  // 2^53 + 1: no double holds it
  // One max flow that must be solved. `item` lacks its "type", which the loop adds, and `size` is
  // the text expected in the host's log.
  struct MaxFlowCase {
    const char* name;
    Json item;
    Json objVal, flows;
    std::string size;
  };
  // The first case carries min(4, 3) = 3 over `far` and 1 directly, so 4. In the second the sink
  // is the last node of the given count and no edge reaches it, which is a solution with flow 0
  // and not an error. The third carries 2 directly and min(5, 4) = 4 over node 5, so 6. An array
  // with a place for each node would need billions of entries in all three.
  const std::vector<MaxFlowCase> solved = {
      {"derived count",
       {{"edges", {{0, far}, {far, 7}, {0, 7}}}, {"source", 0}, {"sink", 7}, {"maxCaps", {4, 3, 1}}},
       4.0,
       {3.0, 3.0, 1.0},
       "3000000001 nodes, 3 edges"},
      {"given count, sink without edges",
       {{"edges", {{0, 1}, {1, 2}}},
        {"source", 0},
        {"sink", 1099511627775},
        {"maxCaps", {4, 3}},
        {"nrOfNodes", 1099511627776}},
       0,
       {0, 0},
       "1099511627776 nodes, 2 edges"},
      {"neighbours beyond 2^53",
       {{"edges", {{beyond53, beyond53 - 1}, {beyond53, 5}, {5, beyond53 - 1}}},
        {"source", beyond53},
        {"sink", beyond53 - 1},
        {"maxCaps", {2, 5, 4}}},
       6.0,
       {2.0, 4.0, 4.0},
       "9007199254740994 nodes, 3 edges"},
  };
  for (const MaxFlowCase& c : solved) {
    Json item = c.item;
    item["type"] = "maxflow";
    const Json answer = solve(item);
    ASSERT_EQ(answer["status"], "solution") << c.name << ": " << answer.dump();
    const Json& r = answer["results"];
    EXPECT_EQ(keysOf(r), (std::vector<std::string>{"objVal", "solvingTime", "flows"})) << c.name;
    EXPECT_EQ(r["objVal"], c.objVal) << c.name;
    EXPECT_EQ(r["flows"], c.flows) << c.name;
  }
  // the size texts count the nodes as given or derived
  const fs::path log = host->logDir() / "carvantaLocal.log";
  // A log that does not exist reads as an empty text, so the test fails at the searches below with
  // a clear message and not with an exception from reading the file.
  const std::string text = fs::exists(log) ? base::readFile(log) : "";
  for (const MaxFlowCase& c : solved)
    EXPECT_NE(text.find(" - " + c.size + " - solution - "), std::string::npos) << c.size;

  // The max flow has 3000000001 nodes by its edge but just two node capacities, and the message
  // must name the number expected. The other four kinds have two nodes by their supplies, so
  // 3000000000 is out of range, be it the start or the end of the edge.
  const std::vector<std::pair<Json, std::string>> refused = {
      {{{"type", "maxflow"},
        {"edges", {{0, far}}},
        {"source", 0},
        {"sink", far},
        {"maxCaps", {1}},
        {"nodeMaxCaps", {nullptr, 1}}},
       "Carvanta error: Wrong maximal capacities of the nodes - 3000000001 values expected"},
      {{{"type", "mincostflow"}, {"edges", {{0, far}}}, {"costs", {1}}, {"supplies", {1, 0}}, {"demands", {0, 1}}},
       "Carvanta error: Wrong edges [0, 3000000000]"},
      {{{"type", "multicommodity"}, {"edges", {{far, 1}}}, {"costs", {{1}}}, {"supplies", {{1}, {0}}}},
       "Carvanta error: Wrong edges [3000000000, 1]"},
      {{{"type", "multimodal"}, {"edges", {{0, far}}}, {"costs", {{1}}}, {"supplies", {1, 0}}},
       "Carvanta error: Wrong edges [0, 3000000000]"},
      {{{"type", "multistagewlp"}, {"edges", {{0, far}}}, {"costs", {1}}, {"supplies", {1, 0}}},
       "Carvanta error: Wrong edges [0, 3000000000]"},
  };
  for (const auto& [item, message] : refused) {
    const Json answer = solve(item);
    EXPECT_EQ(answer["status"], "error") << answer.dump();
    EXPECT_EQ(answer["message"], message) << answer.dump();
  }
}

// NaN and infinite amounts or costs are refused with the value; an infinite objective is no
// solution either. Such items once ended as "no solution", or as a solution of objective Infinity.
TEST_F(FlowsE2e, NumbersThatNoFlowCanUseEndTheJobInAnError) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  // This item and `commodities` are solvable as they stand. The cases built from them replace one
  // field each, so a refusal can be put down to that field.
  const Json cheapest = {{"type", "mincostflow"}, {"edges", {{0, 1}, {0, 2}, {2, 1}}},
                         {"costs", {1, 1, 1}},    {"supplies", {4, 0, 0}},
                         {"demands", {0, 6, 0}},  {"shortageCosts", {0, 50, 0}}};
  const Json commodities = {{"type", "multicommodity"},
                            {"edges", {{2, 0}, {0, 1}}},
                            {"costs", {{1, 1}, {3, 3}}},
                            {"supplies", {{0, 0}, {0, 0}, {4, 0}}},
                            {"demands", {{8, 0}, {0, 9}, {0, 0}}},
                            {"shortageCosts", {21, 30, 0}}};
  // Takes the item by value: the base problem stays unchanged for the next case, and the altered
  // copy is returned.
  const auto with = [](Json item, const char* key, Json value) {
    item[key] = std::move(value);
    return item;
  };
  // The case with 1e308 differs from the rest: the cost itself is finite and passes the input
  // check. Four units stay unmet at node 0, and 4 x 1e308 exceeds the largest double (about
  // 1.8e308), so the objective becomes infinite. It is refused after the solving, with a message
  // of its own.
  const std::vector<std::pair<Json, std::string>> cases = {
      {with(cheapest, "costs", {1, nan, 1}), "Carvanta error: Wrong cost <nan>"},
      {with(cheapest, "supplies", {nan, 0, 0}), "Carvanta error: Wrong supply <nan>"},
      {with(cheapest, "shortageCosts", {0, inf, 0}), "Carvanta error: Wrong shortage cost <inf>"},
      {with(commodities, "shortageCosts", {inf, 30, 0}), "Carvanta error: Wrong shortage cost <inf>"},
      {with(commodities, "shortageCosts", {1e308, 30, 0}), "the objective value is inf - the costs are too large"},
      {{{"type", "multimodal"}, {"edges", {{0, 1}}}, {"costs", {{3}}}, {"supplies", {nan, 0}}, {"demands", {4, 9}}},
       "Carvanta error: Wrong supply <nan>"},
      {{{"type", "multistagewlp"},
        {"edges", {{0, 1}, {1, 2}}},
        {"costs", {1, 1}},
        {"supplies", {4, 0, 0}},
        {"demands", {0, 0, 4}},
        {"nodeFixedCosts", {0, -inf, 0}}},
       "Carvanta error: Wrong fixed cost of a node <-inf>"},
      {{{"type", "maxflow"}, {"edges", {{0, 1}}}, {"source", 0}, {"sink", 1}, {"maxCaps", {nan}}},
       "Carvanta error: Wrong maximal capacity <nan>"},
  };
  for (const auto& [item, message] : cases) {
    const Json answer = solve(item);
    EXPECT_EQ(answer["status"], "error") << item.dump() << " " << answer.dump();
    EXPECT_EQ(answer["message"], message) << item.dump();
  }
}

// The supplies of the single-commodity kinds take a truth value as the integer
// 1 or 0 (as the package's vector check does); one unit goes 0 -> 1 -> 2.
TEST_F(FlowsE2e, ATruthValueAmongTheSuppliesCountsAsOneOrZero) {
  const Json edges = {{0, 1}, {1, 2}};
  const Json supplies = {true, false, 0};
  // The one unit supplied by `true` matches the demand at node 2. Read as 0, it would leave that
  // demand without any supply, and there are no shortage costs to pay for it.
  const std::vector<Json> items = {
      {{"type", "mincostflow"},
       {"edges", edges},
       {"costs", {1, 1}},
       {"supplies", supplies},
       {"demands", {0, 0, 1}},
       {"balance", "exact"}},
      {{"type", "multimodal"},
       {"edges", edges},
       {"costs", {{1}, {1}}},
       {"supplies", supplies},
       {"demands", {0, 0, 1}},
       {"balance", "exact"}},
      {{"type", "multistagewlp"},
       {"edges", edges},
       {"costs", {1, 1}},
       {"supplies", supplies},
       {"demands", {0, 0, 1}},
       {"nodeFixedCosts", {0, 5, 0}},
       {"balance", "exact"}},
  };
  for (const Json& item : items) {
    const Json answer = solve(item);
    ASSERT_EQ(answer["status"], "solution") << item.dump() << " " << answer.dump();
    const Json& r = answer["results"];
    const bool perMode = item["type"] == "multimodal";
    const double opening = item["type"] == "multistagewlp" ? 5 : 0;
    // Two edges at cost 1 give 2. The multi-stage kind also opens node 1 on the way for 5, so 7.
    EXPECT_DOUBLE_EQ(r["objVal"].get<double>(), 2 + opening) << item.dump();
    // A multimodal flow is a row with one value per mode, here a single one; the other kinds give
    // a plain number per edge.
    for (const Json& flow : r["flows"])
      EXPECT_DOUBLE_EQ((perMode ? flow[0] : flow).get<double>(), 1) << item.dump() << " " << r.dump();
  }
}

// The first edge must bring at least 4 units into node 1, and the second takes at most 2 out. Each
// edge's own bounds are consistent, so it is the balance of node 1 that fails, and the job ends as
// "noSolution", not as an error.
TEST_F(FlowsE2e, InfeasibleMinimalCapacitiesGiveNoSolution) {
  const Json answer = solve({{"type", "maxflow"},
                             {"edges", {{0, 1}, {1, 2}}},
                             {"source", 0},
                             {"sink", 2},
                             {"maxCaps", {5, 2}},
                             {"minCaps", {4, 0}}});
  EXPECT_EQ(answer["status"], "noSolution") << answer.dump();
  // the handler's and the model's log lines
  const fs::path log = host->logDir() / "carvantaLocal.log";
  const std::string text = fs::exists(log) ? base::readFile(log) : "";
  // These two lines are debug lines, which the log holds because `hostOptions()` passes --debug.
  EXPECT_NE(text.find(" - DEBUG - pyCarvanta.nwf - ... solving maximal flow problem\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" - DEBUG - pyCarvanta.nwf - ... no solution has been found ("), std::string::npos) << text;
  EXPECT_NE(text.find("no solution - "), std::string::npos) << text;
}

// An edge from a node to itself at no cost carries its minimal flow, and one
// whose minimal flow lies above its maximal one leaves no solution; such an
// edge cancels out of its node's balance, so the models hold it by a row of
// its own.
TEST_F(FlowsE2e, AnEdgeFromANodeToItselfKeepsItsBounds) {
  // A null in `flows` marks a case that must end without a solution; otherwise it holds the
  // expected flow per edge, the loop's in second place.
  const struct {
    const char* name;
    Json item;
    Json flows;  // null: no solution
  } cases[] = {
      {"maxflow, loop at an inner node",
       {{"type", "maxflow"}, {"edges", {{0, 1}, {2, 2}}}, {"source", 0}, {"sink", 1},
        {"maxCaps", {3, 5}}, {"minCaps", {0, 2}}},
       {3.0, 2.0}},
      {"maxflow, loop at the source",
       {{"type", "maxflow"}, {"edges", {{0, 1}, {0, 0}}}, {"source", 0}, {"sink", 1},
        {"maxCaps", {3, 6}}, {"minCaps", {0, 4}}},
       {3.0, 4.0}},
      {"maxflow, loop bounds that cannot both hold",
       {{"type", "maxflow"}, {"edges", {{0, 1}, {2, 2}}}, {"source", 0}, {"sink", 1},
        {"maxCaps", {3, 2}}, {"minCaps", {0, 4}}},
       nullptr},
      {"mincostflow, loop without costs",
       {{"type", "mincostflow"}, {"edges", {{0, 1}, {1, 1}}}, {"costs", {1, 0}}, {"supplies", {1, 0}},
        {"demands", {0, 1}}, {"minCaps", {0, 2}}},
       {1.0, 2.0}},
      {"mincostflow, loop bounds that cannot both hold",
       {{"type", "mincostflow"}, {"edges", {{0, 1}, {1, 1}}}, {"costs", {1, 0}}, {"supplies", {1, 0}},
        {"demands", {0, 1}}, {"minCaps", {0, 2}}, {"maxCaps", {"M", 1}}},
       nullptr},
  };
  for (const auto& c : cases) {
    const Json answer = solve(c.item);
    if (c.flows.is_null()) {
      EXPECT_EQ(answer["status"], "noSolution") << c.name << ": " << answer.dump();
      continue;
    }
    ASSERT_EQ(answer["status"], "solution") << c.name << ": " << answer.dump();
    EXPECT_EQ(answer["results"]["flows"], c.flows) << c.name << ": " << answer.dump();
    // One comparison serves both kinds. In a max flow the loop adds nothing to the objective, even
    // at the source: flows of 3 and 4 there give 3, not 7. In the min cost flow, edge 0 costs 1 a
    // unit and the loop costs 0, so the cost equals the first flow.
    EXPECT_DOUBLE_EQ(answer["results"]["objVal"].get<double>(), c.flows[0].get<double>()) << c.name;
  }
}

TEST_F(FlowsE2e, MultiCommodityFlowsAsRowsPerCommodity) {
  const Json answer = solve({{"type", "multicommodity"},
                             {"edges", {{0, 1}, {1, 2}, {0, 2}}},
                             {"costs", {{1, 1}, {1, 1}, {5, 5}}},
                             {"supplies", {{3, 2}, {0, 0}, {0, 0}}},
                             {"demands", {{0, 0}, {0, 0}, {3, 2}}},
                             {"maxCaps", {4, 4, nullptr}}});
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& r = answer["results"];
  EXPECT_EQ(keysOf(r), (std::vector<std::string>{"objVal", "solvingTime", "flows"})) << r.dump();
  // One row per edge, with one value per commodity. An ASSERT, because the next line reads row 0.
  ASSERT_EQ(r["flows"].size(), 3u);
  EXPECT_EQ(r["flows"][0].size(), 2u);
  // The way over node 1 costs 2 a unit, and both commodities share its capacity of 4. The fifth of
  // the 3 + 2 units has to take the direct edge at 5, so 13. Which commodity gives up that unit is
  // open, as their costs are equal, so the single flows are not checked.
  EXPECT_DOUBLE_EQ(r["objVal"].get<double>(), 4 * 2 + 1 * 5);
}

// A minimal capacity above what is supplied is reached by flow round the cycle.
TEST_F(FlowsE2e, CirculationForcedByAMinimalCapacity) {
  const Json multiCommodity = solve({{"type", "multicommodity"},
                                     {"edges", {{0, 1}, {1, 0}}},
                                     {"costs", {{1}, {2}}},
                                     {"supplies", {{0}, {0}}},
                                     {"minCaps", {3, 0}}});
  ASSERT_EQ(multiCommodity["status"], "solution") << multiCommodity.dump();
  EXPECT_EQ(multiCommodity["results"]["flows"], (Json{{3.0}, {3.0}})) << multiCommodity.dump();
  // Nothing is supplied, yet edge 0 -> 1 must carry 3 units, and the same 3 have to come back: 3 x
  // 1 + 3 x 2 = 9.
  EXPECT_DOUBLE_EQ(multiCommodity["results"]["objVal"].get<double>(), 9);
  // the only mode from node 1 to node 0 carries at least 3 once used; 2 are supplied
  const Json multiModal = solve({{"type", "multimodal"},
                                 {"edges", {{1, 0}, {0, 1}}},
                                 {"costs", {{1}, {6}}},
                                 {"supplies", {0, 2}},
                                 {"demands", {2, 0}},
                                 {"minCaps", {{3}, {0}}}});
  ASSERT_EQ(multiModal["status"], "solution") << multiModal.dump();
  // Three units go to node 0 and one returns, which leaves the 2 demanded there and the 2 supplied
  // at node 1 in balance.
  EXPECT_EQ(multiModal["results"]["flows"], (Json{{3.0}, {1.0}})) << multiModal.dump();
  EXPECT_DOUBLE_EQ(multiModal["results"]["objVal"].get<double>(), 3 * 1 + 1 * 6);
}

// Going round 0 -> 1 -> 0 earns 4 a unit; the edge back takes 100 (200 when a
// unit uses half of its capacity), the edge out has no limit, and one unit is
// supplied at 0 and demanded at 1.
TEST_F(FlowsE2e, ANegativeCycleIsRunRoundToTheCapacityThatClosesIt) {
  const Json edges = {{0, 1}, {1, 0}};
  // `out` is the expected flow on the first edge. The flow back is one less, since one unit stays
  // at node 1.
  const struct {
    const char* name;
    Json item;
    double out;
  } cases[] = {
      {"mincostflow",
       {{"type", "mincostflow"},
        {"costs", {-5, 1}},
        {"supplies", {1, 0}},
        {"demands", {0, 1}},
        {"maxCaps", {"M", 100}}},
       101},
      {"multicommodity",
       {{"type", "multicommodity"},
        {"costs", {{-5}, {1}}},
        {"supplies", {{1}, {0}}},
        {"demands", {{0}, {1}}},
        {"maxCaps", {"M", 100}}},
       101},
      {"multicommodity, half a unit of capacity back",
       {{"type", "multicommodity"},
        {"costs", {{-5}, {1}}},
        {"supplies", {{1}, {0}}},
        {"demands", {{0}, {1}}},
        {"maxCaps", {"M", 100}},
        {"capacityFactors", {{1}, {0.5}}}},
       201},
      {"multimodal",
       {{"type", "multimodal"},
        {"costs", {{-5}, {1}}},
        {"supplies", {1, 0}},
        {"demands", {0, 1}},
        {"maxCaps", {{"M"}, {100}}}},
       101},
      {"multistagewlp",
       {{"type", "multistagewlp"},
        {"costs", {-5, 1}},
        {"supplies", {1, 0}},
        {"demands", {0, 1}},
        {"maxCaps", {"M", 100}}},
       101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json item = c.item;
    item["edges"] = edges;
    const Json answer = solve(item);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& flows = answer["results"]["flows"];
    // The kinds with several commodities or modes give a row per edge, the others a number; both
    // forms are brought down to a single value here.
    const Json& out = flows[0].is_array() ? flows[0][0] : flows[0];
    const Json& back = flows[1].is_array() ? flows[1][0] : flows[1];
    EXPECT_DOUBLE_EQ(out.get<double>(), c.out) << answer.dump();
    EXPECT_DOUBLE_EQ(back.get<double>(), c.out - 1) << answer.dump();
    // With 101 out and 100 back this is -505 + 100 = -405; with 201 out, -1005 + 200 = -805.
    EXPECT_DOUBLE_EQ(answer["results"]["objVal"].get<double>(), -5 * c.out + (c.out - 1)) << answer.dump();
  }
}

// The first edge's joint load would have to be at least 1 and at most 0.
TEST_F(FlowsE2e, MultiCommodityJointCapacitiesThatExcludeEachOther) {
  // The second, parallel edge is unlimited and could carry all 5 units alone. The minimal capacity
  // binds all the same: an unused first edge does not escape it, so there is no solution.
  const Json answer = solve({{"type", "multicommodity"},
                             {"edges", {{0, 1}, {0, 1}}},
                             {"costs", {{1}, {1}}},
                             {"supplies", {{5}, {0}}},
                             {"demands", {{0}, {5}}},
                             {"minCaps", {1, 0}},
                             {"maxCaps", {0, nullptr}}});
  EXPECT_EQ(answer["status"], "noSolution") << answer.dump();
}

TEST_F(FlowsE2e, MultiModalFlowsAndUsagesPerMode) {
  const Json answer = solve({{"type", "multimodal"},
                             {"edges", {{0, 1}}},
                             {"costs", {{4, 1}}},
                             {"fixedCosts", {{0, 10}}},
                             {"supplies", {6, 0}},
                             {"demands", {0, 6}},
                             {"nodeMinCaps", Json::array()},
                             {"nodeMaxCaps", {nullptr, 10}}});
  // An empty `nodeMinCaps` list is accepted and sets no bounds. Node 1's maximal capacity of 10
  // does not bind the 6 units either, but node capacities bring `nodeFlows` into the answer.
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& r = answer["results"];
  EXPECT_EQ(keysOf(r), (std::vector<std::string>{"objVal", "solvingTime", "flows", "usages", "totalVarCosts",
                                                 "totalFixedCosts", "nodeFlows"}))
      << r.dump();
  EXPECT_EQ(r["flows"][0][0], 0);
  // For 6 units the second mode costs 6 x 1 + 10 = 16 and the first 6 x 4 = 24. The flow and the
  // objective are compared with a tolerance, the usages and the fixed costs exactly.
  EXPECT_NEAR(r["flows"][0][1].get<double>(), 6, 1e-6);
  EXPECT_EQ(r["usages"], (Json{{0, 1}}));
  EXPECT_EQ(r["totalFixedCosts"], 10);
  EXPECT_NEAR(r["objVal"].get<double>(), 16, 1e-6);
}

TEST_F(FlowsE2e, MultiStageWarehouseLocation) {
  // warehouse 1 (opening 5) or the dearer direct edge; node 2 wants 4
  const Json answer = solve({{"type", "multistagewlp"},
                             {"edges", {{0, 1}, {1, 2}, {0, 2}}},
                             {"costs", {1, 1, 5}},
                             {"supplies", {4, 0, 0}},
                             {"demands", {0, 0, 4}},
                             {"nodeFixedCosts", {0, 5, 0}},
                             {"isSingleSource", true}});
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& r = answer["results"];
  EXPECT_EQ(keysOf(r), (std::vector<std::string>{"objVal", "solvingTime", "flows", "usages", "openNodes", "nodeFlows",
                                                 "totalVarCosts", "totalFixedCosts", "totalOpeningCosts"}))
      << r.dump();
  // One entry per node: null for a node without an opening cost, otherwise whether it is open.
  // Opening node 1 pays, as 4 x 2 + 5 = 13 is less than 4 x 5 = 20 on the direct edge.
  EXPECT_EQ(r["openNodes"], (Json{nullptr, 1, nullptr}));
  EXPECT_EQ(r["usages"], (Json{1, 1, 0}));
  EXPECT_EQ(r["totalOpeningCosts"], 5);
  EXPECT_NEAR(r["objVal"].get<double>(), 8 + 5, 1e-6);
}

// A capacity far above what any flow reaches is as good as none: the solver
// neither dodges a fixed cost through it nor finds the problem infeasible.
TEST_F(FlowsE2e, CapacitiesFarAboveTheSuppliesLimitNothing) {
  // `key` names the result field compared with `expected`. The risk lies in a model that ties flow
  // to usage by the capacity: 4 units on an edge of 1e9 need a usage of just 4e-9, which a solver
  // takes for 0 within its integer tolerance, so that the fixed cost of 10 would go unpaid. The
  // expected values are those of the same problems without these capacities.
  const struct {
    Json item;
    double objVal;
    const char* key;
    Json expected;
  } rows[] = {
      // the direct edge (fixed cost 10) or the way over node 2, as with unlimited capacities
      {{{"type", "mincostflow"},
        {"edges", {{0, 1}, {0, 2}, {2, 1}}},
        {"costs", {1, 1, 1}},
        {"supplies", {4, 0, 0}},
        {"demands", {0, 6, 0}},
        {"maxCaps", {1e9, 1e9, 1e9}},
        {"fixedCosts", {10, 0, 0}},
        {"shortageCosts", {0, 50, 0}}},
       8 + 100,
       "usages",
       {0, 1, 1}},
      {{{"type", "multimodal"},
        {"edges", {{0, 1}, {0, 2}, {2, 1}}},
        {"costs", {{1}, {1}, {1}}},
        {"supplies", {4, 0, 0}},
        {"demands", {0, 6, 0}},
        {"maxCaps", {{1e9}, {1e9}, {1e9}}},
        {"fixedCosts", {{10}, {0}, {0}}},
        {"shortageCosts", {0, 50, 0}}},
       8 + 100,
       "usages",
       {{0}, {1}, {1}}},
      {{{"type", "multistagewlp"},
        {"edges", {{0, 1}, {1, 2}, {0, 2}}},
        {"costs", {1, 1, 5}},
        {"supplies", {4, 0, 0}},
        {"demands", {0, 0, 4}},
        {"nodeFixedCosts", {0, 5, 0}},
        {"nodeMaxCaps", {nullptr, 1e25, nullptr}},
        {"isSingleSource", true}},
       8 + 5,
       "openNodes",
       {nullptr, 1, nullptr}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.item["type"].get<std::string>());
    const Json answer = solve(row.item);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& r = answer["results"];
    EXPECT_NEAR(r["objVal"].get<double>(), row.objVal, 1e-6) << r.dump();
    EXPECT_EQ(r[row.key], row.expected) << r.dump();
  }
}

}  // namespace
}  // namespace e2e
