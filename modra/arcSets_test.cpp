#include "modra/arcSets.h"

#include <gtest/gtest.h>

namespace modra {
namespace {

TEST(ArcSetsTest, GroupsHeadsByTailAndTailsByHeadInTheOrderOfThePairs) {
  const ArcSets directive{"A", "OUT", "IN", "m.modra:3"};
  const PairList pairs{{"0", "1"}, {"2", "0"}, {"0", "2"}, {"\"x\"", "1"}};
  EXPECT_EQ(arcSetsData(directive, pairs),
            "set OUT[0] := 1 2;\n"
            "set OUT[2] := 0;\n"
            "set OUT[\"x\"] := 1;\n"
            "set IN[1] := 0 \"x\";\n"
            "set IN[0] := 2;\n"
            "set IN[2] := 0;\n");
  EXPECT_EQ(arcSetsData(directive, {}), "");
}

TEST(ArcSetsTest, AddsTheArraysBeforeTheEndOfTheData) {
  TranslatedData data = translateDataText("%A set[2] < \n0 1 \n>\n", {"A"});
  ASSERT_EQ(data.pairs.at("A"), (PairList{{"0", "1"}}));
  std::vector<Message> messages;
  Directives directives;
  directives.arcSets.push_back({"A", "OUT", "IN", "m.modra:3"});
  addArcSets(directives, data, messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(data.mathProg, "set A :=\n (0,1)\n;\nset OUT[0] := 1;\nset IN[1] := 0;\nend;\n");
}

TEST(ArcSetsTest, ASetThatIsNoSetOfPairsIsAnErrorAtTheDirective) {
  for (const char* text : {"%A set < \n0 \n>\n", "%B set[2] < \n0 1 \n>\n", ""}) {
    TranslatedData data = translateDataText(text, {"A"});
    std::vector<Message> messages;
    Directives directives;
    directives.arcSets.push_back({"A", "OUT", "IN", "m.modra:3"});
    addArcSets(directives, data, messages);
    ASSERT_EQ(messages.size(), 1u) << text;
    EXPECT_EQ(messages[0].type, "error");
    EXPECT_EQ(messages[0].location, "m.modra:3");
    EXPECT_EQ(messages[0].description, "#@arc-sets: A is no set of pairs in the data");
  }
}

}  // namespace
}  // namespace modra
