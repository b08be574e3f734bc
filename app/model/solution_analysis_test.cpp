#include "app/model/solution_analysis.h"

#include <gtest/gtest.h>

#include "app/model/solution_fixtures.h"
#include "app/modules/modules.h"

namespace app {
namespace {

using Partners = std::vector<std::pair<std::string, double>>;

std::optional<JsonObject> results(std::string_view text) { return readJson(text).asObject(); }

Scenario scenarioOf(std::string_view nodes, std::string_view extra = "") {
  return Scenario::parse(std::string(R"({"format": "carvanta", "id": "s", "name": null, "nodes": )") +
                         std::string(nodes) + std::string(extra) + "}");
}

TEST(SolutionAnalysis, TotalReadsNumbersAndSumsMaps) {
  EXPECT_EQ(SolutionAnalysis::total(Json(3)), 3.0);
  EXPECT_EQ(SolutionAnalysis::total(readJson(R"({"a": 2, "b": 1.5, "c": "x"})")), 3.5);
  EXPECT_EQ(SolutionAnalysis::total(readJson("{}")), 0.0);
  EXPECT_EQ(SolutionAnalysis::total(Json("M")), std::nullopt);
  EXPECT_EQ(SolutionAnalysis::total(Json()), std::nullopt);
  EXPECT_EQ(SolutionAnalysis::connectionsOf(std::nullopt).size(), 0u);
}

TEST(SolutionAnalysis, RouteLegsAreNumberedAndRepeatedEdgesCountTheirPasses) {
  // A cpp tour that drives A-B twice (once each way) and B-C once.
  const auto cpp = results(R"({"routes": [{"nodes": ["A", "B", "A"], "legs": [
      {"from": "A", "to": "B", "value": 1}, {"from": "B", "to": "C", "value": 2},
      {"from": "C", "to": "B", "value": 2}, {"from": "B", "to": "A", "value": 1}]}],
    "edges": [{"from": "A", "to": "B", "usages": 2}, {"from": "B", "to": "C", "usages": 1.7}]})");
  const auto legs = SolutionAnalysis::connectionsOf(cpp);
  ASSERT_EQ(legs.size(), 4u);
  EXPECT_EQ(legs[0].get("leg").asInt(), 1);
  EXPECT_EQ(legs[3].get("leg").asInt(), 4);
  EXPECT_EQ(legs[0].get("route").asInt(), 0);
  EXPECT_EQ(legs[0].get("passes").asInt(), 2);
  EXPECT_EQ(legs[0].get("pass").asInt(), 1);
  EXPECT_EQ(legs[3].get("pass").asInt(), 2);  // the same pair driven the other way
  EXPECT_FALSE(legs[1].contains("passes"));   // 1.7 truncates to 1
  EXPECT_FALSE(legs[1].contains("pass"));
  EXPECT_FALSE(legs[0].contains("vehicle"));
  // The legs are copies: the document is not changed.
  EXPECT_FALSE(cpp->get("routes").asArray()[0].asObject().get("legs").asArray()[0].asObject().contains("leg"));
  // A usage count far beyond any whole number is counted as the most that 64 bits hold.
  const auto huge = results(R"({"routes": [{"legs": [{"from": "A", "to": "B"}, {"from": "B", "to": "A"}]}],
    "edges": [{"from": "A", "to": "B", "usages": 1e308}]})");
  const auto hugeLegs = SolutionAnalysis::connectionsOf(huge);
  ASSERT_EQ(hugeLegs.size(), 2u);
  EXPECT_EQ(hugeLegs[1].get("passes").asInt(), 9000000000000000000);
  EXPECT_EQ(hugeLegs[1].get("pass").asInt(), 2);

  const auto vrp = results(R"({"routes": [
      {"vehicle": "Truck", "legs": [{"from": "D", "to": "A"}, {"from": "A", "to": "D"}]},
      {"vehicle": "Van", "legs": [{"from": "D", "to": "B"}]}]})");
  const auto vrpLegs = SolutionAnalysis::connectionsOf(vrp);
  ASSERT_EQ(vrpLegs.size(), 3u);
  EXPECT_EQ(vrpLegs[2].get("leg").asInt(), 1);
  EXPECT_EQ(vrpLegs[2].get("route").asInt(), 1);
  EXPECT_EQ(vrpLegs[2].get("vehicle").asString(), "Van");
  EXPECT_FALSE(SolutionAnalysis::of(scenarioOf("[]"), moduleFor("vrp"), JsonObject(), vrp, {}, std::nullopt));
}

TEST(SolutionAnalysis, OneCommodityKeepsItsFlowsRatesAndCosts) {
  const auto r = results(fixtures::multicommodity);
  const auto all = SolutionAnalysis::connectionsOf(r);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(all[0].sameAs(r->get("edges").asArray()[0].asObject()));  // the document's own maps

  const auto c1 = SolutionAnalysis::connectionsOf(r, std::string("c1"));
  ASSERT_EQ(c1.size(), 2u);  // the third edge carries 5e-10 of c1
  EXPECT_EQ(c1[0].get("flow").asNumber(), 3.0);
  EXPECT_EQ(c1[0].get("rate").asNumber(), 2.0);
  EXPECT_EQ(c1[0].get("costs").asNumber(), 6.0);
  EXPECT_EQ(c1[0].get("utilization").asNumber(), 0.3);
  EXPECT_FALSE(c1[0].contains("flows"));
  EXPECT_FALSE(c1[1].contains("rate"));  // no rate of c1 on that edge
  EXPECT_TRUE(c1[1].get("utilization").isNull());

  const auto road = SolutionAnalysis::connectionsOf(results(fixtures::multimodal), std::string("road"));
  ASSERT_EQ(road.size(), 1u);
  EXPECT_EQ(road[0].get("flow").asNumber(), 4.0);
  EXPECT_EQ(road[0].get("costs").asNumber(), 6.0);
}

TEST(SolutionAnalysis, TransportUsesReadFlowsAndUnusedSupply) {
  const Scenario s = scenarioOf(R"([
      {"id": "S1", "coordinates": [0, 0], "roles": ["supplier"], "supply": 10},
      {"id": "S2", "coordinates": [0, 1], "roles": ["supplier"], "supply": 5},
      {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 6},
      {"id": "C2", "coordinates": [1, 1], "roles": ["customer"], "demand": "six"},
      {"id": "X", "coordinates": [2, 1], "roles": ["customer"], "demand": 1, "active": false}])");
  const auto a = SolutionAnalysis::of(s, moduleFor("tpp"), JsonObject(), results(fixtures::tpp), {}, std::nullopt);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->roles, (std::vector<std::string>{"supplier", "customer"}));
  ASSERT_EQ(a->uses.size(), 4u);
  const NodeUse& s1 = a->uses[0];
  EXPECT_TRUE(s1.supplying);
  EXPECT_EQ(s1.target, 10.0);
  EXPECT_EQ(s1.actual, 9.0);  // no unusedSupply: its flow
  EXPECT_EQ(s1.partners, (Partners{{"C1", 6}, {"C2", 3}}));
  const NodeUse& s2 = a->uses[1];
  EXPECT_EQ(s2.actual, 4.0);  // 5 less 1 unused
  EXPECT_TRUE(s2.notFull());
  const NodeUse& c2 = a->uses[3];
  EXPECT_FALSE(c2.target);  // a text demand counts as absent
  EXPECT_EQ(c2.actual, 4.0);
  EXPECT_EQ(c2.missing(), 0.0);
  EXPECT_TRUE(c2.multipleReceiver());
  EXPECT_EQ(a->multipleReceivers(), 1);
  EXPECT_EQ(a->use("C1")->partners, (Partners{{"S1", 6}}));
  EXPECT_EQ(a->use("X"), nullptr);
  EXPECT_EQ(a->ofRole("customer").size(), 2u);
  EXPECT_EQ(a->missing("supplier"), 2.0);  // 10 - 9 and 5 - 4
}

TEST(SolutionAnalysis, FlowUsesOnANetworkWithTransitNodes) {
  const Scenario s = scenarioOf(R"([
      {"id": "S", "coordinates": [0, 0], "roles": ["supplier", "customer"], "supply": 8, "demand": 2},
      {"id": "T", "coordinates": [0, 1], "roles": []},
      {"id": "K", "coordinates": [0, 2], "roles": ["candidate"]},
      {"id": "C", "coordinates": [1, 0], "roles": ["customer"], "demand": 6}])");
  const std::vector<std::string> network{"S", "T", "K", "C", "nowhere"};
  const auto a = SolutionAnalysis::of(s, moduleFor("mincostflow"), JsonObject(), results(fixtures::mincostflow),
                                      network, std::nullopt);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->uses.size(), 5u);
  // The node with both roles gives two uses; use() gives the supplying one.
  EXPECT_EQ(a->uses[0].node.id(), "S");
  EXPECT_EQ(a->uses[1].node.id(), "S");
  EXPECT_EQ(a->use("S")->role, "supplier");
  // S's result gives neither flow nor unusedSupply: in a network it sends its supply.
  EXPECT_EQ(a->uses[0].actual, 8.0);
  EXPECT_EQ(a->uses[2].actual, 5.0);  // C: demand 6 less 1 unmet
  const NodeUse& t = a->uses[3];
  EXPECT_TRUE(t.through);
  EXPECT_EQ(t.role, "transit");
  EXPECT_EQ(t.actual, 5.0);  // its own flow
  EXPECT_EQ(t.partners, (Partners{{"S", 5}, {"C", 5}}));
  EXPECT_EQ(t.utilization, 0.5);
  EXPECT_FALSE(t.multipleReceiver());
  const NodeUse& k = a->uses[4];
  EXPECT_EQ(k.role, "transit");  // candidate is no role of mincostflow
  EXPECT_EQ(k.actual, 0.0);      // no flow given, nothing arrives
  EXPECT_EQ(a->through().size(), 2u);

  // maxflow between two fixed nodes has one active role: transit uses only.
  const auto mf = SolutionAnalysis::of(s, moduleFor("maxflow"), JsonObject(), results(fixtures::mincostflow), network,
                                       std::nullopt);
  ASSERT_TRUE(mf);
  EXPECT_TRUE(mf->roles.empty());
  EXPECT_EQ(mf->uses.size(), 4u);
  EXPECT_EQ(mf->uses[0].role, "transit");
  EXPECT_TRUE(mf->uses[0].through);
  // Without a network and with fewer than two roles there is nothing to analyse.
  EXPECT_FALSE(
      SolutionAnalysis::of(s, moduleFor("maxflow"), JsonObject(), results(fixtures::mincostflow), {}, std::nullopt));
  EXPECT_FALSE(SolutionAnalysis::of(s, nullptr, JsonObject(), results(fixtures::mincostflow), network, std::nullopt));
  EXPECT_FALSE(SolutionAnalysis::of(s, moduleFor("tpp"), JsonObject(), results("{}"), {}, std::nullopt));
}

TEST(SolutionAnalysis, OneCommodityOfTheNodes) {
  const Scenario s = scenarioOf(R"([
      {"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supplies": {"c1": 4, "c2": 2}},
      {"id": "T", "coordinates": [0, 1], "roles": []},
      {"id": "C", "coordinates": [1, 0], "roles": ["customer"], "demands": {"c1": 3, "c2": 2}}])",
                                R"(, "commodities": [{"id": "c1"}, {"id": "c2"}])");
  const auto r = results(fixtures::multicommodity);
  const auto c1 =
      SolutionAnalysis::of(s, moduleFor("multicommodity"), JsonObject(), r, {"S", "T", "C"}, std::string("c1"));
  ASSERT_TRUE(c1);
  EXPECT_EQ(c1->use("S")->target, 4.0);
  EXPECT_EQ(c1->use("S")->actual, 3.0);  // 4 less 1 unused of c1
  EXPECT_EQ(c1->use("S")->utilization, 0.25);
  EXPECT_EQ(c1->use("C")->actual, 3.0);       // nothing unmet of c1 (a map without c1 gives 0)
  EXPECT_EQ(c1->use("T")->utilization, 0.0);  // a total utilisation but none of c1
  const auto all = SolutionAnalysis::of(s, moduleFor("multicommodity"), JsonObject(), r, {"S", "T", "C"}, std::nullopt);
  EXPECT_EQ(all->use("S")->target, 6.0);
  EXPECT_EQ(all->use("S")->utilization, 0.5);
  EXPECT_EQ(all->use("S")->partners.size(), 2u);
}

TEST(SolutionAnalysis, LocationsOpenFirstThenCustomers) {
  const Scenario s = scenarioOf(R"([
      {"id": "W1", "coordinates": [0, 0], "roles": ["candidate"], "capacity": 10},
      {"id": "W2", "coordinates": [0, 1], "roles": ["candidate"]},
      {"id": "W3", "coordinates": [0, 2], "roles": ["candidate", "customer"], "demand": 2},
      {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 4},
      {"id": "C2", "coordinates": [1, 1], "roles": ["customer"]}])");
  const auto a = SolutionAnalysis::ofLocations(s, moduleFor("wlp"), JsonObject(), results(fixtures::wlp), {});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->roles, (std::vector<std::string>{"candidate", "customer"}));
  ASSERT_EQ(a->uses.size(), 5u);  // W1, W3 open (W2 closed), then W3, C1, C2
  EXPECT_EQ(a->uses[0].node.id(), "W1");
  EXPECT_EQ(a->uses[0].target, 10.0);
  EXPECT_EQ(a->uses[0].actual, 7.0);
  EXPECT_EQ(a->uses[0].partners, (Partners{{"C1", 4}, {"C2", 1}, {"W3", 2}}));
  EXPECT_FALSE(a->uses[0].full());
  EXPECT_EQ(a->uses[1].node.id(), "W3");  // no "open": counts as open
  EXPECT_EQ(a->uses[1].actual, 0.0);      // no load
  EXPECT_TRUE(a->uses[1].unused());
  EXPECT_EQ(a->use("W3")->role, "candidate");
  EXPECT_EQ(a->uses[4].node.id(), "C2");
  EXPECT_EQ(a->uses[4].target, 1.0);  // no demand: 1
  EXPECT_EQ(a->uses[4].actual, 1.0);
  EXPECT_EQ(a->uses[3].partners, (Partners{{"W1", 4}}));
  EXPECT_EQ(a->ofRole("customer").size(), 3u);
  // A copy answers with its own uses; a use added after a look-up is found, and
  // the first use of a node stays the one found.
  SolutionAnalysis copy = *a;
  EXPECT_EQ(copy.use("C1"), &copy.uses[3]);
  JsonObject added;
  added.set("id", "N9");
  copy.uses.push_back(NodeUse{.node = Node(added, std::nullopt), .role = "customer"});
  copy.uses.push_back(NodeUse{.node = copy.uses[0].node, .role = "customer"});
  ASSERT_NE(copy.use("N9"), nullptr);
  EXPECT_EQ(copy.use("N9")->node.id(), "N9");
  EXPECT_EQ(copy.use("W1"), &copy.uses[0]);
  EXPECT_EQ(copy.use("W3")->role, "candidate");

  // mcp: an uncovered customer receives nothing; the flow-less assignment counts 0.
  const auto mcp = SolutionAnalysis::ofLocations(s, moduleFor("mcp"), JsonObject(), results(fixtures::mcp), {});
  ASSERT_TRUE(mcp);
  EXPECT_EQ(mcp->use("C1")->actual, 4.0);
  EXPECT_EQ(mcp->use("C2")->partners, (Partners{{"W1", 0}}));
  EXPECT_EQ(mcp->use("C2")->missing(), 1.0);
  EXPECT_FALSE(SolutionAnalysis::ofLocations(s, moduleFor("wlp"), JsonObject(), results(R"({"nodes": {}})"), {}));
}

TEST(SolutionAnalysis, FoundLocationsOfAContinuousProblem) {
  const Scenario s = scenarioOf(R"([
      {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 4},
      {"id": "C2", "coordinates": [1, 1], "roles": ["customer"], "demand": 2}])");
  std::map<std::string, Node> found;
  for (const char* id : {"F1", "F2"}) {
    JsonObject n = readJson(R"({"coordinates": [0, 0], "roles": ["candidate"]})").asObject();
    n.set("id", id);
    // A named empty variant: GCC 12 at -O2 misreads a temporary one here as used
    // uninitialised.
    const VariantId noVariant;
    found.emplace(id, Node(n, noVariant));
  }
  const auto a =
      SolutionAnalysis::ofLocations(s, moduleFor("contpmedian"), JsonObject(), results(fixtures::contpmedian), found);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->roles, (std::vector<std::string>{"candidate", "customer"}));
  // F3 has no node behind it; C1's own entry reads as an open location of the scenario.
  ASSERT_EQ(a->uses.size(), 5u);
  EXPECT_EQ(a->uses[2].node.id(), "C1");
  EXPECT_TRUE(a->uses[2].supplying);
  EXPECT_EQ(a->uses[0].node.id(), "F1");
  EXPECT_EQ(a->uses[0].actual, 4.0);
  EXPECT_EQ(a->uses[0].target, std::nullopt);
  EXPECT_EQ(a->uses[1].partners, (Partners{{"C2", 2}}));
  EXPECT_EQ(a->use("C2")->actual, 2.0);
  EXPECT_EQ(a->use("C2")->share(), 1.0);
}

TEST(SolutionAnalysis, PropertiesOfAUse) {
  const Node n(readJson(R"({"id": "A"})").asObject(), std::nullopt);
  struct Case {
    std::optional<double> target;
    double actual;
    std::optional<double> utilization;
    bool full, notFull, unused;
    std::optional<double> share;
    double missing;
  };
  const Case cases[] = {
      {10, 9.9999995, std::nullopt, false, false, false, 0.99999995, 0.0000005},
      {10, 12, 1.2, true, false, false, 1.0, 0},
      {0, 0, 0.9999985, false, false, true, std::nullopt, 0},
      {std::nullopt, 3, std::nullopt, false, false, false, std::nullopt, 0},
      {4, -1, 0.999999, true, true, true, 0.0, 5},
  };
  for (const Case& c : cases) {
    NodeUse u{.node = n, .role = "customer", .target = c.target, .actual = c.actual, .utilization = c.utilization};
    EXPECT_EQ(u.full(), c.full) << c.actual;
    EXPECT_EQ(u.notFull(), c.notFull) << c.actual;
    EXPECT_EQ(u.unused(), c.unused) << c.actual;
    ASSERT_EQ(u.share().has_value(), c.share.has_value()) << c.actual;
    if (c.share) {
      EXPECT_NEAR(*u.share(), *c.share, 1e-12);
    }
    EXPECT_NEAR(u.missing(), c.missing, 1e-9) << c.actual;
  }
  NodeUse supplier{.node = n, .role = "supplier", .supplying = true, .partners = {{"B", 1}, {"C", 1}}};
  EXPECT_FALSE(supplier.multipleReceiver());
}

}  // namespace
}  // namespace app
