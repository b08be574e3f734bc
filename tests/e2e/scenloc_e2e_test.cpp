// Discrete location and covering problems of a scenario solved through
// carvantaStdio (solveScenario, then the solution document of `result`), and the
// covering radius, with bee-line matrices and without the matrix cache. Matrix
// values are recomputed here from the coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/e2e/hostTest.h"

namespace e2e {
namespace {

using base::Json;

// The great-circle distance in km between two [lat, lon] points.
double km(const Json& a, const Json& b) { return greatCircle(a, b) / 1000; }

using Keys = std::vector<std::string>;

// All nodes lie on the equator, so distances depend on the longitudes alone: 0.01 degrees are
// about 1.1 km.
Json node(const std::string& id, const std::string& name, double lon, Json fields) {
  Json n = {{"id", id}, {"name", name}, {"coordinates", {0, lon}}};
  for (const auto& [key, value] : fields.items()) n[key] = value;
  return n;
}

// Two candidates and three customers on the equator, in km and min (30 km/h).
Json depotScenario() {
  const Json candidate = Json::array({"candidate"}), customer = Json::array({"customer"});
  // C3 has neither a name nor a demand, which shows the defaults: its id stands for the name and
  // its demand counts as 1, so the total is 10 + 20 + 1 = 31. W9 is inactive and lies exactly at
  // C2, so counting it by mistake would change the results. The network "west only" connects
  // neither W2 nor C3.
  return {{"id", "depots"},
          {"units", {{"distance", "km"}, {"time", "min"}}},
          {"matrix", {{"matrixSource", "beeline"}, {"averageSpeed", 30}}},
          {"nodes",
           {node("W1", "West", 0, {{"roles", candidate}, {"capacity", 40}, {"fixedCost", 100}}),
            node("W2", "East", 0.1, {{"roles", candidate}, {"capacity", "M"}, {"fixedCost", 120}}),
            node("C1", "One", 0.01, {{"roles", customer}, {"demand", 10}}),
            node("C2", "Two", 0.04, {{"roles", customer}, {"demand", 20}}), node("C3", "", 0.09, {{"roles", customer}}),
            node("W9", "Gone", 0.04, {{"roles", candidate}, {"active", false}})}},
          {"networks", {{"west only", {{"edges", {{{"from", "W1"}, {"to", "C1"}}, {{"from", "W1"}, {"to", "C2"}}}}}}}},
          {"problems",
           {{{"name", "Warehouses"}, {"type", "wlp"}, {"parameters", {{"isCapacitated", true}}}},
            {{"name", "Split"}, {"type", "wlp"}, {"parameters", {{"isCapacitated", true}, {"isSingleSource", false}}}},
            {{"name", "Median"}, {"type", "pmedian"}, {"parameters", {{"p", 1}}}},
            {{"name", "Centre"}, {"type", "pcentre"}, {"parameters", {{"p", 2}}}},
            {{"name", "Cover"}, {"type", "scp"}, {"parameters", {{"radius", 5}}}},
            {{"name", "Budget"}, {"type", "mcp"}, {"parameters", {{"radius", 5}, {"maxSrcCost", 100}}}},
            {{"name", "Cut off"}, {"type", "scp"}, {"network", "west only"}},
            {{"name", "Anywhere"},
             {"type", "mcp"},
             {"network", "west only"},
             {"parameters", {{"radius", 1e9}, {"maxSrcCost", 120}}}},
            {{"name", "Tour"}, {"type", "tsp"}},
            {{"name", "No p"}, {"type", "pmedian"}}}}};
}

class ScenlocE2e : public HostTest {};

// Keyed by node id and including the inactive node; a lookup with at() throws for an id the
// scenario does not have.
std::map<std::string, Json> pointsOf(const Json& scenario) {
  std::map<std::string, Json> points;
  for (const Json& n : scenario["nodes"]) points[n["id"]] = n["coordinates"];
  return points;
}

// Checks a document's results key by key against the coordinates and the
// answer's own choice of candidates; returns the results.
Json checkDocument(const Json& answer, const std::string& type, const Keys& summaryKeys) {
  // Returns a copy of the results, so a caller may pass the answer of solve directly as a
  // temporary. The checks are EXPECT because ASSERT needs a function returning void.
  EXPECT_EQ(answer["status"], "solution") << answer.dump();
  const Json& doc = answer["solution"];
  EXPECT_EQ(doc["status"], "solution") << doc.dump();
  EXPECT_EQ(doc["valueUnit"], "km");
  const Json& r = doc["results"];
  // Both covering types add the covering record, placed before solvingTime, and the three summary
  // values checked at the end.
  const bool covering = type == "scp" || type == "mcp";
  Keys keys = {"objVal", "nodes", "assignments", "summary"};
  if (covering) keys.push_back("covering");
  keys.push_back("solvingTime");
  keys.push_back("native");
  EXPECT_EQ(keysOf(r), keys);
  EXPECT_EQ(r["native"], answer["results"]);
  EXPECT_EQ(keysOf(r["summary"]), summaryKeys);
  // The expected points and demands are those of depotScenario, so only answers to that scenario
  // can be checked here; problem and parameters may vary.
  const auto points = pointsOf(depotScenario());
  const std::map<std::string, double> demand = {{"C1", 10}, {"C2", 20}, {"C3", 1}};
  const Json& native = answer["results"];
  EXPECT_EQ(keysOf(r["nodes"]), (Keys{"W1", "W2"}));
  int open = 0;
  // The native activeSources list is read by position: 0 is W1 and 1 is W2, as the inactive W9 has
  // no place in it.
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string id = i ? "W2" : "W1";
    EXPECT_EQ(r["nodes"][id]["open"], native["activeSources"][i]);
    open += native["activeSources"][i].get<int>();
  }
  EXPECT_EQ(r["summary"]["nrOfOpen"], open);
  double longest = 0, var = 0, covered = 0;
  // A set, because a split customer has several assignments but counts once in nrOfAssigned.
  std::set<std::string> served;
  for (const Json& a : r["assignments"]) {
    EXPECT_EQ(r["nodes"][a["from"].get<std::string>()]["open"], 1) << a.dump();
    // The value comes from the matrix and the other side from the coordinates, hence the tolerance
    // of 0.001 km. It also holds for "west only", whose edges join each pair directly.
    EXPECT_NEAR(a["value"].get<double>(), km(points.at(a["from"]), points.at(a["to"])), 1e-3) << a.dump();
    // An assignment without a share serves the whole demand.
    const double share = a.value("share", 1.0);
    EXPECT_NEAR(a["flow"].get<double>(), demand.at(a["to"]) * share, 1e-9);
    longest = std::max(longest, a["value"].get<double>());
    // Types without costs in their assignments fall back to the plain value; the sum is compared
    // only where the summary has totalVarCosts.
    var += a.value("costs", a["value"].get<double>());
    covered += a["flow"].get<double>();
    served.insert(a["to"]);
  }
  EXPECT_EQ(r["summary"]["nrOfAssigned"], served.size());
  // With nothing assigned there is no longest assignment to compare.
  if (!r["assignments"].empty()) {
    EXPECT_EQ(r["summary"]["longestAssignment"], longest);
  }
  if (r["summary"].contains("totalVarCosts")) {
    EXPECT_NEAR(r["summary"]["totalVarCosts"].get<double>(), var, 1e-9);
  }
  if (covering) {
    // A covered customer has a single assignment in the covering types, so 3 minus their number
    // gives the uncovered ones.
    EXPECT_EQ(r["summary"]["nrOfUncovered"], 3 - static_cast<int>(r["assignments"].size()));
    EXPECT_NEAR(r["summary"]["coveredDemand"].get<double>(), covered, 1e-9);
    // The share is taken of the whole demand of 31, so 30 covered units give about 0.968.
    EXPECT_NEAR(r["summary"]["coverage"].get<double>(), covered / 31, 1e-9);
    EXPECT_EQ(keysOf(r["covering"]), (Keys{"C1", "C2", "C3"}));
  }
  return r;
}

TEST_F(ScenlocE2e, WarehousesSingleAndSplit) {
  const Json scenario = depotScenario();
  // The two problems differ in isSingleSource alone. By the numbers West alone is cheapest, at
  // about 100 + 110 = 210 against 321 with both open and 355 for East alone, but the checks below
  // hold for any choice of warehouses.
  for (const char* problem : {"Warehouses", "Split"}) {
    SCOPED_TRACE(problem);
    const Json answer = solve(scenario, problem);
    const Json r = checkDocument(answer, "wlp",
                                 {"nrOfOpen", "nrOfAssigned", "totalFixedCosts", "totalVarCosts", "longestAssignment"});
    const Json& doc = answer["solution"];
    // The capacity "M" at East means none is given, which the model takes as unlimited and reports
    // by name.
    EXPECT_EQ(doc["warnings"], Json::array({"without capacity, so unlimited: East"}));
    EXPECT_EQ(doc["warningCodes"], Json::parse(R"([{"code": "unlimitedCapacity", "nodes": "East"}])"));
    EXPECT_EQ(r["summary"]["nrOfAssigned"], 3);
    double fixed = 0, load = 0;
    for (const auto& [id, rec] : r["nodes"].items()) {
      // A closed candidate shows nothing but open, so its fixed cost stays out of the sum.
      if (rec["open"] == 0) {
        EXPECT_EQ(keysOf(rec), Keys{"open"});
        continue;
      }
      fixed += rec["fixedCost"].get<double>();
      load += rec.value("load", 0.0);
      if (id == "W1") {
        EXPECT_EQ(rec["capacity"], 40);
        EXPECT_EQ(rec["utilization"], rec.value("load", 0.0) / 40);
      } else {
        EXPECT_FALSE(rec.contains("capacity"));  // "M"
      }
    }
    EXPECT_EQ(r["summary"]["totalFixedCosts"], fixed);
    // All demand must be served, whichever warehouses are open: 10 + 20 + 1.
    EXPECT_NEAR(load, 31, 1e-9);
    for (const Json& a : r["assignments"]) {
      // The share appears just where splitting is allowed, even if a customer is then served
      // whole.
      EXPECT_EQ(a.contains("share"), std::string(problem) == "Split");
      EXPECT_NEAR(a["costs"].get<double>(), a["value"].get<double>() * a["flow"].get<double>(), 1e-9);
    }
  }
}

TEST_F(ScenlocE2e, MedianAndCentre) {
  const Json scenario = depotScenario();
  // One location is opened, and no fixed costs appear in the summary, though both candidates have
  // some.
  Json r = checkDocument(solve(scenario, "Median"), "pmedian",
                         {"nrOfOpen", "nrOfAssigned", "totalVarCosts", "longestAssignment"});
  // Unweighted: West is nearer in sum (1.1 + 4.4 + 10.0 against 10.0 + 6.7 + 1.1 km).
  EXPECT_EQ(r["nodes"]["W1"]["open"], 1);
  EXPECT_EQ(r["summary"]["nrOfOpen"], 1);
  EXPECT_EQ(r["assignments"].size(), 3u);
  // The demand does not weigh the costs: Two counts with its 4.4 km and not with 20 times that.
  for (const Json& a : r["assignments"]) EXPECT_EQ(a["costs"], a["value"]);
  // The answer is kept because its warnings are checked below, outside the results that
  // checkDocument returns.
  const Json centre = solve(scenario, "Centre");
  r = checkDocument(centre, "pcentre", {"nrOfOpen", "nrOfAssigned", "longestAssignment"});
  EXPECT_EQ(r["summary"]["nrOfOpen"], 2);
  // Each customer at its nearer candidate: the longest is Two at West.
  EXPECT_NEAR(r["summary"]["longestAssignment"].get<double>(), km({0, 0}, {0, 0.04}), 1e-3);
  EXPECT_FALSE(centre["solution"].contains("warnings"));
}

TEST_F(ScenlocE2e, SetAndMaximalCovering) {
  const Json scenario = depotScenario();
  // With a radius of 5 km West reaches One (1.1) and Two (4.4) but not the third customer (10.0);
  // East reaches only that one, as Two is 6.7 km away. So both have to open.
  Json r =
      checkDocument(solve(scenario, "Cover"), "scp",
                    {"nrOfOpen", "nrOfAssigned", "longestAssignment", "nrOfUncovered", "coveredDemand", "coverage"});
  EXPECT_EQ(r["summary"]["nrOfOpen"], 2);  // West covers One and Two, East the third
  EXPECT_EQ(r["covering"], Json::parse(R"({"C1": ["W1"], "C2": ["W1"], "C3": ["W2"]})"));
  EXPECT_EQ(r["summary"]["coverage"], 1.0);
  // East costs 120 and is beyond the budget of 100 even alone.
  r = checkDocument(solve(scenario, "Budget"), "mcp",
                    {"nrOfOpen", "nrOfAssigned", "totalFixedCosts", "longestAssignment", "nrOfUncovered",
                     "coveredDemand", "coverage"});
  // A budget of 100 opens West alone: 30 of 31 units covered.
  EXPECT_EQ(r["nodes"]["W1"], Json::parse(R"({"open": 1, "fixedCost": 100, "load": 30.0, "nrOfAssigned": 2})"));
  EXPECT_EQ(r["nodes"]["W2"], Json::parse(R"({"open": 0})"));
  EXPECT_EQ(r["summary"]["totalFixedCosts"], 100.0);
  EXPECT_EQ(r["summary"]["nrOfUncovered"], 1);
  EXPECT_EQ(r["summary"]["coveredDemand"], 30.0);
  // The list names open candidates only: East lies within 5 km of C3 but is closed, so the list is
  // empty here, while in "Cover" it held W2.
  EXPECT_EQ(r["covering"], Json::parse(R"({"C1": ["W1"], "C2": ["W1"], "C3": []})"));

  // With the parameter isCapacitated an open candidate of finite capacity shows
  // it and the share of it that the covered demand takes; "M" shows none.
  const Json capped = solved(
      "solveScenario", {{"scenario", scenario}, {"problem", "Budget"}, {"parameters", {{"isCapacitated", true}}}});
  r = checkDocument(capped, "mcp",
                    {"nrOfOpen", "nrOfAssigned", "totalFixedCosts", "longestAssignment", "nrOfUncovered",
                     "coveredDemand", "coverage"});
  // The load is 10 + 20 = 30, and 30 / 40 = 0.75.
  EXPECT_EQ(r["nodes"]["W1"], Json::parse(R"({"open": 1, "fixedCost": 100, "capacity": 40, "load": 30.0,
                                              "nrOfAssigned": 2, "utilization": 0.75})"));
  r = checkDocument(solved("solveScenario",
                           {{"scenario", scenario}, {"problem", "Cover"}, {"parameters", {{"isCapacitated", true}}}}),
                    "scp",
                    {"nrOfOpen", "nrOfAssigned", "longestAssignment", "nrOfUncovered", "coveredDemand", "coverage"});
  // The same load at West, but without fixedCost, which scp does not show.
  EXPECT_EQ(r["nodes"]["W1"], Json::parse(R"({"open": 1, "capacity": 40, "load": 30.0, "nrOfAssigned": 2,
                                              "utilization": 0.75})"));
  // The load of 1.0 is the default demand of C3. With capacity "M" there is nothing to divide by,
  // so utilization is missing too.
  EXPECT_EQ(r["nodes"]["W2"], Json::parse(R"({"open": 1, "load": 1.0, "nrOfAssigned": 1})"));
}

// A radius as large as the models' no-connection value still covers no pair
// without a connection: Three and East are cut off, so West covers 30 units and
// the answer's value is that demand.
TEST_F(ScenlocE2e, VastRadiusCoversNoPairWithoutConnection) {
  // The budget of 120 allows either candidate but not both. If the radius of 1e9 let pairs without
  // a connection count, one candidate would cover all 31 units.
  const Json answer = solve(depotScenario(), "Anywhere");
  const Json r = checkDocument(answer, "mcp",
                               {"nrOfOpen", "nrOfAssigned", "totalFixedCosts", "longestAssignment", "nrOfUncovered",
                                "coveredDemand", "coverage"});
  EXPECT_EQ(r["covering"], Json::parse(R"({"C1": ["W1"], "C2": ["W1"], "C3": []})"));
  EXPECT_EQ(r["summary"]["coveredDemand"], 30.0);
  EXPECT_EQ(r["summary"]["nrOfUncovered"], 1);
  EXPECT_EQ(r["objVal"], 30.0);
}

TEST_F(ScenlocE2e, AnswersFitTheSchema) {
  const Json scenario = depotScenario();
  std::vector<std::pair<std::string, Json>> answers;
  // One problem of each of the five types, with "Split" for wlp because its assignments carry the
  // additional share.
  for (const char* problem : {"Split", "Median", "Centre", "Cover", "Budget"}) {
    const Json answer = solve(scenario, problem);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    answers.emplace_back("", answer);
  }
  EXPECT_TRUE(fitResultSchema(answers));
}

TEST_F(ScenlocE2e, RefusedPreparations) {
  const Json scenario = depotScenario();
  // "No p" is a pmedian without any parameters, so the number of locations is missing and the
  // request is refused with status 400.
  const Json error = refusal(scenario, "No p");
  EXPECT_EQ(error["message"], "problem No p: parameter p (number of locations) is needed");
  EXPECT_EQ(error["data"], (Json{{"httpStatus", 400}}));
}

TEST_F(ScenlocE2e, CoveringRadius) {
  const Json scenario = depotScenario();
  // The nearest candidates are 1.1, 4.4 and 1.1 km away, and the covering radius is the largest of
  // these. Were the inactive W9 counted, Two would be at distance 0 and the radius would fall to
  // 1.1.
  const double two = km({0, 0}, {0, 0.04});  // Two is farthest from its nearest candidate
  Json answer = call("coveringRadius", {{"scenario", scenario}, {"problem", "Cover"}});
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  EXPECT_EQ(keysOf(answer["result"]), (Keys{"radius", "unit", "customer"}));
  EXPECT_NEAR(answer["result"]["radius"].get<double>(), two, 1e-3);
  EXPECT_EQ(answer["result"]["unit"], "km");
  EXPECT_EQ(answer["result"]["customer"], "Two");

  // The parameters of the request add to those of the problem; "Budget" shows that mcp is accepted
  // as well as scp.
  answer = call("coveringRadius",
                {{"scenario", scenario}, {"problem", "Budget"}, {"parameters", {{"matrixMode", "times"}}}});
  EXPECT_NEAR(answer["result"]["radius"].get<double>(), two * 2, 1e-3);  // 30 km/h: 2 min per km
  EXPECT_EQ(answer["result"]["unit"], "min");

  answer = call("coveringRadius", {{"scenario", scenario}, {"problem", "Cut off"}});
  // No radius covers a customer without a connection, so the answer is null and names that
  // customer, by its id since its name is empty.
  EXPECT_EQ(answer["result"], Json::parse(R"({"radius": null, "unit": "km", "customer": "C3"})"));

  // The message is only the beginning of the expected text, because the one for an invalid
  // scenario goes on with details.
  struct Refusal {
    Json params;
    int status;
    std::string message;
  } refusals[] = {
      {{{"problem", "Cover"}}, 422, "invalid scenario: "},
      {{{"scenario", scenario}, {"problem", "Tour"}}, 400, "covering problem Tour not found in the scenario"},
      {{{"scenario", scenario}, {"problem", "Nothing"}}, 400, "covering problem Nothing not found in the scenario"},
      {{{"scenario", scenario}, {"problem", "Cover"}, {"parameters", {{"matrixMode", "costs"}}}},
       400,
       "problem Cover: matrixMode costs needs costPerKm and/or costPerHour"},
      {{{"scenario", scenario}, {"problem", "Cover"}, {"parameters", {{"roles", {{"sources", "depot"}}}}}},
       400,
       "problem Cover: no active nodes with role depot"},
  };
  // A request without a scenario gives 422, the others 400. "Tour" exists but is a tsp, so it gets
  // the same kind of answer as a name that is not there at all.
  for (const Refusal& c : refusals) {
    answer = call("coveringRadius", c.params);
    ASSERT_TRUE(answer.contains("error")) << answer.dump();
    EXPECT_TRUE(answer["error"]["message"].get<std::string>().starts_with(c.message)) << answer.dump();
    EXPECT_EQ(answer["error"]["data"], (Json{{"httpStatus", c.status}}));
  }
}

}  // namespace
}  // namespace e2e
