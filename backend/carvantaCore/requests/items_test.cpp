/*
 * Pins down how raw JSON requests become validated items, by feeding small inputs through the
 * problem union, the kind-named overloads and the geo services. Expected results are canonical
 * JSON texts, joined from shared fragments that hold the defaults of the option groups. Accepted
 * inputs are checked through their dump, refused ones through the place and type of the first
 * error. The last tests tie the name tables, the union and the item types together, so that a kind
 * added to one place alone shows up as a failure.
 */
#include "carvantaCore/requests/items.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/common/validationError.h"

namespace carvantaCore {
namespace {

using base::Json;

// Cases are written as JSON text rather than built in code, so the difference between 2 and 2.0,
// which several cases depend on, is visible in the input.
Json parse(const std::string& text) { return base::parseJson(text); }
// Comparing text pins more than the values: the order of the fields counts, and so does the
// spelling of numbers, so 2.0 and 2 are different results.
std::string canon(const Json& v) { return base::writeCanonical(v, false); }

// The defaults of the option groups, in field order.
const std::string kMatrixOptions =
    R"("travelmode":"car","matrixSource":"osm","detourFactor":1.0,"averageSpeed":null,"timeFactor":1.0,"noCache":false)";
// The fragments carry no outer braces, so that they can be joined with further fields. This one
// reads kMatrixOptions while it is initialised, so it must stay below it: strings at namespace
// scope in one file are built from top to bottom.
const std::string kGeoInput =
    R"("costPerKm":null,"costPerHour":null,)" + kMatrixOptions + R"(,"matrixMode":"distances")";
// These two defaults belong to the items built on the solver options. The flow kinds expect a
// maxSolvingTime of 60 and vrp one of 10, so their dumps do not use this fragment.
const std::string kSolverOptions = R"("mipGap":0.001,"maxSolvingTime":300)";
// Thirteen fields in all: two solver options, nine of GeoInput and the two coordinate lists. The
// solver options come first, and a case appends its own fields after the lists.
const std::string kBipartite =
    kSolverOptions + "," + kGeoInput + R"(,"sourceCoordinates":null,"destinationCoordinates":null)";
// The required `edges` sits in the middle of the group, so its text is passed in, already in
// canonical form because it is pasted unchanged. maxflow spells out its own dump, since that item
// has neither `balance` nor `shortageCosts`.
std::string flowOptions(const std::string& edges) {
  return R"("balance":"auto","shortageCosts":null,"edges":)" + edges +
         R"(,"maxSolvingTime":60,"nodeMinCaps":null,"nodeMaxCaps":null)";
}

// --------------------------------------------------------------- full dumps

struct DumpCase {
  // Also the lookup key: the tests pass it to the tables and to the overloads that take a kind or
  // a service.
  const char* name;  // kind or service
  // Holds the required fields and, for a problem, `type`; whatever else appears in `dump` must
  // therefore come from a default.
  std::string input;
  // Complete canonical text. A new field, a changed default or a moved field in an item needs the
  // same change here.
  std::string dump;
};

// A local static is built on the first call, when the string fragments above are ready, and the
// returned reference stays valid for the whole run.
const std::vector<DumpCase>& problemDumps() {
  static const std::vector<DumpCase> cases = {
      {"tsp", R"({"type": "tsp"})",
       "{" + kGeoInput +
           R"(,"type":"tsp","startNode":0,"endNode":0,"openRoute":false,"distances":null,"edges":null,"coordinates":null})"},
      {"tpp", R"({"type": "tpp", "supplies": [1], "demands": [1]})",
       "{" + kBipartite +
           R"(,"type":"tpp","supplies":[1],"demands":[1],"varCosts":null,"fixedCosts":null,"capacities":null,)"
           R"("minSupplies":null,"maxSupplies":null,"minDemands":null,"maxDemands":null,"objSense":"min",)"
           R"("isSingleSource":false,"minBlock":null,"maxBlock":null,"sourceNames":null,"destinationNames":null})"},
      {"wlp", R"({"type": "wlp", "fixedCosts": [1], "demands": [2]})",
       "{" + kBipartite +
           R"(,"type":"wlp","varCosts":null,"fixedCosts":[1],"demands":[2],"supplies":null,"isCapacitated":false,"isSingleSource":true})"},
      {"pmedian", R"({"type": "pmedian", "p": 1})",
       "{" + kBipartite +
           R"(,"p":1,"varCosts":null,"demands":null,"supplies":null,"isCapacitated":false,"isDemandWeighted":false,)"
           R"("isSingleSource":true,"type":"pmedian"})"},
      {"pcentre", R"({"type": "pcentre", "p": 2})",
       "{" + kBipartite +
           R"(,"p":2,"varCosts":null,"demands":null,"supplies":null,"isCapacitated":false,"isDemandWeighted":false,)"
           R"("isSingleSource":true,"type":"pcentre"})"},
      {"contpmedian", R"({"type": "contpmedian", "p": 1, "coordinates": [[52.5, 13.4]]})",
       "{" + kSolverOptions +
           R"(,"p":1,"coordinates":[[52.5,13.4]],"demands":null,"capacities":null,"isSingleSource":true,)"
           R"("nrOfStarts":20,"costFactors":null,"isDemandWeighted":null,"type":"contpmedian"})"},
      {"contpcentre", R"({"type": "contpcentre", "p": 1, "coordinates": []})",
       "{" + kSolverOptions +
           R"(,"p":1,"coordinates":[],"demands":null,"capacities":null,"isSingleSource":true,)"
           R"("nrOfStarts":20,"costFactors":null,"isDemandWeighted":null,"type":"contpcentre"})"},
      {"scp", R"({"type": "scp", "radius": 5})",
       "{" + kBipartite + R"(,"type":"scp","distances":null,"radius":5,"fixedCosts":null})"},
      {"mcp", R"({"type": "mcp", "radius": 2.5, "demands": [1], "maxSrcCost": 3})",
       "{" + kBipartite +
           R"(,"type":"mcp","distances":null,"radius":2.5,"demands":[1],"maxSrcCost":3,"fixedCosts":null})"},
      {"cpp", R"({"type": "cpp", "edges": [[0, 1]], "edgeWeights": [2], "startNode": 0})",
       "{" + kSolverOptions + R"(,"type":"cpp","edges":[[0,1]],"edgeWeights":[2],"edgeTypes":null,"startNode":0})"},
      {"vrp", R"({"type": "vrp", "demands": [0, 2, 3], "capacities": [5]})",
       "{" + kMatrixOptions +
           R"(,"type":"vrp","distances":null,"times":null,"coordinates":null,"demands":[0,2,3],"capacities":[5],)"
           R"("depot":0,"timeWindows":null,"serviceTimes":null,"handlingTimes":null,"locations":null,"maxTime":null,)"
           R"("maxDist":null,"maxWaitingTime":null,"maxSolvingTime":10,"vehicleFixedCost":null,"fixedStart":false,)"
           R"("pickupsDeliveries":null,"maxRideTimes":null})"},
      {"mincostflow", R"({"type": "mincostflow", "edges": [[0, 1]], "costs": [2], "supplies": [5, 0]})",
       "{" + flowOptions("[[0,1]]") +
           R"(,"type":"mincostflow","costs":[2],"supplies":[5,0],"demands":null,"minCaps":null,"maxCaps":null,)"
           R"("fixedCosts":null,"mipGap":0.001})"},
      {"maxflow", R"({"type": "maxflow", "edges": [[0, 1]], "source": 0, "sink": 1, "maxCaps": [10]})",
       R"({"edges":[[0,1]],"maxSolvingTime":60,"nodeMinCaps":null,"nodeMaxCaps":null,"type":"maxflow","source":0,)"
       R"("sink":1,"maxCaps":[10],"minCaps":null,"nrOfNodes":null})"},
      {"multicommodity", R"({"type": "multicommodity", "edges": [], "costs": [], "supplies": []})",
       "{" + flowOptions("[]") +
           R"(,"type":"multicommodity","costs":[],"supplies":[],"demands":null,"minCaps":null,"maxCaps":null,)"
           R"("capacityFactors":null,"nodeCapacityFactors":null,"isInteger":false,"mipGap":0.001})"},
      {"multimodal", R"({"type": "multimodal", "edges": [], "costs": [], "supplies": []})",
       "{" + flowOptions("[]") +
           R"(,"type":"multimodal","costs":[],"supplies":[],"demands":null,"fixedCosts":null,"minCaps":null,)"
           R"("maxCaps":null,"mipGap":0.001})"},
      {"multistagewlp", R"({"type": "multistagewlp", "edges": [], "costs": [], "supplies": []})",
       "{" + flowOptions("[]") +
           R"(,"type":"multistagewlp","costs":[],"supplies":[],"demands":null,"nodeFixedCosts":null,"minCaps":null,)"
           R"("maxCaps":null,"fixedCosts":null,"isSingleSource":false,"mipGap":0.001})"},
  };
  return cases;
}

// Each kind goes through four routes that must agree: its record type directly, the union, a
// second validation of the dump, and the overload with the kind named by the caller.
TEST(ProblemItems, TheKindAndItsRequiredFieldsGiveTheFullDumpWithEveryDefault) {
  // Catches a kind that was added to the table without a case here; the loop below would otherwise
  // pass without looking at it.
  ASSERT_EQ(problemDumps().size(), PROBLEM_ITEMS().size());
  for (const DumpCase& c : problemDumps()) {
    const base::RecordType* type = PROBLEM_ITEMS().find(c.name);
    // Must be an ASSERT, because the pointer is used on the next line. A failed ASSERT leaves the
    // whole test, so the kinds after it are not run.
    ASSERT_NE(type, nullptr) << c.name;
    base::Validated v = type->validate(parse(c.input));
    // The record is read only after this check; on a refusal the message shows the validation
    // errors instead.
    ASSERT_TRUE(v.ok()) << c.name << ": " << base::writeProtocol(v.errors);
    EXPECT_EQ(canon(v.record->dump()), c.dump) << c.name;

    // Through the union the type chooses exactly this class.
    base::Record viaUnion = problemItem(parse(c.input));
    // Compared by address, not by content: the item types are built once, so the table, the union
    // and the record must all refer to the same object.
    EXPECT_EQ(&viaUnion.type(), type) << c.name;

    // The dump is the job's data: validated again it gives an equal item.
    base::Record again = problemItem(viaUnion.dump(), c.name);
    // The dump already contains `type`, and it matches the named kind, so the overload accepts it.
    // Nulls written out by the first dump must be admitted here too, or a job could not be read
    // back.
    EXPECT_EQ(again, viaUnion) << c.name;
    EXPECT_EQ(canon(again.dump()), c.dump) << c.name;

    // Named by the caller, the kind is the default of `type`.
    Json withoutType = parse(c.input);
    // Without its tag this mapping would be refused by the union; naming the kind skips the
    // choice, and the item fills in `type` from its own default.
    withoutType.erase("type");
    EXPECT_EQ(canon(validateProblem(withoutType, c.name)), c.dump) << c.name;
  }
}

// Geo requests have no tag, so the service name alone selects the item. The dumps also show which
// options a service carries: matrix has the cost and matrix options, while routing has just a
// travel mode and a level of detail.
TEST(GeoItems, RequiredFieldsGiveTheFullDumpWithEveryDefault) {
  const std::vector<DumpCase> cases = {
      {"matrix", R"({"coordinates": [[52.5, 13.4], [48, 11]]})",
       R"({"costPerKm":null,"costPerHour":null,)" + kMatrixOptions +
           R"(,"coordinates":[[52.5,13.4],[48,11]],"matrixMode":"distances","sources":null,"destinations":null,"rounded":false})"},
      {"routing", R"({"coordinates": []})", R"({"coordinates":[],"travelmode":"car","details":"simplified"})"},
      {"coordinates", R"({"adresses": ["Berlin"]})",
       R"({"adresses":["Berlin"],"limit":1,"countrycodes":null,"near":null})"},
      {"search", R"({"adress": "Berlin"})", R"({"adress":"Berlin"})"},
      {"reverse", R"({"coordinate": [52.5, 13.4]})", R"({"coordinate":[52.5,13.4]})"},
  };
  // The order is part of the check, as names() lists the entries in table order.
  EXPECT_EQ(GEO_ITEMS().names(), (std::vector<std::string>{"matrix", "routing", "coordinates", "search", "reverse"}));
  for (const DumpCase& c : cases) EXPECT_EQ(canon(validateGeo(c.name, parse(c.input))), c.dump) << c.name;
  // ResultItem is in neither table, so it is validated through its type directly. requireValid
  // turns a refusal into an exception, which would fail the test here.
  EXPECT_EQ(canon(requireValid(itemTypes().ResultItem.validate(parse(R"({"id": "7"})")), "ResultItem").dump()),
            R"({"id":"7"})");
}

// The groups are validated on their own here, not as part of an item. None of the three has a
// required field, so an empty object is enough to get every default.
TEST(OptionGroups, DefaultsAndFieldOrderOfTheGroups) {
  const ItemTypes& t = itemTypes();
  EXPECT_EQ(canon(t.GeoInput.validate(Json::object()).record->dump()), "{" + kGeoInput + "}");
  Json bipartite = t.BipartiteGeoInput.validate(Json::object()).record->dump();
  // Two cost fields, six matrix options, `matrixMode` and two coordinate lists make eleven. The
  // solver options are not part of this group; the items that need them bring them in separately.
  EXPECT_EQ(bipartite.size(), 11u);
  EXPECT_EQ(bipartite.begin().key(), "costPerKm");
  // A full dump with its nulls gives the same record as the empty object it came from, so the
  // round trip also holds for a group by itself.
  EXPECT_EQ(*t.BipartiteGeoInput.validate(bipartite).record, *t.BipartiteGeoInput.validate(Json::object()).record);
  // Zero is the accepted edge, while -3 is refused. The third value is the largest signed 64-bit
  // integer: it can be represented, yet is refused, so the field has an upper limit below it.
  EXPECT_TRUE(t.SolverOptions.validate(parse(R"({"maxSolvingTime": 0})")).ok());
  EXPECT_FALSE(t.SolverOptions.validate(parse(R"({"maxSolvingTime": -3})")).ok());
  EXPECT_FALSE(t.SolverOptions.validate(parse(R"({"maxSolvingTime": 9223372036854775807})")).ok());
  // Descriptions are compared character by character, including the space at the end and, for the
  // multi-stage problem, the line break. Rewording one in the item definitions means changing it
  // here.
  EXPECT_EQ(t.CarvItem.description(), "base of all items - unknown fields are rejected ");
  EXPECT_EQ(t.GeoInput.description(), "matrix of a problem from coordinates: distances (m), times (s) or costs ");
  EXPECT_EQ(t.TspItem.description(), "");
  EXPECT_EQ(t.MultiStageWlpItem.description(),
            "multi-stage warehouse location problem - sources -> warehouses (one or more stages) -> customers;\n"
            "a warehouse is a node with opening costs and a capacity, nodeMaxCaps / nodeMinCaps of FlowOptions ");
  EXPECT_EQ(t.VrpItem.description(), "vehicle routing problem - integer values, numbers are rounded ");
}

// --------------------------------------------------------------- accepted values

struct AcceptCase {
  // The inputs below leave out `type`, so they need the overload that takes the kind.
  const char* kind;
  const char* input;
  const char* field;
  // Spelled as the dump writes it, which can differ from the input: `detourFactor` 2 becomes 2.0.
  const char* value;  // canonical text of the field after validation
};

TEST(ProblemItems, AcceptEdgeValuesUnchanged) {
  const std::vector<AcceptCase> cases = {
      {"tsp", R"({"travelmode": null})", "travelmode", "null"},
      {"tsp", R"({"detourFactor": 0.01})", "detourFactor", "0.01"},
      {"tsp", R"({"detourFactor": 2})", "detourFactor", "2.0"},
      {"tsp", R"({"costPerKm": 0})", "costPerKm", "0.0"},
      {"tsp", R"({"openRoute": null})", "openRoute", "null"},
      {"tsp", R"({"startNode": 2.0})", "startNode", "2"},
      {"tsp", R"({"coordinates": [[-90, -180], [90, 180.0]]})", "coordinates", "[[-90,-180],[90,180.0]]"},
      {"tsp", R"({"distances": [[0, 1], [1], ["x"]]})", "distances", R"([[0,1],[1],["x"]])"},
      {"tpp", R"({"supplies": [1], "demands": [1], "maxBlock": "M"})", "maxBlock", R"("M")"},
      {"tpp", R"({"supplies": [1], "demands": [1], "minBlock": 3})", "minBlock", "3"},
      {"tpp", R"({"supplies": [1], "demands": [1], "minBlock": 2.5})", "minBlock", "2.5"},
      {"tpp", R"({"supplies": [1], "demands": [1], "objSense": "minimax"})", "objSense", R"("minimax")"},
      {"tpp", R"({"supplies": [1], "demands": [1], "objSense": null})", "objSense", "null"},
      {"tpp", R"({"supplies": [1], "demands": [1], "maxSupplies": ["M", 5]})", "maxSupplies", R"(["M",5])"},
      {"wlp", R"({"fixedCosts": [1], "demands": [1], "isSingleSource": null})", "isSingleSource", "null"},
      {"scp", R"({"radius": 2.5})", "radius", "2.5"},
      {"contpmedian", R"({"p": 1, "coordinates": [], "capacities": 250.5})", "capacities", "250.5"},
      {"contpmedian", R"({"p": 1, "coordinates": [], "capacities": 100})", "capacities", "100"},
      {"contpmedian", R"({"p": 1, "coordinates": [], "capacities": [1, 2]})", "capacities", "[1,2]"},
      {"contpcentre", R"({"p": 1, "coordinates": [], "costFactors": [2]})", "costFactors", "[2]"},
      // The continuous models check the pairs themselves, with messages that name them.
      {"contpcentre", R"({"p": 1, "coordinates": [[1], [91.5, 8.2], "x"]})", "coordinates", R"([[1],[91.5,8.2],"x"])"},
      {"vrp", R"({"demands": [], "capacities": [], "maxRideTimes": [null, 600]})", "maxRideTimes", "[null,600]"},
      {"vrp", R"({"demands": [0, 1, 1], "capacities": [5], "depot": 7})", "depot", "7"},
      {"vrp", R"({"demands": [], "capacities": [], "maxSolvingTime": null})", "maxSolvingTime", "null"},
      {"mincostflow", R"({"edges": [], "costs": [], "supplies": [], "maxCaps": [10, "M", null]})", "maxCaps",
       R"([10,"M",null])"},
      {"maxflow", R"({"edges": [], "source": 0, "sink": 1, "maxCaps": ["unlimited"]})", "maxCaps", R"(["unlimited"])"},
      {"multimodal", R"({"edges": [], "costs": [], "supplies": [], "balance": null})", "balance", "null"},
      {"multistagewlp", R"({"edges": [], "costs": [], "supplies": [], "nodeMinCaps": [1]})", "nodeMinCaps", "[1]"},
  };
  for (const AcceptCase& c : cases) {
    // A refusal throws out of the loop and GoogleTest reports it as a failure, so the cases after
    // it are not run. Looking up the field is enough, because a dump holds every declared field.
    Json dump = validateProblem(parse(c.input), c.kind);
    EXPECT_EQ(canon(dump[c.field]), c.value) << c.kind << " " << c.input;
  }
}

// --------------------------------------------------------------- refusals

struct RefuseCase {
  const char* kind;  // a problem kind or a geo service
  const char* input;
  // A path of keys and list positions: ["coordinates",0,1] is the second number of the first pair.
  const char* loc;   // canonical text of the first error's loc
  // The code of the error, not its wording, so a changed message does not break these cases.
  const char* type;  // its type
};

// Returns the errors of a refused input, or an empty array if it was accepted. The name decides
// between problem and geo validation; that works because no kind shares its name with a service,
// which TablesAndUnionAgree checks. Other exceptions are not handled here and end the calling
// test.
Json refusal(const RefuseCase& c) {
  try {
    if (PROBLEM_ITEMS().find(c.kind) != nullptr)
      validateProblem(parse(c.input), c.kind);
    else
      validateGeo(c.kind, parse(c.input));
  } catch (const ValidationError& e) {
    // Checked here so that each refusal in the tables below also confirms its status.
    EXPECT_EQ(e.httpStatus(), 422);
    return e.errors();
  }
  // Reached when nothing was thrown. Callers must test for the empty array before they read the
  // first error.
  return Json::array();
}

// Values are not converted across types: the string "5" is no number, 1 is no boolean, and 1.5 is
// no integer although 2.0 is one. Pairs are latitude then longitude, so [91, 0] fails at position
// 0 with its limit of 90, and [0, -180.5] at position 1 with its limit of 180. Naming the kind
// does not override a `type` in the mapping: a different one, or null, is refused at `type`.
TEST(Items, RefuseEachBoundChoiceAndKindWithItsPlace) {
  const std::vector<RefuseCase> cases = {
      // Choices, exact and case-sensitive.
      {"tsp", R"({"travelmode": "Car"})", R"(["travelmode"])", "literal_error"},
      {"tsp", R"({"matrixSource": "google"})", R"(["matrixSource"])", "literal_error"},
      {"tsp", R"({"matrixMode": "durations"})", R"(["matrixMode"])", "literal_error"},
      {"tpp", R"({"supplies": [], "demands": [], "objSense": "avg"})", R"(["objSense"])", "literal_error"},
      {"mincostflow", R"({"edges": [], "costs": [], "supplies": [], "balance": "none"})", R"(["balance"])",
       "literal_error"},
      {"matrix", R"({"coordinates": [], "matrixMode": "times"})", R"(["matrixMode"])", "literal_error"},
      {"routing", R"({"coordinates": [], "travelmode": "bike"})", R"(["travelmode"])", "literal_error"},
      {"matrix", R"({"coordinates": [], "travelmode": "bike"})", R"(["travelmode"])", "literal_error"},
      {"routing", R"({"coordinates": [], "details": "none"})", R"(["details"])", "literal_error"},
      // Bounds.
      {"tsp", R"({"detourFactor": 0})", R"(["detourFactor"])", "greater_than"},
      {"tsp", R"({"timeFactor": -1})", R"(["timeFactor"])", "greater_than"},
      {"vrp", R"({"demands": [], "capacities": [], "averageSpeed": 0})", R"(["averageSpeed"])", "greater_than"},
      {"tpp", R"({"supplies": [], "demands": [], "costPerHour": -0.5})", R"(["costPerHour"])", "greater_than_equal"},
      {"coordinates", R"({"adresses": [], "limit": 0})", R"(["limit"])", "greater_than_equal"},
      {"coordinates", R"({"adresses": [], "limit": 11})", R"(["limit"])", "less_than_equal"},
      // The kind.
      {"tsp", R"({"type": "tpp"})", R"(["type"])", "literal_error"},
      {"tsp", R"({"type": null})", R"(["type"])", "string_type"},
      {"tpp", R"({"type": "tsp", "supplies": [], "demands": []})", R"(["type"])", "literal_error"},
      {"pmedian", R"({"type": "pcentre", "p": 1})", R"(["type"])", "literal_error"},
      {"contpmedian", R"({"type": "contpcentre", "p": 1, "coordinates": []})", R"(["type"])", "literal_error"},
      {"vrp", R"({"type": "tsp", "demands": [], "capacities": []})", R"(["type"])", "literal_error"},
      // Required fields and null where it is not admitted.
      {"tpp", R"({"demands": []})", R"(["supplies"])", "missing"},
      {"wlp", R"({"fixedCosts": null, "demands": []})", R"(["fixedCosts"])", "list_type"},
      {"wlp", R"({"fixedCosts": []})", R"(["demands"])", "missing"},
      {"pcentre", R"({})", R"(["p"])", "missing"},
      {"mcp", R"({"radius": 1, "demands": []})", R"(["maxSrcCost"])", "missing"},
      {"cpp", R"({"edges": [], "edgeWeights": []})", R"(["startNode"])", "missing"},
      {"maxflow", R"({"edges": [], "sink": 1, "maxCaps": []})", R"(["source"])", "missing"},
      {"vrp", R"({"capacities": []})", R"(["demands"])", "missing"},
      {"contpmedian", R"({"p": null, "coordinates": []})", R"(["p"])", "int_type"},
      {"multicommodity", R"({"edges": [], "costs": [], "supplies": [], "isInteger": 1})", R"(["isInteger"])",
       "bool_type"},
      {"reverse", R"({})", R"(["coordinate"])", "missing"},
      // Kinds of values.
      {"tpp", R"({"supplies": [], "demands": [], "minBlock": "M"})", R"(["minBlock"])", "float_type"},
      {"tpp", R"({"supplies": [], "demands": [], "maxBlock": true})", R"(["maxBlock"])", "value_type"},
      {"contpmedian", R"({"p": 1, "coordinates": [], "capacities": "x"})", R"(["capacities"])", "value_type"},
      {"pmedian", R"({"p": 1.5})", R"(["p"])", "int_from_float"},
      {"vrp", R"({"demands": [], "capacities": [], "maxTime": 1.5})", R"(["maxTime"])", "int_from_float"},
      {"scp", R"({"radius": "5"})", R"(["radius"])", "float_type"},
      {"coordinates", R"({"adresses": [], "countrycodes": ["DE", ["AT"]]})", R"(["countrycodes",1])", "string_type"},
      // Undeclared keys, also those that differ from a field only in case.
      {"tsp", R"({"travelMode": "car"})", R"(["travelMode"])", "extra_forbidden"},
      {"tsp", R"({"mipGap": 0.1})", R"(["mipGap"])", "extra_forbidden"},
      {"tsp", R"({"sourceCoordinates": []})", R"(["sourceCoordinates"])", "extra_forbidden"},
      {"wlp", R"({"fixedCosts": [], "demands": [], "radius": 1})", R"(["radius"])", "extra_forbidden"},
      {"scp", R"({"radius": 1, "p": 1})", R"(["p"])", "extra_forbidden"},
      {"contpmedian", R"({"p": 1, "coordinates": [], "matrixSource": "osm"})", R"(["matrixSource"])",
       "extra_forbidden"},
      {"contpmedian", R"({"p": 1, "coordinates": [], "varCosts": []})", R"(["varCosts"])", "extra_forbidden"},
      {"cpp", R"({"edges": [], "edgeWeights": [], "startNode": 0, "coordinates": []})", R"(["coordinates"])",
       "extra_forbidden"},
      {"vrp", R"({"demands": [], "capacities": [], "vehicles": 2})", R"(["vehicles"])", "extra_forbidden"},
      {"maxflow", R"({"edges": [], "source": 0, "sink": 1, "maxCaps": [], "balance": "auto"})", R"(["balance"])",
       "extra_forbidden"},
      {"maxflow", R"({"edges": [], "source": 0, "sink": 1, "maxCaps": [], "supplies": []})", R"(["supplies"])",
       "extra_forbidden"},
      {"coordinates", R"({"adresses": [], "addresses": []})", R"(["addresses"])", "extra_forbidden"},
      {"search", R"({"adress": "x", "address": "x"})", R"(["address"])", "extra_forbidden"},
      {"matrix", R"({"coordinates": [], "distances": []})", R"(["distances"])", "extra_forbidden"},
      // Points and indices: checked here, not later in a handler.
      {"tsp", R"({"coordinates": [[91, 0]]})", R"(["coordinates",0,0])", "less_than_equal"},
      {"tsp", R"({"coordinates": [[0, -180.5]]})", R"(["coordinates",0,1])", "greater_than_equal"},
      {"tsp", R"({"coordinates": [[0, "13"]]})", R"(["coordinates",0,1])", "float_type"},
      {"tsp", R"({"coordinates": [null]})", R"(["coordinates",0])", "list_type"},
      {"tsp", R"({"coordinates": [[1, 2, 3]]})", R"(["coordinates",0])", "too_long"},
      {"tsp", R"({"startNode": -1})", R"(["startNode"])", "greater_than_equal"},
      {"tsp", R"({"edges": [[0]]})", R"(["edges",0])", "too_short"},
      {"tpp", R"({"supplies": [], "demands": [], "destinationCoordinates": [[0, 200]]})",
       R"(["destinationCoordinates",0,1])", "less_than_equal"},
      {"cpp", R"({"edges": [[0, "a"]], "edgeWeights": [], "startNode": 0})", R"(["edges",0,1])", "int_type"},
      {"vrp", R"({"demands": [], "capacities": [], "depot": -1})", R"(["depot"])", "greater_than_equal"},
      {"vrp", R"({"demands": [], "capacities": [], "pickupsDeliveries": [[1, 2.5]]})", R"(["pickupsDeliveries",0,1])",
       "int_from_float"},
      {"multimodal", R"({"edges": [[0, -1]], "costs": [], "supplies": []})", R"(["edges",0,1])", "greater_than_equal"},
      {"maxflow", R"({"edges": [], "source": -2, "sink": 1, "maxCaps": []})", R"(["source"])", "greater_than_equal"},
      {"matrix", R"({"coordinates": [[0, 0]], "sources": [-1]})", R"(["sources",0])", "greater_than_equal"},
      {"matrix", R"({"coordinates": [[0, 0]], "destinations": ["0"]})", R"(["destinations",0])", "int_type"},
      {"routing", R"({"coordinates": [[52.5, 13.4], "Berlin"]})", R"(["coordinates",1])", "list_type"},
      {"coordinates", R"({"adresses": ["Berlin", 5]})", R"(["adresses",1])", "string_type"},
      {"coordinates", R"({"adresses": [], "near": [52.5]})", R"(["near"])", "too_short"},
      {"reverse", R"({"coordinate": [0, 181]})", R"(["coordinate",1])", "less_than_equal"},
      {"reverse", R"({"coordinate": null})", R"(["coordinate"])", "list_type"},
  };
  for (const RefuseCase& c : cases) {
    Json errors = refusal(c);
    // The two checks below read errors[0], so an accepted input has to stop the test at this
    // point.
    ASSERT_FALSE(errors.empty()) << c.kind << " " << c.input << " was accepted";
    EXPECT_EQ(canon(errors[0]["loc"]), c.loc) << c.kind << " " << c.input;
    EXPECT_EQ(errors[0]["type"], c.type) << c.kind << " " << c.input << ": " << base::writeProtocol(errors);
  }
}

// Validation goes on after a fault, so a caller can correct a request in one pass. Five faults go
// in, three in declared fields and two in undeclared keys, and five errors must come out.
TEST(Items, EveryFaultIsReportedInOneFailure) {
  Json errors = refusal(
      {"tsp", R"({"travelmode": "bike", "detourFactor": 0, "startNode": "a", "x": 1, "y": 2})", nullptr, nullptr});
  std::vector<std::string> locs;
  for (const Json& e : errors) locs.push_back(canon(e["loc"]));
  // The order matters as well, with the undeclared keys at the end.
  EXPECT_EQ(locs, (std::vector<std::string>{R"(["travelmode"])", R"(["detourFactor"])", R"(["startNode"])", R"(["x"])",
                                            R"(["y"])"}));
  // The shape that clients receive: each error carries its message and the offending input, and no
  // link to documentation.
  for (const Json& e : errors) {
    EXPECT_TRUE(e.contains("msg") && e.contains("input"));
    EXPECT_FALSE(e.contains("url"));
  }
  // Entry 1 is the one for `detourFactor`. Its context gives the bound that was broken, here
  // "greater than 0", so a client can build its own message.
  EXPECT_EQ(canon(errors[1]["ctx"]), R"({"gt":0})");
}

// --------------------------------------------------------------- the union and the tables

TEST(ProblemUnion, TheTypeChoosesTheItemBeforeAnyOtherField) {
  // Uses try and catch rather than EXPECT_THROW because the status, the errors and the message
  // text are all examined.
  try {
    validateProblem(parse(R"({"type": "tsp", "travelMode": "car"})"));
    FAIL() << "accepted";
  } catch (const ValidationError& e) {
    EXPECT_EQ(e.httpStatus(), 422);
    ASSERT_EQ(e.errors().size(), 1u);
    // The path starts at the field itself; the chosen tag "tsp" is not put in front of it.
    EXPECT_EQ(canon(e.errors()[0]["loc"]), R"(["travelMode"])");
    EXPECT_EQ(e.errors()[0]["type"], "extra_forbidden");
    // The message is built from the number of errors, the title ProblemItem, and then the place
    // and text of the error.
    EXPECT_EQ(std::string(e.what()), "1 validation error for ProblemItem: travelMode: Extra inputs are not permitted");
  }

  struct TagCase {
    const char* input;
    const char* type;
  };
  // Covers an unknown kind, a kind in the wrong case, a tag that is not a string, a missing tag
  // and a value that is no mapping. The first and the fourth also carry further fields, to show
  // that these add no errors of their own.
  for (TagCase c : {TagCase{R"({"type": "pdp", "demands": []})", "union_tag_invalid"},
                    TagCase{R"({"type": "shortestpath"})", "union_tag_invalid"},
                    TagCase{R"({"type": "TSP"})", "union_tag_invalid"}, TagCase{R"({"type": 3})", "union_tag_invalid"},
                    TagCase{R"({"supplies": [1], "demands": [1], "bogus": 1})", "union_tag_not_found"},
                    TagCase{R"("tsp")", "model_attributes_type"}}) {
    // Validates with the union itself, which returns the errors, where problemItem would throw
    // them.
    base::Validated v = ProblemItem().validate(parse(c.input));
    ASSERT_EQ(v.errors.size(), 1u) << c.input;  // nothing else of the mapping is looked at
    EXPECT_EQ(v.errors[0]["type"], c.type) << c.input;
    // An empty path means that the fault lies with the mapping as a whole and not with one of its
    // fields.
    EXPECT_EQ(canon(v.errors[0]["loc"]), "[]") << c.input;
  }

  // Only the chosen member's errors, never those of the fifteen others.
  base::Validated tsp = ProblemItem().validate(parse(R"({"type": "tsp", "supplies": [1]})"));
  // `supplies` is a proper field of tpp and other kinds, but once the tag has chosen tsp it is
  // just an undeclared key, and yields one error.
  ASSERT_EQ(tsp.errors.size(), 1u);
  EXPECT_EQ(canon(tsp.errors[0]["loc"]), R"(["supplies"])");

  // The same mapping without `type` is accepted when the caller names the kind.
  Json noType = parse(R"({"supplies": [1], "demands": [1]})");
  EXPECT_THROW(problemItem(noType), ValidationError);
  // `type` was not in the input; the value read here is the default of the chosen item.
  EXPECT_EQ(problemItem(noType, "tpp")["type"], "tpp");
  // A `type` that contradicts the caller's kind is refused. The place and type of that error are
  // checked by the vrp case in the refusal table.
  EXPECT_THROW(problemItem(parse(R"({"type": "tsp"})"), "vrp"), ValidationError);

  // Kind names and services that no table holds.
  try {
    // A name that is in no table gives 400 and a plain exception, unlike the 422 for a mapping
    // that fails validation.
    problemItem(Json::object(), "pdp");
    FAIL() << "accepted";
  } catch (const CarvCoreException& e) {
    EXPECT_EQ(std::string(e.what()), "wrong type pdp");
    EXPECT_EQ(e.httpStatus(), 400);
  }
  try {
    // An empty object lacks the required fields of the geo items, so getting 400 here shows that
    // the service is looked up before anything is validated.
    geoItem("geocode", Json::object());
    FAIL() << "accepted";
  } catch (const CarvCoreException& e) {
    EXPECT_EQ(std::string(e.what()), "unknown service geocode");
    EXPECT_EQ(e.httpStatus(), 400);
  }
}

// The same kinds appear in the table, in the union's tags and in the union's members, and must
// have the same order in all three.
TEST(ProblemUnion, TablesAndUnionAgree) {
  EXPECT_EQ(PROBLEM_ITEMS().names(),
            (std::vector<std::string>{"tsp", "tpp", "wlp", "pmedian", "pcentre", "contpmedian", "contpcentre", "scp",
                                      "mcp", "cpp", "vrp", "mincostflow", "maxflow", "multicommodity", "multimodal",
                                      "multistagewlp"}));
  EXPECT_EQ(ProblemItem().tags(), PROBLEM_ITEMS().names());
  std::size_t i = 0;
  for (const auto& [kind, type] : PROBLEM_ITEMS()) {
    // The counter walks the union's members in step with the table, so this compares position by
    // position, and by pointer.
    EXPECT_EQ(ProblemItem().members()[i++], type);
    const base::FieldSpec* tag = type->field("type");
    ASSERT_NE(tag, nullptr) << kind;
    // The default of `type` must equal the table key. The overload that takes a kind relies on it
    // when the mapping has no `type`: a wrong default would give an item that claims to be another
    // kind.
    EXPECT_EQ(*tag->defaultValue, kind);
    // Keeps the two sets of names apart; the helper `refusal` picks its validation on that basis.
    EXPECT_EQ(GEO_ITEMS().find(kind), nullptr);
  }
  for (const auto& [service, type] : GEO_ITEMS()) {
    // A geo item declares no `type`, so a request that sends one is refused as having an
    // undeclared key.
    EXPECT_EQ(type->field("type"), nullptr) << service;
    EXPECT_TRUE(type->forbidsExtra()) << service;
  }
  // Tables are searched by kind or service, not by the name of the record, and the result item is
  // registered under neither.
  EXPECT_EQ(PROBLEM_ITEMS().find("ResultItem"), nullptr);
  EXPECT_EQ(GEO_ITEMS().find("result"), nullptr);
}

// A kind without its record must fail while the table is being built, rather than later as a
// failed lookup during a request.
TEST(ProblemUnion, AKindWhoseItemIsMissingStopsTheTable) {
  const ItemTypes& t = itemTypes();
  // Holds the types of the other fifteen kinds; VrpItem is left out by comparing addresses.
  std::vector<const base::RecordType*> withoutVrp;
  for (const auto& entry : PROBLEM_ITEMS())
    if (entry.second != &t.VrpItem) withoutVrp.push_back(entry.second);
  try {
    // The member pointer says which name of a problem kind is matched against the records, here
    // the one in `item`. The resulting table is dropped, since the test is about the exception.
    TypeTable::ofProblemKinds(withoutVrp, &ProblemKind::item);
    FAIL() << "a table without VrpItem was built";
  } catch (const std::logic_error& e) {
    // The message names both the record and the kind, which is enough to find the entry that does
    // not match.
    EXPECT_EQ(std::string(e.what()), "no record VrpItem for kind vrp");
  }
}

}  // namespace
}  // namespace carvantaCore
