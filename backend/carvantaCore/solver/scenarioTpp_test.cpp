/*
 * Runs scenario documents through the solver's preparation, compares the tpp items with literal
 * JSON, then feeds hand-written model answers back and checks the resulting documents. The helpers
 * build the scenario (supplier, customer, places, document, network) and the model's side of the
 * exchange (answer, nothingShipped). Each test goes load, prepare, finish in that order, since an
 * answer is read against the sizes, ids and rates of the preparation before it. Tests on Tpp look
 * mainly at the item and the warnings, tests on TppResults at summaries, assignments and errors.
 * Many comparisons are exact, down to the last digit of a rate.
 */
#include "carvantaCore/solver/scenarioTpp.h"

#include <gtest/gtest.h>

#include "carvantaCore/solver/routingTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using testing::node;

// A list of one role; a node may hold several, as the test of a node that supplies and receives
// shows.
Json roles(const char* role) { return Json::array({role}); }

// The roles are overwritten whatever the fields say, so a test that wants other roles sets them on
// the finished node. The fields come by value, and the defaults are written into that copy.
Json supplier(const std::string& id, const std::string& name, double lon, Json fields = Json::object()) {
  fields["roles"] = roles("supplier");
  // Asks for the key, not for a value: an explicit null stays null, which is how the refusal tests
  // get a supplier without a supply.
  if (!fields.contains("supply")) fields["supply"] = 30;
  return node(id, name, 0, lon, fields);
}

// The counterpart of supplier with a default demand of 10; an explicit null demand is likewise
// kept.
Json customer(const std::string& id, const std::string& name, double lon, Json fields = Json::object()) {
  fields["roles"] = roles("customer");
  if (!fields.contains("demand")) fields["demand"] = 10;
  return node(id, name, 0, lon, fields);
}

// Suppliers West (lon 0, supply 30) and East (lon 10, supply 20); customers One
// (lon 2, demand 10) and Two (lon 4, demand 25): distances in km are the
// differences of the longitudes, 2 and 4 from West, 8 and 6 from East.
Json places() {
  return Json::array({supplier("S1", "West", 0), supplier("S2", "East", 10, {{"supply", 20}}), customer("C1", "One", 2),
                      customer("C2", "Two", 4, {{"demand", 25}})});
}

// One problem P of type tpp in km and minutes. Members of more go to the top level of the
// document, so that networks and matrix can be added or a default member replaced.
Json document(Json nodes, Json parameters = Json::object(), Json more = Json::object()) {
  Json problem = {{"name", "P"}, {"type", "tpp"}, {"parameters", parameters}};
  Json doc = {{"units", {{"distance", "km"}, {"time", "min"}}}, {"nodes", nodes}, {"problems", {problem}}};
  for (const auto& [key, value] : more.items()) {
    // The name of the network belongs to the problem, while the networks themselves stay at the
    // top level; this lets the result of network() be passed as more in one piece.
    if (key == "network")
      doc["problems"][0]["network"] = value;
    else
      doc[key] = value;
  }
  return doc;
}

// A network N of these edges, named by the problem.
Json network(Json edges) { return {{"network", "N"}, {"networks", {{"N", {{"edges", edges}}}}}}; }

// A model answer: the flows (a row per supplier), their sums per supplier and per
// customer, then further members.
Json answer(Json flows, Json sourceFlows, Json destinationFlows, const Json& more = Json::object()) {
  // The sums are given by the caller and not computed from the flows, so a test can also hand over
  // sums that are short or do not match.
  Json a = {{"flows", std::move(flows)},
            {"sourceFlows", std::move(sourceFlows)},
            {"destinationFlows", std::move(destinationFlows)}};
  // Copied last, so a member of more replaces a list of the same name.
  for (const auto& [key, value] : more.items()) a[key] = value;
  return a;
}

// The answer of a 2 x 2 problem that ships nothing.
Json nothingShipped() {
  // The zero totals are needed under objSense max, where an answer without totalVarCosts is
  // refused.
  return answer(
      {{0, 0}, {0, 0}}, {0, 0}, {0, 0},
      {{"totalVarCosts", 0}, {"totalFixedCosts", 0}, {"totalFlow", 0}, {"minCostRate", 0}, {"maxCostRate", 0}});
}

class Tpp : public testing::RoutingTest {};

// Customer Two has cost factor 2, which doubles its column: 4 x 2 = 8 from West and 6 x 2 = 12
// from East, while One keeps 2 and 8.
TEST_F(Tpp, minimisingItemIsTheCostMatrixWithCostFactors) {
  Json nodes = places();
  nodes[3]["costFactor"] = 2.0;
  load(document(nodes));
  const Json item = prepare("P");
  EXPECT_EQ(item, Json::parse(R"({"type": "tpp", "varCosts": [[2.0, 8.0], [8.0, 12.0]], "supplies": [30, 20],
      "demands": [10, 25], "objSense": "min", "isSingleSource": false, "sourceNames": ["S1", "S2"],
      "destinationNames": ["C1", "C2"]})"));
  // The unit of the values is reported even for a failed answer, and follows the distance unit of
  // the document.
  EXPECT_EQ(solver->finish({{"status", "failed"}, {"message", "no"}})["valueUnit"], "km");

  // Times take no cost factors; the solver options and the single source pass on.
  const Json timed =
      prepare("P", {{"matrixMode", "times"}, {"isSingleSource", true}, {"maxSolvingTime", 5}, {"mipGap", 0.01}});
  // 100 s per km, in minutes.
  EXPECT_EQ(timed["varCosts"], Json({{200.0 / 60, 400.0 / 60}, {800.0 / 60, 600.0 / 60}}));
  EXPECT_EQ(timed["isSingleSource"], true);
  EXPECT_EQ(timed["maxSolvingTime"], 5);
  EXPECT_EQ(timed["mipGap"], 0.01);
  // No range or capacity switch is set, so the item has no such members; only maxflow, tested
  // below, sends ranges without being asked.
  EXPECT_FALSE(timed.contains("minSupplies"));
  EXPECT_FALSE(timed.contains("capacities"));

  // "max" keeps its bounds: nothing is blocked on this side.
  EXPECT_EQ(prepare("P", {{"objSense", "max"}, {"minBlock", 5}})["minBlock"], 5);
  // Other senses reach the item unchanged, for its own check.
  EXPECT_EQ(prepare("P", {{"objSense", "minimax"}})["objSense"], "minimax");

  // The store has a supply but the role candidate, so by default it is no source. Naming candidate
  // as the role of the sources replaces the default role instead of adding to it: S1 and S2 drop
  // out and W remains alone.
  nodes.push_back(node("W", "Store", 0, 1, {{"roles", roles("candidate")}, {"supply", 9}}));
  load(document(nodes));
  EXPECT_EQ(prepare("P")["sourceNames"], Json::parse(R"(["S1", "S2"])"));
  EXPECT_EQ(prepare("P", {{"roles", {{"sources", "candidate"}}}})["sourceNames"], Json::parse(R"(["W"])"));
}

// The lower bound 3 blocks the rate 2 to A, and C is blocked for want of an edge, so only B stays
// open. With cMax 10 its contribution is 1 - 0.0001 x 10 / 10 = 0.9999.
TEST_F(Tpp, maxflowSendsSyntheticContributionsOverTheUnblockedPairs) {
  // Rates 2 and 10 over the network's edges; the third customer has no edge.
  Json nodes = Json::array({supplier("S", "S", 0, {{"supply", 7}}), customer("A", "A", 2, {{"demand", 3}}),
                            customer("B", "B", 10, {{"demand", 4}}), customer("C", "C", 5, {{"demand", 5}})});
  load(document(nodes, {{"objSense", "maxflow"}},
                network({{{"from", "S"}, {"to", "A"}}, {{"from", "S"}, {"to", "B"}}})));
  Json item = prepare("P", {{"minBlock", 3}});
  // The whole item is compared, which also shows that the bound itself is not sent on. The ranges
  // start at 0 because a blocked customer such as A must be allowed to go unserved.
  EXPECT_EQ(item, Json::parse(R"({"type": "tpp", "varCosts": [["M", 0.9999, "M"]], "supplies": [7],
      "demands": [3, 4, 5], "objSense": "max", "isSingleSource": false, "sourceNames": ["S"],
      "destinationNames": ["A", "B", "C"], "minSupplies": [0], "maxSupplies": [7], "minDemands": [0, 0, 0],
      "maxDemands": [3, 4, 5]})"));
  // The model's objVal is 4 x 0.9999 = 3.9996, but the assignment has to show the real rate 10 and
  // not the synthetic contribution.
  const Json doc = finish(answer({{0, 4, 0}}, {4}, {0, 4, 0}, {{"objVal", 3.9996}}));
  // An assertion that ends the test, because the next line reads results, and an error document
  // has none.
  ASSERT_EQ(doc["status"], "solution") << doc.dump();
  EXPECT_EQ(doc["results"]["assignments"], Json::parse(R"([{"from": "S", "to": "B", "flow": 4, "rate": 10.0}])"));

  // 1 - (0.0001 x rate) / cMax, in this order.
  const double two = 1 - (0.0001 * 2.0) / 10;
  // cMax is the largest rate still allowed, not the largest in the matrix: with maxBlock 9.5 the
  // rate 10 drops out, cMax becomes 2 and the pair to A gets 0.9999. With both pairs open A gets
  // 0.99998, slightly more than B, so of two equal flows the one at lower rates scores higher.
  struct Case {
    Json parameters;
    Json varCosts;
  } cases[] = {
      {{{"maxBlock", "M"}}, {{two, 0.9999, "M"}}},
      // A rate equal to a bound stays allowed.
      {{{"minBlock", 2}, {"maxBlock", 10}}, {{two, 0.9999, "M"}}},
      {{{"maxBlock", 9.5}}, {{0.9999, "M", "M"}}},
      // Everything blocked: cMax 1.
      {{{"minBlock", 11}}, {{"M", "M", "M"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(prepare("P", c.parameters)["varCosts"], c.varCosts) << c.parameters.dump();
  // M means no upper bound and is accepted for maxBlock, as in the first case above; a lower bound
  // has no such value.
  EXPECT_EQ(failure("P", {{"minBlock", "M"}}), "problem P: parameter minBlock must be a number");
  EXPECT_EQ(failure("P", {{"maxBlock", "a lot"}}), "problem P: parameter maxBlock must be a number or M");
}

// With cMax taken as the largest rate the formula would divide 0 by 0 here; with 1 in its place
// the contribution is 1 - 0 / 1 = 1.
TEST_F(Tpp, maxflowWithZeroRatesRangesAndFixedCosts) {
  // Every allowed rate is 0 (the points coincide): cMax 1 and contributions 1.
  Json nodes = Json::array({supplier("S", "S", 0, {{"supply", 7}, {"minSupply", 2}, {"maxSupply", "M"}}),
                            customer("A", "A", 0, {{"demand", 3}, {"minDemand", 0}})});
  load(document(nodes, {{"objSense", "maxflow"}, {"useFixedCosts", true}, {"useSupplyRanges", true}}));
  const Json item = prepare("P");
  EXPECT_EQ(item["varCosts"], Json::parse("[[1.0]]"));
  // The fixed costs are asked for but left out of the item; the finished document below tells the
  // user so by a warning.
  EXPECT_FALSE(item.contains("fixedCosts"));
  EXPECT_EQ(item["minSupplies"], Json::parse("[2]"));
  // An open upper limit reaches the model as M and is not replaced by the supply of 7.
  EXPECT_EQ(item["maxSupplies"], Json::parse(R"(["M"])"));
  EXPECT_EQ(item["minDemands"], Json::parse("[0]"));  // no demand ranges: 0 up to the demand
  EXPECT_EQ(item["maxDemands"], Json::parse("[3]"));
  const Json doc = finish(answer({{0}}, {0}, {0}));
  // Noted by the preparation and handed out with the answer, as a text and as a code in a parallel
  // list.
  EXPECT_EQ(doc["warnings"], Json::array({"objSense maxflow: the fixed costs are ignored"}));
  EXPECT_EQ(doc["warningCodes"], Json::parse(R"([{"code": "maxflowFixedCosts"}])"));
}

// Each limit has its own fallback: a missing minimum becomes 0, a missing maximum the node's plain
// supply or demand. Hence East gets 5 to 20, One 4 to 10 and Two 0 to M.
TEST_F(Tpp, rangesCapacitiesAndFixedCostsComeFromNodesAndEdges) {
  Json nodes = places();
  nodes[0]["minSupply"] = 0;
  nodes[0]["maxSupply"] = 40;
  nodes[1]["minSupply"] = 5;
  nodes[2]["minDemand"] = 4;
  nodes[3]["maxDemand"] = "M";
  // The pair S1-C1 appears twice, the second time without a fixed cost, and C1-S2 is stored from
  // the customer's end, so the list covers both the order of the edges and their direction.
  const Json edges = Json::parse(R"([{"from": "S1", "to": "C1", "capacity": 50, "fixedCost": 7},
      {"from": "S1", "to": "C1", "capacity": 60}, {"from": "S2", "to": "C2", "fixedCost": 3},
      {"from": "C1", "to": "S2", "capacity": 9, "fixedCost": 9, "directed": false},
      {"from": "S1", "to": "C2", "directed": true}])");
  load(document(
      nodes, {{"useSupplyRanges", true}, {"useDemandRanges", true}, {"useCapacities", true}, {"useFixedCosts", true}},
      network(edges)));
  const Json item = prepare("P");
  EXPECT_EQ(item["minSupplies"], Json::parse("[0, 5]"));
  EXPECT_EQ(item["maxSupplies"], Json::parse("[40, 20]"));
  EXPECT_EQ(item["minDemands"], Json::parse("[4, 0]"));
  EXPECT_EQ(item["maxDemands"], Json::parse(R"([10, "M"])"));
  // The later edge of a pair wins; an edge stored from a customer sets nothing,
  // though it connects the pair.
  EXPECT_EQ(item["capacities"], Json::parse(R"([[60, "M"], ["M", "M"]])"));
  // Capacity and fixed cost are taken over separately: the second S1-C1 edge raises the capacity
  // to 60 but names no fixed cost, so the 7 of the first one stays.
  EXPECT_EQ(item["fixedCosts"], Json::parse("[[7, 0], [0, 3]]"));
  // The 8 from East to One exists only through the undirected edge stored from C1; if that edge
  // did not connect, M would stand here.
  EXPECT_EQ(item["varCosts"], Json::parse(R"([[2.0, 4.0], [8.0, 6.0]])"));

  // Without a network every pair has the default.
  load(document(places(), {{"useCapacities", true}, {"useFixedCosts", true}}));
  const Json open = prepare("P");
  EXPECT_EQ(open["capacities"], Json::parse(R"([["M", "M"], ["M", "M"]])"));
  EXPECT_EQ(open["fixedCosts"], Json::parse("[[0, 0], [0, 0]]"));
}

// A member left out is neutral: East without a unitCost counts as 0, One without a costFactor as
// 1. The cost factor works on the transport costs alone, not on the price. A negative contribution
// is kept as it is and not blocked.
TEST_F(Tpp, contributionsArePriceLessUnitCostLessTransportCosts) {
  Json nodes = places();
  nodes[0]["unitCost"] = 5;
  nodes[2]["price"] = 12;
  nodes[3]["price"] = 0;
  nodes[3]["costFactor"] = 2.0;
  load(document(nodes, {{"objSense", "max"}, {"matrixMode", "times"}},
                {{"matrix", {{"costPerKm", 1}, {"matrixSource", "beeline"}}}}));
  const Json item = prepare("P");
  // West: 12 - 5 - 2 km, 0 - 5 - 2 x 4 km; East: 12 - 0 - 8, 0 - 0 - 2 x 6.
  EXPECT_EQ(item["varCosts"], Json::parse("[[5.0, -13.0], [4.0, -12.0]]"));
  EXPECT_EQ(item["objSense"], "max");
  const Json doc = finish(nothingShipped());
  EXPECT_EQ(doc["valueUnit"], "costs");  // whatever matrixMode says
  // Prices and a cost rate are both present, so neither of the two warnings of the next test
  // applies.
  EXPECT_FALSE(doc.contains("warnings"));

  // 12 - 5 - 4 = 3 at a distance of 4 km.
  load(document(Json::array({supplier("S", "S", 0, {{"unitCost", 5}}), customer("C", "C", 4, {{"price", 12}})}),
                {{"objSense", "max"}}, {{"matrix", {{"costPerKm", 1}}}}));
  EXPECT_EQ(prepare("P")["varCosts"], Json::parse("[[3.0]]"));
}

// With no price, unit cost or cost rate each contribution is 0, which is still a valid item; the
// user is told by warnings instead of a refusal.
TEST_F(Tpp, contributionsWithoutPricesOrRates) {
  load(document(places(), {{"objSense", "max"}}));
  EXPECT_EQ(prepare("P")["varCosts"], Json::parse("[[0, 0], [0, 0]]"));
  EXPECT_TRUE(backend.payloads.empty());  // no matrix is needed
  const Json doc = finish(nothingShipped());
  EXPECT_EQ(
      doc["warnings"],
      Json::parse(
          R"(["objSense max without price (customers) and unitCost (suppliers) - the contribution is only the negative transport costs",
                            "objSense max without costPerKm and costPerHour - no transport costs"])"));
  // The codes stand in the same order as the texts, so the two lists can be read side by side.
  EXPECT_EQ(doc["warningCodes"], Json::parse(R"([{"code": "maxWithoutPrices"}, {"code": "maxWithoutCostRates"}])"));
  EXPECT_EQ(doc["valueUnit"], "costs");

  // A price of 0 counts as a price.
  Json priced = places();
  priced[2]["price"] = 0;
  load(document(priced, {{"objSense", "max"}}));
  // Its item is not looked at, but the call is needed: the warnings checked next are those of this
  // preparation.
  prepare("P");
  // The bare flows are enough here, as the warnings do not depend on what the answer holds.
  EXPECT_EQ(finish({{"flows", {{0, 0}, {0, 0}}}})["warnings"],
            Json::array({"objSense max without costPerKm and costPerHour - no transport costs"}));

  // A network still says which pairs are connected.
  load(document(places(), {{"objSense", "max"}}, network({{{"from", "S1"}, {"to", "C2"}}})));
  // S1-C2 is open at a contribution of 0, which must stay distinct from M, the mark of a pair
  // without a connection.
  EXPECT_EQ(prepare("P")["varCosts"], Json::parse(R"([["M", 0], ["M", "M"]])"));
  EXPECT_EQ(backend.payloads.size(), 1u);
}

TEST_F(Tpp, refusalsOfThePreparation) {
  // Each case patches one node of places(), or none for -1, adds its parameters and expects the
  // preparation to refuse with exactly this text.
  struct Case {
    int node;  // index in places(), -1 for none
    Json fields;
    Json parameters;
    std::string text;
  } cases[] = {
      {0, {{"active", false}}, {{"roles", {{"sources", "depot"}}}}, "problem P: no active nodes with role depot"},
      {2,
       {{"roles", roles("depot")}},
       {{"roles", {{"destinations", "candidate"}}}},
       "problem P: no active nodes with role candidate"},
      {0, {{"supply", "M"}}, Json::object(), "problem P: supply missing at West (S1)"},
      {3, {{"demand", nullptr}}, Json::object(), "problem P: demand missing at Two (C2)"},
      {-1, Json::object(), {{"matrixMode", "costs"}}, "problem P: matrixMode costs needs costPerKm and/or costPerHour"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that no patched field leaks into the next one.
    Json nodes = places();
    if (c.node >= 0)
      for (const auto& [k, v] : c.fields.items()) nodes[c.node][k] = v;
    load(document(nodes, c.parameters));
    EXPECT_EQ(failure("P"), c.text) << c.parameters.dump();
  }
  // Six nodes without a supply: five named and the rest counted.
  Json many = Json::array({customer("C", "", 1)});
  // The index runs from 1 to 7, so 7 - 5 = 2 suppliers are left to count. Their names are empty,
  // which makes the message show the bare id instead of a name with the id in brackets.
  for (int i = 1; i <= 7; ++i) many.push_back(supplier("S" + std::to_string(i), "", i, {{"supply", nullptr}}));
  load(document(many));
  EXPECT_EQ(failure("P"), "problem P: supply missing at S1, S2, S3, S4, S5 and 2 more");
}

class TppResults : public testing::RoutingTest {};

// The costs are worked out from the rates: 0.5 x 10 + 2 x 4 = 13. The answer's objVal of 2.49 is a
// sum of synthetic contributions and is replaced by the total flow 2.5.
TEST_F(TppResults, maxflowReportsTransportCostsOfTheRates) {
  load(document(Json::array({supplier("S", "S", 0), customer("A", "A", 10), customer("B", "B", 4)}),
                {{"objSense", "maxflow"}}));
  prepare("P");
  const Json doc = finish(answer({{0.5, 2}}, {2.5}, {0.5, 2}, {{"objVal", 2.49}, {"solvingTime", 0.1}}));
  const Json& r = doc["results"];
  EXPECT_EQ(r["objVal"], 2.5);
  EXPECT_EQ(r["summary"], Json::parse(R"({"totalFlow": 2.5, "totalCosts": 13.0, "totalVarCosts": 13.0,
                                          "minCostRate": 4.0, "maxCostRate": 10.0})"));
  EXPECT_EQ(r["assignments"], Json::parse(R"([{"from": "S", "to": "A", "flow": 0.5, "rate": 10.0},
                                               {"from": "S", "to": "B", "flow": 2, "rate": 4.0}])"));
  // Pins the order of the members: those of the mapper first, then solvingTime from the answer,
  // then native.
  std::vector<std::string> keys;
  for (const auto& [key, value] : r.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"objVal", "summary", "nodes", "assignments", "solvingTime", "native"}));

  // A flow of 1e-9 counts in the total only.
  const Json none = finish(answer({{1e-9, 0}}, {1e-9}, {1e-9, 0}));
  // Too small to count as a shipment: no assignment is listed, the costs are exactly 0 and not
  // 1e-8, and the lowest and highest rates are left out because no pair is in use. The same
  // preparation serves this second answer.
  EXPECT_EQ(none["results"]["summary"], Json::parse(R"({"totalFlow": 1e-9, "totalCosts": 0, "totalVarCosts": 0})"));
  EXPECT_EQ(none["results"]["objVal"], 1e-9);
  EXPECT_EQ(none["results"]["assignments"], Json::array());
}

TEST_F(TppResults, maximisingAndMinimisingSummaries) {
  load(document(places(), {{"objSense", "max"}}));
  prepare("P");
  // The row sums are 30 and 5, the column sums 10 and 25, as given in the answers below.
  const Json flows = {{10, 20}, {0, 5}};
  Json doc = finish(answer(flows, {30, 5}, {10, 25},
                           {{"objVal", 380},
                            {"totalCosts", 1},
                            {"totalVarCosts", 500},
                            {"totalFixedCosts", 120},
                            {"totalFlow", 35},
                            {"minCostRate", 2},
                            {"maxCostRate", 9}}));
  // Under max the model's cost members are contributions and are renamed. Without prices or cost
  // rates every contribution here is 0, so the 500 must come from the answer and not from the
  // flows. The net value 380 is 500 - 120, and the answer's totalCosts of 1 does not show up.
  EXPECT_EQ(doc["results"]["summary"], Json::parse(R"({"totalContribution": 500, "totalFixedCosts": 120,
      "netContribution": 380, "totalFlow": 35, "minContributionRate": 2, "maxContributionRate": 9})"));
  EXPECT_EQ(doc["results"]["objVal"], 380);
  // Under max a missing total makes the whole answer an error, whereas the missing minCostRate of
  // the minimising answer below is simply left out.
  doc = finish(answer(flows, {30, 5}, {10, 25}, {{"totalFlow", 35}}));
  EXPECT_EQ(doc["status"], "error");
  EXPECT_EQ(doc["message"], "problem P: the answer does not fit the problem: totalVarCosts is not a number");

  load(document(places()));
  prepare("P");
  doc = finish(answer(
      flows, {30, 5}, {10, 25},
      {{"totalCosts", 130}, {"totalVarCosts", 130}, {"totalFixedCosts", 0}, {"totalFlow", 35}, {"maxCostRate", 6.0}}));
  // The total fits the distances: 10 x 2 + 20 x 4 + 5 x 6 = 130.
  EXPECT_EQ(doc["results"]["summary"], Json::parse(R"({"totalCosts": 130, "totalVarCosts": 130,
      "totalFixedCosts": 0, "totalFlow": 35, "maxCostRate": 6.0})"));
  EXPECT_EQ(doc["results"]["nodes"], Json::parse(R"({"S1": {"flow": 30}, "S2": {"flow": 5}, "C1": {"flow": 10},
                                                     "C2": {"flow": 25}})"));
  // Three of the four pairs carry a flow; the zero from East to One gets no entry.
  EXPECT_EQ(doc["results"]["assignments"].size(), 3u);
  EXPECT_FALSE(doc["results"]["assignments"][0].contains("utilization"));
}

TEST_F(TppResults, capacitiesGiveUtilizations) {
  // One edge for each case: a real capacity, one of 0, an open one, and an edge without the
  // member.
  const Json edges = Json::parse(R"([{"from": "S1", "to": "C1", "capacity": 50}, {"from": "S1", "to": "C2",
      "capacity": 0}, {"from": "S2", "to": "C2", "capacity": "M"}, {"from": "S2", "to": "C1"}])");
  load(document(places(), {{"useCapacities", true}}, network(edges)));
  prepare("P");
  // Only the first pair gets a utilization, 20 / 50 = 0.4. A capacity of 0 or M cannot be divided
  // by in a meaningful way, so there both members are left out. The totals are missing too, which
  // the min sense accepts.
  const Json doc = finish(answer({{20, 10}, {0, 15}}, {30, 15}, {20, 25}));
  EXPECT_EQ(doc["results"]["assignments"], Json::parse(R"([
      {"from": "S1", "to": "C1", "flow": 20, "rate": 2.0, "capacity": 50, "utilization": 0.4},
      {"from": "S1", "to": "C2", "flow": 10, "rate": 4.0},
      {"from": "S2", "to": "C2", "flow": 15, "rate": 6.0}])"));
}

// C1 becomes the third row of the flows and stays the first column. Nodes are keyed by id, so it
// can have one entry only, and that must show the 10 it receives although it ships 0.
TEST_F(TppResults, aNodeThatSuppliesAndReceivesIsListedOnce) {
  Json nodes = places();
  nodes[2]["roles"] = Json::array({"supplier", "customer"});
  nodes[2]["supply"] = 5;
  load(document(nodes));
  prepare("P");
  const Json doc = finish(answer({{10, 20}, {0, 5}, {0, 0}}, {30, 5, 0}, {10, 25}));
  EXPECT_EQ(doc["results"]["nodes"], Json::parse(R"({"S1": {"flow": 30}, "S2": {"flow": 5}, "C1": {"flow": 10},
                                                     "C2": {"flow": 25}})"));
}

// The first four answers have the wrong shape: a row too few, a text among the numbers, a short
// list and a missing one. The last has the right shape and fails because it ships 5 over a pair
// marked M.
TEST_F(TppResults, answersThatDoNotFitOrShipWithoutConnectionGiveAnError) {
  load(document(places(), Json::object(), network({{{"from", "S1"}, {"to", "C1"}}, {{"from", "S2"}, {"to", "C2"}}})));
  EXPECT_EQ(prepare("P")["varCosts"], Json::parse(R"([[2.0, "M"], ["M", 6.0]])"));
  const std::pair<Json, std::string> answers[] = {
      {{{"flows", {{10, 0}}}, {"sourceFlows", {10, 0}}, {"destinationFlows", {10, 0}}},
       "the answer does not fit the problem: flows needs one row per supplier (2) and one number per customer (2)"},
      {{{"flows", {{10, 0}, {0, "x"}}}, {"sourceFlows", {10, 0}}, {"destinationFlows", {10, 0}}},
       "the answer does not fit the problem: flows needs one row per supplier (2) and one number per customer (2)"},
      {{{"flows", {{10, 0}, {0, 20}}}, {"sourceFlows", {10}}, {"destinationFlows", {10, 20}}},
       "the answer does not fit the problem: sourceFlows needs one number per supplier"},
      {{{"flows", {{10, 0}, {0, 20}}}, {"sourceFlows", {10, 20}}},
       "the answer does not fit the problem: destinationFlows needs one number per customer"},
      // The model serves a customer at its no-connection cost when nothing else can.
      {{{"flows", {{10, 5}, {0, 20}}},
        {"sourceFlows", {15, 20}},
        {"destinationFlows", {10, 25}},
        {"totalCosts", 5000000140}},
       "customer Two receives a flow from supplier West, which has no connection to it"},
  };
  // All answers are tried on the one preparation above, so an answer that fails must not spoil the
  // reading of the next.
  for (const auto& [results, text] : answers) {
    const Json doc = finish(results);
    EXPECT_EQ(doc["status"], "error") << results.dump();
    EXPECT_EQ(doc["message"], "problem P: " + text);
    // An error carries no partial results that a caller could take for a solution.
    EXPECT_FALSE(doc.contains("results"));
  }
}

}  // namespace
}  // namespace carvantaCore
