/*
 * Checks the generated JSON Schema documents and the lookup of record types against the descriptor
 * tables. Two tests take the whole document, first its set of definitions and member order, then
 * the content of the definitions field by field; another takes the standalone scenario schema and
 * compares its definitions with those of the whole document. The last one looks up types by name.
 * Nested values are mostly compared as canonical text, while the order of members is checked
 * through memberNames() and expectSorted().
 */
#include "carvantaCore/requests/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "carvantaCore/requests/items.h"
#include "carvantaCore/requests/results.h"
#include "carvantaCore/scenario/scenarioRecords.h"

namespace carvantaCore {
namespace {

using base::Json;

// One text per value, so that a nested schema can be compared with a literal and a failure prints
// both sides in full.
std::string canon(const Json& v) { return base::writeCanonical(v, false); }

// The record types used inside a scenario document.
const char* const SCENARIO_RECORDS[] = {
    "AddressDetails", "Commodity", "Edge",    "EdgeCommodity", "MatrixSettings", "Mode",   "ModeDefinition",
    "Network",        "Node",      "Problem", "Units",         "Variant",        "Vehicle"};

// Keeps the order in which the object holds its members, which is what the order checks below rely
// on.
std::vector<std::string> memberNames(const Json& object) {
  std::vector<std::string> out;
  for (const auto& [key, value] : object.items()) out.push_back(key);
  return out;
}

// Members of every schema object in key order, except the members of
// "properties" (field order) and of declared defaults.
void expectSorted(const Json& schema, const std::string& where) {
  // An array adds nothing to the path in `where`, so a failure inside anyOf names the list but not
  // the position in it.
  if (schema.is_array()) {
    for (const Json& s : schema) expectSorted(s, where);
    return;
  }
  // Plain values have no members to sort; the recursion ends here.
  if (!schema.is_object()) return;
  std::vector<std::string> names = memberNames(schema);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << where << ": " << canon(Json(names));
  for (const auto& [key, value] : schema.items()) {
    // These hold values or field names rather than schemas, so the key order rule does not reach
    // into them.
    if (key == "default" || key == "enum" || key == "required") continue;
    if (key == "properties") {
      // The property names themselves are not tested for order, but the schema of each property
      // is.
      for (const auto& [name, property] : value.items()) expectSorted(property, where + "." + name);
    } else {
      expectSorted(value, where + "." + key);
    }
  }
}

// The expected names are the described types plus the records reached only through their fields. A
// record that gains a new nested type makes this fail until the type is added to the expected
// list.
TEST(Schema, DescribesEveryRequestAndAnswerOnce) {
  Json doc = schema();
  EXPECT_EQ(memberNames(doc), (std::vector<std::string>{"$defs", "title"}));
  EXPECT_EQ(doc["title"], "Carvanta");
  const Json& defs = doc["$defs"];

  std::vector<std::string> expected;
  for (const base::RecordType* t : describedTypes()) expected.push_back(t->name());
  expected.push_back("MatrixInfo");                                      // used inside the results
  for (const char* inner : SCENARIO_RECORDS) expected.push_back(inner);  // used inside the scenario
  std::sort(expected.begin(), expected.end());
  // Compares the sorted expected list with the document's own order, so this covers completeness,
  // the absence of extra definitions and the sorting by name at once.
  EXPECT_EQ(memberNames(defs), expected);
  // 16 problem items, 5 geo items, ResultItem, ProblemAnswer, 11 results, MatrixInfo, Scenario and its 13 records
  EXPECT_EQ(defs.size(), 49u);
  // None of these names may appear as a definition.
  for (const char* group : {"GeoInput", "SolverOptions", "FlowOptions", "PLocationFields", "ResultFields",
                            "NodeFlowResults", "CarvItem", "Item", "MatrixOptions", "CostOptions"})
    EXPECT_FALSE(defs.contains(group)) << group;

  expectSorted(doc, "schema");
  EXPECT_EQ(canon(schema()), canon(doc));  // a new, equal document per call
}

// The first part compares each described type with its descriptor, so it follows a change of the
// tables by itself. The second part pins literal schemas of chosen fields and has to be edited
// when their declarations change.
TEST(Schema, FollowsTheTablesThatValidate) {
  Json defs = schema()["$defs"];
  for (const base::RecordType* type : describedTypes()) {
    const Json& s = defs[type->name()];
    std::vector<std::string> fields;
    std::vector<std::string> required;
    for (const base::FieldSpec& f : type->fields()) {
      fields.push_back(f.key());
      if (f.required()) required.push_back(f.key());
    }
    EXPECT_EQ(memberNames(s["properties"]), fields) << type->name();
    // A record without required fields has no "required" member; the fallback to an empty array
    // makes that equal to an empty list, as for TspItem below.
    EXPECT_EQ(s.value("required", Json::array()), Json(required)) << type->name();
    EXPECT_EQ(s["title"], type->name());
    EXPECT_EQ(s["type"], "object");
    // An absent member counts as true, the meaning JSON Schema gives it, so a record that allows
    // extra fields may leave it out.
    EXPECT_EQ(s.value("additionalProperties", true), !type->forbidsExtra()) << type->name();
    EXPECT_EQ(s.value("description", std::string()), type->description()) << type->name();
  }

  const Json& tsp = defs["TspItem"];
  // Counting from 0, "type" is the tenth property: properties stand in field order, not sorted.
  EXPECT_EQ(memberNames(tsp["properties"])[9], "type");
  EXPECT_FALSE(tsp.contains("required"));
  EXPECT_FALSE(tsp.contains("description"));
  EXPECT_EQ(canon(tsp["properties"]["type"]), R"({"default":"tsp","enum":["tsp"],"type":"string"})");
  EXPECT_EQ(canon(tsp["properties"]["detourFactor"]),
            R"({"anyOf":[{"exclusiveMinimum":0,"type":"number"},{"type":"null"}],"default":1.0})");
  // A field that may be null becomes an anyOf, with the range kept inside the integer branch and
  // the default outside.
  EXPECT_EQ(canon(defs["SearchCoordinatesItem"]["properties"]["limit"]),
            R"({"anyOf":[{"maximum":10,"minimum":1,"type":"integer"},{"type":"null"}],"default":1})");
  EXPECT_EQ(canon(defs["TppItem"]["properties"]["maxBlock"]),
            R"({"anyOf":[{"type":"number"},{"type":"string"},{"type":"null"}],"default":null})");
  EXPECT_EQ(canon(defs["VrpItem"]["properties"]["demands"]), R"({"type":"array"})");
  EXPECT_EQ(canon(defs["MatrixItem"]["required"]), R"(["coordinates"])");
  // A pair is written as two prefixItems with minItems and maxItems both 2; the first position is
  // bounded by 90, the second by 180.
  EXPECT_EQ(canon(defs["ReverseItem"]["properties"]["coordinate"]),
            R"({"maxItems":2,"minItems":2,"prefixItems":[{"maximum":90,"minimum":-90,"type":"number"},)"
            R"({"maximum":180,"minimum":-180,"type":"number"}],"type":"array"})");

  // MatrixInfo is defined once and referenced from every results record.
  for (const base::RecordType* r : resultRecords())
    EXPECT_EQ(canon(defs[r->name()]["properties"]["matrixInfo"]),
              R"({"anyOf":[{"$ref":"#/$defs/MatrixInfo"},{"type":"null"}],"default":null})")
        << r->name();
  EXPECT_EQ(canon(defs["ProblemAnswer"]["properties"]["status"]["enum"]),
            R"(["waiting","running","solution","noSolution","error","cancelled"])");
  EXPECT_TRUE(defs["LocationResults"]["properties"].contains("shares"));
}

// Here "$schema" stands before "$defs", and the properties keep field order. The property called
// "$schema" is a separate thing: a field that a scenario document itself may carry.
TEST(ScenarioSchema, StandsAloneWithTheScenarioRecords) {
  Json doc = scenarioSchema();
  EXPECT_EQ(memberNames(doc), (std::vector<std::string>{"$schema", "$defs", "additionalProperties", "properties",
                                                        "required", "title", "type"}));
  EXPECT_EQ(doc["$schema"], "https://json-schema.org/draft/2020-12/schema");
  // SCENARIO_RECORDS is compared as it stands, so its names must stay sorted.
  EXPECT_EQ(memberNames(doc["$defs"]),
            std::vector<std::string>(std::begin(SCENARIO_RECORDS), std::end(SCENARIO_RECORDS)));
  EXPECT_EQ(doc["additionalProperties"], false);
  EXPECT_EQ(memberNames(doc["properties"]),
            (std::vector<std::string>{"$schema", "format", "version", "id", "name", "description", "source", "units",
                                      "matrix", "nodes", "networks", "vehicles", "commodities", "modes", "variants",
                                      "problems"}));
  EXPECT_EQ(canon(doc["required"]), R"(["id","nodes"])");
  EXPECT_EQ(doc["title"], "Scenario");
  EXPECT_EQ(doc["type"], "object");
  EXPECT_FALSE(doc.contains("description"));
  Json rest = doc;
  // "$schema" comes first although "$defs" sorts before it, so it is taken out of a copy before
  // the order is tested.
  rest.erase("$schema");
  expectSorted(rest, "scenarioSchema");

  const Json& p = doc["properties"];
  EXPECT_EQ(canon(p["format"]), R"({"default":"carvanta","enum":["carvanta"],"type":"string"})");
  EXPECT_EQ(canon(p["version"]), R"({"default":1,"enum":[1],"type":"integer"})");
  EXPECT_EQ(canon(p["$schema"]), R"({"anyOf":[{"type":"string"},{"type":"null"}],"default":null})");
  EXPECT_EQ(canon(p["networks"]),
            R"({"additionalProperties":{"$ref":"#/$defs/Network"},"default":{},"type":"object"})");
  // The matrix settings are defined once and referenced from the scenario and each problem.
  EXPECT_EQ(p["matrix"]["$ref"], "#/$defs/MatrixSettings");
  EXPECT_EQ(canon(doc["$defs"]["Problem"]["properties"]["matrix"]),
            R"({"anyOf":[{"$ref":"#/$defs/MatrixSettings"},{"type":"null"}],"default":null})");
  const Json& edge = doc["$defs"]["Edge"];
  // The document's member is "from", while the record checks look the same field up as "from_".
  EXPECT_EQ(memberNames(edge["properties"])[0], "from");
  EXPECT_EQ(canon(edge["required"]), R"(["from","to"])");
  // The supply takes a number, the single text "M" or null; the text is an enum of one value.
  EXPECT_EQ(canon(doc["$defs"]["Node"]["properties"]["supply"]),
            R"({"anyOf":[{"type":"number"},{"enum":["M"],"type":"string"},{"type":"null"}],"default":null})");
  EXPECT_EQ(canon(doc["$defs"]["Node"]["properties"]["serviceTime"]), R"({"default":0,"type":"number"})");
  EXPECT_EQ(doc["$defs"]["MatrixSettings"]["additionalProperties"], false);

  // The same definitions as in the whole document; a new, equal document per call.
  const Json all = schema()["$defs"];
  // Both documents must define a record alike, so a change of a scenario record shows up in the
  // two together.
  for (const auto& [name, definition] : doc["$defs"].items()) EXPECT_EQ(canon(all[name]), canon(definition)) << name;
  EXPECT_EQ(canon(scenarioSchema()), canon(doc));
}

// The pointers are compared, so the lookup must return the descriptor itself and not an equal
// copy. MatrixInfo and Edge are found only by walking into other records; GeoInput gives nullptr.
TEST(Schema, FindsDescribedTypesByName) {
  EXPECT_EQ(describedType("TspItem"), &itemTypes().TspItem);
  EXPECT_EQ(describedType("MatrixInfo"), &resultTypes().MatrixInfo);
  EXPECT_EQ(describedType("ResultItem"), &itemTypes().ResultItem);
  EXPECT_EQ(describedType("GeoInput"), nullptr);
  EXPECT_EQ(describedType("Scenario"), &scenarioTypes().Scenario);
  EXPECT_EQ(describedType("Edge"), &scenarioTypes().Edge);
}

}  // namespace
}  // namespace carvantaCore
