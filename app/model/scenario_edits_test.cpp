/*
 * Edits small JSON scenarios through Scenario and compares the stored data with the expected JSON
 * text. doc() turns a list of members into a parsed document, the test calls the edits, and text()
 * and canon() bring both sides into the same written form. Several tests share kNodes, where N3 is
 * referred to from edges, a vehicle, other nodes and problem parameters, so a new kind of
 * reference needs an entry there and in the remove, usage and rename tests. Each test builds its
 * own document and depends on no other.
 */
#include <gtest/gtest.h>

#include "app/model/scenario.h"

namespace app {
namespace {

// The format member is put in front because parse refuses a document without it. The separator is
// added only when members follow, so an empty argument gives a valid object with no trailing
// comma.
Scenario doc(std::string_view members) {
  return Scenario::parse(std::string(R"({"format": "carvanta")") + (members.empty() ? "" : ", ") +
                         std::string(members) + "}");
}

std::string text(const Json& v) { return writeJson(v); }
// Reading and writing again drops the spacing of the raw literals. The comparison is still one of
// text, so the order of members and number forms such as 13 against 13.0 count.
std::string canon(std::string_view json) { return writeJson(readJson(json)); }

// N3 is the node that gets removed or renamed, and the references to N1 and N4 beside it must stay
// as they are. "fixed" names N3 twice to pin down how repeated entries are treated, Rail has no
// edges member, and one vehicle has a number as its id.
const char* kNodes = R"("nodes": [
  {"id": "N1", "name": "One", "coordinates": [1, 1], "roles": ["depot"]},
  {"id": "N3", "name": "Three", "coordinates": [3, 3], "roles": ["delivery"]},
  {"id": "N4", "name": "Four", "coordinates": [4, 4], "roles": ["pickup"], "deliveryTo": "N3", "assignedTo": "N1"},
  {"id": "N5", "name": "Five", "coordinates": [5, 5], "assignedTo": "N3"}
],
"networks": {
  "Road": {"directed": false, "edges": [{"from": "N1", "to": "N3"}, {"from": "N3", "to": "N4"}, {"from": "N4", "to": "N5"}]},
  "Rail": {"directed": true}
},
"vehicles": [{"id": 7, "name": "Van", "capacity": 10, "depot": "N3"}, {"id": "V2", "name": null, "capacity": 5, "depot": "N1"}],
"problems": [
  {"name": "Tour", "type": "tsp", "parameters": {"startNode": "N3", "other": 3}},
  {"name": "Cover", "type": "scp", "parameters": {"fixed": ["N3", "N4", "N3"]}}
])";

// The expected ids fit a search that starts at the number of distinct ids plus one and goes up
// while the id is taken. N1, N2, N5 are three, so N4; N1, N2, N4, N5 are four, but N5 is taken, so
// N6; N1 twice counts once and gives N2.
TEST(ScenarioEdits, NewNodeIds) {
  struct Case {
    const char* members;
    const char* expectedId;
  } cases[] = {
      {"", "N1"},
      {R"("nodes": [{"id": "N1", "coordinates": [0, 0]}, {"id": "N2", "coordinates": [0, 0]}, {"id": "N5", "coordinates": [0, 0]}])",
       "N4"},
      {R"("nodes": [{"id": "N1", "coordinates": [0, 0]}, {"id": "N2", "coordinates": [0, 0]}, {"id": "N4", "coordinates": [0, 0]}, {"id": "N5", "coordinates": [0, 0]}])",
       "N6"},
      {R"("nodes": [{"id": "A", "coordinates": [0, 0]}, {"id": "B", "coordinates": [0, 0]}])", "N3"},
      {R"("nodes": [{"id": "N1", "coordinates": [0, 0]}, {"id": "N1", "coordinates": [0, 0]}])", "N2"},
  };
  for (const auto& c : cases) {
    Scenario s = doc(c.members);
    Node n = s.addNode({52.12345678, 13.5}, {"customer", "supplier"});
    EXPECT_EQ(n.id(), c.expectedId) << c.members;
    // The id also serves as the first name, and the latitude 52.12345678 is stored with six
    // decimals as 52.123457.
    EXPECT_EQ(text(s.nodes().back().data()),
              canon(std::string(R"({"id": ")") + c.expectedId + R"(", "name": ")" + c.expectedId +
                    R"(", "coordinates": [52.123457, 13.5], "roles": ["customer", "supplier"]})"));
    // Several at once get the ids that one call after the other gives.
    Scenario one = doc(c.members), all = doc(c.members);
    std::vector<std::string> expected, got;
    for (double lon : {1.0, 2.0, 3.0}) expected.push_back(one.addNode({50, lon}, {"customer"}).id());
    for (const Node& m : all.addNodes({{50, 1}, {50, 2}, {50, 3}}, {"customer"})) got.push_back(m.id());
    EXPECT_EQ(got, expected) << c.members;
    // Equal ids are not enough: the whole documents must match, so the batch call also has to
    // store the same members in the same order.
    EXPECT_EQ(all.toText(), one.toText()) << c.members;
  }
}

TEST(ScenarioEdits, NetworksProblemsAndFreeNames) {
  Scenario s = Scenario::empty();
  EXPECT_EQ(s.addProblem("tpp", "Transport", JsonObject()).name(), "Transport");
  // A taken name gets a number starting at 2. The number is added to the requested name, so the
  // third call gives "Transport 3".
  EXPECT_EQ(s.addProblem("tpp", "Transport", JsonObject()).name(), "Transport 2");
  EXPECT_EQ(s.addProblem("tpp", "Transport", JsonObject()).name(), "Transport 3");
  EXPECT_EQ(text(s.problems()[1].data()), canon(R"({"name": "Transport 2", "type": "tpp", "parameters": {}})"));

  s.addNetwork("Road", false);
  s.addNetwork("Rail", true);
  // Adding under a name in use replaces the network: directed turns from false to true, and the
  // count stays at two.
  s.addNetwork("Road", true).addEdge("A", "B");
  ASSERT_EQ(s.networks().size(), 2u);
  EXPECT_EQ(s.networks()[0].name(), "Road");  // replaced at its place
  EXPECT_EQ(text(s.networks()[0].data()), canon(R"({"directed": true, "edges": [{"from": "A", "to": "B"}]})"));
}

TEST(ScenarioEdits, RemoveNodeRepairsEveryReference) {
  Scenario s = doc(kNodes);
  s.removeNode("N3");
  EXPECT_EQ(s.nodes().size(), 3u);
  EXPECT_EQ(text(s.network("Road")->data()), canon(R"({"directed": false, "edges": [{"from": "N4", "to": "N5"}]})"));
  // Rail came without an edges member and holds an empty list after the removal.
  EXPECT_EQ(text(s.network("Rail")->data()), canon(R"({"directed": true, "edges": []})"));
  // Vehicle 7 loses its depot member altogether instead of keeping a null, while V2 keeps its
  // depot N1 and its null name.
  EXPECT_EQ(
      text(s.data().get("vehicles")),
      canon(R"([{"id": 7, "name": "Van", "capacity": 10}, {"id": "V2", "name": null, "capacity": 5, "depot": "N1"}])"));
  EXPECT_EQ(text(s.node("N4")->data()),
            canon(R"({"id": "N4", "name": "Four", "coordinates": [4, 4], "roles": ["pickup"], "assignedTo": "N1"})"));
  EXPECT_FALSE(s.node("N5")->data().contains("assignedTo"));
  EXPECT_EQ(text(s.problem("Tour")->parameters()), canon(R"({"other": 3})"));
  EXPECT_EQ(text(s.problem("Cover")->parameters()), canon(R"({"fixed": ["N4", "N3"]})"));

  std::string before = s.toText();
  // An unknown id is no error and must leave the text exactly as it was.
  s.removeNode("nothing");
  EXPECT_EQ(s.toText(), before);
}

// The order is part of what is tested. Usages are grouped by kind rather than by node: the
// assignedTo of N5 comes before the deliveryTo of N4, although N4 stands first in the document.
TEST(ScenarioEdits, UsagesInTheirOrder) {
  Scenario s = doc(kNodes);
  std::vector<std::string> seen;
  for (const Usage& u : s.usages("N3")) seen.push_back(u.key + " " + text(u.args));
  // The count 2 stands for the edges N1-N3 and N3-N4. A vehicle is given by its id as text, "7"
  // and not "Van", but nodes by their names. "fixed" yields one usage although it holds N3 twice.
  std::vector<std::string> expected = {
      "ui.use.edges " + canon(R"({"n": 2, "net": "Road"})"),
      "ui.use.depot " + canon(R"({"vehicle": "7"})"),
      "ui.use.assigned " + canon(R"({"node": "Five"})"),
      "ui.use.deliveryTo " + canon(R"({"node": "Four"})"),
      "ui.use.param " + canon(R"({"param": "startNode", "problem": "Tour"})"),
      "ui.use.param " + canon(R"({"param": "fixed", "problem": "Cover"})"),
  };
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(s.usages("N9").empty());
}

TEST(ScenarioEdits, RenameNodeChangesEveryReference) {
  Scenario s = doc(kNodes);
  s.renameNode("N3", "Hub");
  EXPECT_TRUE(s.node("Hub").has_value());
  EXPECT_EQ(s.node("N4")->data().get("deliveryTo").asString(), "Hub");
  EXPECT_EQ(s.node("N5")->data().get("assignedTo").asString(), "Hub");
  EXPECT_EQ(text(s.network("Road")->data().get("edges")),
            canon(R"([{"from": "N1", "to": "Hub"}, {"from": "Hub", "to": "N4"}, {"from": "N4", "to": "N5"}])"));
  EXPECT_EQ(s.data().get("vehicles").asArray()[0].asObject().get("depot").asString(), "Hub");
  EXPECT_EQ(text(s.problem("Tour")->parameters()), canon(R"({"startNode": "Hub", "other": 3})"));
  // Both entries equal to N3 change, and the one between them keeps its place.
  EXPECT_EQ(text(s.problem("Cover")->parameters()), canon(R"({"fixed": ["Hub", "N4", "Hub"]})"));
}

TEST(ScenarioEdits, ProblemsAreRemovedAndDuplicatedInPlace) {
  Scenario s = doc(kNodes);
  // The wanted name is already held by the original, so the copy becomes "Tour 2".
  Problem copy = s.duplicateProblem("Tour", "Tour");
  EXPECT_EQ(copy.name(), "Tour 2");
  ASSERT_EQ(s.problems().size(), 3u);
  EXPECT_EQ(s.problems()[1].name(), "Tour 2");  // right after its original
  copy.parameters().set("startNode", "N1");
  EXPECT_EQ(s.problem("Tour")->parameters().get("startNode").asString(), "N3");  // a deep copy
  s.removeProblem("Tour");
  EXPECT_EQ(s.problems().size(), 2u);
  s.removeProblem("none");
  EXPECT_EQ(s.problems().size(), 2u);
}

TEST(ScenarioEdits, VariantsAreAddedCopiedAndRemoved) {
  Scenario s = doc(R"("nodes": [
      {"id": "A", "coordinates": [0, 0], "variants": {"V1": {"demand": 4}, "V9": {"demand": 9}}},
      {"id": "B", "coordinates": [0, 0], "variants": {"V1": {"supply": 1}}},
      {"id": "C", "coordinates": [0, 0]}],
    "networks": {"Road": {"edges": [{"from": "A", "to": "B", "variants": {"V1": {"capacity": 3}}}]}},
    "variants": [{"id": "V1", "name": "Base peak"}, {"id": "V9", "name": ""}],
    "problems": [{"name": "P", "type": "tpp", "variant": "V1"}, {"name": "Q", "type": "tpp", "variant": "V9"}])");
  // The new id follows the pattern of node ids: two variants exist, so the result is V3. Passing
  // V1 copies its overrides on nodes and edges; std::nullopt further down copies none.
  std::string peak = s.addVariant("Peak", std::string("V1"));
  EXPECT_EQ(peak, "V3");
  EXPECT_EQ(text(s.node("A")->data().get("variants")),
            canon(R"({"V1": {"demand": 4}, "V9": {"demand": 9}, "V3": {"demand": 4}})"));
  EXPECT_EQ(text(s.network("Road")->edges()[0].data().get("variants")),
            canon(R"({"V1": {"capacity": 3}, "V3": {"capacity": 3}})"));
  // If the copy shared its object with V1, this write would turn the 4 of V1 into 5 as well.
  s.node("A")->data().get("variants").asObject().get("V3").asObject().set("demand", 5);
  EXPECT_EQ(s.node("A")->data().get("variants").asObject().get("V1").asObject().get("demand").asInt(), 4);
  EXPECT_EQ(s.variantName("V3"), "Peak");
  EXPECT_EQ(s.variantName("V9"), "V9");  // an empty name shows the id
  EXPECT_EQ(s.variantName("nope"), "nope");
  EXPECT_EQ(s.addVariant("Other", std::nullopt), "V4");

  // V9 is kept for now to show the difference: A still has an override and keeps its variants
  // member, while B and the edge have nothing left and lose theirs. P referred to V1 and ends up
  // with no variant.
  for (const char* id : {"V1", "V3", "V4"}) s.removeVariant(id);
  EXPECT_EQ(text(s.node("A")->data().get("variants")), canon(R"({"V9": {"demand": 9}})"));
  EXPECT_FALSE(s.node("B")->data().contains("variants"));
  EXPECT_FALSE(s.network("Road")->edges()[0].data().contains("variants"));
  EXPECT_FALSE(s.problem("P")->variant().has_value());
  EXPECT_EQ(s.problem("Q")->variant(), "V9");
  // With the last variant gone, the document's own variants list disappears too, not just its
  // entry.
  s.removeVariant("V9");
  EXPECT_FALSE(s.data().contains("variants"));
  EXPECT_FALSE(s.node("A")->data().contains("variants"));
}

// A non-empty name wins; an empty or null one falls back to the id, and a numeric id is turned
// into text.
TEST(ScenarioEdits, RecordNames) {
  EXPECT_EQ(Scenario::recordName(readJson(R"({"id": 7, "name": ""})").asObject()), "7");
  EXPECT_EQ(Scenario::recordName(readJson(R"({"id": "T", "name": "Truck"})").asObject()), "Truck");
  EXPECT_EQ(Scenario::recordName(readJson(R"({"id": "T", "name": null})").asObject()), "T");
}

}  // namespace
}  // namespace app
