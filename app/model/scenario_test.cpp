/*
 * Checks the text form of a scenario, the refusals of parse, and the views through which nodes,
 * edges and networks are read and written. The views work on the document's own objects, so a test
 * changes something through a view and then compares the JSON behind it. Where variants matter,
 * Doc supplies the active one through a callback, and the same set() call then lands in the base
 * value or in an override, depending on that callback and on the key. The exact texts, error
 * messages and defaults are fixed here, so changing one of them in the model means changing it
 * here too.
 */
#include "app/model/scenario.h"

#include <gtest/gtest.h>

#include <functional>

namespace app {
namespace {

// The text must hold a JSON object at its top level, since the result is taken with asObject().
JsonObject object(std::string_view text) { return readJson(text).asObject(); }

// A document with members the app does not know, keys in an unusual order and
// numbers whose written form must survive.
const char* kFixture = R"({
  "$schema": "https://example.org/carvanta.schema.json",
  "nodes": [
    {
      "roles": [
        "customer"
      ],
      "id": "N1",
      "coordinates": [
        52.5,
        13.0
      ],
      "name": "Köln {n}",
      "demand": 13.0,
      "x-note": {
        "tiny": 1e-7,
        "huge": 1e+21,
        "list": [],
        "map": {}
      }
    },
    {
      "id": "N2",
      "name": "Depot",
      "coordinates": [
        48.1,
        11.6
      ],
      "roles": [
        "depot"
      ]
    }
  ],
  "format": "carvanta",
  "version": 1,
  "source": null,
  "id": "fixture",
  "name": "Fixture",
  "problems": []
}
)";

// Member order, the two-space indent and the final line break are all fixed here. New documents
// state minutes as their time unit, unlike documents without units, which are read as hours.
TEST(ScenarioText, EmptyDocumentByteForByte) {
  EXPECT_EQ(Scenario::empty().toText(),
            "{\n"
            "  \"format\": \"carvanta\",\n"
            "  \"version\": 1,\n"
            "  \"id\": \"scenario\",\n"
            "  \"name\": \"\",\n"
            "  \"units\": {\n"
            "    \"distance\": \"km\",\n"
            "    \"time\": \"min\"\n"
            "  },\n"
            "  \"matrix\": {\n"
            "    \"matrixSource\": \"osm\",\n"
            "    \"travelmode\": \"car\"\n"
            "  },\n"
            "  \"nodes\": [],\n"
            "  \"problems\": []\n"
            "}\n");
}

TEST(ScenarioText, UnknownKeysOrderAndNumberFormsSurviveAndAnEditChangesOnlyItsLines) {
  Scenario s = Scenario::parse(kFixture);
  // No edit has happened yet, so this shows that reading and writing alone loses nothing: 13.0
  // does not become 13, 1e-7 and 1e+21 keep their exponents, and the unknown members stay where
  // they were.
  EXPECT_EQ(s.toText(), kFixture);

  s.node("N1")->set("demand", 40);
  std::string expected = kFixture;
  auto at = expected.find("\"demand\": 13.0");
  ASSERT_NE(at, std::string::npos);
  // The 14 characters are the length of "demand": 13.0 with its quotes. The rest of the expected
  // text is the untouched fixture, so a moved key or a reformatted neighbour would fail the
  // comparison. The integer 40 is written without a decimal point.
  expected.replace(at, 14, "\"demand\": 40");
  EXPECT_EQ(s.toText(), expected);
}

TEST(ScenarioParse, RefusesWhatIsNoScenario) {
  // A wrong top-level type, a missing format, another format and a format that is no text all end
  // in the same message.
  for (const char* text : {"[]", "{}", R"({"format": "other"})", "12", R"({"format": 1})"}) {
    try {
      Scenario::parse(text);
      ADD_FAILURE() << text;
    } catch (const JsonFormatError& e) {
      EXPECT_STREQ(e.what(), "no Carvanta scenario (format carvanta)") << text;
    }
  }
  // Broken JSON raises the same exception type as a wrong document, so a caller needs one handler
  // for both. A version other than 1 is accepted.
  EXPECT_THROW(Scenario::parse("{"), JsonFormatError);
  EXPECT_NO_THROW(Scenario::parse(R"({"format": "carvanta", "version": 7})"));
}

// A message names the record by its id or name where that can be read, and otherwise by its
// position counted from 1. So a node with the number 3 as id is "node number 1", while one with
// bad coordinates is "node N3". An edge is "edge number 1" while an end is missing and "edge A-B"
// once both are there.
TEST(ScenarioParse, RefusesTypesTheViewsCannotReadNamingThePlace) {
  struct Case {
    const char* members;
    const char* message;
  } cases[] = {
      {R"("nodes": {})", "nodes must be a list"},
      {R"("nodes": [1])", "nodes must be a list of objects"},
      {R"("nodes": [{"id": 3, "coordinates": [1, 2]}])", "node number 1: id must be a text"},
      {R"("nodes": [{"id": "N3", "coordinates": [1]}])", "node N3: coordinates [lat, lon] expected"},
      {R"("nodes": [{"id": "N3", "coordinates": [1, "2"]}])", "node N3: coordinates [lat, lon] expected"},
      {R"("nodes": [{"id": "N3"}])", "node N3: coordinates [lat, lon] expected"},
      {R"("nodes": [{"id": "N3", "coordinates": [1, 2], "roles": "depot"}])", "node N3: roles must be a list of texts"},
      {R"("nodes": [{"id": "N3", "coordinates": [1, 2], "name": 5}])", "node N3: name must be a text"},
      {R"("nodes": [{"id": "N3", "coordinates": [1, 2], "active": "yes"}])", "node N3: active must be true or false"},
      {R"("nodes": [{"id": "N3", "coordinates": [1, 2], "variants": {"V1": 4}}])",
       "node N3: variant V1 must be an object"},
      {R"("networks": [])", "networks must be an object"},
      {R"("networks": {"Road": {"edges": [{"from": "A"}]}})",
       "network Road: edge number 1: from and to must be node ids"},
      {R"("networks": {"Road": {"directed": 1, "edges": []}})", "network Road: directed must be true or false"},
      {R"("networks": {"Road": {"edges": [{"from": "A", "to": "B", "directed": "no"}]}})",
       "network Road: edge A-B: directed must be true or false"},
      {R"("problems": [{"type": "tsp"}])", "problem number 1: name must be a text"},
      {R"("problems": [{"name": "P", "type": "tsp", "parameters": []}])", "problem P: parameters must be an object"},
      {R"("problems": [{"name": "P", "type": 4}])", "problem P: type must be a text"},
      {R"("vehicles": [[]])", "vehicles must be a list of objects"},
      {R"("units": "km")", "units must be an object"},
      {R"("units": {"time": 60})", "units: time must be a text"},
      {R"("id": 5)", "id must be a text"},
  };
  for (const auto& c : cases) {
    std::string text = std::string(R"({"format": "carvanta", )") + c.members + "}";
    try {
      Scenario::parse(text);
      // Reached only when parse accepts the document; without it a missing refusal would pass
      // unnoticed.
      ADD_FAILURE() << c.members;
    } catch (const JsonFormatError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.members;
    }
  }
}

// A small document with a variant, a network and a vehicle.
struct Doc {
  // The callback below reads this on use, so assigning it switches the variant for views that
  // already exist.
  std::string variant;  // the active one, empty for none
  Scenario s{object(R"({
    "format": "carvanta",
    "nodes": [
      {"id": "A", "name": null, "coordinates": [1, 2], "demand": 20, "supply": 5},
      {"id": "B", "name": "Bee", "coordinates": [1, 2], "variants": {"V1": {"demand": 40}}}
    ],
    "networks": {"Road": {"directed": false, "edges": [{"from": "B", "to": "A"}]},
                 "Rail": {"directed": true, "edges": [{"from": "B", "to": "A"}]}},
    "variants": [{"id": "V1", "name": "Peak"}]
  })")};
  Doc() {
    // The callback keeps a pointer to this Doc, so a Doc has to stay where it was built; a copy
    // would go on asking the first one. An empty text becomes std::nullopt, which means the base
    // values apply.
    s.setActiveVariant([this]() -> VariantId {
      if (variant.empty()) return std::nullopt;
      return variant;
    });
  }
  // The id must exist, because the optional view is dereferenced without a check.
  std::string node(std::string_view id) { return writeJson(s.node(id)->data()); }
};

// With a variant active, a key that can vary is stored as an override only if it differs from the
// base value. B has no base demand, which reads as null, so setting null there removes its
// override of 40. A has a base demand of 20, so null has to be stored to hide it. An override
// object that becomes empty is removed along with its parents.
TEST(ScenarioViews, TheVariantRule) {
  struct Case {
    const char* title;
    const char* variant;
    std::function<void(Doc&)> edit;
    const char* node;
    const char* expected;
  } cases[] = {
      {"setting the base value removes the override and the empty variants", "V1",
       [](Doc& d) { d.s.node("B")->set("demand", nullptr); }, "B",
       R"({"id": "B", "name": "Bee", "coordinates": [1, 2]})"},
      {"null over a base value is stored as null", "V1", [](Doc& d) { d.s.node("A")->set("demand", nullptr); }, "A",
       R"({"id": "A", "name": null, "coordinates": [1, 2], "demand": 20, "supply": 5, "variants": {"V1": {"demand": null}}})"},
      {"equal by value (20 and 20.0) counts as the base value", "V1",
       [](Doc& d) { d.s.node("A")->set("demand", 20.0); }, "A",
       R"({"id": "A", "name": null, "coordinates": [1, 2], "demand": 20, "supply": 5})"},
      {"a key outside the variant set changes the base", "V1", [](Doc& d) { d.s.node("A")->set("name", "Ay"); }, "A",
       R"({"id": "A", "name": "Ay", "coordinates": [1, 2], "demand": 20, "supply": 5})"},
      {"no active variant: null removes the key", "", [](Doc& d) { d.s.node("A")->set("demand", nullptr); }, "A",
       R"({"id": "A", "name": null, "coordinates": [1, 2], "supply": 5})"},
      {"editing the base leaves the overrides", "", [](Doc& d) { d.s.node("B")->set("demand", 40); }, "B",
       R"({"id": "B", "name": "Bee", "coordinates": [1, 2], "variants": {"V1": {"demand": 40}}, "demand": 40})"},
      {"reset removes the override", "V1", [](Doc& d) { d.s.node("B")->reset("demand"); }, "B",
       R"({"id": "B", "name": "Bee", "coordinates": [1, 2]})"},
      {"roles are stored in role order, known ones once", "",
       [](Doc& d) {
         // "supplier" is given twice and stored once, "x" is no known role and is dropped, and the
         // result is supplier before delivery whatever the order of the argument.
         d.s.node("A")->setRoles({"delivery", "supplier", "supplier", "x"});
       },
       "A",
       R"({"id": "A", "name": null, "coordinates": [1, 2], "demand": 20, "supply": 5, "roles": ["supplier", "delivery"]})"},
      {"positions are rounded to 6 decimals", "",
       [](Doc& d) {
         // 13.00000004 rounds to 13 but must still be written as 13.0, because the comparison is
         // made on text.
         d.s.node("A")->setPosition({52.12345678, 13.00000004});
       },
       "A", R"({"id": "A", "name": null, "coordinates": [52.123457, 13.0], "demand": 20, "supply": 5})"},
      {"halves round away from zero", "",
       [](Doc& d) {
         // Both values lie exactly half a step from zero at the sixth decimal, so they become
         // 0.000001 and -0.000001 rather than 0.
         d.s.node("A")->setPosition({0.0000005, -0.0000005});
       },
       "A", R"({"id": "A", "name": null, "coordinates": [0.000001, -0.000001], "demand": 20, "supply": 5})"},
      {"active true removes the key, false writes it", "",
       [](Doc& d) {
         d.s.node("A")->setActive(false);
         d.s.node("B")->setActive(false);
         d.s.node("B")->setActive(true);
       },
       "A", R"({"id": "A", "name": null, "coordinates": [1, 2], "demand": 20, "supply": 5, "active": false})"},
      {"an empty address removes it", "",
       [](Doc& d) {
         d.s.node("A")->setAddress("Main St 1");
         // Clearing the address takes the key out, so the node ends as it began, with no empty
         // text left behind.
         d.s.node("A")->setAddress("");
       },
       "A", R"({"id": "A", "name": null, "coordinates": [1, 2], "demand": 20, "supply": 5})"},
  };
  for (const auto& c : cases) {
    Doc d;
    // The variant is set before the edit because set() and reset() look it up when they are
    // called. Each case has its own Doc, so no edit carries over to the next one.
    d.variant = c.variant;
    c.edit(d);
    EXPECT_EQ(d.node(c.node), writeJson(readJson(c.expected))) << c.title;
  }
}

TEST(ScenarioViews, ReadsThroughTheActiveVariantAndDefaults) {
  Doc d;
  // No variant is active and B has no base demand, so the missing member reads as null instead of
  // failing.
  EXPECT_EQ(d.s.node("B")->operator[]("demand").isNull(), true);
  d.variant = "V1";
  Node b = *d.s.node("B");
  EXPECT_EQ(b["demand"].asInt(), 40);
  // demand has an override in V1 and so differs; name has none and is read from the base.
  EXPECT_TRUE(b.differs("demand"));
  EXPECT_FALSE(b.differs("name"));
  d.variant = "V1";
  d.s.node("A")->set("demand", nullptr);
  // The stored null hides the base value 20. Falling back to the base on null would make it
  // impossible to clear a value in a variant.
  EXPECT_TRUE(d.s.node("A")->operator[]("demand").isNull());
  EXPECT_EQ(d.s.node("A")->name(), "A");  // a null name reads as the id
  // A has no active member, and a missing one counts as true.
  EXPECT_TRUE(d.s.node("A")->active());
  EXPECT_FALSE(d.s.node("missing").has_value());

  Edge e = d.s.network("Road")->edges()[0];
  // V1 is still active, yet the end of the edge changes in the base: from belongs to the edge
  // itself. The capacity set next can vary, so it goes below variants.
  e.setFrom("A");
  EXPECT_EQ(writeJson(e.data()), writeJson(readJson(R"({"from": "A", "to": "A"})")));
  e.set("capacity", 7);
  EXPECT_EQ(writeJson(e.data()),
            writeJson(readJson(R"({"from": "A", "to": "A", "variants": {"V1": {"capacity": 7}}})")));
}

// Both networks hold the single edge B to A, so asking for A to B succeeds only where the edge
// counts as undirected. An edge's own directed member takes precedence over that of its network,
// in both directions.
TEST(ScenarioViews, HasEdgeFollowsTheDirectionOfEdgeAndNetwork) {
  Doc d;
  EXPECT_TRUE(d.s.network("Road")->hasEdge("A", "B"));
  EXPECT_TRUE(d.s.network("Road")->hasEdge("B", "A"));
  EXPECT_FALSE(d.s.network("Rail")->hasEdge("A", "B"));  // the network is directed
  EXPECT_TRUE(d.s.network("Rail")->hasEdge("B", "A"));
  d.s.network("Road")->edges()[0].set("directed", true);
  EXPECT_FALSE(d.s.network("Road")->hasEdge("A", "B"));  // the edge's own direction
  d.s.network("Rail")->edges()[0].set("directed", false);
  EXPECT_TRUE(d.s.network("Rail")->hasEdge("A", "B"));
  Network road = *d.s.network("Road");
  // Road itself is undirected; the arrow comes from the directed member set on the edge above.
  EXPECT_EQ(road.edges()[0].arrowIn(road), "→");
  road.removeEdgeAt(0);
  EXPECT_TRUE(road.edges().empty());
  // The list is empty now, so index 0 is out of range and must throw rather than be ignored.
  EXPECT_THROW(road.removeEdgeAt(0), std::out_of_range);
}

TEST(ScenarioViews, ReadsThatCreateTheirMember) {
  Scenario s = Scenario::parse(R"({"format": "carvanta", "id": "x"})");
  EXPECT_TRUE(s.nodes().empty());
  EXPECT_TRUE(s.problems().empty());
  EXPECT_TRUE(s.networks().empty());
  EXPECT_TRUE(s.variants().empty());
  // The four list reads above return empty results without adding members, so looking at a
  // document does not change its text.
  EXPECT_EQ(s.toText(), "{\n  \"format\": \"carvanta\",\n  \"id\": \"x\"\n}\n");
  EXPECT_TRUE(s.usesRoads());
  EXPECT_EQ(s.travelmode(), "car");
  // A document without units is in km and hours; created, they say so.
  EXPECT_EQ(s.timeUnit(), "h");
  EXPECT_EQ(s.distanceUnit(), "km");
  // The reads since the last check have added an empty matrix member. Asking for the time and
  // distance units has added nothing.
  EXPECT_EQ(s.toText(), "{\n  \"format\": \"carvanta\",\n  \"id\": \"x\",\n  \"matrix\": {}\n}\n");
  // units() does create its member and fills in the values that were assumed so far, km and h.
  // Writing min here would change the meaning of times already in the document.
  EXPECT_EQ(s.units().get("time").asString(), "h");
  // vehicles() creates an empty list in the document, which is what lets a caller push into the
  // result.
  s.vehicles();
  EXPECT_EQ(s.toText(),
            "{\n  \"format\": \"carvanta\",\n  \"id\": \"x\",\n  \"matrix\": {},\n  \"units\": {\n    \"distance\": "
            "\"km\",\n    \"time\": \"h\"\n  },\n  \"vehicles\": []\n}\n");
  EXPECT_EQ(Scenario::parse(R"({"format": "carvanta"})").id(), "scenario");
}

TEST(ScenarioViews, AStaleViewKeepsItsObject) {
  // A view shares ownership of its JSON object, so removing the node takes it out of the list but
  // leaves the view usable. Writes through it no longer reach the document.
  Scenario s = Scenario::empty();
  Node n = s.addNode({1, 2}, {});
  s.removeNode(n.id());
  n.set("demand", 3);  // no longer part of the document, but alive
  EXPECT_EQ(n["demand"].asInt(), 3);
  EXPECT_TRUE(s.nodes().empty());
}

}  // namespace
}  // namespace app
