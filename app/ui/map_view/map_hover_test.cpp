/*
 * Each test opens a small scenario, in most cases stores a solution given as JSON, and compares
 * what the hover functions return with the expected titles, details and numbers. The state from
 * open() goes first into storeSolution() and then into the call under test, so a solution has to
 * be stored before its texts are asked for. Labels in the expected strings are fetched with
 * text(), which leaves only the values, separators and order spelled out here.
 */
#include "app/ui/map_view/map_hover.h"

#include <gtest/gtest.h>

#include "app/app_state_logic_testing.h"
#include "app/model/solution_analysis.h"
#include "app/ui/map_view/map_testing.h"

namespace app::map {
namespace {

using app::testing::doc;

// T has no name, so titles and via lists must fall back to its id.
const char* kNodes = R"([
    {"id": "S", "name": "Mill", "coordinates": [0, 0], "roles": ["supplier"], "supply": 5},
    {"id": "T", "coordinates": [0, 1]},
    {"id": "C", "name": "Shop", "coordinates": [0, 2], "roles": ["customer"], "demand": 5}])";

// The result starts with a comma because it continues the JSON object that already holds the
// nodes. Edge 0 is S to T, edge 1 is T to C, and only the second has a capacity. `kind` puts the
// same network under another problem type.
std::string network(bool directed, const char* kind = "mincostflow") {
  return std::string(R"(, "networks": {"net": {"directed": )") + (directed ? "true" : "false") +
         R"(, "edges": [{"from": "S", "to": "T"}, {"from": "T", "to": "C", "capacity": 8}]}},
    "problems": [{"name": "F", "type": ")" +
         kind + R"(", "network": "net"}])";
}

class Hover : public ::testing::Test, public app::testing::LogicHarness {};

TEST_F(Hover, EdgeCardsNameTheEndsAndTheFlowAlongTheEdge) {
  AppState& s = open(doc(kNodes, network(false)), std::string("F"));
  // The flow is stored as T to S, against the edge S to T. The undirected edge must still count it
  // as its own 3 units.
  storeSolution(s, R"({"edges": [{"from": "T", "to": "S", "flow": 3}]})");
  auto info = edgeInfo(s, 0);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->title, "Mill ↔ T");
  EXPECT_NE(info->detail.find("–"), std::string::npos) << info->detail;  // a field without a value
  EXPECT_NE(info->detail.find(text("result.flow") + " 3"), std::string::npos) << info->detail;
  // The network has two edges, so 2 is the first index past the end.
  EXPECT_FALSE(edgeInfo(s, 2));
  EXPECT_FALSE(edgeInfo(s, -1));

  AppState& d = open(doc(kNodes, network(true)), std::string("F"));
  storeSolution(d, R"({"edges": [{"from": "T", "to": "S", "flow": 3}]})");
  info = edgeInfo(d, 0);
  EXPECT_EQ(info->title, "Mill → T");
  // On a directed edge the opposite flow belongs to no one, so the card must not mention a flow.
  EXPECT_EQ(info->detail.find(text("result.flow")), std::string::npos) << info->detail;
}

TEST_F(Hover, LegCardsListOnlyWhatTheLegCarries) {
  AppState& s = open(doc(kNodes, R"(, "problems": [{"name": "V", "type": "vrp"}])"), std::string("V"));
  // Waiting of 0.5 adds nothing to the first card, while 0.6 on the second appears as 0:01 h. A
  // path of two nodes gives no via part; C, T, S gives "via T". Arrival 75 is written as 01:15.
  storeSolution(s, R"({"routes": [{"legs": [
      {"from": "S", "to": "C", "path": ["S", "C"], "waiting": 0.5},
      {"from": "C", "to": "S", "path": ["C", "T", "S"], "waiting": 0.6, "amount": 4, "arrival": 75},
      {"from": "S", "to": "gone"}]}]})");
  struct Case {
    int index;
    std::string title, detail;
  };
  const std::vector<Case> cases{
      {0, "1. Mill → Shop", ""},
      {1, "2. Shop → Mill",
       "via T · " + text("ui.sol.amount") + " 4 · " + text("ui.sol.arrival") + " 01:15 · " + text("ui.sol.waiting") +
           " 0:01 h"},
      {2, "3. Mill → gone", ""},  // a node no longer in the scenario: its id
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    auto info = flowInfo(s, c.index);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, c.title);
    EXPECT_EQ(info->detail, c.detail);
  }
  EXPECT_FALSE(flowInfo(s, 3));
}

TEST_F(Hover, FlowCardsWithRatesUtilisationAndCapacity) {
  AppState& s = open(doc(kNodes, network(false)), std::string("F"));
  // The first connection has only a flow, so its card ends there. For the second the costs are
  // flow times rate, 5 * 2 = 10.00, and 0.456 becomes 46 %. The capacity shown is the 200 stored
  // with the connection, not the 8 of the network's edge.
  storeSolution(s, R"({"edges": [{"from": "S", "to": "T", "flow": 5},
      {"from": "T", "to": "C", "flow": 5, "rate": 2, "utilization": 0.456, "capacity": 200}]})");
  EXPECT_EQ(flowInfo(s, 0)->detail, text("result.flow") + " 5");
  JsonObject args;
  args.set("capacity", 200);
  const auto [rate, costs] = s.rateLabels();
  EXPECT_EQ(flowInfo(s, 1)->title, "T → Shop");
  EXPECT_EQ(flowInfo(s, 1)->detail, text("result.flow") + " 5 · " + rate + " 2.00 · " + costs + " 10.00 · " +
                                        text("ui.sol.utilization") + " 46 % " + text("ui.sol.ofCapacity", args));
}

TEST_F(Hover, TransitUseOfNetworkFlowSolutionsOnly) {
  AppState& s = open(doc(kNodes, network(false)), std::string("F"));
  EXPECT_FALSE(transitUse(s, "T"));  // no solution
  // T lists several flows, which are summed: 2 + 3.5 = 5.5. S holds a bare number instead of an
  // object.
  storeSolution(s, R"({"edges": [], "nodes": {"T": {"flow": [2, 3.5], "utilization": 0.25}, "S": 7}})");
  auto t = transitUse(s, "T");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->flow, 5.5);
  EXPECT_EQ(t->utilization, 0.25);
  t = transitUse(s, "C");  // no entry in a non-empty map
  ASSERT_TRUE(t);
  EXPECT_EQ(t->flow, 0);
  EXPECT_FALSE(t->utilization);
  EXPECT_EQ(transitUse(s, "S")->flow, 0);  // an entry that is no map

  // The network is the same and T has a flow entry, yet a shortest-path problem must give no
  // transit use.
  AppState& p = open(doc(kNodes, network(false, "shortestpath")), std::string("F"));
  storeSolution(p, R"({"edges": [], "nodes": {"T": {"flow": 1}}})");
  EXPECT_FALSE(transitUse(p, "T"));
}

TEST_F(Hover, UseLinesOfSendersReceiversAndTransitNodes) {
  AppState& s = open(doc(kNodes, network(false)), std::string("F"));
  const Node node = *s.scenario().node("C");
  // With supplying false the line speaks of demand and receipt: 4 of 5 is 80 %. The partner "gone"
  // is not in the scenario and appears by its id.
  NodeUse receiver{.node = node, .role = "customer", .supplying = false, .target = 5, .actual = 4};
  receiver.partners = {{"S", 3}, {"gone", 1}};
  EXPECT_EQ(useInfo(s, receiver), text("field.demand") + " 5 · " + text("ui.sol.received") + " 4 (80 %) · " +
                                      text("ui.sol.fromPartners") + " Mill 3, gone 1");
  // `through` selects the throughput wording, with utilization and capacity in place of a target
  // share.
  NodeUse transit{.node = node, .role = "transit", .actual = 7, .through = true, .capacity = 10, .utilization = 0.7};
  JsonObject args;
  args.set("capacity", 10);
  EXPECT_EQ(useInfo(s, transit), text("ui.sol.throughput") + " 7 · " + text("ui.sol.utilization") + " 70 % " +
                                     text("ui.sol.ofCapacity", args));
  // A supplying candidate is measured against its capacity, so 0 of 10 gives 0 %; without partners
  // the line stops there.
  NodeUse candidate{.node = node, .role = "candidate", .supplying = true, .target = 10, .actual = 0};
  EXPECT_EQ(useInfo(s, candidate), text("field.capacity") + " 10 · " + text("ui.sol.shipped") + " 0 (0 %)");
}

TEST_F(Hover, AFoundLocationWithoutResultsShowsZeros) {
  AppState& s = open(doc(kNodes, R"(, "problems": [{"name": "P", "type": "contpmedian"}])"), std::string("P"));
  // Coordinates are rounded or padded to five decimals: 52.123456 becomes 52.12346 and 13.5
  // becomes 13.50000.
  const QString html = foundInfo(s, "L1", {52.123456, 13.5});
  EXPECT_TRUE(html.contains(QStringLiteral("52.12346 / 13.50000"))) << html.toStdString();
  EXPECT_TRUE(
      html.contains(QString::fromStdString(text("ui.sol.customers") + ": 0 · " + text("ui.sol.amount") + ": 0")))
      << html.toStdString();
  // No solution was stored, so there is no share to put in brackets.
  EXPECT_FALSE(html.contains(QStringLiteral("%)")));
}

}  // namespace
}  // namespace app::map
