/*
 * Checks both halves of the continuous location problems without running a model: the item built
 * from a scenario, and the document made from a hand-written answer. A test loads a scenario,
 * prepares problem P and, where results matter, finishes with an answer from native(). Finishing
 * relies on the preparation before it, which fixes the unit, demands, factors and capacities used
 * to read the answer. The scenarios share three active customers with demands 10, 20 and none,
 * which the expected loads and costs build on.
 */
#include "carvantaCore/solver/scenarioContinuous.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "carvantaCore/solver/routingTestSupport.h"

namespace carvantaCore {
namespace {

using base::Json;
using testing::node;

// Lists the keys in iteration order. The expected lists follow the order of insertion, so
// comparing them also checks the order of the fields.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Latitude is fixed at 50, so customers differ by longitude alone, and the customer role replaces
// any roles among the given fields.
Json customer(const std::string& id, double lon, Json fields = Json::object()) {
  fields["roles"] = Json::array({"customer"});
  return node(id, "", 50, lon, fields);
}

// Three customers C1 (demand 10), C2 (demand 20), C3 (no demand) and an
// inactive one; a depot that is no customer.
Json customers(Json c1 = Json::object(), Json c3 = Json::object()) {
  // Demand 10 is set after the caller's fields are taken, so a test can add a costFactor to C1 but
  // cannot change its demand.
  c1["demand"] = 10;
  return Json::array({node("D", "Depot", 50, 0, {{"roles", Json::array({"depot"})}}), customer("C1", 1, c1),
                      customer("C2", 2, {{"demand", 20}}), customer("C3", 3, c3),
                      customer("C4", 4, {{"active", false}})});
}

// The default source is beeline, which keeps the great-circle warning out of tests that are not
// about it.
Json document(Json nodes, const std::string& type, Json parameters, const std::string& unit = "km",
              const std::string& source = "beeline") {
  return {{"units", {{"distance", unit}, {"time", "min"}}},
          {"matrix", {{"matrixSource", source}}},
          {"nodes", std::move(nodes)},
          {"problems", Json::array({{{"name", "P"}, {"type", type}, {"parameters", std::move(parameters)}}})}};
}

class Continuous : public testing::RoutingTest {
 protected:
  // Native results of three customers and two facilities.
  Json native(Json assignments, Json distances, Json flows = nullptr) {
    // There are two locations, so this answer fits p = 2 as it stands; a test with another p has
    // to adjust the list. Null flows leave the key out, as an answer without split deliveries
    // would.
    Json r = {{"objVal", 2.5},
              {"solvingTime", 0.1},
              {"locations", {{50, 1.5}, {50, 3}}},
              {"assignments", std::move(assignments)},
              {"customerDistances", std::move(distances)}};
    if (!flows.is_null()) r["flows"] = std::move(flows);
    return r;
  }
};

TEST_F(Continuous, theItemOfEachKind) {
  load(document(customers(), "contpmedian", {{"p", 2.0}, {"maxSolvingTime", 30}}));
  // The depot and the inactive C4 must not appear, so three coordinates remain. nrOfStarts was not
  // given and is absent from the prepared item.
  Json item = prepare("P");
  EXPECT_EQ(keysOf(item), (std::vector<std::string>{"type", "p", "coordinates", "isSingleSource", "isDemandWeighted",
                                                    "demands", "maxSolvingTime"}));
  // The type is checked on its own because Json compares 2 and 2.0 as equal, so the next check
  // would also accept a floating-point p.
  EXPECT_TRUE(item["p"].is_number_integer());
  EXPECT_EQ(item["p"], 2);
  EXPECT_EQ(item["coordinates"], Json::parse("[[50, 1], [50, 2], [50, 3]]"));
  EXPECT_EQ(item["demands"], Json::parse("[10, 20, 1]"));
  EXPECT_EQ(item["isSingleSource"], true);
  EXPECT_EQ(item["isDemandWeighted"], true);
  // The centre problem is not weighted by default, and a given false for isSingleSource must
  // survive the default true.
  load(document(customers(), "contpcentre", {{"p", 1}, {"nrOfStarts", 4}, {"isSingleSource", false}}));
  item = prepare("P");
  EXPECT_EQ(item["type"], "contpcentre");
  EXPECT_EQ(item["isDemandWeighted"], false);
  EXPECT_EQ(item["isSingleSource"], false);
  EXPECT_EQ(item["nrOfStarts"], 4);
  // The parameters of the call lie over the problem's.
  EXPECT_EQ(prepare("P", {{"isDemandWeighted", 1}})["isDemandWeighted"], true);
}

// isCapacitated and isDemandWeighted count by their truth value when given,
// null included; only an absent flag takes its default.
TEST_F(Continuous, flagsGivenAsNullCountAsFalse) {
  // Each case names the two flags expected after the defaults and truth values are applied. The
  // text "yes" turns weighting on, while 0, null and the empty text turn a flag off.
  struct Case {
    const char* type;
    Json parameters;
    bool weighted, capacitated;
  } cases[] = {
      {"contpmedian", {{"p", 2}}, true, false},
      {"contpmedian", {{"p", 2}, {"isDemandWeighted", nullptr}}, false, false},
      {"contpmedian", {{"p", 2}, {"isDemandWeighted", 0}}, false, false},
      {"contpcentre", {{"p", 2}, {"isDemandWeighted", "yes"}}, true, false},
      {"contpcentre", {{"p", 2}, {"capacities", 100}}, false, true},
      {"contpcentre", {{"p", 2}, {"capacities", 100}, {"isCapacitated", nullptr}}, false, false},
      {"contpcentre", {{"p", 2}, {"capacities", 100}, {"isCapacitated", ""}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.parameters.dump());
    load(document(customers(), c.type, c.parameters));
    const Json item = prepare("P");
    EXPECT_EQ(item["isDemandWeighted"], c.weighted);
    EXPECT_EQ(item.contains("capacities"), c.capacitated);
    // C1 is 1.0 km from F1, so its costs equal its weight: 1 x 10 x 1.0 when weighted and 1.0
    // otherwise.
    const Json doc = finish(native({0, 0, 1}, {1.0, 2.0, 3.0}));
    EXPECT_EQ(doc["results"]["nodes"]["F1"].contains("capacity"), c.capacitated);
    // C1 has demand 10: its costs carry it only when weighted.
    EXPECT_EQ(doc["results"]["assignments"][0]["costs"], c.weighted ? 10.0 : 1.0);
    // Capacities that were given but not used leave one warning. Without warnings the document may
    // lack the key, hence the empty default.
    EXPECT_EQ(doc.value("warningCodes", Json::array()).size(),
              c.parameters.contains("capacities") && !c.capacitated ? 1u : 0u);
  }
}

// The address space this process holds now (VmSize), in bytes.
rlim_t addressSpaceInUse() {
  // Linux reports the value in kB after the 7 characters of "VmSize:"; stoull skips the blanks
  // before the number, and the factor 1024 turns it into bytes. Without such a line the result is
  // 0.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
  return 0;
}

// A p far beyond the customers reaches the model, which refuses it; the
// preparation itself needs no memory in proportion to p. Half a gigabyte of
// address space more than the test holds is ample for it, and far too little
// for a list of 10^15 facility labels.
TEST_F(Continuous, aHugePIsPassedOnWithoutMemoryInProportionToIt) {
  const long long p = 1000000000000000;
  load(document(customers(), "contpmedian", {{"p", p}}));
  // Runs in the child process of the death test, so the lowered limit does not stay on the other
  // tests. Exit code 2 means the limit could not be set, 1 that p was changed, 0 success. A failed
  // allocation leaves by exception instead, which also fails the test.
  auto prepareWithinHalfAGigabyte = [&] {
    // The current use is measured inside the child, after the scenario is loaded, so the 512 x
    // 2^20 bytes on top are left for the preparation.
    const rlim_t limit = addressSpaceInUse() + (rlim_t{512} << 20);
    const rlimit cap{limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(2);
    std::_Exit(prepare("P")["p"] == p ? 0 : 1);
  };
  EXPECT_EXIT(prepareWithinHalfAGigabyte(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Continuous, refusals) {
  const std::string pText = "problem P: parameter p (number of facilities) is needed";
  const std::string capText =
      "problem P: capacitated - parameter capacities needed, one value for all facilities or a list of 3 values";
  // An empty text means that the preparation succeeds: with destinations set to depot, node D
  // takes the customers' place. Two capacities for p = 3 fail on the list length, and
  // isCapacitated without capacities fails because there is nothing to apply.
  const std::pair<Json, std::string> cases[] = {
      {{{"p", 2.5}}, pText},
      {{{"p", true}}, pText},
      {{{"p", 0}}, pText},
      {Json::object(), pText},
      {{{"p", "2"}}, pText},
      {{{"p", 3}, {"capacities", {50, 60}}}, capText},
      {{{"p", 3}, {"isCapacitated", true}}, capText},
      {{{"p", 1}, {"roles", {{"destinations", "depot"}}}}, ""},
      {{{"p", 1}, {"roles", {{"destinations", "pickup"}}}}, "problem P: no active nodes with role pickup"},
  };
  // Each case loads its own document, so no parameter carries over to the next.
  for (const auto& [parameters, text] : cases) {
    load(document(customers(), "contpmedian", parameters));
    EXPECT_EQ(failure("P"), text) << parameters.dump();
  }
}

TEST_F(Continuous, warningsComeInTheirOrder) {
  // One problem triggers the three warnings together: unused capacities, a cost factor on a centre
  // problem and a road-network source.
  load(document(customers({{"costFactor", 2.0}}), "contpcentre",
                {{"p", 2}, {"capacities", 100}, {"isCapacitated", false}}, "km", "osm"));
  const Json item = prepare("P");
  EXPECT_FALSE(item.contains("capacities"));
  EXPECT_FALSE(item.contains("costFactors"));
  const Json doc = finish(native({0, 0, 0}, {1.0, 2.0, 3.0}));
  EXPECT_EQ(doc["warnings"], Json::parse(R"(["capacities are ignored with isCapacitated false",
      "costFactor is not supported by contpcentre and is ignored",
      "continuous location problems use great-circle distances, not the road network"])"));
  EXPECT_EQ(doc["warningCodes"], Json::parse(R"([{"code": "capacitiesIgnored"},
      {"code": "ignored", "attribute": "costFactor", "type": "contpcentre"}, {"code": "greatCircle"}])"));
  // No capacity shown, and the cost factor of C1 does not count.
  EXPECT_EQ(keysOf(doc["results"]["nodes"]["F1"]), (std::vector<std::string>{"coordinates", "load", "nrOfAssigned"}));
  EXPECT_EQ(doc["results"]["assignments"][0]["costs"], 1.0);
}

TEST_F(Continuous, costFactorsOfThePMedian) {
  load(document(customers(), "contpmedian", {{"p", 2}}));
  // With factors of 1 throughout, the key is left out of the item.
  EXPECT_FALSE(prepare("P").contains("costFactors"));
  load(document(customers({{"costFactor", 1.5}}), "contpmedian", {{"p", 2}}));
  // Once one customer has a factor the list covers them all, with 1.0 for those that have none.
  EXPECT_EQ(prepare("P")["costFactors"], Json::parse("[1.5, 1.0, 1.0]"));
  // costs = factor x demand x distance (weighted by default).
  const Json r = finish(native({0, 0, 1}, {2.0, 3.0, 4.0}))["results"];
  EXPECT_EQ(r["assignments"][0]["costs"], 1.5 * 10 * 2.0);
  EXPECT_EQ(r["assignments"][2]["costs"], 4.0);  // C3: demand 1
}

// The unit is metres, so the answer's kilometres are multiplied by 1000. C2 has index -1 and gets
// no entry, and F2 serves nobody but is still listed.
TEST_F(Continuous, resultsInMetresWithUnassignedAndIdleFacilities) {
  load(document(customers(), "contpmedian", {{"p", 2}, {"isDemandWeighted", false}}, "m"));
  prepare("P");
  const Json doc = finish(native({0, -1, 0}, {1.5, 0.0, 2.5}));
  EXPECT_EQ(doc["valueUnit"], "m");
  const Json& r = doc["results"];
  EXPECT_EQ(keysOf(r),
            (std::vector<std::string>{"objVal", "nodes", "assignments", "summary", "solvingTime", "native"}));
  EXPECT_EQ(r["objVal"], 2500.0);
  EXPECT_EQ(r["assignments"], Json::parse(R"([
      {"from": "F1", "to": "C1", "flow": 10, "distance": 1500.0, "value": 1500.0, "costs": 1500.0},
      {"from": "F1", "to": "C3", "flow": 1, "distance": 2500.0, "value": 2500.0, "costs": 2500.0}])"));
  // The load of F1 is 10 + 1 = 11: the demand 20 of the unassigned C2 is not counted.
  EXPECT_EQ(r["nodes"], Json::parse(R"({"F1": {"coordinates": [50, 1.5], "load": 11, "nrOfAssigned": 2},
                                         "F2": {"coordinates": [50, 3], "load": 0, "nrOfAssigned": 0}})"));
  // The total is 1500 + 2500 = 4000, and both facilities count as open although F2 is idle.
  EXPECT_EQ(r["summary"], Json::parse(R"({"nrOfOpen": 2, "nrOfAssigned": 2, "longestAssignment": 2500.0,
                                           "totalDistance": 4000.0})"));
}

TEST_F(Continuous, nobodyAssigned) {
  load(document(customers(), "contpcentre", {{"p", 2}}));
  prepare("P");
  // The distances are ignored for unassigned customers, so the longest and total distances keep
  // their initial 0.
  const Json r = finish(native({-1, -1, -1}, {0, 0, 0}))["results"];
  EXPECT_EQ(r["assignments"], Json::array());
  EXPECT_EQ(r["nodes"]["F1"]["load"], 0);
  EXPECT_EQ(r["summary"], Json::parse(R"({"nrOfOpen": 2, "nrOfAssigned": 0, "longestAssignment": 0,
                                           "totalDistance": 0})"));
}

TEST_F(Continuous, splitDemandsShowTheLargestSupplierOnly) {
  // The second capacity is 0 on purpose, to reach the case without a utilization.
  load(document(customers(), "contpmedian", {{"p", 2}, {"capacities", {30, 0}}, {"isSingleSource", false}}));
  const Json item = prepare("P");
  EXPECT_EQ(item["capacities"], Json::parse("[30, 0]"));
  // C1 (demand 10): 6 from F1, 4 from F2; its distance is to the farther one.
  const Json r = finish(native({0, 0, 1}, {5.0, 1.0, 2.0}, {{6, 20, 0}, {4, 0, 1}}))["results"];
  EXPECT_EQ(r["assignments"][0], Json::parse(R"({"from": "F1", "to": "C1", "flow": 6, "distance": 5.0,
                                                 "value": 5.0, "costs": 30.0})"));  // 0.6 x 10 x 5
  // The load is 6 + 20 = 26, and 26 / 30 gives the utilization.
  EXPECT_EQ(r["nodes"]["F1"], Json::parse(R"({"coordinates": [50, 1.5], "load": 26, "nrOfAssigned": 2,
                                              "capacity": 30, "utilization": 0.8666666666666667})"));
  // The 4 units that F2 sends to C1 are not in its load, because a customer's flow is counted only
  // at the facility it is assigned to. Only the 1 unit of C3 remains.
  EXPECT_EQ(r["nodes"]["F2"], Json::parse(R"({"coordinates": [50, 3], "load": 1, "nrOfAssigned": 1,
                                              "capacity": 0, "utilization": null})"));
}

TEST_F(Continuous, oneCapacityForEveryFacility) {
  load(document(customers(), "contpcentre", {{"p", 3}, {"capacities", 100}}));
  EXPECT_EQ(prepare("P")["capacities"], 100);
  Json r = native({0, 1, 2}, {1.0, 1.0, 1.0});
  // p is 3 here, so a third location is added to the two of native().
  r["locations"].push_back({50, 4});
  const Json nodes = finish(r)["results"]["nodes"];
  for (const char* label : {"F1", "F2", "F3"}) EXPECT_EQ(nodes[label]["capacity"], 100) << label;
}

TEST_F(Continuous, answersThatDoNotFit) {
  load(document(customers(), "contpmedian", {{"p", 2}}));
  prepare("P");
  // In turn: two assignments for three customers, facility index 2 where 0 and 1 exist, and a 1 x
  // 1 flow table where 2 x 3 is needed.
  const Json bad[] = {native({0, 0}, {1, 1, 1}), native({0, 2, 0}, {1, 1, 1}), native({0, 0, 0}, {1, 1, 1}, {{1}})};
  for (const Json& r : bad) {
    // The mapper's exception does not reach the test: finish reports it as a document with status
    // error.
    const Json doc = finish(r);
    EXPECT_EQ(doc["status"], "error") << r.dump();
    EXPECT_TRUE(doc["message"].get<std::string>().starts_with("problem P: the answer does not fit the problem: "));
  }
}

}  // namespace
}  // namespace carvantaCore
