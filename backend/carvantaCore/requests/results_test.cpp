/*
 * Checks the result records from three sides: which answers they accept, what a validated record
 * looks like when dumped, and whether the table covers the same kinds as the requests. The first
 * test runs a list of JSON inputs through `validate` and compares the place of the first error;
 * the second dumps records back to JSON; the third compares names and addresses. The tests share
 * the read-only instance from `resultTypes`, so they can run in whatever order.
 */
#include "carvantaCore/requests/results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace carvantaCore {
namespace {

using base::Json;

Json parse(const std::string& text) { return base::parseJson(text); }
std::string canon(const Json& v) { return base::writeCanonical(v, false); }

// Inherited fields are included and the order is kept, so comparing the result also catches a
// field that has moved.
std::vector<std::string> keys(const base::RecordType& t) {
  std::vector<std::string> out;
  for (const base::FieldSpec& f : t.fields()) out.push_back(f.name);
  return out;
}

// The expected location is the JSON text of a path made of field names and zero-based list
// indexes: ["route",1] is the second stop of the route.
struct ResultCase {
  const base::RecordType* type;
  const char* input;
  const char* firstErrorLoc;  // nullptr: valid
};

TEST(ResultRecords, ValidateRealAnswersAndNoticeEveryNewField) {
  const ResultTypes& r = resultTypes();
  // Many rejected inputs differ from a valid one in a single point, so that the first error is
  // unambiguous. Where the input has totals they add up, as in 1 + 2 + 6 = 9 for
  // `MultiStageWlpResults`, though the records declare only the types of these fields and not the
  // sum.
  const std::vector<ResultCase> cases = {
      {&r.TspResults, R"({"objVal": 12, "solvingTime": 0.5, "route": [0, 2, 1, 0]})", nullptr},
      {&r.TspResults, R"({"objVal": 12, "route": [0, 2, 1, 0]})", R"(["solvingTime"])"},
      {&r.TspResults, R"({"objVal": 12, "solvingTime": 0.5, "route": [0], "size": "3 nodes"})", R"(["size"])"},
      {&r.TspResults, R"({"objVal": 12, "solvingTime": 0.5, "route": [0, 1.5]})", R"(["route",1])"},
      {&r.TspResults, R"({"objVal": "12", "solvingTime": 0.5, "route": []})", R"(["objVal"])"},
      {&r.TspResults,
       R"({"objVal": 1, "solvingTime": 0.5, "route": [], "matrixInfo": {"source": "osm", "status": "exact",
           "travelmode": "car", "matrices": ["distances"], "extra": 1}})",
       R"(["matrixInfo","extra"])"},
      {&r.MatrixInfo,
       R"({"source": "cache", "status": "unexact", "travelmode": "car", "matrices": ["times", "costs"]})", nullptr},
      {&r.MatrixInfo, R"({"source": "osm", "status": "exact", "matrices": []})", R"(["travelmode"])"},
      {&r.MatrixInfo, R"({"source": "osm", "status": "exact", "travelmode": "car", "matrices": ["durations"]})",
       R"(["matrices",0])"},
      {&r.MatrixInfo,
       R"({"source": "beeline", "status": "beeline", "travelmode": "foot", "matrices": ["distances"],
           "fillFactors": {"detourFactor": 1.3, "nrOfFilledValues": 2}, "osmDate": "2024-01-01", "detourFactor": 1,
           "averageSpeed": 5, "timeFactor": 1.5, "costPerKm": 0, "costPerHour": 0})",
       nullptr},
      {&r.VrpResults, R"({"objVal": 3, "solvingTime": 1, "routes": [[0, 1, 0]], "routeLoads": [[0, 2, 2]],
           "routeDistances": [[0, 1.5, 3]]})",
       nullptr},
      {&r.VrpResults, R"({"objVal": 3, "solvingTime": 1, "routes": [], "routeDistances": []})", R"(["routeLoads"])"},
      {&r.FlowResults, R"({"objVal": 7, "solvingTime": 0.1, "flows": [3, 4]})", nullptr},
      {&r.FlowResults, R"({"objVal": 7, "solvingTime": 0.1, "flows": [3], "nodeFlows": [3, 0, 2]})", nullptr},
      {&r.FlowResults, R"({"objVal": 7, "solvingTime": 0.1, "flows": [3], "unmetDemands": [[1, 2], [0, 0]]})", nullptr},
      {&r.FlowResults, R"({"objVal": 7, "solvingTime": 0.1, "flows": [3], "nodeFlows": [[1], "x"]})",
       R"(["nodeFlows"])"},
      {&r.MultiStageWlpResults,
       R"({"objVal": 9, "solvingTime": 0.1, "flows": [1], "usages": [1], "openNodes": [1, 0, null],
           "totalVarCosts": 1, "totalFixedCosts": 2, "totalOpeningCosts": 6})",
       nullptr},
      {&r.MultiStageWlpResults,
       R"({"objVal": 9, "solvingTime": 0.1, "flows": [1], "usages": [1], "totalVarCosts": 1, "totalFixedCosts": 2,
           "totalOpeningCosts": 6})",
       R"(["openNodes"])"},
      // The location handlers answer shares beside the assignments.
      {&r.LocationResults,
       R"({"objVal": 4, "solvingTime": 0.2, "activeSources": [1, 0], "assignments": [0, 0],
           "shares": [[1.0, 0.5], [0, 0.5]]})",
       nullptr},
      {&r.CoveringResults, R"({"objVal": 1, "solvingTime": 0.2, "activeSources": [1], "coveringSources": [[0], []],
           "assignments": [0, -1]})",
       nullptr},
      {&r.ContLocationResults, R"({"objVal": 1.5, "solvingTime": 0.2, "locations": [[52.5, 13]], "assignments": [0],
           "customerDistances": [1]})",
       nullptr},
      {&r.ProblemAnswer, R"({"id": "1", "status": "waiting", "message": "Problem is waiting in queue"})", nullptr},
      {&r.ProblemAnswer, R"({"id": "1", "status": "done", "message": ""})", R"(["status"])"},
      {&r.ProblemAnswer, R"({"id": "1", "status": "solution", "message": "", "results": {"anything": [1, "x"]}})",
       nullptr},
  };
  for (const ResultCase& c : cases) {
    base::Validated v = c.type->validate(parse(c.input));
    if (c.firstErrorLoc == nullptr) {
      // The input and the errors go into the failure message, since a line number alone would not
      // tell which entry of the list failed.
      EXPECT_TRUE(v.ok()) << c.type->name() << " " << c.input << ": " << base::writeProtocol(v.errors);
    } else {
      // ASSERT rather than EXPECT: it leaves the test at once, so the next line does not read a
      // first error that does not exist.
      ASSERT_FALSE(v.ok()) << c.type->name() << " " << c.input;
      EXPECT_EQ(canon(v.errors[0]["loc"]), c.firstErrorLoc) << c.type->name() << " " << c.input;
    }
  }
}

TEST(ResultRecords, KeepNumbersAndFillAbsentOptionalFieldsWithNull) {
  const ResultTypes& r = resultTypes();
  Json tsp = r.TspResults.validate(parse(R"({"objVal": 12, "solvingTime": 1, "route": [0]})")).record->dump();
  // `solvingTime` is declared as a real, so the integer 1 comes back as 1.0, while `objVal` takes
  // both kinds and stays 12. The absent `matrixInfo` appears as null before `route`, because
  // inherited fields come first.
  EXPECT_EQ(canon(tsp), R"({"objVal":12,"solvingTime":1.0,"matrixInfo":null,"route":[0]})");
  EXPECT_TRUE(r.TspResults.validate(parse(R"({"objVal": 12.5, "solvingTime": 1, "route": []})"))
                  .record->dump()["objVal"]
                  .is_number_float());
  Json info =
      r.MatrixInfo.validate(parse(R"({"source": "osm", "status": "exact", "travelmode": "car", "matrices": []})"))
          .record->dump();
  // Four required and seven optional fields make eleven, although the input has only four: absent
  // fields are written out as null.
  EXPECT_EQ(info.size(), 11u);
  EXPECT_TRUE(info["osmDate"].is_null() && info["fillFactors"].is_null() && info["costPerHour"].is_null());

  // An answer's further members (the solution of a scenario job) are dropped.
  Json answer = r.ProblemAnswer.validate(parse(R"({"id": "1", "status": "error", "message": "m", "solution": {}})"))
                    .record->dump();
  // `solution` is gone without an error because `ProblemAnswer` ignores unknown members; the same
  // input would fail on a record that forbids them.
  EXPECT_EQ(canon(answer), R"({"id":"1","status":"error","message":"m","results":null})");

  // Three levels in order: three fields of `ResultFields`, four of `NodeFlowResults`, then four of
  // its own.
  EXPECT_EQ(keys(r.FlowResults), (std::vector<std::string>{"objVal", "solvingTime", "matrixInfo", "nodeFlows",
                                                           "unusedSupplies", "unmetDemands", "totalShortageCosts",
                                                           "flows", "usages", "totalVarCosts", "totalFixedCosts"}));
  // The setting is made on `ResultFields`, two levels up, so this fails if inheritance of it
  // breaks.
  EXPECT_TRUE(r.MultiModalResults.forbidsExtra());
  EXPECT_FALSE(r.ProblemAnswer.forbidsExtra());
  EXPECT_EQ(r.MatrixInfo.description(), "origin of the matrices calculated from coordinates (matrixService)");
}

TEST(ResultRecords, TheTableCoversEveryRequestKind) {
  // A kind added to the requests but not given a results record shows up here.
  EXPECT_EQ(RESULT_ITEMS().names(), PROBLEM_ITEMS().names());
  // A kind that is not in the table yields a null pointer, which callers of `find` have to expect.
  EXPECT_EQ(RESULT_ITEMS().find("pdp"), nullptr);
  EXPECT_EQ(RESULT_ITEMS().find("shortestpath"), nullptr);
  // Compares addresses: the table must point into the shared instance, and an equal copy would not
  // do.
  EXPECT_EQ(RESULT_ITEMS().find("contpcentre"), &resultTypes().ContLocationResults);
  std::vector<std::string> distinct;
  for (const base::RecordType* t : resultRecords()) distinct.push_back(t->name());
  // The order is that of the first kind using each record, so reordering the problem kinds can
  // change this list.
  EXPECT_EQ(distinct, (std::vector<std::string>{"TspResults", "TppResults", "LocationResults", "ContLocationResults",
                                                "CoveringResults", "CppResults", "VrpResults", "FlowResults",
                                                "MultiCommodityResults", "MultiModalResults", "MultiStageWlpResults"}));
}

}  // namespace
}  // namespace carvantaCore
