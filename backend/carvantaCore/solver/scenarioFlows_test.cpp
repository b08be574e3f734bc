/*
 * Runs small scenarios through the flow preparations and compares both the item meant for the
 * solver and the document made from its answer. No real solver takes part: a test calls prepare
 * for a problem and then passes a handwritten answer to finish, whose flows must follow the arc
 * order of the prepared item. Other tests call the rate, node result, walk and edge entry
 * functions directly with literal lists. Most expected numbers can be worked out by hand from the
 * coordinates, flows and capacities given here.
 */
#include "carvantaCore/solver/scenarioFlows.h"

#include <gtest/gtest.h>

#include "carvantaCore/solver/routingTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using testing::node;

// N10, N2 and N3 one unit apart; N2 -> N10 one way, N10 - N3 both ways.
Json smallNetwork(Json problems) {
  // The nodes are listed as N2, N10, N3, which differs from their text order N10, N2, N3. Lists in
  // a prepared item follow the text order, while document["nodes"] keeps this one.
  return {{"units", {{"distance", "km"}, {"time", "min"}}},
          {"nodes",
           {node("N2", "Two", 0, 1, {{"roles", {"supplier"}}, {"supply", 5}}), node("N10", "", 0, 0),
            node("N3", "Three", 0, 2, {{"roles", {"customer"}}, {"demand", 5}, {"maxCap", 8}})}},
          {"networks",
           {{"net",
             {{"edges",
               {{{"from", "N2"}, {"to", "N10"}, {"directed", true}, {"capacity", 4}},
                {{"from", "N10"}, {"to", "N3"}, {"minFlow", 1}}}}}}}},
          {"problems", problems}};
}

class Flows : public testing::RoutingTest {};

TEST_F(Flows, theNetworkSortsItsNodesAsTextAndGivesUndirectedEdgesTwoArcs) {
  load(smallNetwork({{{"name", "F"}, {"type", "mincostflow"}, {"network", "net"}}}));
  const Json item = prepare("F");
  // N10 is 0, N2 is 1 and N3 is 2. The directed edge gives {1, 0} alone, and the undirected one
  // gives {0, 2} followed by {2, 0}.
  EXPECT_EQ(item["edges"], (Json{{1, 0}, {0, 2}, {2, 0}}));  // N10, N2, N3
  // N10 lies at 0 and N3 at 2 on the same line, so both arcs between them cost 2.
  EXPECT_EQ(item["costs"], (Json{1.0, 2.0, 2.0}));
  EXPECT_EQ(item["supplies"], (Json{0, 5, 0}));
  EXPECT_EQ(item["demands"], (Json{0, 0, 5}));
  // The minFlow of an undirected edge holds for each of its two arcs, not for their sum.
  EXPECT_EQ(item["minCaps"], (Json{0, 1, 1}));
  EXPECT_EQ(item["maxCaps"], (Json{4, "M", "M"}));
  EXPECT_EQ(item["nodeMaxCaps"], (Json{nullptr, nullptr, 8}));
  // No node has a minimum, so the key is absent, whereas one node with a maximum is enough for a
  // full nodeMaxCaps list.
  EXPECT_FALSE(item.contains("nodeMinCaps"));
  EXPECT_FALSE(item.contains("fixedCosts"));
  EXPECT_EQ(backend.payloads.size(), 1u);  // one square matrix
  EXPECT_EQ(backend.payloads[0]["sources"], (Json{0, 1, 2}));

  // Arcs with flow above 1e-9 only, the node results and no summary without totals.
  const Json doc = finish({{"objVal", 10}, {"flows", {4, 1e-9, 1.5e-9}}, {"nodeFlows", {4, 5, 4}}});
  ASSERT_EQ(doc["status"], "solution") << doc.dump();
  // The second arc's flow is exactly 1e-9 and is dropped; the third, at 1.5e-9, stays. Its entry
  // has no capacity or utilization because the edge is unlimited.
  EXPECT_EQ(doc["results"]["edges"],
            (Json{{{"from", "N2"}, {"to", "N10"}, {"flow", 4}, {"rate", 1.0}, {"capacity", 4}, {"utilization", 1.0}},
                  {{"from", "N3"}, {"to", "N10"}, {"flow", 1.5e-9}, {"rate", 2.0}}}));
  // N3 passes 4 of its maximum 8, hence 0.5. Nodes without a maximum show their flow alone.
  EXPECT_EQ(doc["results"]["nodes"], (Json{{"N10", {{"flow", 4}}},
                                           {"N2", {{"flow", 5}}},
                                           {"N3", {{"flow", 4}, {"capacity", 8}, {"utilization", 0.5}}}}));
  EXPECT_FALSE(doc["results"].contains("summary"));
}

// The switches of the flow kinds take the parameter's truth value, as the
// other kinds' switches do: 1 or a text switch on, 0 or an empty text do not.
TEST_F(Flows, switchesTakeTheTruthValueOfTheirParameter) {
  // One scenario serves all three kinds, so it needs a commodity, quantities per commodity and a
  // candidate node besides the plain supply and demand.
  Json document = smallNetwork({{{"name", "Cheapest"}, {"type", "mincostflow"}, {"network", "net"}},
                                {{"name", "Goods"}, {"type", "multicommodity"}, {"network", "net"}},
                                {{"name", "Hubs"}, {"type", "multistagewlp"}, {"network", "net"}}});
  document["commodities"] = {{{"id", "C1"}}};
  // Positions here are those of the document: 0 is N2, 1 is N10 and 2 is N3.
  document["nodes"][0]["supplies"] = {{"C1", 5}};
  document["nodes"][1]["roles"] = {"candidate"};
  document["nodes"][2]["demands"] = {{"C1", 5}};
  load(document);
  struct Case {
    const char* problem;
    const char* parameter;
    Json value;
    bool on;
  } cases[] = {
      {"Cheapest", "useFixedCosts", true, true}, {"Cheapest", "useFixedCosts", 1, true},
      {"Cheapest", "useFixedCosts", 0, false},   {"Cheapest", "useFixedCosts", nullptr, false},
      {"Goods", "isInteger", 1, true},           {"Goods", "isInteger", "yes", true},
      {"Goods", "isInteger", "", false},         {"Goods", "isInteger", nullptr, false},
      {"Hubs", "isSingleSource", 1, true},       {"Hubs", "isSingleSource", 0.0, false},
      {"Hubs", "isSingleSource", true, true},    {"Hubs", "isSingleSource", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.problem) + " " + c.parameter + " " + c.value.dump());
    const Json item = prepare(c.problem, Json{{c.parameter, c.value}});
    // This switch shows in the item by the presence of the fixedCosts list; the other two are
    // passed on as true or false under their own names.
    if (std::string(c.parameter) == "useFixedCosts")
      EXPECT_EQ(item.contains("fixedCosts"), c.on);
    else
      EXPECT_EQ(item[c.parameter], c.on);
  }
}

TEST_F(Flows, supplierQuantitiesMissingAreListedFiveAtMost) {
  Json nodes = Json::array();
  Json edges = Json::array();
  for (int i = 1; i <= 7; ++i) {
    // S1 to S6 have no supply and S7 has "M". The message counts seven nodes, five by name and 2
    // more, so an unlimited supply counts as missing here too.
    nodes.push_back(node("S" + std::to_string(i), "", 0, i,
                         {{"roles", {"supplier"}}, {"supply", i == 7 ? Json("M") : Json(nullptr)}}));
    edges.push_back({{"from", "S" + std::to_string(i)}, {"to", "K"}});
  }
  nodes.push_back(node("K", "", 0, 0, {{"roles", {"customer"}}, {"demand", 1}}));
  load({{"nodes", nodes},
        {"networks", {{"net", {{"edges", edges}}}}},
        {"problems", {{{"name", "F"}, {"type", "mincostflow"}, {"network", "net"}}}}});
  EXPECT_EQ(failure("F"), "problem F: supply missing at S1, S2, S3, S4, S5 and 2 more");
}

TEST_F(Flows, ratesComeFromTheFirstLevelThatHasThem) {
  testing::Probe probe(Scenario::read(Json{{"id", "S1"}, {"nodes", Json::array()}}), backend);
  probe.opts = {{"costPerKm", 2}, {"costPerHour", 30}};
  // Distance comes in metres and time in seconds: 1.5 km at 2 plus 0.5 h at 30 gives 3 + 15 = 18.
  EXPECT_DOUBLE_EQ(probe.rate_(1500, 1800, {}), 18);
  // The null level is passed over. The hourly rate 10 comes from the second level and the rate per
  // km still from the options: 3 + 5 = 8.
  EXPECT_DOUBLE_EQ(probe.rate_(1500, 1800, {nullptr, Json{{"costPerHour", 10}}}), 8);
  probe.opts = Json::object();
  EXPECT_DOUBLE_EQ(probe.rate_(1500, 1800, {}), 0);
}

TEST_F(Flows, nodeResults) {
  load(smallNetwork(Json::array()));
  testing::Probe probe(scenario, backend);
  // The order matters: position k in each answer list below belongs to the k-th node named here.
  const auto list = probe.nodesOf({"N10", "N2", "N3"});  // N3 has maxCap 8
  struct Case {
    const char* what;
    Json r;
    Json expected;
  } cases[] = {
      {"nothing per node", {{"flows", {1}}}, Json::object()},
      {"1e-9 is no flow, 2e-9 is", {{"nodeFlows", {1e-9, 2e-9}}}, {{"N2", {{"flow", 2e-9}}}}},
      {"capacity without flow", {{"nodeFlows", {0, 0, 0}}}, {{"N3", {{"capacity", 8}, {"utilization", 0.0}}}}},
      {"flow and capacity",
       {{"nodeFlows", {0, 0, 2}}},
       {{"N3", {{"flow", 2}, {"capacity", 8}, {"utilization", 0.25}}}}},
      {"shorter list", {{"nodeFlows", {3}}}, {{"N10", {{"flow", 3}}}}},
      {"flows first, then unused supply, then unmet demand",
       {{"unusedSupplies", {0, 4, 0}}, {"unmetDemands", {4, 0, 0}}, {"nodeFlows", {0, 0, 1}}},
       {{"N3", {{"flow", 1}, {"capacity", 8}, {"utilization", 0.125}}},
        {"N2", {{"unusedSupply", 4}}},
        {"N10", {{"unmetDemand", 4}}}}},
      {"per commodity", {{"nodeFlows", {{2, 0, 3}, {0, 0}}}}, {{"N10", {{"flow", {2, 0, 3}}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Answers with one list per node need the longer call, which takes a function that reduces an
    // entry to a number. The row {0, 0} sums to 0 and so gives N2 no entry.
    const bool lists = c.r.contains("nodeFlows") && c.r["nodeFlows"][0].is_array();
    const Json got = lists ? probe.nodeResults_(list, c.r, {}, Json{nullptr, nullptr, nullptr},
                                                [](std::size_t, const Json& e) { return flowTotal(e); })
                           : probe.nodeResults_(list, c.r);
    EXPECT_EQ(got, c.expected);
  }
  // objVal is left out of the summary; just the totals are taken over.
  EXPECT_EQ(probe.summary_({{"totalVarCosts", 120.5}, {"totalFixedCosts", 30}, {"objVal", 1}}),
            (Json{{"totalVarCosts", 120.5}, {"totalFixedCosts", 30}}));
}

TEST_F(Flows, theShortestPathWalk) {
  // A -> B, B -> C, B -> D, D -> B, C -> A over four nodes; costs 1, 2, 3, 4, 5.
  const std::vector<FlowArc> arcs = {
      {nullptr, "A", "B"}, {nullptr, "B", "C"}, {nullptr, "B", "D"}, {nullptr, "D", "B"}, {nullptr, "C", "A"}};
  // The arcs have no edge record, as the walk uses just their ends and these costs.
  const Json costs = {1, 2, 3, 4, 5};
  struct Case {
    const char* what;
    Json flows;
    std::string end;
    Json nodes;
    Json length;
  } cases[] = {
      {"the used arcs in order", {1, 1, 0, 0, 0}, "C", {"A", "B", "C"}, 3.0},
      {"0.5 is not used, 0.51 is", {1, 0.5, 0.51, 0, 0}, "D", {"A", "B", "D"}, 4.0},
      {"the later of two arcs from a node", {1, 1, 1, 0, 0}, "D", {"A", "B", "D"}, 4.0},
      {"nothing leaves the start", {0, 1, 0, 0, 0}, "C", {"A"}, 0},
      {"a circle stops after one entry more than nodes", {1, 0, 1, 1, 0}, "C", {"A", "B", "D", "B", "D"}, 11.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With four nodes the walk holds five entries at most. The circle case therefore ends at A, B,
    // D, B, D with length 1 + 3 + 4 + 3 = 11.
    const Json walk = shortestPathWalk(arcs, costs, c.flows, "A", c.end, 4);
    EXPECT_EQ(walk["routes"][0]["nodes"], c.nodes);
    EXPECT_EQ(walk["objVal"], c.length);
    // A walk that never leaves the start has one node, no legs and length 0.
    EXPECT_EQ(walk["summary"], (Json{{"pathLength", c.length}, {"nrOfLegs", c.nodes.size() - 1}}));
  }
}

TEST_F(Flows, aShortestPathThatMissesItsEndIsAnError) {
  load(smallNetwork({{{"name", "P"},
                      {"type", "shortestpath"},
                      {"network", "net"},
                      {"parameters", {{"startNode", "N2"}, {"endNode", "N3"}}}}}));
  const Json item = prepare("P");
  EXPECT_EQ(item["balance"], "exact");
  EXPECT_EQ(item["supplies"], (Json{0, 1, 0}));
  // The capacity 4 of the edge from N2 to N10 does not appear, since a path ignores it.
  EXPECT_EQ(item["maxCaps"], (Json{"M", "M", "M"}));
  // The unit gets from N2 to N10 and no further, so the walk ends before N3 and the document
  // carries an error in place of results.
  const Json doc = finish({{"objVal", 1}, {"flows", {1, 0, 0}}});
  EXPECT_EQ(doc["status"], "error");
  EXPECT_EQ(doc["message"], "problem P: the solution gives no way from Two (N2) to Three (N3)");
  EXPECT_FALSE(doc.contains("results"));
  // The same prepared problem takes a second answer. Its length is 1 + 2 = 3, summed from the arc
  // costs.
  const Json solved = finish({{"objVal", 3}, {"flows", {1, 1, 0}}});
  EXPECT_EQ(solved["results"]["routes"][0]["nodes"], (Json{"N2", "N10", "N3"}));
  EXPECT_EQ(solved["results"]["objVal"], 3.0);
}

TEST_F(Flows, perModeAndPerCommodityEdgeEntries) {
  const FlowArc arc{nullptr, "A", "B"};
  const std::vector<std::string> modes = {"truck", "rail"};
  // Rail's 1e-10 is too small for an entry of its own and adds no cost, yet it stays in the total
  // flow. The cost is truck's 0.5 at rate 2.
  const Json tiny = multimodalEdgeResult(arc, modes, {0.5, 1e-10}, {2, 3}, {nullptr, nullptr});
  EXPECT_EQ(tiny, (Json{{"from", "A"},
                        {"to", "B"},
                        {"flow", 0.5 + 1e-10},
                        {"modes", {{"truck", 0.5}}},
                        {"rates", {{"truck", 2}}},
                        {"costs", 1.0}}));
  struct Case {
    const char* what;
    Json flows, maxCaps, utilization, utilizations;
  } cases[] = {
      {"a capacity without flow", {5, 0}, {nullptr, 10}, 0.0, Json::object()},
      {"the largest share", {5, 4}, {nullptr, 10}, 0.4, {{"rail", 0.4}}},
      {"no finite capacity", {5, 4}, {nullptr, 0}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only rail has a finite maximum, so 4 of 10 gives 0.4 and truck gets no share. A maximum of 0
    // counts like none, which leaves both keys out.
    const Json e = multimodalEdgeResult(arc, modes, c.flows, {1, 1}, c.maxCaps);
    EXPECT_EQ(e.value("utilization", Json(nullptr)), c.utilization);
    EXPECT_EQ(e.value("utilizations", Json(nullptr)), c.utilizations);
  }
  // The factors weigh each commodity's use of the shared capacity: 4 * 1 + 3 * 2 = 10 of 10, split
  // into 0.4 and 0.6. The costs come to 10 as well, because the rates equal the factors.
  const Json shared = multicommodityEdgeResult(arc, {"A", "B"}, {4, 3}, {1, 2}, {1, 2}, 10);
  EXPECT_EQ(shared["capacity"], 10);
  EXPECT_DOUBLE_EQ(shared["utilization"].get<double>(), 1.0);
  EXPECT_EQ(shared["utilizations"], (Json{{"A", 0.4}, {"B", 0.6}}));
  EXPECT_EQ(shared["costs"], 10.0);
  EXPECT_FALSE(multicommodityEdgeResult(arc, {"A", "B"}, {4, 3}, {1, 2}, {1, 2}, "M").contains("capacity"));
}

}  // namespace
}  // namespace carvantaCore
