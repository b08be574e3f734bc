/*
 * Checks the exact text of the generated set arrays, first from a hand-made arc list, then from
 * data text that passes through translateDataText and addArcSets. The last test covers data in
 * which the named set holds no arcs and expects a single error in place of the arrays. Since whole
 * strings are compared, a change of order or spacing in the output fails here too.
 */
#include "modra/arcSets.h"

#include <gtest/gtest.h>

namespace modra {
namespace {

TEST(ArcSetsTest, GroupsHeadsByTailAndTailsByHeadInTheOrderOfThePairs) {
  const ArcSets directive{"A", "OUT", "IN", "m.modra:3"};
  // The heads first appear as 1, 0, 2, so the IN lines come in that order and not sorted. The
  // quoted symbol must keep its quotes both as a key and as a member.
  const ArcList pairs{{"0", "1"}, {"2", "0"}, {"0", "2"}, {"\"x\"", "1"}};
  EXPECT_EQ(arcSetsData(directive, pairs),
            "set OUT[0] := 1 2;\n"
            "set OUT[2] := 0;\n"
            "set OUT[\"x\"] := 1;\n"
            "set IN[1] := 0 \"x\";\n"
            "set IN[0] := 2;\n"
            "set IN[2] := 0;\n");
  EXPECT_EQ(arcSetsData(directive, {}), "");
}

// Triples (k, i, j) keep their first part beside the node: parallel arcs stay apart.
TEST(ArcSetsTest, TriplesGiveSetsOfPairsWithTheirFirstPart) {
  TranslatedData data = translateDataText("%A set[3] < \n1 0 1 \n2 1 0 \n3 0 1 \n>\n", {"A"});
  // A row is k, i, j, but an arc lists tail, head, lead: row 2 1 0 becomes {1, 0, 2}.
  ASSERT_EQ(data.arcs.at("A"), (ArcList{{"0", "1", "1"}, {"1", "0", "2"}, {"0", "1", "3"}}));
  std::vector<Message> messages;
  Directives directives;
  directives.arcSets.push_back({"A", "OUT", "IN", "m.modra:3"});
  addArcSets(directives, data, messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(data.mathProg,
            "set A :=\n (1,0,1)\n (2,1,0)\n (3,0,1)\n;\n"
            "set OUT[0] := (1,1) (3,1);\nset OUT[1] := (2,0);\n"
            "set IN[1] := (1,0) (3,0);\nset IN[0] := (2,1);\nend;\n");
}

TEST(ArcSetsTest, AddsTheArraysBeforeTheEndOfTheData) {
  TranslatedData data = translateDataText("%A set[2] < \n0 1 \n>\n", {"A"});
  ASSERT_EQ(data.arcs.at("A"), (ArcList{{"0", "1"}}));
  std::vector<Message> messages;
  Directives directives;
  directives.arcSets.push_back({"A", "OUT", "IN", "m.modra:3"});
  addArcSets(directives, data, messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(data.mathProg, "set A :=\n (0,1)\n;\nset OUT[0] := 1;\nset IN[1] := 0;\nend;\n");
}

TEST(ArcSetsTest, ASetThatIsNoSetOfArcsIsAnErrorAtTheDirective) {
  // One part, four parts, a set of another name and empty data: in each case A has no arcs to
  // offer.
  for (const char* text : {"%A set < \n0 \n>\n", "%A set[4] < \n0 1 2 3 \n>\n", "%B set[2] < \n0 1 \n>\n", ""}) {
    TranslatedData data = translateDataText(text, {"A"});
    std::vector<Message> messages;
    Directives directives;
    directives.arcSets.push_back({"A", "OUT", "IN", "m.modra:3"});
    addArcSets(directives, data, messages);
    // Must stop the test on any other count, as the lines below read messages[0].
    ASSERT_EQ(messages.size(), 1u) << text;
    EXPECT_EQ(messages[0].type, "error");
    EXPECT_EQ(messages[0].location, "m.modra:3");
    EXPECT_EQ(messages[0].description, "#@arc-sets: A is no set of pairs or triples in the data");
  }
}

}  // namespace
}  // namespace modra
