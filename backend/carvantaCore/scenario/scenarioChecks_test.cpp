/*
 * Runs the scenario checks through the validation of whole documents, so their place after field
 * validation is tested along with their texts. A table of cases changes one base document and
 * covers the steps of the document check, including which finding wins when two rules are broken.
 * Further tests cover the text of the thrown error, the coordinate limits of a node, the reporting
 * of several node failures together, and noFacility() called directly.
 */
#include "carvantaCore/scenario/scenarioChecks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "carvantaCore/common/validationError.h"
#include "carvantaCore/scenario/scenarioDocument.h"
#include "carvantaCore/scenario/scenarioRecords.h"

namespace carvantaCore {
namespace {

using base::Json;

// Used to compare error locations with a literal and to show the errors when a valid document is
// refused.
std::string canon(const Json& v) { return base::writeCanonical(v, false); }

// Three nodes, one commodity, one mode, two variants and the network main with
// an edge N1-N2; each case adds to or replaces parts of it.
Json baseDocument() {
  // Parsed anew per call, so a change made by one case cannot reach the next. The document passes
  // as it stands; N3, C1, truck and the variants are there for cases to refer to.
  return base::parseJson(R"({
    "id": "S",
    "nodes": [
      {"id": "N1", "coordinates": [52.5, 13.4]},
      {"id": "N2", "coordinates": [48.1, 11.6], "active": false},
      {"id": "N3", "coordinates": [53.6, 10.0]}
    ],
    "commodities": [{"id": "C1"}],
    "modes": [{"id": "truck"}],
    "variants": [{"id": "V1"}, {"id": "V2"}],
    "networks": {"main": {"edges": [{"from": "N1", "to": "N2"}]}},
    "vehicles": [{"id": "T1", "capacity": 10}],
    "problems": [{"name": "P1", "type": "mincostflow", "network": "main"}]
  })");
}

// `change` edits the document in place. `finding` is the bare text, without the prefix "Value
// error, " that the message adds.
struct Case {
  const char* what;
  std::function<void(Json&)> change;
  const char* finding;  // nullptr: the document passes
};

// Both return references into the document, so a case can assign through them.
Json& nodeAt(Json& d, int i) { return d["nodes"][i]; }
Json& edgeAt(Json& d, int i) { return d["networks"]["main"]["edges"][i]; }

// Cases are grouped by the step they reach. Those that break two rules pin the order of the steps
// and must keep both faults, otherwise they no longer show which step comes first.
TEST(ScenarioCheck, RunsItsStepsInOrderAndStopsAtTheFirstFinding) {
  const std::vector<Case> cases = {
      {"the base document", [](Json&) {}, nullptr},
      {"nothing but nodes",
       [](Json& d) {
         // The right side is built with its own copy of the nodes before d is overwritten.
         d = Json{{"id", "S"}, {"nodes", d["nodes"]}};
       },
       nullptr},
      {"no nodes at all",
       [](Json& d) {
         // An empty list has no duplicates, so a scenario without nodes passes the document check.
         d = Json{{"id", "S"}, {"nodes", Json::array()}};
       },
       nullptr},
      // step 1
      {"two nodes of one id, later tests failing too",
       [](Json& d) {
         // The unknown end N9 would be found by the second step; the duplicate id has to win.
         nodeAt(d, 2)["id"] = "N1";
         edgeAt(d, 0)["to"] = "N9";
       },
       "node ids must be unique"},
      {"ids differ in case", [](Json& d) { nodeAt(d, 2)["id"] = "n1"; }, nullptr},
      // step 2
      {"an edge to an unknown node", [](Json& d) { edgeAt(d, 0)["to"] = "N9"; },
       "network main: edge N1-N9 with an unknown node"},
      {"an edge from an unknown node before a bad assignedTo",
       [](Json& d) {
         // Step 2 against step 3: the edge is reported although the node comes earlier in the
         // document.
         edgeAt(d, 0)["from"] = "X";
         nodeAt(d, 0)["assignedTo"] = "N7";
       },
       "network main: edge X-N2 with an unknown node"},
      {"networks in their document order",
       [](Json& d) {
         // zeta stands before alpha, so networks sorted by name would give alpha's edge A-N1
         // instead.
         d["networks"] = base::parseJson(
             R"({"zeta": {"edges": [{"from": "N1", "to": "Z"}]}, "alpha": {"edges": [{"from": "A", "to": "N1"}]}})");
         // P1 names the network main, which is gone now; without problems only the edges are left
         // to be found.
         d["problems"] = Json::array();
       },
       "network zeta: edge N1-Z with an unknown node"},
      {"a loop and a repeated edge",
       [](Json& d) {
         // First N1-N1, then the same edge a second time; neither is refused.
         edgeAt(d, 0)["to"] = "N1";
         d["networks"]["main"]["edges"].push_back(edgeAt(d, 0));
       },
       nullptr},
      // step 3
      {"an unknown assignedTo", [](Json& d) { nodeAt(d, 0)["assignedTo"] = "N7"; }, "node N1: unknown assignedTo N7"},
      {"an unknown deliveryTo", [](Json& d) { nodeAt(d, 1)["deliveryTo"] = "N8"; }, "node N2: unknown deliveryTo N8"},
      {"empty references and a node naming itself",
       [](Json& d) {
         // Five references in all: four are empty texts, which count as not given, and one points
         // to its own node, which is allowed.
         nodeAt(d, 0)["assignedTo"] = "";
         nodeAt(d, 0)["deliveryTo"] = "N1";
         d["vehicles"][0]["depot"] = "";
         d["problems"][0]["network"] = "";
         d["problems"][0]["variant"] = "";
       },
       nullptr},
      {"all tests of one node before the next",
       [](Json& d) {
         // The first node fails in its second link, the second node in its first. N1 is reported,
         // so the check goes node by node and not link by link.
         nodeAt(d, 0)["deliveryTo"] = "N8";
         nodeAt(d, 1)["assignedTo"] = "N7";
       },
       "node N1: unknown deliveryTo N8"},
      {"unknown commodities in supplies and demands",
       [](Json& d) {
         // D9 is set first, yet S9 is expected, because supplies are tested before demands. C1 is
         // known and is passed over.
         nodeAt(d, 0)["demands"] = Json{{"D9", 1}};
         nodeAt(d, 0)["supplies"] = Json{{"C1", 1}, {"S9", 2}};
       },
       "node N1: unknown commodity S9"},
      {"an unknown commodity in capacityFactors",
       [](Json& d) {
         nodeAt(d, 2)["capacityFactors"] = Json{{"C2", 0.5}};
       },
       "node N3: unknown commodity C2"},
      // step 4
      {"an unknown commodity at an edge",
       [](Json& d) {
         // An empty entry is enough: the check looks at the keys of the mapping and not at what
         // they hold.
         edgeAt(d, 0)["commodities"] = Json{{"C2", Json::object()}};
       },
       "network main: edge N1-N2 with an unknown commodity"},
      {"an unknown mode at an edge",
       [](Json& d) {
         edgeAt(d, 0)["modes"] = Json{{"rail", Json::object()}};
       },
       "network main: edge N1-N2 with an unknown mode"},
      {"known commodity and mode at an edge",
       [](Json& d) {
         edgeAt(d, 0)["commodities"] = Json{{"C1", Json::object()}};
         edgeAt(d, 0)["modes"] = Json{{"truck", Json::object()}};
       },
       nullptr},
      // step 5
      {"an unknown depot", [](Json& d) { d["vehicles"][0]["depot"] = "D1"; }, "vehicle T1: unknown depot D1"},
      {"a known depot", [](Json& d) { d["vehicles"][0]["depot"] = "N2"; }, nullptr},
      // step 6
      {"an unknown network", [](Json& d) { d["problems"][0]["network"] = "rail"; }, "problem P1: unknown network rail"},
      {"repeated ids of commodities, modes, vehicles and problem names",
       [](Json& d) {
         // Nothing but nodes and variants has to be unique, so all four repetitions pass.
         d["commodities"].push_back(d["commodities"][0]);
         d["modes"].push_back(d["modes"][0]);
         d["vehicles"].push_back(d["vehicles"][0]);
         d["problems"].push_back(d["problems"][0]);
       },
       nullptr},
      // step 7
      {"two variants of one id",
       [](Json& d) {
         // The list now holds V1, V2, V1: three entries, two distinct ids.
         d["variants"].push_back(Json{{"id", "V1"}});
       },
       "variant ids must be unique"},
      // step 8
      {"a node's unknown variant whose fields are not allowed either",
       [](Json& d) {
         // The field name is not allowed in a variant either, but the unknown V9 is tested first.
         nodeAt(d, 0)["variants"] = Json{{"V9", {{"name", "x"}}}};
       },
       "node N1: unknown variant V9"},
      {"a node's variant changing name and coordinates",
       [](Json& d) { nodeAt(d, 0)["variants"] = base::parseJson(R"({"V2": {"name": "x", "coordinates": [0, 0]}})"); },
       "node N1: coordinates, name cannot differ in variant V2"},
      {"a misspelt field among allowed ones",
       [](Json& d) {
         // V1 changes an allowed field and passes, so the loop goes on to V2. Both of its fields
         // are refused and named in sorted order, with the misspelt one treated like any other
         // field.
         nodeAt(d, 1)["variants"] = base::parseJson(R"({"V1": {"demand": 5}, "V2": {"demnad": 5, "active": false}})");
       },
       "node N2: active, demnad cannot differ in variant V2"},
      {"empty variant entries and every allowed node field",
       [](Json& d) {
         Json all = Json::object();
         // Null stands for every value because checkVariants() tests the names only. Taking them
         // from the table keeps this case in step with it.
         for (const std::string& f : VARIANT_NODE_FIELDS()) all[f] = nullptr;
         nodeAt(d, 0)["variants"] = Json{{"V1", Json::object()}, {"V2", all}};
       },
       nullptr},
      // step 9
      {"an edge's variant changing its direction",
       [](Json& d) { edgeAt(d, 0)["variants"] = base::parseJson(R"({"V1": {"directed": true, "capacity": 3}})"); },
       "network main: edge N1-N2: directed cannot differ in variant V1"},
      {"an edge's unknown variant",
       [](Json& d) {
         // The entry has no fields at all and is still refused for its name.
         edgeAt(d, 0)["variants"] = Json{{"peak", Json::object()}};
       },
       "network main: edge N1-N2: unknown variant peak"},
      // step 10
      {"an unknown problem variant after a bad node variant",
       [](Json& d) {
         // Step 8 against step 10: the node's variant is reported, the problem's is not reached.
         d["problems"][0]["variant"] = "V9";
         nodeAt(d, 2)["variants"] = Json{{"V1", {{"roles", Json::array()}}}};
       },
       "node N3: roles cannot differ in variant V1"},
      {"an unknown problem variant", [](Json& d) { d["problems"][0]["variant"] = "V9"; },
       "problem P1: unknown variant V9"},
  };
  for (const Case& c : cases) {
    Json doc = baseDocument();
    c.change(doc);
    // Field validation comes first and the document check follows only if it passes, so a case
    // must keep its fields valid to reach the step it is meant for.
    base::Validated v = Scenario::validate(doc);
    if (c.finding == nullptr) {
      EXPECT_TRUE(v.ok()) << c.what << ": " << canon(v.errors);
      continue;
    }
    // The check stops at its first finding, hence exactly one error. The assertion leaves the test
    // on failure, so errors[0] is not read from an empty list.
    ASSERT_EQ(v.errors.size(), 1u) << c.what;
    const Json& e = v.errors[0];
    EXPECT_EQ(e["type"], "value_error");
    // An empty location means the document itself, even when the text names a node or an edge.
    EXPECT_EQ(canon(e["loc"]), "[]") << c.what;
    EXPECT_EQ(e["ctx"]["error"], c.finding) << c.what;
    EXPECT_EQ(e["msg"], std::string("Value error, ") + c.finding) << c.what;
  }
}

TEST(ScenarioCheck, TheFindingStandsUnchangedInTheFailureText) {
  Json doc = baseDocument();
  // The second node becomes N1 as well, which leaves the first step as the one to fail.
  doc["nodes"][1]["id"] = "N1";
  try {
    Scenario::read(doc);
    // Reached only when read() throws nothing.
    FAIL() << "duplicate node ids accepted";
  } catch (const ValidationError& e) {
    // The thrown text joins the error count, the record name and the message, prefix included.
    EXPECT_STREQ(e.what(), "1 validation error for Scenario: Value error, node ids must be unique");
    EXPECT_EQ(e.httpStatus(), 422);
  }
}

// Covers both signs, values just outside the range, lists of the wrong length and values that are
// not finite. The limits themselves are valid.
TEST(NodeCheck, CoordinatesAreOneLatitudeAndOneLongitudeInRange) {
  struct Coordinates {
    const char* value;
    bool ok;
  };
  const std::vector<Coordinates> cases = {
      {"[90, 180]", true},    {"[-90, -180]", true},    {"[0, 0]", true},          {"[90.5, 0]", false},
      {"[0, -180.5]", false}, {"[1]", false},           {"[1, 2, 3]", false},      {"[]", false},
      {"[NaN, 0]", false},    {"[0, Infinity]", false}, {"[-Infinity, 0]", false},
  };
  for (const Coordinates& c : cases) {
    // One node and nothing else, so that a failure can come only from its coordinates.
    Json doc = base::parseJson(std::string(R"({"id": "S", "nodes": [{"id": "Hub", "coordinates": )") + c.value + "}]}");
    base::Validated v = Scenario::validate(doc);
    EXPECT_EQ(v.ok(), c.ok) << c.value;
    // Valid cases end here, and so does one that wrongly passed: it has no errors to look at and
    // was already counted as a failure above.
    if (c.ok || v.errors.empty()) continue;
    ASSERT_EQ(v.errors.size(), 1u) << c.value;
    // The location is the node and not its coordinates field, because the check belongs to the
    // whole record.
    EXPECT_EQ(canon(v.errors[0]["loc"]), R"(["nodes",0])") << c.value;
    EXPECT_EQ(v.errors[0]["ctx"]["error"], "node Hub: coordinates [lat, lon] expected") << c.value;
  }
}

// Each of the four nodes fails in its own way: coordinates out of range, the retired role, three
// coordinates, an unknown role. The edge to Z would be a finding of the document check, but that
// does not run while there are errors below it.
TEST(NodeCheck, FailuresOfNodesAndFieldsAreReportedTogetherAndTheDocumentCheckWaits) {
  Json doc = base::parseJson(R"({
    "id": "S",
    "nodes": [
      {"id": "A", "coordinates": [91, 0]},
      {"id": "B", "coordinates": [0, 0], "roles": ["supplier", "facility"]},
      {"id": "C", "coordinates": [0, 0, 0]},
      {"id": "D", "coordinates": [0, 0], "roles": ["warehouse"]}
    ],
    "networks": {"main": {"edges": [{"from": "A", "to": "Z"}]}}
  })");
  base::Validated v = Scenario::validate(doc);
  // Four and not five, in the order of the nodes: the unknown node Z is missing from the list.
  ASSERT_EQ(v.errors.size(), 4u) << canon(v.errors);
  EXPECT_EQ(canon(v.errors[0]["loc"]), R"(["nodes",0])");
  EXPECT_EQ(v.errors[0]["ctx"]["error"], "node A: coordinates [lat, lon] expected");
  // The retired role is reported at the list as a whole, while the unknown role of node D below is
  // reported at its index in the list.
  EXPECT_EQ(canon(v.errors[1]["loc"]), R"(["nodes",1,"roles"])");
  EXPECT_EQ(v.errors[1]["ctx"]["error"],
            "role facility is not used anymore - contpmedian and contpcentre get the number of facilities as "
            "parameter p and their capacities as parameter capacities");
  EXPECT_EQ(canon(v.errors[2]["loc"]), R"(["nodes",2])");
  EXPECT_EQ(v.errors[2]["ctx"]["error"], "node C: coordinates [lat, lon] expected");
  EXPECT_EQ(canon(v.errors[3]["loc"]), R"(["nodes",3,"roles",0])");
  EXPECT_EQ(v.errors[3]["type"], "literal_error");
}

// A plain text, a nested list, another spelling and null all give no finding; only a direct
// element equal to "facility" does.
TEST(NodeCheck, NoFacilityLooksOnlyAtListsHoldingTheText) {
  EXPECT_TRUE(noFacility(base::parseJson(R"(["facility"])")).has_value());
  EXPECT_FALSE(noFacility(base::parseJson(R"("facility")")).has_value());
  EXPECT_FALSE(noFacility(base::parseJson(R"([["facility"], "Facility"])")).has_value());
  EXPECT_FALSE(noFacility(nullptr).has_value());
}

}  // namespace
}  // namespace carvantaCore
