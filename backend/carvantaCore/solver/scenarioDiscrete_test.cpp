/*
 * Checks how discrete location problems become model items and how model answers become result
 * documents. Apart from the test of count_, each test loads a small scenario built with document
 * and problemOf. It then compares the item from prepare, the text of a refusal, or the document
 * that finish makes of a hand-written answer. finish has to follow prepare, because the positions
 * in an answer refer to the candidates and customers of the prepared item. The Radius tests call
 * coveringRadius directly and need no answer.
 */
#include "carvantaCore/solver/scenarioDiscrete.h"

#include <gtest/gtest.h>

#include <limits>

#include "carvantaCore/solver/routingTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using testing::node;

// A double counts when it has no fraction and fits long long, so 5.0 gives 5, while 5.5 and 1e300
// give nothing. The largest unsigned 64-bit number is whole but too large, and must be refused
// instead of wrapping to -1. Booleans are no counts, although C++ would convert true to 1.
TEST(Count, readsWholeNumbersOnly) {
  const std::pair<Json, std::optional<long long>> cases[] = {
      {5, 5},
      {5.0, 5},
      {-1, -1},
      {0.0, 0},
      {-3.0, -3},
      {5.5, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {-std::numeric_limits<double>::infinity(), std::nullopt},
      {1e300, std::nullopt},
      {Json(18446744073709551615ULL), std::nullopt},
      {"5", std::nullopt},
      {true, std::nullopt},
      {false, std::nullopt},
      {nullptr, std::nullopt},
      {Json::array({5}), std::nullopt},
  };
  for (const auto& [v, want] : cases) {
    // NaN and the infinities have no JSON form and are dumped as null, so their traces look like
    // that of the real null case.
    SCOPED_TRACE(v.dump());
    EXPECT_EQ(ScenarioSolver::count_(v), want);
  }
}

Json roles(const char* role) { return Json::array({role}); }

// Candidates W1 at lon 0 and W2 at lon 10; customers C1 (demand 10) at lon 1,
// C2 (demand 20) at lon 4 and C3 (no demand, no name) at lon 9: distances in km
// are the differences of the longitudes.
Json places(Json w1 = Json::object(), Json w2 = Json::object()) {
  // Fields such as capacity stay as passed in; only the roles are set, on the by-value copies. The
  // order of the array matters to the tests: candidate 0 is W1, customer 1 is C2, and C2 is also
  // nodes[3].
  w1["roles"] = roles("candidate");
  w2["roles"] = roles("candidate");
  return Json::array({node("W1", "West", 0, 0, w1), node("W2", "East", 0, 10, w2),
                      node("C1", "One", 0, 1, {{"roles", roles("customer")}, {"demand", 10}}),
                      node("C2", "Two", 0, 4, {{"roles", roles("customer")}, {"demand", 20}}),
                      node("C3", "", 0, 9, {{"roles", roles("customer")}})});
}

// With km and min as units, a longitude difference of 4 appears in items and results as 4.0.
Json document(Json nodes, Json problems) {
  return {{"units", {{"distance", "km"}, {"time", "min"}}}, {"nodes", nodes}, {"problems", problems}};
}

Json problemOf(const std::string& type, Json parameters = Json::object()) {
  return Json::array({{{"name", "P"}, {"type", type}, {"parameters", parameters}}});
}

class Discrete : public testing::RoutingTest {};

// C3 has no demand and counts as 1, so the total is 10 + 20 + 1 = 31. W2 gets this as its supply,
// since no candidate can have to deliver more than everything. isSingleSource is true although the
// problem doesn't set it.
TEST_F(Discrete, capacitatedWlpFillsUnlimitedCapacitiesWithTheTotalDemand) {
  load(document(places({{"capacity", 40}, {"fixedCost", 100}}, {{"capacity", "M"}}),
                problemOf("wlp", {{"isCapacitated", true}})));
  const Json item = prepare("P");
  EXPECT_EQ(item["varCosts"], Json::parse("[[1.0, 4.0, 9.0], [9.0, 6.0, 1.0]]"));
  EXPECT_EQ(item["demands"], Json::parse("[10, 20, 1]"));
  EXPECT_EQ(item["supplies"], Json::parse("[40, 31]"));
  EXPECT_EQ(item["fixedCosts"], Json::parse("[100, 0]"));
  EXPECT_EQ(item["isSingleSource"], true);
  // The answer assigns by position: C1 and C2 to candidate 0, C3 to candidate 1. W1 then carries
  // 30 of 40, a utilization of 0.75, and the variable costs are 10 * 1 + 20 * 4 + 1 * 1 = 91.
  const Json doc = finish({{"objVal", 1}, {"activeSources", {1, 1}}, {"assignments", {0, 0, 1}}});
  EXPECT_EQ(doc["warnings"], Json::array({"without capacity, so unlimited: East"}));
  EXPECT_EQ(doc["warningCodes"][0], Json({{"code", "unlimitedCapacity"}, {"nodes", "East"}}));
  const Json& r = doc["results"];
  EXPECT_EQ(r["nodes"]["W1"], Json::parse(R"({"open": 1, "fixedCost": 100, "capacity": 40, "load": 30.0,
                                              "nrOfAssigned": 2, "utilization": 0.75})"));
  // The 31 is for the model alone: W2 reports neither a capacity nor a utilization, as it has no
  // real limit.
  EXPECT_EQ(r["nodes"]["W2"], Json::parse(R"({"open": 1, "fixedCost": 0, "load": 1.0, "nrOfAssigned": 1})"));
  EXPECT_EQ(r["summary"], Json::parse(R"({"nrOfOpen": 2, "nrOfAssigned": 3, "totalFixedCosts": 100.0,
                                          "totalVarCosts": 91.0, "longestAssignment": 4.0})"));
  EXPECT_EQ(r["assignments"][1], Json::parse(R"({"from": "W1", "to": "C2", "flow": 20.0, "value": 4.0,
                                                 "costs": 80.0})"));
}

TEST_F(Discrete, uncapacitatedItemsHaveNoSuppliesAndPMustFit) {
  load(document(places({{"capacity", "M"}}), problemOf("pmedian", {{"p", 2.0}})));
  Json item = prepare("P");
  EXPECT_EQ(item["p"], 2);
  // JSON numbers compare by value, so 2.0 would pass the comparison with 2 as well; the type needs
  // its own check.
  EXPECT_TRUE(item["p"].is_number_integer());
  EXPECT_FALSE(item.contains("supplies"));
  EXPECT_FALSE(item.contains("isSingleSource"));
  EXPECT_EQ(item["isDemandWeighted"], false);
  const std::pair<Json, std::string> cases[] = {
      {2.5, "problem P: parameter p (number of locations) is needed"},
      {"2", "problem P: parameter p (number of locations) is needed"},
      {true, "problem P: parameter p (number of locations) is needed"},
      {0, "problem P: parameter p (number of locations) is needed"},
      {-1, "problem P: parameter p (number of locations) is needed"},
      {nullptr, "problem P: parameter p (number of locations) is needed"},
      {3.0, "problem P: p = 3 locations, but only 2 candidates"},
  };
  // Parameters passed to failure go before those of the loaded problem: p is 2.0 there, yet null
  // still leads to the text that p is needed. 3.0 is a proper count and fails against the two
  // candidates instead.
  for (const auto& [p, text] : cases) EXPECT_EQ(failure("P", {{"p", p}}), text) << p.dump();
}

TEST_F(Discrete, refusalsOfThePreparation) {
  struct Case {
    std::string type;
    Json parameters;
    // Merged into each customer of the case; an empty object leaves the customers as they are.
    Json customerFields;
    std::string text;
  } cases[] = {
      {"scp", Json::object(), Json::object(), "problem P: parameter radius is needed"},
      {"mcp", {{"radius", 5}}, Json::object(), "problem P: parameter maxSrcCost (budget) is needed"},
      {"scp",
       {{"radius", 0.5}},
       Json::object(),
       "problem P: no candidate within the radius of One, Two, C3 (inactive candidates are not used: Far)"},
      {"mcp",
       {{"radius", 5}, {"maxSrcCost", 10}},
       Json::object(),
       "problem P: useFixedCosts, but all candidates have the fixed costs 0 - fixedCost of the candidates or "
       "useFixedCosts false"},
      {"pmedian",
       {{"p", 1}},
       {{"demand", "M"}},
       "problem P: unlimited demand (M) is not supported by pmedian: One, Two, C3"},
      {"wlp",
       {{"matrixMode", "costs"}},
       Json::object(),
       "problem P: matrixMode costs needs costPerKm and/or costPerHour"},
      {"wlp", {{"roles", {{"sources", "depot"}}}}, Json::object(), "problem P: no active nodes with role depot"},
  };
  for (const Case& c : cases) {
    Json nodes = places();
    // Far is inactive and so never serves a customer, but the scp text mentions it. The usable
    // candidates are at best 1, 4 and 1 km from the customers, so a radius of 0.5 reaches none of
    // them.
    nodes.push_back(node("F", "Far", 5, 5, {{"roles", roles("candidate")}, {"active", false}}));
    for (Json& n : nodes)
      if (n["roles"][0] == "customer")
        for (const auto& [k, v] : c.customerFields.items()) n[k] = v;
    load(document(nodes, problemOf(c.type, c.parameters)));
    EXPECT_EQ(failure("P"), c.text) << c.type << " " << c.parameters.dump();
  }
}

// Shares have a row per candidate and a column per customer. C1 takes 0.4 from W1, 0.000001 from
// W2 and 0.6 from W3: the tiny share is dropped and W3 comes first. With one entry each for C2 and
// C3 that makes four.
TEST_F(Discrete, splitSharesComeLargestFirst) {
  Json nodes = places({{"capacity", 20}}, {{"capacity", 20}});
  nodes.push_back(node("W3", "Mid", 0, 5, {{"roles", roles("candidate")}, {"capacity", 20}}));
  load(document(nodes, problemOf("pmedian", {{"p", 3}, {"isCapacitated", true}, {"isSingleSource", false}})));
  EXPECT_EQ(prepare("P")["isSingleSource"], false);
  const Json doc = finish({{"objVal", 1},
                           {"activeSources", {1, 1, 1}},
                           {"assignments", {2, 0, 1}},
                           {"shares", {{0.4, 1, 0}, {0.000001, 0, 1}, {0.6, 0, 0}}}});
  const Json& a = doc["results"]["assignments"];
  ASSERT_EQ(a.size(), 4u);
  // The flow is share times demand, 0.6 * 10 = 6. The costs are share times distance, 0.6 * 4 =
  // 2.4, without the demand, because isDemandWeighted is false by default for pmedian.
  EXPECT_EQ(a[0], Json::parse(R"({"from": "W3", "to": "C1", "flow": 6.0, "value": 4.0, "share": 0.6, "costs": 2.4})"));
  EXPECT_EQ(a[1], Json::parse(R"({"from": "W1", "to": "C1", "flow": 4.0, "value": 1.0, "share": 0.4, "costs": 0.4})"));
  EXPECT_EQ(a[2]["from"], "W1");
  EXPECT_EQ(a[3]["from"], "W2");
  // Customers are counted, not entries, so the split C1 counts once.
  EXPECT_EQ(doc["results"]["summary"]["nrOfAssigned"], 3);
}

TEST_F(Discrete, pairsWithoutConnectionReachTheModelsAsTheirNoWayValue) {
  Json doc = document(places(), problemOf("pcentre", {{"p", 1}}));
  doc["problems"][0]["network"] = "N";
  doc["networks"] = {
      {"N",
       {{"edges", {{{"from", "W1"}, {"to", "C1"}}, {{"from", "W2"}, {"to", "C2"}}, {{"from", "W2"}, {"to", "C3"}}}}}}};
  load(doc);
  const Json item = prepare("P");
  EXPECT_EQ(item["varCosts"], Json::parse("[[1.0, 1000000000, 1000000000], [1000000000, 6.0, 1.0]]"));
  // C2 and C3 are both put on W1 without a route. The text names the first of them.
  const Json error = finish({{"objVal", 1}, {"activeSources", {1, 0}}, {"assignments", {0, 0, 0}}});
  EXPECT_EQ(error["status"], "error");
  EXPECT_EQ(error["message"], "problem P: customer Two is assigned to candidate West, which has no connection to it");
  EXPECT_FALSE(error.contains("results"));
}

// The answers have, in order: too few activeSources, too few assignments, a position past the two
// candidates, a position below -1 (which marks an uncovered customer), a covering position out of
// range, and too few covering rows. One prepare serves them all, so a refused answer must leave
// the prepared state usable.
TEST_F(Discrete, answersThatDoNotFitTheItemGiveAnError) {
  load(document(places(), problemOf("scp", {{"radius", 9}})));
  prepare("P");
  const Json answers[] = {
      {{"objVal", 1}, {"activeSources", {1}}, {"assignments", {0, 0, 0}}},
      {{"objVal", 1}, {"activeSources", {1, 0}}, {"assignments", {0, 0}}},
      {{"objVal", 1}, {"activeSources", {1, 0}}, {"assignments", {0, 2, 0}}},
      {{"objVal", 1}, {"activeSources", {1, 0}}, {"assignments", {0, -2, 0}}},
      {{"objVal", 1}, {"activeSources", {1, 0}}, {"assignments", {0, 0, 0}}, {"coveringSources", {{0}, {5}, {0}}}},
      {{"objVal", 1}, {"activeSources", {1, 0}}, {"assignments", {0, 0, 0}}, {"coveringSources", {{0}}}},
  };
  for (const Json& answer : answers) {
    const Json doc = finish(answer);
    EXPECT_EQ(doc["status"], "error") << answer.dump();
    // rfind from position 0 can match only at the beginning, so this tests the prefix and leaves
    // the detail after it open.
    EXPECT_EQ(doc["message"].get<std::string>().rfind("problem P: the answer does not fit the problem: ", 0), 0u);
  }
}

TEST_F(Discrete, coveringResultsCountTheUncovered) {
  Json nodes = places({{"fixedCost", 5}}, {{"fixedCost", 7}});
  // A factor of 2 would turn the distances 4 and 6 of C2 into 8 and 12; the item must still show 4
  // and 6.
  nodes[3]["costFactor"] = 2.0;
  load(document(nodes, problemOf("mcp", {{"radius", 4}, {"maxSrcCost", 5}})));
  const Json item = prepare("P");
  EXPECT_EQ(item["fixedCosts"], Json::parse("[5, 7]"));
  EXPECT_EQ(item["distances"], Json::parse("[[1.0, 4.0, 9.0], [9.0, 6.0, 1.0]]"));  // no cost factors
  // C3 is uncovered: -1 as its assignment and an empty covering row. Coverage goes by demand, 30 /
  // 31 = 0.9677, where the 31 includes the 1 counted for C3.
  const Json doc = finish({{"objVal", 1},
                           {"activeSources", {1, 0}},
                           {"assignments", {0, 0, -1}},
                           {"coveringSources", {Json::array({0}), Json::array({0}), Json::array()}}});
  EXPECT_EQ(doc["warnings"], Json::array({"costFactor is not supported by mcp and is ignored"}));
  ASSERT_EQ(doc["status"], "solution") << doc.dump();
  const Json& r = doc["results"];
  EXPECT_EQ(r["summary"], Json::parse(R"({"nrOfOpen": 1, "nrOfAssigned": 2, "totalFixedCosts": 5.0,
      "longestAssignment": 4.0, "nrOfUncovered": 1, "coveredDemand": 30.0, "coverage": 0.967741935483871})"));
  EXPECT_EQ(r["covering"], Json::parse(R"({"C1": ["W1"], "C2": ["W1"], "C3": []})"));
  EXPECT_FALSE(r["assignments"][0].contains("costs"));
}

class Radius : public testing::RoutingTest {};

// Takes the nearest candidate of each customer and then the maximum over the customers. The
// problems set no radius parameter, so coveringRadius has to work without one.
TEST_F(Radius, isTheLargestNearestValueOfTheCustomers) {
  // One candidate and customers at 4, 9 and 9.
  Json first = Json::array(
      {node("A", "A", 0, 0, {{"roles", roles("candidate")}}), node("C1", "c1", 0, 4, {{"roles", roles("customer")}}),
       node("C2", "", 0, 9, {{"roles", roles("customer")}}), node("C3", "c3", 9, 0, {{"roles", roles("customer")}})});
  load(document(first, problemOf("scp")));
  // C2 and C3 tie at 9. The first is reported, by its id because it has no name.
  EXPECT_EQ(solver->coveringRadius(problem("P")), Json::parse(R"({"radius": 9.0, "unit": "km", "customer": "C2"})"));
  // A at 3 from customer 1 and 7 from customer 2, B at 8 and 2.
  Json second = Json::array(
      {node("A", "A", 0, 0, {{"roles", roles("candidate")}}), node("B", "B", 7, 2, {{"roles", roles("candidate")}}),
       node("C1", "one", 0, 3, {{"roles", roles("customer")}}), node("C2", "two", 7, 0, {{"roles", roles("customer")}}),
       node("X", "off", 0, 2, {{"roles", roles("candidate")}, {"active", false}})});
  // X lies 1 from customer one. If the inactive X were used, the answer would be 2 at customer
  // two, so the expected 3 also shows that it is left out.
  load(document(second, problemOf("mcp")));
  // A: 3 and 8, B: 7 and 2: nearest 3 and 2.
  EXPECT_EQ(solver->coveringRadius(problem("P")), Json::parse(R"({"radius": 3.0, "unit": "km", "customer": "one"})"));
  EXPECT_EQ(solver->coveringRadius(problem("P"), {{"matrixMode", "times"}}),
            Json::parse(R"({"radius": 5.0, "unit": "min", "customer": "one"})"));
}

TEST_F(Radius, isNullForACustomerThatTheNetworkCutsOff) {
  Json doc = document(places(), problemOf("scp"));
  doc["problems"][0]["network"] = "N";
  doc["networks"] = {{"N", {{"edges", {{{"from", "W1"}, {"to", "C1"}}}}}}};
  load(doc);
  // No radius can reach C2 or C3, so the result is null rather than a huge number, and the first
  // customer cut off is named.
  EXPECT_EQ(solver->coveringRadius(problem("P")), Json::parse(R"({"radius": null, "unit": "km", "customer": "Two"})"));
  EXPECT_EQ(testing::failureOf([&] {
              solver->coveringRadius(problem("P"), {{"matrixMode", "costs"}});
            }),
            "problem P: matrixMode costs needs costPerKm and/or costPerHour");
}

}  // namespace
}  // namespace carvantaCore
