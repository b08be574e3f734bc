// Continuous location problems over the line protocol: `solve` of contpmedian
// and contpcentre items, and `solveScenario` of such problems of a bee-line
// scenario with the solution document of `result`. Objective values and
// distances are recomputed here with the haversine formula from the reported
// locations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "tests/e2e/hostTest.h"

namespace e2e {
namespace {

using base::Json;
using Keys = std::vector<std::string>;

// The great-circle distance in km between two [lat, lon] points.
double km(const Json& a, const Json& b) { return greatCircle(a, b) / 1000; }

// Eight customers: four around Munich, four around Hamburg.
const Json kCustomers = Json::parse(R"([[48.14, 11.58], [48.25, 11.65], [48.05, 11.40], [48.20, 11.30],
                                        [53.55, 9.99], [53.60, 10.10], [53.48, 9.90], [53.52, 10.20]])");
// Given in the order of kCustomers: demand j belongs to customer j. Munich needs 2 + 1 + 3 + 1 = 7
// and Hamburg 1 + 4 + 1 + 2 = 8, in total 15. The capacities below are chosen for these sums, so a
// changed demand also changes whether those items can be solved.
const Json kDemands = Json::parse("[2, 1, 3, 1, 1, 4, 1, 2]");

// jobEnd serves the items that are expected to fail; the tests that expect a solution go through
// solved() or solve() instead and read the results from the answer.
class ContlocE2e : public HostTest {
 protected:
  // The final jobStatus of a job that the host accepted; a refused call gives
  // the status "refused" with the answer as its message.
  Json jobEnd(const Json& item) {
    const Json answer = call("solve", item);
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion can only stand in a function
    // that returns void. The next line therefore returns a status of its own, which differs from
    // the "error" the callers expect.
    EXPECT_TRUE(answer.contains("result")) << answer.dump();
    if (!answer.contains("result")) return {{"status", "refused"}, {"message", answer.dump()}};
    return finalStatus(answer["result"]["id"]);
  }
};

TEST_F(ContlocE2e, SolveOfBothKinds) {
  for (const char* type : {"contpmedian", "contpcentre"}) {
    SCOPED_TRACE(type);
    // Compared as a std::string, since == on two char pointers would compare addresses and not the
    // text.
    const bool median = std::string(type) == "contpmedian";
    // The two cities lie some 600 km apart, so with p = 2 a good solution of either kind has one
    // facility in each. That makes the assignment checks below independent of the order in which
    // the facilities are reported.
    const Json answer = solved("solve", {{"type", type},
                                         {"p", 2},
                                         {"coordinates", kCustomers},
                                         {"demands", kDemands},
                                         {"nrOfStarts", 3},
                                         {"maxSolvingTime", 120}});
    // Fatal, because the lines below read members of the results, which a job without a solution
    // need not have.
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    const Json& r = answer["results"];
    // Two vectors are compared, so the order of the members counts as well as their names. There
    // is no "flows" here; it appears once demands may be split, as in the next test.
    EXPECT_EQ(keysOf(r), (Keys{"objVal", "solvingTime", "locations", "assignments", "customerDistances"}));
    ASSERT_EQ(r["locations"].size(), 2u);
    // One facility per city.
    EXPECT_EQ(r["assignments"][0], r["assignments"][3]);
    EXPECT_EQ(r["assignments"][4], r["assignments"][7]);
    // Compares the two groups with each other and not with fixed indexes: either city may get
    // facility 0.
    EXPECT_NE(r["assignments"][0], r["assignments"][4]);
    double sum = 0, largest = 0;
    for (std::size_t j = 0; j < kCustomers.size(); ++j) {
      // An assignment is a zero-based index into the locations. The distance is taken from the
      // reported point, so the test needs no known optimum and still notices a location that does
      // not match its distances or its objective.
      const double d = km(r["locations"][r["assignments"][j].get<std::size_t>()], kCustomers[j]);
      EXPECT_NEAR(r["customerDistances"][j].get<double>(), d, 1e-6);
      sum += d * kDemands[j].get<double>();  // weighted by default for the p-median
      largest = std::max(largest, d);        // unweighted by default for the p-centre
    }
    // The tolerance is 1e-6 km, a millimetre, for the p-centre; for the p-median it applies to the
    // sum of demand x km.
    EXPECT_NEAR(r["objVal"].get<double>(), median ? sum : largest, 1e-6);
  }
}

TEST_F(ContlocE2e, SplitDemandsReportTheFlows) {
  // Munich needs 7, Hamburg 8; capacities 6 and 9 make one Munich customer share.
  const Json answer = solved("solve", {{"type", "contpmedian"},
                                       {"p", 2},
                                       {"coordinates", kCustomers},
                                       {"demands", kDemands},
                                       {"capacities", {6, 9}},
                                       {"isSingleSource", false},
                                       {"nrOfStarts", 2},
                                       {"maxSolvingTime", 120}});
  // The total capacity 6 + 9 = 15 equals the total demand, so both facilities must be full. The
  // one that serves Hamburg with 8 has 1 left for Munich, whose own facility delivers the other 6
  // of 7.
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  const Json& r = answer["results"];
  EXPECT_EQ(keysOf(r), (Keys{"objVal", "solvingTime", "locations", "assignments", "customerDistances", "flows"}));
  // One row per facility and in it one column per customer: flows[k][j] is what facility k
  // delivers to customer j.
  ASSERT_EQ(r["flows"].size(), 2u);
  double cost = 0;
  for (std::size_t j = 0; j < kCustomers.size(); ++j) {
    double total = 0;
    for (std::size_t k = 0; k < 2; ++k) {
      const double f = r["flows"][k][j].get<double>();
      total += f;
      // A flow is an amount and not a share of the demand, so it already carries the weight.
      // Multiplying by the demand again would count it twice.
      cost += f * km(r["locations"][k], kCustomers[j]);
    }
    // The parts that a customer gets from both facilities must add up to its demand, with nothing
    // lost or delivered twice.
    EXPECT_NEAR(total, kDemands[j].get<double>(), 1e-6);
  }
  for (std::size_t k = 0; k < 2; ++k) {
    double load = 0;
    for (const Json& f : r["flows"][k]) load += f.get<double>();
    // The capacities belong to the facilities by position: 6 to the first, 9 to the second. The
    // small margin allows for rounding in the sum of the flows.
    EXPECT_LE(load, (k == 0 ? 6 : 9) + 1e-6);
  }
  // Relative, because a unit that goes from one city to the other travels some 600 km: a flow that
  // is off by 1e-6 already moves the cost by 6e-4.
  EXPECT_NEAR(r["objVal"].get<double>(), cost, 1e-6 * cost);
}

TEST_F(ContlocE2e, ItemAnswersFitTheSchema) {
  std::vector<std::pair<std::string, Json>> answers;
  // Two different shapes of result: the first item has neither demands nor capacities, the second
  // may split its demands. Its capacity is a single number that holds for both facilities, 2 x 8 =
  // 16 against a demand of 15.
  const Json items[] = {
      {{"type", "contpmedian"}, {"p", 2}, {"coordinates", kCustomers}, {"nrOfStarts", 1}},
      {{"type", "contpcentre"},
       {"p", 2},
       {"coordinates", kCustomers},
       {"demands", kDemands},
       {"capacities", 8},
       {"isSingleSource", false},
       {"nrOfStarts", 1}},
  };
  for (const Json& item : items) {
    const Json answer = solve(item);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    // The answer is kept with the type of its item, and the schema check runs once over both after
    // the loop.
    answers.emplace_back(item["type"], answer);
  }
  EXPECT_TRUE(fitResultSchema(answers));
}

// The host accepts these items and gives them a job id; the refusal shows in the final status of
// the job. An item refused at the call itself would fail here, as jobEnd then reports "refused".
// RefusedPreparations further down covers refusals at the call.
TEST_F(ContlocE2e, RefusedItemsEndTheJobWithTheirMessage) {
  struct Case {
    Json item;
    // Looked for as a part of the dumped status, so the text around it is free. The dump escapes
    // quotes and backslashes, so a message that contains them would have to be written here in its
    // escaped form.
    std::string message;
  } cases[] = {
      {{{"type", "contpmedian"}, {"p", 1}, {"coordinates", Json::array()}}, "no coordinates are available"},
      {{{"type", "contpcentre"}, {"p", 1}, {"coordinates", kCustomers}, {"costFactors", {1, 1, 1, 1, 1, 1, 1, 2}}},
       "Carvanta error: Cost factors are not supported by the p-centre problem"},
      {{{"type", "contpmedian"}, {"p", 1}, {"coordinates", {{0, 0}, {0, 120}, {0, -120}}}},
       "Carvanta error: The customers must lie within one hemisphere"},
      {{{"type", "contpmedian"}, {"p", 9}, {"coordinates", kCustomers}},
       "Carvanta error: Wrong p <9> - between 1 and the number of customers 8 expected"},
      // A faulty pair reaches the model, whose message names it.
      {{{"type", "contpmedian"}, {"p", 1}, {"coordinates", {{50, 10}, {91.5, 8.2}}}},
       "Carvanta error: Wrong coordinate <[91.5, 8.2]> - [lat, lon] in degrees expected"},
      {{{"type", "contpcentre"}, {"p", 1}, {"coordinates", {{std::nan(""), 1.0}}}},
       "Carvanta error: Wrong coordinate <[nan, 1.0]> - [lat, lon] in degrees expected"},
      {{{"type", "contpmedian"}, {"p", 1}, {"coordinates", {{10, -HUGE_VAL}}}},
       "Carvanta error: Wrong coordinate <[10, -inf]> - [lat, lon] in degrees expected"},
      {{{"type", "contpmedian"}, {"p", 1}, {"coordinates", {{true, 1}}}},
       "Carvanta error: Wrong coordinate <[True, 1]> - [lat, lon] in degrees expected"},
      {{{"type", "contpcentre"}, {"p", 1}, {"coordinates", {{1, 2, 3}}}},
       "Carvanta error: Wrong coordinate <[1, 2, 3]> - [lat, lon] in degrees expected"},
      {{{"type", "contpmedian"}, {"p", 1}, {"coordinates", {{50, 10}, 5}}},
       "Carvanta error: Wrong coordinate <5> - [lat, lon] in degrees expected"},
      // capacities whose sum is beyond the 64-bit integers
      {{{"type", "contpmedian"},
        {"p", 2},
        {"coordinates", kCustomers},
        {"demands", {1e30, 1, 1, 1, 1, 1, 1, 1}},
        {"capacities", {INT64_MAX, INT64_MAX}}},
       "Carvanta error: Total capacity 18446744073709551614 is less than the total demand 1e+30"},
  };
  // Some numbers of the cases: the points at longitudes 0, 120 and -120 on the equator go right
  // round the globe, so no hemisphere holds them. Twice INT64_MAX is 2 x 9223372036854775807 =
  // 18446744073709551614, which the message must print in full and not as a wrapped negative sum.
  for (const Case& c : cases) {
    const Json status = jobEnd(c.item);
    EXPECT_EQ(status["status"], "error") << status.dump();
    EXPECT_NE(status.dump().find(c.message), std::string::npos) << status.dump();
  }
  // The default sections refuse more than 1000 customers before a model is built.
  Json many = Json::array();
  // 1001 is the smallest count above the limit. The remainder gives the latitude and the integer
  // quotient the longitude, so no two points coincide: i = 49 is [50.49, 10.00], i = 50 is [50.00,
  // 10.01], and the last, i = 1000, is [50.00, 10.20]. They all lie close together, so the
  // hemisphere rule cannot be what refuses them.
  for (int i = 0; i < 1001; ++i) many.push_back({50 + (i % 50) * 0.01, 10 + (i / 50) * 0.01});
  for (const char* type : {"contpmedian", "contpcentre"}) {
    const Json status = jobEnd({{"type", type}, {"p", 1}, {"coordinates", many}});
    EXPECT_EQ(status["status"], "error") << status.dump();
    EXPECT_NE(status.dump().find("number of nodes 1001 size exceeds maximum of 1000"), std::string::npos)
        << status.dump();
  }
}

TEST_F(ContlocE2e, HugeWeightsOnlyScaleTheObjective) {
  // Demands of 1e303 are a scale of 1, 1.5, 1: the same place, the objective
  // 1e303 times as large and still finite (it is about 3e305 km).
  const Json coordinates = Json::parse("[[50, 10], [51, 11], [52, 9]]");
  for (const char* type : {"contpmedian", "contpcentre"}) {
    SCOPED_TRACE(type);
    // The weighting is asked for explicitly because the p-centre ignores demands by default;
    // without it the huge values would not reach its objective.
    Json item = {{"type", type}, {"p", 1}, {"coordinates", coordinates}, {"isDemandWeighted", true},
                 {"nrOfStarts", 2}, {"maxSolvingTime", 60}};
    item["demands"] = {1, 1.5, 1};
    const Json unit = solve(item);
    // The item stays the same but for the demands. A double ends near 1.8e308, so the product of
    // two such weights, 1e606, would be infinite: the solver has to get by without forming one.
    item["demands"] = {1e303, 1.5e303, 1e303};
    const Json huge = solve(item);
    ASSERT_EQ(unit["status"], "solution") << unit.dump();
    ASSERT_EQ(huge["status"], "solution") << huge.dump();
    const Json& u = unit["results"];
    const Json& h = huge["results"];
    // 1e-3 km is one metre. The two runs need not stop at the very same point, but the scale must
    // not move it noticeably.
    EXPECT_LT(km(u["locations"][0], h["locations"][0]), 1e-3);
    // Divided by the scale first, so that numbers of ordinary size are compared, then held to a
    // millionth of the unscaled objective.
    EXPECT_NEAR(h["objVal"].get<double>() / 1e303, u["objVal"].get<double>(), 1e-6 * u["objVal"].get<double>());
  }
}

TEST_F(ContlocE2e, TheTimeBudgetBoundsAnyNumberOfStarts) {
  // A count beyond the 64-bit signed integers is still a count of at least 1;
  // with no time the first start alone runs.
  for (const char* type : {"contpmedian", "contpcentre"}) {
    SCOPED_TRACE(type);
    // UINT64_MAX is 18446744073709551615, about twice the largest signed value. Read as a signed
    // integer it would become -1 and count as less than one start.
    const Json answer = solve(Json{{"type", type},
                                   {"p", 2},
                                   {"coordinates", kCustomers},
                                   {"nrOfStarts", UINT64_MAX},
                                   {"maxSolvingTime", 0}});
    // Just the status is checked: a single start may end in a local optimum, so its objective is
    // not predictable. What matters is that a budget of zero still yields a solution and that the
    // job ends.
    EXPECT_EQ(answer["status"], "solution") << answer.dump();
  }
}

TEST_F(ContlocE2e, CustomersMetresApartAreSolved) {
  // Three customers a few metres apart that make an acute triangle: the
  // smallest circle holds all three on its boundary, so the best p-centre
  // point is the triangle's circumcentre. Its radius is abc / (4 x area), from
  // the haversine sides (the plane is exact to far below a millimetre here).
  const Json sets[] = {
      Json::parse("[[50.0000248, 10.0000119], [49.9999810, 10.0000274], [49.9999942, 9.9999606]]"),
      Json::parse("[[-33.86785, 151.20732], [-33.86786, 151.20734], [-33.86787, 151.20732]]"),
  };
  for (const Json& coordinates : sets) {
    SCOPED_TRACE(coordinates.dump());
    // The three sides in km. In the first set they are about 5 m, so 0.005 here; such small values
    // show whether a distance formula loses its digits for close points.
    const double a = km(coordinates[1], coordinates[2]);
    const double b = km(coordinates[0], coordinates[2]);
    const double c = km(coordinates[0], coordinates[1]);
    const double s = (a + b + c) / 2;
    // The root is the area by Heron's formula. With three sides of 1, s = 1.5, the area is 0.433
    // and the radius 1 / 1.732 = 0.577.
    const double circumradius = a * b * c / (4 * std::sqrt(s * (s - a) * (s - b) * (s - c)));
    for (const char* type : {"contpmedian", "contpcentre"}) {
      SCOPED_TRACE(type);
      // No demands are given, so the customers weigh the same and the median's objective is the
      // plain sum of the distances.
      const Json answer = solve(Json{{"type", type}, {"p", 1}, {"coordinates", coordinates}, {"nrOfStarts", 1}});
      ASSERT_EQ(answer["status"], "solution") << answer.dump();
      const Json& r = answer["results"];
      double sum = 0, largest = 0;
      for (const Json& customer : coordinates) {
        const double d = km(r["locations"][0], customer);
        sum += d;
        largest = std::max(largest, d);
      }
      // 1e-9 km is a micrometre; the 1e-6 of the other tests would be coarse against distances of
      // a few metres.
      EXPECT_NEAR(r["objVal"].get<double>(), std::string(type) == "contpmedian" ? sum : largest, 1e-9);
      if (std::string(type) == "contpcentre") {
        // Checked for the centre alone, as the median's best point is in general not the
        // circumcentre. The first triangle has a radius of about 2.9 m, so 1e-4 of it allows 0.3
        // mm.
        EXPECT_NEAR(largest, circumradius, 1e-4 * circumradius);
      }
    }
  }
}

// The customers of kCustomers with their demands (the sixth without one, so 1)
// and a cost factor of 2 at the first; a depot that is no customer.
Json scenarioDocument() {
  // Its role keeps the depot out of the customers: the tests below expect 8 assignments from these
  // 9 nodes.
  Json nodes = Json::array({{{"id", "D"}, {"name", "Depot"}, {"coordinates", {50.0, 10.0}}, {"roles", {"depot"}}}});
  for (std::size_t j = 0; j < kCustomers.size(); ++j) {
    // The ids run from C1 to C8, one above the index in kCustomers. The checks get the index back
    // from the number in the id, so the letter must stay a single character.
    Json n = {{"id", "C" + std::to_string(j + 1)}, {"coordinates", kCustomers[j]}, {"roles", {"customer"}}};
    // Without its 4, the sixth customer counts as 1 and the total falls from 15 to 12.
    if (j != 5) n["demand"] = kDemands[j];
    if (j == 0) n["costFactor"] = 2.0;
    nodes.push_back(std::move(n));
  }
  // The tests pick one of the problems by its name. "Centre" gives p as 2.0, which must pass as a
  // whole number; "Road" asks for a road matrix though its type works with great circles; "No p"
  // and "Few capacities", with one value for two facilities, are there to be refused.
  return {{"id", "facilities"},
          {"units", {{"distance", "km"}, {"time", "min"}}},
          {"matrix", {{"matrixSource", "beeline"}}},
          {"nodes", nodes},
          {"problems",
           {{{"name", "Median"}, {"type", "contpmedian"}, {"parameters", {{"p", 2}, {"nrOfStarts", 2}}}},
            {{"name", "Centre"}, {"type", "contpcentre"}, {"parameters", {{"p", 2.0}, {"nrOfStarts", 2}}}},
            {{"name", "Split"},
             {"type", "contpmedian"},
             {"parameters", {{"p", 2}, {"capacities", {6, 9}}, {"isSingleSource", false}, {"nrOfStarts", 2}}}},
            {{"name", "Road"},
             {"type", "contpmedian"},
             {"matrix", {{"matrixSource", "osm"}}},
             {"parameters", {{"p", 1}, {"nrOfStarts", 1}}}},
            {{"name", "No p"}, {"type", "contpmedian"}},
            {{"name", "Few capacities"}, {"type", "contpcentre"}, {"parameters", {{"p", 2}, {"capacities", {8}}}}}}}};
}

class ContlocScenarioE2e : public ContlocE2e {
 protected:
  Json solveProblem(const std::string& problem) {
    return solved("solveScenario", {{"scenario", scenarioDocument()}, {"problem", problem}});
  }
  // Checks the document against the coordinates and the native results; returns its results.
  Json checkDocument(const Json& answer, bool median) {
    // The parameter median decides which weight the costs carry. The checks are not fatal, since
    // the method returns a value; a wrong answer can therefore report several failures.
    EXPECT_EQ(answer["status"], "solution") << answer.dump();
    const Json& doc = answer["solution"];
    EXPECT_EQ(doc["status"], "solution") << doc.dump();
    EXPECT_EQ(doc["valueUnit"], "km");
    const Json& r = doc["results"];
    EXPECT_EQ(keysOf(r), (Keys{"objVal", "nodes", "assignments", "summary", "solvingTime", "native"}));
    const Json& native = answer["results"];
    EXPECT_EQ(r["native"], native);
    EXPECT_EQ(r["objVal"], native["objVal"]);  // km: the scale is 1
    const std::size_t p = native["locations"].size();
    Keys labels;
    // The labels count from 1 while the native results count from 0: location k is the node "F" +
    // (k + 1).
    for (std::size_t k = 1; k <= p; ++k) labels.push_back("F" + std::to_string(k));
    EXPECT_EQ(keysOf(r["nodes"]), labels);
    double longest = 0, total = 0;
    std::vector<double> loads(p, 0);
    for (const Json& a : r["assignments"]) {
      EXPECT_EQ(keysOf(a), (Keys{"from", "to", "flow", "distance", "value", "costs"}));
      // "F2" loses its letter, gives 2 and becomes index 1; "C6" likewise becomes index 5.
      const std::size_t k = std::stoul(a["from"].get<std::string>().substr(1)) - 1;
      const std::size_t j = std::stoul(a["to"].get<std::string>().substr(1)) - 1;
      const double d = km(native["locations"][k], kCustomers[j]);
      EXPECT_NEAR(a["distance"].get<double>(), d, 1e-6) << a.dump();  // single source: its one facility
      EXPECT_EQ(a["value"], a["distance"]);
      const double demand = j == 5 ? 1 : kDemands[j].get<double>();
      const double factor = median && j == 0 ? 2.0 : 1.0;
      // For C1 the median weighs a kilometre with 2.0 x 2 = 4. The centre ignores both the cost
      // factor and the demand, so its costs are the distance itself.
      const double weight = median ? factor * demand : 1.0;
      EXPECT_NEAR(a["costs"].get<double>(), weight * d, 1e-6) << a.dump();
      // Gathered from the reported numbers and not from d: the largest of them must then equal the
      // summary exactly, while the sum gets a tolerance, as another order of adding may round
      // differently.
      longest = std::max(longest, a["distance"].get<double>());
      total += a["distance"].get<double>();
      loads[k] += a["flow"].get<double>();
    }
    for (std::size_t k = 0; k < p; ++k) {
      const Json& f = r["nodes"][labels[k]];
      EXPECT_EQ(f["coordinates"], native["locations"][k]);
      // The load of a facility is the sum of the flows assigned to it. This holds for a single
      // source; with split demands an assignment shows just the largest part.
      EXPECT_NEAR(f["load"].get<double>(), loads[k], 1e-9);
    }
    EXPECT_EQ(r["summary"]["nrOfOpen"], p);
    EXPECT_EQ(r["summary"]["nrOfAssigned"], r["assignments"].size());
    EXPECT_EQ(r["summary"]["longestAssignment"], longest);
    EXPECT_NEAR(r["summary"]["totalDistance"].get<double>(), total, 1e-9);
    return r;
  }
};

TEST_F(ContlocScenarioE2e, MedianAndCentreOfTheScenario) {
  const Json median = solveProblem("Median");
  Json r = checkDocument(median, true);
  EXPECT_EQ(r["summary"]["nrOfAssigned"], 8);
  double costs = 0;
  for (const Json& a : r["assignments"]) costs += a["costs"].get<double>();
  // For the median the objective is the sum of the costs of the assignments, so cost factor and
  // demand must have entered both in the same way.
  EXPECT_NEAR(r["objVal"].get<double>(), costs, 1e-6);
  // The median uses the cost factor of C1, so it has nothing to warn about; the centre gets the
  // same nodes and must say that it ignores it.
  EXPECT_FALSE(median["solution"].contains("warnings"));

  const Json centre = solveProblem("Centre");
  r = checkDocument(centre, false);
  // For the centre the objective is the longest assignment, whatever the demands are.
  EXPECT_NEAR(r["objVal"].get<double>(), r["summary"]["longestAssignment"].get<double>(), 1e-6);
  EXPECT_EQ(centre["solution"]["warnings"], Json::array({"costFactor is not supported by contpcentre and is ignored"}));
  EXPECT_EQ(centre["solution"]["warningCodes"],
            Json::parse(R"([{"code": "ignored", "attribute": "costFactor", "type": "contpcentre"}])"));

  const Json road = solveProblem("Road");
  // checkDocument recomputes the distances with the haversine formula, so it shows that the road
  // matrix was not used, and the code below shows that the answer says so.
  checkDocument(road, true);
  EXPECT_EQ(road["solution"]["warningCodes"], Json::parse(R"([{"code": "greatCircle"}])"));
}

TEST_F(ContlocScenarioE2e, SplitDemandsOfTheScenario) {
  const Json answer = solveProblem("Split");
  ASSERT_EQ(answer["status"], "solution") << answer.dump();
  // Not passed through checkDocument, which expects a customer to be served by one facility and
  // its result to have no further members.
  const Json& r = answer["solution"]["results"];
  const Json& native = answer["results"];
  ASSERT_TRUE(native.contains("flows"));
  // The objective from the flows: share x cost factor x demand x km, over every supplying pair.
  double objective = 0;
  // C1 with its full demand of 2 and the factor 2.0 adds 4 per kilometre; the flow already
  // contains the demand.
  for (std::size_t k = 0; k < 2; ++k)
    for (std::size_t j = 0; j < kCustomers.size(); ++j)
      objective +=
          native["flows"][k][j].get<double>() * (j == 0 ? 2.0 : 1.0) * km(native["locations"][k], kCustomers[j]);
  EXPECT_NEAR(r["objVal"].get<double>(), objective, 1e-6 * objective);
  // One assignment per customer, even where two facilities supply it, so the assignments alone
  // need not add up to the objective.
  EXPECT_EQ(r["assignments"].size(), 8u);
  for (const Json& a : r["assignments"]) {
    const std::size_t k = std::stoul(a["from"].get<std::string>().substr(1)) - 1;
    const std::size_t j = std::stoul(a["to"].get<std::string>().substr(1)) - 1;
    EXPECT_EQ(a["flow"], native["flows"][k][j]);  // the largest supplier's part only
  }
  for (const char* label : {"F1", "F2"}) {
    const Json& f = r["nodes"][label];
    EXPECT_EQ(f["capacity"], std::string(label) == "F1" ? 6 : 9);
    // A fraction and not a percentage: a load of 3 at a capacity of 6 is 0.5. The same division of
    // the same numbers allows an exact comparison.
    EXPECT_EQ(f["utilization"], f["load"].get<double>() / f["capacity"].get<double>());
  }
}

TEST_F(ContlocScenarioE2e, AnswersFitTheSchema) {
  std::vector<std::pair<std::string, Json>> answers;
  // "Split" is included because it adds flows, capacities and utilizations to what the schema must
  // accept.
  for (const char* problem : {"Median", "Centre", "Split"}) {
    const Json answer = solveProblem(problem);
    ASSERT_EQ(answer["status"], "solution") << answer.dump();
    answers.emplace_back("", answer);
  }
  EXPECT_TRUE(fitResultSchema(answers));
}

TEST_F(ContlocScenarioE2e, RefusedPreparations) {
  const std::pair<const char*, std::string> cases[] = {
      {"No p", "problem No p: parameter p (number of facilities) is needed"},
      {"Few capacities",
       "problem Few capacities: capacitated - parameter capacities needed, one value for all facilities or a list of "
       "2 values"},
  };
  for (const auto& [problem, message] : cases) {
    // Made with call(), because the answer is an error of the request itself and no solution is to
    // be expected.
    const Json answer = call("solveScenario", {{"scenario", scenarioDocument()}, {"problem", problem}});
    EXPECT_EQ(answer["error"]["message"], message) << answer.dump();
    EXPECT_EQ(answer["error"]["data"], (Json{{"httpStatus", 400}}));
  }
  // The parameters of the request reach the named problem: they make "pickup" the role of the
  // destinations, which no node of the document has, so a problem that is otherwise solvable is
  // left without customers.
  const Json answer = call("solveScenario", {{"scenario", scenarioDocument()},
                                             {"problem", "Median"},
                                             {"parameters", {{"roles", {{"destinations", "pickup"}}}}}});
  EXPECT_EQ(answer["error"]["message"], "problem Median: no active nodes with role pickup") << answer.dump();
}

}  // namespace
}  // namespace e2e
