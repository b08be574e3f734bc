// The data panel's rules without a window.
#include "app/ui/data_panel/panel_logic.h"

#include <gtest/gtest.h>

#include "app/base/json_text.h"
#include "app/modules/modules.h"

namespace app {
namespace {

using Slots = std::vector<std::optional<std::size_t>>;

// Takes the kinds from the real module definition, filtered by the given parameter values, so the
// expectations built on it also depend on the order and visibility of that module's fields.
std::vector<FieldKind> visibleKinds(const char* module, const char* parameters) {
  std::vector<FieldKind> out;
  for (const FieldSpec* f : moduleFor(module)->visibleParameters(readJson(parameters).asObject()))
    out.push_back(f->kind);
  return out;
}

TEST(PairedNodes, NodeFieldsShareARow) {
  // shortestpath: startNode, endNode, matrixMode; the spacer follows the problem name.
  EXPECT_EQ(panel::pairedSlots(visibleKinds("shortestpath", "{}")), (Slots{std::nullopt, 0, 1, 2}));
  // maxflow with endpoints "nodes": endpoints takes the right cell, source and sink the second row.
  EXPECT_EQ(panel::pairedSlots(visibleKinds("maxflow", R"({"endpoints": "nodes"})")), (Slots{0, 1, 2, 3}));
  using K = FieldKind;
  struct Case {
    std::vector<FieldKind> kinds;
    Slots expected;
  };
  // The fourth case shows all the steps: the boolean moves the cell count from 1 to 4, the number
  // to 5, and since 5 is odd the node pair gets a spacer first. In the third case the boolean
  // leaves the count at 4, so the pair already starts on the left.
  const std::vector<Case> cases{
      {{}, {}},
      {{K::node}, {0}},                             // a single node field needs no partner
      {{K::boolean, K::node, K::node}, {0, 1, 2}},  // a full row leaves the left cell next
      {{K::boolean, K::number, K::node, K::node}, {0, 1, std::nullopt, 2, 3}},
      {{K::number, K::node, K::node}, {0, 1, 2}},  // already in the left column
  };
  for (const Case& c : cases) EXPECT_EQ(panel::pairedSlots(c.kinds), c.expected);
}

// The cases cover an empty list, a gap that is not filled, a start number that is itself taken,
// and an id without the prefix, which adds to the count but blocks nothing.
TEST(RecordIds, FirstFreeNumberFromTheCount) {
  struct Case {
    const char* records;
    const char* prefix;
    const char* id;
  };
  // With "M3" and "x" the count gives 3 as the start, "M3" is taken, and the result is "M4".
  for (const Case& c : std::vector<Case>{{"[]", "G", "G1"},
                                         {R"([{"id": "G1"}, {"id": "G3"}])", "G", "G4"},
                                         {R"([{"id": "V2"}])", "V", "V3"},
                                         {R"([{"id": "M1"}, {"id": "M2"}])", "M", "M3"},
                                         {R"([{"id": "M3"}, {"id": "x"}])", "M", "M4"}})
    EXPECT_EQ(panel::nextRecordId(readJson(c.records).asArray(), c.prefix), c.id) << c.records;
}

TEST(DefaultNames, VariantsNetworksAndProblems) {
  const Strings en = Strings::load(resourceAssets(), "en");
  const auto variants = [](const char* text) {
    std::vector<JsonObject> out;
    for (const Json& v : readJson(text).asArray()) out.push_back(v.asObject());
    return out;
  };
  // Expected names come from the same translation entry as the result, so rewording that entry
  // doesn't break the test.
  const auto name = [&](int n) {
    JsonObject args;
    args.set("n", n);
    return en.call("ui.variant.defaultName", args);
  };
  // No variants means a start at 0 + 1.
  EXPECT_EQ(panel::variantDefaultName(en, {}), name(1));
  // Two variants start the search at 3, which is free at once, so this case passes without a step
  // of the loop.
  EXPECT_EQ(panel::variantDefaultName(en, variants(("[{\"id\": \"V1\", \"name\": \"" + name(1) +
                                                    "\"}, {\"id\": \"V2\", \"name\": \"" + name(2) + "\"}]")
                                                       .c_str())),
            name(3));
  // One variant named by the default name for 2: n starts at 2, which is taken.
  EXPECT_EQ(panel::variantDefaultName(en, variants(("[{\"id\": \"V1\", \"name\": \"" + name(2) + "\"}]").c_str())),
            name(3));

  // The plain name and k = 2 are both taken, so the loop stops at 3.
  EXPECT_EQ(panel::proposedNetworkName("North", {"North", "North 2"}), "North 3");
  EXPECT_EQ(panel::proposedNetworkName("North", {"South"}), "North");
  // An empty name gets no special treatment: once it is taken, the blank and the number are
  // appended to nothing.
  EXPECT_EQ(panel::proposedNetworkName("", {""}), " 2");

  struct Case {
    const char* name;
    bool isDefault;
  };
  // The parentheses in the module name check the escaping. Two blanks, a letter after the digits
  // and a shortened name each miss the pattern, which has to cover the whole name.
  for (const Case& c : std::vector<Case>{{"Vehicle routing (VRP)", true},
                                         {"Vehicle routing (VRP) 12", true},
                                         {"Vehicle routing (VRP)  2", false},
                                         {"Vehicle routing (VRP) 2a", false},
                                         {"Vehicle routing", false},
                                         {"My tours", false}})
    EXPECT_EQ(panel::isDefaultProblemName(c.name, "Vehicle routing (VRP)"), c.isDefault) << c.name;
}

TEST(RecordReferences, CountsValuesOfNodesEdgesAndProblems) {
  // Variant "V1" of node A and the vehicle "V1" share an id on purpose of neither count: variant
  // keys are not looked up as references.
  const Scenario s = Scenario::parse(R"({"format": "carvanta", "version": 1, "nodes": [
      {"id": "A", "coordinates": [0, 0], "supplies": {"G1": 3}, "variants": {"V1": {"demands": {"G1": 2}}}},
      {"id": "B", "coordinates": [0, 1], "capacityFactors": {"G2": 1}}],
    "networks": {"n": {"edges": [{"from": "A", "to": "B", "commodities": {"G1": {}}, "modes": {"M1": {}}}]}},
    "commodities": [{"id": "G1"}, {"id": "G2"}], "modes": [{"id": "M1"}, {"id": "M2"}], "vehicles": [{"id": "V1"}],
    "problems": [{"name": "P", "type": "multicommodity", "parameters": {"commodities": ["G1"]}}]})");
  // The four are the supplies of A, the demands in A's variant, the edge's commodities and the
  // problem's list; the entry in the scenario's own "commodities" list is not counted.
  EXPECT_EQ(panel::recordReferences(s, "commodities", "G1"), 4);
  // Only the capacityFactors of B name G2.
  EXPECT_EQ(panel::recordReferences(s, "commodities", "G2"), 1);
  EXPECT_EQ(panel::recordReferences(s, "modes", "M1"), 1);
  // M2 is defined but no edge uses it, and a definition alone is no reference.
  EXPECT_EQ(panel::recordReferences(s, "modes", "M2"), 0);
  EXPECT_EQ(panel::recordReferences(s, "vehicles", "V1"), 0);
}

}  // namespace
}  // namespace app
