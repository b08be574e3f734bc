/*
 * Pins down which scenario documents the record layer accepts, where it reports the first error,
 * which defaults it fills in and how it writes a document back. The builders top, node and edge
 * splice a piece of JSON text into a small document, and replaced edits that text where a splice
 * can't reach. The result is parsed and goes either to Scenario::validate, which hands back the
 * errors, or to Scenario::read, whose records are then inspected. Most comparisons are made on
 * JSON text from canon, so member order and number form count as well as values.
 */
#include "carvantaCore/scenario/scenarioRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carvantaCore/scenario/scenarioDocument.h"

namespace carvantaCore {
namespace {

using base::Json;

// Comparing text keeps 0 and 0.0 apart, which the test of the defaults depends on; comparing the
// numbers themselves would treat them as equal.
std::string canon(const Json& v) { return base::writeCanonical(v, false); }

// Documents built around the part a case is about.
std::string top(const std::string& members) { return R"({"id": "S", "nodes": [])" + members + "}"; }
// The members follow the coordinates inside the node object, so a non-empty argument has to begin
// with a comma, as in , "supply": "m". An empty one leaves the bare node N1.
std::string node(const std::string& members) {
  return R"({"id": "S", "nodes": [{"id": "N1", "coordinates": [52, 13])" + members + "}]}";
}
// The members land inside the edge, after "to", and begin with a comma. C1 and truck are declared
// so that the edge's own commodities and modes can name them; the two nodes serve its ends.
std::string edge(const std::string& members) {
  return R"({"id": "S", "nodes": [{"id": "N1", "coordinates": [52, 13]}, {"id": "N2", "coordinates": [53, 14]}],)"
         R"( "commodities": [{"id": "C1"}], "modes": [{"id": "truck"}],)"
         R"( "networks": {"road": {"edges": [{"from": "N1", "to": "N2")" +
         members + "}]}}}";
}

// Changes the first occurrence only. The text must contain `from`: otherwise find returns npos and
// std::string::replace throws std::out_of_range, which fails the test instead of checking an
// unedited document.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

struct Case {
  const char* what;
  std::string document;
  const char* refusedAt;  // the loc of the first error; nullptr: accepted
};

// A loc is the path from the document's root to the offending value: ["nodes",0,"supply"] is the
// supply of the first node. A missing or undeclared key is reported at the path it has or would
// have. Only the first error is compared, so a row should contain a single fault.
TEST(ScenarioRecords, AcceptAndRefuseFieldByField) {
  // Most rows splice text in; a few cut it out. For the from_ row, edge gives {"from": "N1", "to":
  // "N2", "from_": "N1"}, and replacing the leading {"from": "N1", by { leaves {"to": "N2",
  // "from_": "N1"}, an edge that has its start under the field name alone. The rows with M show
  // that the text is accepted for some quantities (supply, maxCap, capacity) and refused for
  // others (fixedCost, minCap, entries of supplies), and that a small m is no substitute.
  const std::vector<Case> cases = {
      {"the smallest document", top(""), nullptr},
      {"format carvanta", top(R"(, "format": "carvanta", "version": 1)"), nullptr},
      {"another format", top(R"(, "format": "other")"), R"(["format"])"},
      {"version 2", top(R"(, "version": 2)"), R"(["version"])"},
      {"version 1.0 is the number 1", top(R"(, "version": 1.0)"), nullptr},
      {"without id", R"({"nodes": []})", R"(["id"])"},
      {"without nodes", R"({"id": "S"})", R"(["nodes"])"},
      {"an undeclared top-level key", top(R"(, "extra": 1)"), R"(["extra"])"},
      {"$schema", top(R"(, "$schema": "scenario.schema.json")"), nullptr},
      {"schema_ under its field name", top(R"(, "schema_": "scenario.schema.json")"), nullptr},
      {"units {}", top(R"(, "units": {})"), nullptr},
      {"units in miles", top(R"(, "units": {"distance": "mi"})"), R"(["units","distance"])"},
      {"units in days", top(R"(, "units": {"time": "d"})"), R"(["units","time"])"},
      {"an undeclared key in units", top(R"(, "units": {"speed": "kmh"})"), R"(["units","speed"])"},
      {"an undeclared key in matrix", top(R"(, "matrix": {"mode": "car"})"), R"(["matrix","mode"])"},
      {"averageSpeed 0", top(R"(, "matrix": {"averageSpeed": 0})"), R"(["matrix","averageSpeed"])"},
      {"averageSpeed null", top(R"(, "matrix": {"averageSpeed": null})"), nullptr},
      {"costPerKm -1", top(R"(, "matrix": {"costPerKm": -1})"), R"(["matrix","costPerKm"])"},
      {"a problem", top(R"(, "problems": [{"name": "P", "type": "tsp", "networkMode": "shortestPaths"}])"), nullptr},
      {"problem type facility", top(R"(, "problems": [{"name": "P", "type": "facility"}])"),
       R"(["problems",0,"type"])"},
      {"problem type TSP", top(R"(, "problems": [{"name": "P", "type": "TSP"}])"), R"(["problems",0,"type"])"},
      {"networkMode edge", top(R"(, "problems": [{"name": "P", "type": "tpp", "networkMode": "edge"}])"),
       R"(["problems",0,"networkMode"])"},
      {"an undeclared key in a problem", top(R"(, "problems": [{"name": "P", "type": "tpp", "kind": 1}])"),
       R"(["problems",0,"kind"])"},
      {"a problem's matrix", top(R"(, "problems": [{"name": "P", "type": "tpp", "matrix": {"travelmode": "foot"}}])"),
       nullptr},
      {"a problem without type", top(R"(, "problems": [{"name": "P"}])"), R"(["problems",0,"type"])"},
      {"a node without coordinates", R"({"id": "S", "nodes": [{"id": "N1"}]})", R"(["nodes",0,"coordinates"])"},
      {"supply M", node(R"(, "supply": "M", "maxCap": "M", "capacity": 5)"), nullptr},
      {"supply m", node(R"(, "supply": "m")"), R"(["nodes",0,"supply"])"},
      {"demand unlimited", node(R"(, "demand": "unlimited")"), R"(["nodes",0,"demand"])"},
      {"fixedCost M", node(R"(, "fixedCost": "M")"), R"(["nodes",0,"fixedCost"])"},
      {"minCap M", node(R"(, "minCap": "M")"), R"(["nodes",0,"minCap"])"},
      {"supplies with M", node(R"(, "supplies": {"C1": "M"})"), R"(["nodes",0,"supplies","C1"])"},
      {"repeated roles", node(R"(, "roles": ["customer", "customer"])"), nullptr},
      {"a role in capitals", node(R"(, "roles": ["Customer"])"), R"(["nodes",0,"roles",0])"},
      {"an undeclared key in a node", node(R"(, "role": "customer")"), R"(["nodes",0,"role"])"},
      {"an undeclared key in an address", node(R"(, "addressDetails": {"town": "X"})"),
       R"(["nodes",0,"addressDetails","town"])"},
      {"a time window of three", node(R"(, "timeWindow": [1, null, 3])"), nullptr},
      {"variant values are not validated here", node(R"(, "variants": {"V1": {}})"), R"([])"},
      {"an edge under from_", replaced(edge(R"(, "from_": "N1")"), R"({"from": "N1", )", "{"), nullptr},
      {"an edge without to", replaced(edge(""), R"(, "to": "N2")", ""), R"(["networks","road","edges",0,"to"])"},
      {"an undeclared key in an edge's mode", edge(R"(, "modes": {"truck": {"speed": 80}})"),
       R"(["networks","road","edges",0,"modes","truck","speed"])"},
      {"an undeclared key in an edge's commodity", edge(R"(, "commodities": {"C1": {"capacity": 1}})"),
       R"(["networks","road","edges",0,"commodities","C1","capacity"])"},
      {"an edge capacity M", edge(R"(, "capacity": "M", "modes": {"truck": {"capacity": "M"}})"), nullptr},
      {"a network without edges", top(R"(, "networks": {"road": {}})"), R"(["networks","road","edges"])"},
      {"a vehicle without capacity", top(R"(, "vehicles": [{"id": "T"}])"), R"(["vehicles",0,"capacity"])"},
      {"a vehicle count 2.5", top(R"(, "vehicles": [{"id": "T", "capacity": 5, "count": 2.5}])"),
       R"(["vehicles",0,"count"])"},
      {"a vehicle count 2.0", top(R"(, "vehicles": [{"id": "T", "capacity": 5, "count": 2.0}])"), nullptr},
      {"a mode definition with every mode value",
       top(R"(, "modes": [{"id": "rail", "name": "Rail", "costPerKm": 1, "costPerHour": 2, "fixedCost": 3,)"
           R"( "minFlow": 4, "capacity": "M"}])"),
       nullptr},
      {"a mode definition without id", top(R"(, "modes": [{"name": "Rail"}])"), R"(["modes",0,"id"])"},
      {"a variant without id", top(R"(, "variants": [{"name": "Peak"}])"), R"(["variants",0,"id"])"},
      {"a coordinate as text", replaced(node(""), "[52, 13]", R"([52, "13"])"), R"(["nodes",0,"coordinates",1])"},
  };
  // A row ends in one of three ways: accepted, refused by the document check with the empty path,
  // or refused at a field. The name of the row is streamed into each expectation, since the loop
  // alone wouldn't tell which row failed.
  for (const Case& c : cases) {
    base::Validated v = Scenario::validate(base::parseJson(c.document));
    if (c.refusedAt == nullptr) {
      EXPECT_TRUE(v.ok()) << c.what << ": " << canon(v.errors);
    } else if (std::string(c.refusedAt) == "[]") {
      // Passes the record layer; only the document check (unknown variant V1) refuses it.
      ASSERT_FALSE(v.ok()) << c.what;
      // The empty path means that the error belongs to the document as a whole, so the node and
      // the variant can be recognised only from the message, which sits under ctx.
      EXPECT_EQ(canon(v.errors[0]["loc"]), "[]") << c.what;
      EXPECT_EQ(v.errors[0]["ctx"]["error"], "node N1: unknown variant V1") << c.what;
    } else {
      // This must be an ASSERT, as errors[0] may be read only when there is an error. A failure
      // here leaves the test, and the rows after it are not run.
      ASSERT_FALSE(v.ok()) << c.what;
      EXPECT_EQ(canon(v.errors[0]["loc"]), c.refusedAt) << c.what << ": " << canon(v.errors);
    }
  }
}

// Null is not the same as leaving a field out. An absent field gets its default, whereas a null is
// a given value that the field's kind must allow; averageSpeed in the table above accepts one, the
// fields here do not.
TEST(ScenarioRecords, RefuseNullWhereTheKindDoesNotSayOrNull) {
  struct NullCase {
    std::string document;
    const char* at;
  };
  const std::vector<NullCase> cases = {
      {node(R"(, "roles": null)"), R"(["nodes",0,"roles"])"},
      {node(R"(, "active": null)"), R"(["nodes",0,"active"])"},
      {node(R"(, "costFactor": null)"), R"(["nodes",0,"costFactor"])"},
      {node(R"(, "serviceTime": null)"), R"(["nodes",0,"serviceTime"])"},
      {node(R"(, "serviceTimePerUnit": null)"), R"(["nodes",0,"serviceTimePerUnit"])"},
      {node(R"(, "minCap": null)"), R"(["nodes",0,"minCap"])"},
      {node(R"(, "shortageCost": null)"), R"(["nodes",0,"shortageCost"])"},
      {edge(R"(, "minFlow": null)"), R"(["networks","road","edges",0,"minFlow"])"},
      {top(R"(, "networks": {"road": {"directed": null, "edges": []}})"), R"(["networks","road","directed"])"},
      {top(R"(, "commodities": [{"id": "C1", "capacityFactor": null}])"), R"(["commodities",0,"capacityFactor"])"},
      {top(R"(, "vehicles": [{"id": "T", "capacity": null}])"), R"(["vehicles",0,"capacity"])"},
      {top(R"(, "units": null)"), R"(["units"])"},
  };
  for (const NullCase& c : cases) {
    base::Validated v = Scenario::validate(base::parseJson(c.document));
    ASSERT_FALSE(v.ok()) << c.document;
    // One null gives exactly one error, with no follow-up messages. The document check can't add
    // another, because it runs only after all records are valid.
    ASSERT_EQ(v.errors.size(), 1u) << c.document;
    EXPECT_EQ(canon(v.errors[0]["loc"]), c.at);
  }
}

TEST(ScenarioRecords, FillDefaultsAsDeclaredAndHoldGivenNumbersAsReals) {
  auto scenario = Scenario::read(base::parseJson(top("")));
  // Called without options, dump writes the defaults too, including the nested units and matrix.
  // The whole text is compared, so adding, renaming or reordering a field of these records, or
  // changing a default, has to be repeated here.
  EXPECT_EQ(canon(scenario->record().dump()),
            R"({"$schema":null,"format":"carvanta","version":1,"id":"S","name":null,"description":null,)"
            R"("source":null,"units":{"distance":"km","time":"h"},)"
            R"("matrix":{"costPerKm":null,"costPerHour":null,"travelmode":"car","matrixSource":"osm",)"
            R"("detourFactor":1.0,"averageSpeed":null,"timeFactor":1.0,"noCache":false},)"
            R"("nodes":[],"networks":{},"vehicles":[],"commodities":[],"modes":[],"variants":[],"problems":[]})");

  // Absent numbers keep their declared forms, given ones are reals.
  auto given = Scenario::read(base::parseJson(node(R"(, "serviceTime": 0, "costFactor": 1, "demand": 5)")));
  const base::Record& n1 = *given->record().records("nodes").at(0);
  // The document says 0, 1 and 5 without a decimal point; reading turns each into a real, and does
  // the same for both elements of the coordinates.
  EXPECT_EQ(canon(n1["serviceTime"]), "0.0");
  EXPECT_EQ(canon(n1["costFactor"]), "1.0");
  EXPECT_EQ(canon(n1["demand"]), "5.0");
  EXPECT_EQ(canon(n1["coordinates"]), "[52.0,13.0]");
  EXPECT_EQ(canon(n1["roles"]), "[]");
  auto absent = Scenario::read(base::parseJson(node("")));
  const base::Record& bare = *absent->record().records("nodes").at(0);
  // A default skips the conversion to a real and keeps the form it was declared in: the integer 0
  // for serviceTime and minCap, the real 1.0 for costFactor. The same zero is therefore written as
  // 0 when absent and as 0.0 when given.
  EXPECT_EQ(canon(bare["serviceTime"]), "0");
  EXPECT_EQ(canon(bare["minCap"]), "0");
  EXPECT_EQ(canon(bare["costFactor"]), "1.0");

  // Given fields are remembered, also null and default values.
  auto marked = Scenario::read(base::parseJson(node(R"(, "name": null, "active": true)")));
  // The list doesn't follow the document, whose order is id, coordinates, name, active. Fields
  // filled in by default, such as roles, are left out.
  EXPECT_EQ(marked->record().records("nodes").at(0)->givenFields(),
            (std::vector<std::string>{"id", "name", "coordinates", "active"}));
  // The scenario does hold units by now, with km and h from the defaults, but given still answers
  // false for them.
  EXPECT_FALSE(marked->record().given("units"));
}

TEST(ScenarioRecords, WriteAliasedFieldsUnderTheirAliases) {
  for (const char* key : {"from", "from_"}) {
    // The text edge("") has the key "from" once, so changing the first occurrence renames just
    // that key.
    const std::string doc = std::string(key) == "from" ? edge("") : replaced(edge(""), R"("from")", R"("from_")");
    auto scenario = Scenario::read(base::parseJson(doc));
    const base::Record& network = *scenario->record().recordMap("networks").at(0).second;
    // The network in the document doesn't say whether it is directed; false is the default.
    EXPECT_EQ(network["directed"], false);
    Json written = network.records("edges").at(0)->dump();
    EXPECT_EQ(written["from"], "N1") << key;
    EXPECT_FALSE(written.contains("from_")) << key;
  }
  for (const char* key : {"$schema", "schema_"}) {
    auto scenario = Scenario::read(base::parseJson(top(std::string(R"(, ")") + key + R"(": "x.json")")));
    // With onlyGiven the defaults disappear, but the empty nodes list stays because the document
    // contains it. A value that came in as schema_ counts as given and leaves as $schema, so both
    // spellings produce the same text.
    Json written = scenario->record().dump({.byAlias = true, .onlyGiven = true});
    EXPECT_EQ(canon(written), R"({"$schema":"x.json","id":"S","nodes":[]})") << key;
  }
}

// The sets are ordered, which is why the expected names are alphabetical. A field added to the
// node record enters the first set unless it is excluded, so this test fails until someone decides
// whether variants may change it.
TEST(ScenarioRecords, VariantFieldSets) {
  EXPECT_EQ(std::vector<std::string>(VARIANT_NODE_FIELDS().begin(), VARIANT_NODE_FIELDS().end()),
            (std::vector<std::string>{
                "amount",    "capacity",   "capacityFactors", "costFactor",         "demand",       "demands",
                "fixedCost", "maxCap",     "maxDemand",       "maxSupply",          "minCap",       "minDemand",
                "minSupply", "price",      "serviceTime",     "serviceTimePerUnit", "shortageCost", "supplies",
                "supply",    "timeWindow", "unitCost"}));
  // The ends of an edge are not among these names: a variant can change what an edge costs or
  // carries, but not which nodes it joins.
  EXPECT_EQ(std::vector<std::string>(VARIANT_EDGE_FIELDS().begin(), VARIANT_EDGE_FIELDS().end()),
            (std::vector<std::string>{"capacity", "commodities", "fixedCost", "minFlow", "modes"}));
}

}  // namespace
}  // namespace carvantaCore
