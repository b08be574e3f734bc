// Transportation problems of a scenario solved through carvantaStdio
// (solveScenario, then the solution document of `result`) with bee-line
// matrices and without the matrix cache. The expected rates come from the
// `matrix` answer for the same points.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/paths.h"
#include "tests/e2e/hostTest.h"

namespace e2e {
namespace {

using base::Json;
using Keys = std::vector<std::string>;

// Builds one small scenario of suppliers and customers, sends it to the host through the HostTest
// helpers and compares the solution document with rates taken from the matrix of the same points.
// transportScenario puts the nodes together with node and names three problems, so a test picks
// its objective by problem name. The tests of the three objectives hand the answer to
// checkDocument, which checks keys and assignments and returns the results for further sums; two
// of them also compare the flow per node through nodeFlows. The last tests cover extreme cost
// factors, refused input and the schema.
Json node(const std::string& id, const std::string& name, double lon, Json fields) {
  Json n = {{"id", id}, {"name", name}, {"coordinates", {0, lon}}};
  for (const auto& [key, value] : fields.items()) n[key] = value;
  return n;
}

// Suppliers West (lon 0) and East (lon 0.1), customers One (lon 0.02) and Two
// (lon 0.08) on the equator: each customer is 0.02 degrees from one supplier
// and 0.08 from the other. The network `links` offers West-One (capacity 4),
// West-Two and East-Two (capacity 15).
Json transportScenario() {
  // Supply is 30 + 20 = 50 and demand 10 + 25 = 35, so both customers can be served in full when
  // no network limits the links. Two needs more than East's 20, so West has to send it at least 5
  // over the long way. Closed offers 99 in the middle but is inactive, so any use of it shows up
  // as wrong flows. RefusedPreparations addresses nodes by index, so their order matters: 1 is
  // East and 3 is Two.
  const Json supplier = Json::array({"supplier"}), customer = Json::array({"customer"});
  return {
      {"id", "transport"},
      {"units", {{"distance", "km"}, {"time", "min"}}},
      {"matrix", {{"matrixSource", "beeline"}}},
      {"nodes",
       {node("S1", "West", 0, {{"roles", supplier}, {"supply", 30}, {"unitCost", 2}}),
        node("S2", "East", 0.1, {{"roles", supplier}, {"supply", 20}, {"unitCost", 1}}),
        node("C1", "One", 0.02, {{"roles", customer}, {"demand", 10}, {"price", 10}}),
        node("C2", "Two", 0.08, {{"roles", customer}, {"demand", 25}, {"price", 12}}),
        node("X", "Closed", 0.05, {{"roles", supplier}, {"supply", 99}, {"active", false}})}},
      {"networks",
       {{"links",
         {{"directed", true},
          {"edges",
           {{{"from", "S1"}, {"to", "C1"}, {"capacity", 4}, {"fixedCost", 50}},
            {{"from", "S1"}, {"to", "C2"}},
            {{"from", "S2"}, {"to", "C2"}, {"capacity", 15}}}}}}}},
      {"problems",
       {{{"name", "Cheapest"}, {"type", "tpp"}},
        {{"name", "Earnings"}, {"type", "tpp"}, {"parameters", {{"objSense", "max"}}}, {"matrix", {{"costPerKm", 1}}}},
        {{"name", "Most"},
         {"type", "tpp"},
         {"network", "links"},
         {"parameters", {{"objSense", "maxflow"}, {"useCapacities", true}, {"useFixedCosts", true}}}}}}};
}

// Adds nothing to HostTest; it gives these tests a suite name of their own.
class ScentppE2e : public HostTest {};

// One expected assignment: flow and rate, and the capacity where one applies.
struct Shipment {
  // The tests fill the fields by position, as in {"S1", "C1", 4, w1, 4}, so their order must stay.
  std::string from, to;
  double flow, rate;
  // Null stands for a connection without a capacity; checkDocument then expects neither capacity
  // nor utilization in the assignment.
  Json capacity = nullptr;
};

// Checks the document's frame, its key orders and the assignments; returns the results.
const Json& checkDocument(const Json& answer, const Keys& summaryKeys, const char* unit,
                          const std::vector<Shipment>& shipments) {
  // The outer status belongs to the host's answer and the inner one to the solution document, so
  // both are checked.
  EXPECT_EQ(answer["status"], "solution") << answer.dump();
  const Json& doc = answer["solution"];
  EXPECT_EQ(doc["status"], "solution") << doc.dump();
  EXPECT_EQ(doc["problem"]["type"], "tpp");
  EXPECT_EQ(doc["valueUnit"], unit);
  const Json& r = doc["results"];
  EXPECT_EQ(keysOf(r), (Keys{"objVal", "summary", "nodes", "assignments", "solvingTime", "native"}));
  // The document carries the host's own results unchanged under native.
  EXPECT_EQ(r["native"], answer["results"]);
  EXPECT_EQ(keysOf(r["summary"]), summaryKeys);
  // X is in the scenario but not in this list: the inactive node gets no entry.
  EXPECT_EQ(keysOf(r["nodes"]), (Keys{"S1", "S2", "C1", "C2"}));
  const Json& a = r["assignments"];
  EXPECT_EQ(a.size(), shipments.size()) << a.dump();
  // EXPECT_EQ does not end the function, so the loop stops at the shorter list and no index runs
  // past an end when the sizes differ.
  for (std::size_t i = 0; i < a.size() && i < shipments.size(); ++i) {
    SCOPED_TRACE(a[i].dump());
    const Shipment& s = shipments[i];
    EXPECT_EQ(a[i]["from"], s.from);
    EXPECT_EQ(a[i]["to"], s.to);
    EXPECT_NEAR(a[i]["flow"].get<double>(), s.flow, 1e-6);
    EXPECT_NEAR(a[i]["rate"].get<double>(), s.rate, 1e-9);
    if (s.capacity.is_null()) {
      EXPECT_EQ(keysOf(a[i]), (Keys{"from", "to", "flow", "rate"}));
    } else {
      EXPECT_EQ(keysOf(a[i]), (Keys{"from", "to", "flow", "rate", "capacity", "utilization"}));
      EXPECT_EQ(a[i]["capacity"], s.capacity);
      // For example, 4 units on a link with capacity 4 give a utilization of 1.
      EXPECT_NEAR(a[i]["utilization"].get<double>(), s.flow / s.capacity.get<double>(), 1e-9);
    }
  }
  // The reference points into answer, so the caller has to keep answer alive for as long as it
  // uses the results.
  return r;
}

// {node id: flow} of the document's nodes.
std::map<std::string, double> nodeFlows(const Json& r) {
  // A supplier's flow is what it ships and a customer's what it receives: West with 10 to One and
  // 5 to Two has 15.
  std::map<std::string, double> flows;
  for (const auto& [id, rec] : r["nodes"].items()) {
    EXPECT_EQ(keysOf(rec), Keys{"flow"});
    flows[id] = rec["flow"].get<double>();
  }
  return flows;
}

TEST_F(ScentppE2e, MinimisingShipsEachCustomerFromItsNearSupplier) {
  const Json scenario = transportScenario();
  // Taking the rates from the host's matrix keeps the test independent of the exact bee-line
  // formula. Along the equator w2 is about four times w1 or e2, which is what makes West-Two the
  // dear way.
  const double w1 = matrixKm(scenario, "S1", "C1"), w2 = matrixKm(scenario, "S1", "C2"),
               e2 = matrixKm(scenario, "S2", "C2");
  const Json answer = solve(scenario, "Cheapest");
  // East's 20 go to Two, which takes the other 5 from West.
  const Json& r = checkDocument(
      answer, {"totalCosts", "totalVarCosts", "totalFixedCosts", "totalFlow", "minCostRate", "maxCostRate"}, "km",
      {{"S1", "C1", 10, w1}, {"S1", "C2", 5, w2}, {"S2", "C2", 20, e2}});
  // Without a cost per km the objective is flow times distance, hence the unit km of the document.
  const double costs = 10 * w1 + 5 * w2 + 20 * e2;
  EXPECT_NEAR(r["objVal"].get<double>(), costs, 1e-6);
  EXPECT_NEAR(r["summary"]["totalCosts"].get<double>(), costs, 1e-6);
  // The fixed cost of 50 belongs to the network `links`, which this problem does not name.
  EXPECT_EQ(r["summary"]["totalFixedCosts"], 0);
  EXPECT_NEAR(r["summary"]["totalFlow"].get<double>(), 35, 1e-6);
  // West-Two has the largest rate in use, since East runs out after 20 of Two's 25.
  EXPECT_NEAR(r["summary"]["maxCostRate"].get<double>(), w2, 1e-9);
  EXPECT_EQ(nodeFlows(r), (std::map<std::string, double>{{"S1", 15}, {"S2", 20}, {"C1", 10}, {"C2", 25}}));
  EXPECT_FALSE(answer["solution"].contains("warnings"));
  // The inactive supplier is no source of the item.
  EXPECT_EQ(answer["results"]["flows"].size(), 2u);
}

TEST_F(ScentppE2e, MaximisingEarnsPriceLessUnitCostLessTransport) {
  const Json scenario = transportScenario();
  const double w1 = matrixKm(scenario, "S1", "C1"), w2 = matrixKm(scenario, "S1", "C2"),
               e2 = matrixKm(scenario, "S2", "C2");
  // Contributions at 1 per km: One pays 10, Two 12; West costs 2 a unit, East 1.
  const double cw1 = 10 - 2 - w1, cw2 = 12 - 2 - w2, ce2 = 12 - 1 - e2;
  const Json answer = solve(scenario, "Earnings");
  const Json& r = checkDocument(answer,
                                {"totalContribution", "totalFixedCosts", "netContribution", "totalFlow",
                                 "minContributionRate", "maxContributionRate"},
                                "costs", {{"S1", "C1", 10, cw1}, {"S1", "C2", 5, cw2}, {"S2", "C2", 20, ce2}});
  const double total = 10 * cw1 + 5 * cw2 + 20 * ce2;
  EXPECT_NEAR(r["summary"]["totalContribution"].get<double>(), total, 1e-6);
  // No fixed costs apply, so the net contribution below is the same number as the total.
  EXPECT_EQ(r["summary"]["totalFixedCosts"], 0);
  EXPECT_NEAR(r["summary"]["netContribution"].get<double>(), total, 1e-6);
  EXPECT_NEAR(r["summary"]["minContributionRate"].get<double>(), cw2, 1e-9);
  EXPECT_NEAR(r["summary"]["maxContributionRate"].get<double>(), ce2, 1e-9);
  EXPECT_FALSE(answer["solution"].contains("warnings"));
}

// Without prices and unit costs every contribution is the negative transport
// cost: the rates of the summary are those of the connections used, not 0.
TEST_F(ScentppE2e, MaximisingWithoutPricesReportsNegativeContributionRates) {
  Json scenario = transportScenario();
  // Erasing a key that a node lacks does nothing, so one loop serves suppliers, customers and the
  // closed node.
  for (Json& n : scenario["nodes"]) {
    n.erase("price");
    n.erase("unitCost");
  }
  const double w1 = matrixKm(scenario, "S1", "C1"), w2 = matrixKm(scenario, "S1", "C2"),
               e2 = matrixKm(scenario, "S2", "C2");
  const Json answer = solve(scenario, "Earnings");
  const Json& r = checkDocument(answer,
                                {"totalContribution", "totalFixedCosts", "netContribution", "totalFlow",
                                 "minContributionRate", "maxContributionRate"},
                                "costs", {{"S1", "C1", 10, -w1}, {"S1", "C2", 5, -w2}, {"S2", "C2", 20, -e2}});
  EXPECT_NEAR(r["summary"]["minContributionRate"].get<double>(), -w2, 1e-9);
  // Both short ways span 0.02 degrees, yet their computed lengths may differ in the last digits;
  // the shorter one gives the rate nearest to 0.
  EXPECT_NEAR(r["summary"]["maxContributionRate"].get<double>(), -std::min(w1, e2), 1e-9);
  // The demand is still met in full although each unit loses money; the document marks the missing
  // prices with this code.
  EXPECT_EQ(answer["solution"]["warningCodes"], Json::parse(R"([{"code": "maxWithoutPrices"}])"));
}

TEST_F(ScentppE2e, MaxflowShipsAllTheLinksAllowPreferringCheapRates) {
  const Json scenario = transportScenario();
  const double w1 = matrixKm(scenario, "S1", "C1"), w2 = matrixKm(scenario, "S1", "C2"),
               e2 = matrixKm(scenario, "S2", "C2");
  // West alone could send 4 to One and 25 to Two within its supply of 30, so a flow of 29 is
  // reachable without East. That East's link is filled to its 15 shows that the cheaper rate
  // decides between plans of equal flow.
  const Json answer = solve(scenario, "Most");
  // One gets the 4 that its only link carries; Two all 25, 15 of them from East.
  const Json& r = checkDocument(answer, {"totalFlow", "totalCosts", "totalVarCosts", "minCostRate", "maxCostRate"},
                                "km", {{"S1", "C1", 4, w1, 4}, {"S1", "C2", 10, w2}, {"S2", "C2", 15, e2, 15}});
  // The objective of maxflow counts units, not costs: 4 + 10 + 15 = 29.
  EXPECT_NEAR(r["objVal"].get<double>(), 29, 1e-6);
  EXPECT_EQ(r["objVal"], r["summary"]["totalFlow"]);
  const double costs = 4 * w1 + 10 * w2 + 15 * e2;
  EXPECT_NEAR(r["summary"]["totalCosts"].get<double>(), costs, 1e-6);
  // The fixed cost of 50 on the West-One link would make the two differ if it were counted.
  EXPECT_EQ(r["summary"]["totalVarCosts"], r["summary"]["totalCosts"]);
  EXPECT_NEAR(r["summary"]["minCostRate"].get<double>(), std::min(w1, e2), 1e-9);
  EXPECT_NEAR(r["summary"]["maxCostRate"].get<double>(), w2, 1e-9);
  EXPECT_EQ(nodeFlows(r), (std::map<std::string, double>{{"S1", 14}, {"S2", 15}, {"C1", 4}, {"C2", 25}}));
  const Json& doc = answer["solution"];
  // The problem sets useFixedCosts, so the document has to say that this objective leaves them
  // out.
  EXPECT_EQ(doc["warnings"], Json::array({"objSense maxflow: the fixed costs are ignored"}));
  EXPECT_EQ(doc["warningCodes"], Json::parse(R"([{"code": "maxflowFixedCosts"}])"));
}

// Costs of 1e18 and 1e22 per km: the flows of a cost of 1 per km and its
// objective times the factor; the job with 1e22 ended without a solution.
// Under the bottleneck objective (the largest rate in use is West-Two's: East
// cannot ship all of Two's 25) the jobs ended in an error that said the solver
// cannot decide.
TEST_F(ScentppE2e, HugeCostsPerKmKeepTheFlowsOfThePlainOnes) {
  const Json supplier = Json::array({"supplier"}), customer = Json::array({"customer"});
  // The name selects the objective: names that start with Narrow get minimax, the others keep the
  // default.
  const auto problem = [](const std::string& name, double costPerKm) {
    Json p{{"name", name}, {"type", "tpp"}, {"matrix", {{"costPerKm", costPerKm}}}};
    if (name.starts_with("Narrow")) p["parameters"] = {{"objSense", "minimax"}};
    return p;
  };
  // No prices or unit costs are set, so a rate is the distance times costPerKm. A larger factor
  // scales all rates alike and leaves the best flows as they are.
  const Json scenario = {{"id", "dear"},
                         {"units", {{"distance", "km"}, {"time", "min"}}},
                         {"matrix", {{"matrixSource", "beeline"}}},
                         {"nodes",
                          {node("S1", "West", 0, {{"roles", supplier}, {"supply", 30}}),
                           node("S2", "East", 0.1, {{"roles", supplier}, {"supply", 20}}),
                           node("C1", "One", 0.02, {{"roles", customer}, {"demand", 10}}),
                           node("C2", "Two", 0.08, {{"roles", customer}, {"demand", 25}})}},
                         {"problems",
                          {problem("Plain", 1), problem("Dear", 1e18), problem("Dearer", 1e22), problem("Narrow", 1),
                           problem("NarrowDear", 1e18), problem("NarrowDearer", 1e22)}}};
  const Json plain = solve(scenario, "Plain");
  // The loop below measures the dear problems against this answer, so the test ends here without
  // it.
  ASSERT_EQ(plain["status"], "solution") << plain.dump();
  for (const auto& [name, factor] : {std::pair{"Dear", 1e18}, std::pair{"Dearer", 1e22}}) {
    const Json dear = solve(scenario, name);
    ASSERT_EQ(dear["status"], "solution") << dear.dump();
    // The quotient gives a relative error; at objectives of this size an absolute limit of 1e-12
    // would be far below the spacing of doubles.
    EXPECT_NEAR(dear["results"]["objVal"].get<double>() / (plain["results"]["objVal"].get<double>() * factor), 1, 1e-12)
        << dear["results"].dump();
    EXPECT_EQ(dear["results"]["flows"], plain["results"]["flows"]) << dear["results"].dump();
  }
  const double w2 = matrixKm(scenario, "S1", "C2");
  // The pairs of the list must share one type, so the first factor is written 1.0; a plain 1 would
  // make a pair with an int.
  for (const auto& [name, factor] :
       {std::pair{"Narrow", 1.0}, std::pair{"NarrowDear", 1e18}, std::pair{"NarrowDearer", 1e22}}) {
    const Json narrow = solve(scenario, name);
    ASSERT_EQ(narrow["status"], "solution") << narrow.dump();
    EXPECT_NEAR(narrow["results"]["objVal"].get<double>() / (w2 * factor), 1, 1e-9) << narrow["results"].dump();
    // Rows are suppliers and columns customers, so [0][1] is West-Two and [1][1] is East-Two.
    // Several splits keep the same largest rate, for example 5 + 20 or 10 + 15, so only Two's
    // total of 25 is fixed.
    const Json& flows = narrow["results"]["flows"];
    EXPECT_NEAR(flows[0][1].get<double>() + flows[1][1].get<double>(), 25, 1e-6) << flows.dump();
  }
}

TEST_F(ScentppE2e, RefusedPreparations) {
  Json scenario = transportScenario();
  // Two entries are unusable at once, yet the expected message names only East's supply and not
  // Two's demand.
  scenario["nodes"][1].erase("supply");
  scenario["nodes"][3]["demand"] = "M";
  Json answer = call("solveScenario", {{"scenario", scenario}, {"problem", "Cheapest"}});
  EXPECT_EQ(answer["error"]["message"], "problem Cheapest: supply missing at East (S2)");
  EXPECT_EQ(answer["error"]["data"], (Json{{"httpStatus", 400}}));
  // A fresh scenario gives East its supply back, so the demand is the only thing left to refuse.
  scenario = transportScenario();
  scenario["nodes"][3]["demand"] = "M";
  answer = call("solveScenario", {{"scenario", scenario}, {"problem", "Most"}});
  EXPECT_EQ(answer["error"]["message"], "problem Most: demand missing at Two (C2)");
  // These parameters come with the call, not from the scenario. Cheapest sets no cost per km or
  // hour, so the mode has nothing to compute costs from.
  answer =
      call("solveScenario",
           {{"scenario", transportScenario()}, {"problem", "Cheapest"}, {"parameters", {{"matrixMode", "costs"}}}});
  EXPECT_EQ(answer["error"]["message"], "problem Cheapest: matrixMode costs needs costPerKm and/or costPerHour");
}

TEST_F(ScentppE2e, AnswersFitTheSchema) {
  std::vector<std::pair<std::string, Json>> answers;
  // The three objectives have different summary keys, so the schema meets each of these forms, and
  // the example file adds a scenario from outside this test.
  const std::pair<Json, const char*> problems[] = {
      {transportScenario(), "Cheapest"},
      {transportScenario(), "Earnings"},
      {transportScenario(), "Most"},
      {base::parseJson(base::readFile(TRANSPORT_EXAMPLE)), "Supply plan"},
  };
  for (const auto& [scenario, problem] : problems) {
    SCOPED_TRACE(problem);
    const Json answer = solve(scenario, problem);
    // ASSERT returns from the test, so the schema is checked only when all four problems have a
    // solution.
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    ASSERT_EQ(answer["solution"]["status"], "solution") << answer.dump();
    answers.emplace_back("", answer);
  }
  EXPECT_TRUE(fitResultSchema(answers));
}

}  // namespace
}  // namespace e2e
