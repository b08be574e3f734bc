/*
 * Runs short model texts through readDirectives and hand-made scalars through applyDirectives,
 * checking both the result and the messages. Most tests reuse one message list over several calls,
 * so a check that it is empty or has a given size covers the calls made up to there. makeInteger
 * is tested on a Problem built by hand, without GLPK. Scalars are written as {isText, text,
 * number}, the order of the fields of DataValue.
 */
#include "modra/directives.h"

#include <gtest/gtest.h>

namespace modra {
namespace {

// The first line is plain model text, so the sense directive is at m.modra:2, which shows that
// lines without a directive are counted too. The last line has "#@display z" in the middle of an
// ordinary comment; z must not appear among the names.
TEST(DirectivesTest, ReadsTheDirectives) {
  std::vector<Message> messages;
  Directives d = readDirectives(
      "param goal;\n"
      "  #@sense-param goal 0=minimize 1=maximize\n"
      "#@relax-when isRelaxed=1\n"
      "#@display x y nonzero\n"
      "#@display supplies\n"
      "#@arc-sets A OUT IN\n"
      "#@primal-simplex\n"
      "#@integer-when isSingleSource=1 x u\n"
      "# an ordinary comment #@display z\n",
      "m.modra", messages);
  EXPECT_TRUE(messages.empty());
  ASSERT_TRUE(d.senseParam);
  EXPECT_EQ(d.senseParam->param, "goal");
  ASSERT_EQ(d.senseParam->choices.size(), 2u);
  EXPECT_EQ(d.senseParam->choices[1], (std::pair<std::string, bool>{"1", true}));
  EXPECT_EQ(d.senseParam->location, "m.modra:2");
  ASSERT_TRUE(d.relaxWhen);
  EXPECT_EQ(d.relaxWhen->param, "isRelaxed");
  EXPECT_EQ(d.relaxWhen->value, "1");
  // Two display directives fill one map, each giving its own mark to its own names.
  std::map<std::string, bool> display{{"x", true}, {"y", true}, {"supplies", false}};
  EXPECT_EQ(d.display, display);
  ASSERT_EQ(d.arcSets.size(), 1u);
  EXPECT_EQ(d.arcSets[0].arcs, "A");
  EXPECT_EQ(d.arcSets[0].out, "OUT");
  EXPECT_EQ(d.arcSets[0].in, "IN");
  EXPECT_EQ(d.arcSets[0].location, "m.modra:6");
  EXPECT_TRUE(d.primalSimplex);
  ASSERT_EQ(d.integerWhen.size(), 1u);
  EXPECT_EQ(d.integerWhen[0].param, "isSingleSource");
  EXPECT_EQ(d.integerWhen[0].value, "1");
  EXPECT_EQ(d.integerWhen[0].names, (std::vector<std::string>{"x", "u"}));
  EXPECT_EQ(d.integerWhen[0].location, "m.modra:8");
  // The flag is false unless the directive is in the text.
  EXPECT_FALSE(readDirectives("#@arc-sets A OUT IN\n", "m.modra", messages).primalSimplex);
}

// Each text holds one directive on its second line and must give exactly one message, also where
// two checks could object. "#@cuts-off twoMir when a" fails at the condition and is dropped there;
// "#@cuts-off when a=1" loses its condition first and then has no name left.
TEST(DirectivesTest, FaultyDirectivesAreErrorsUnknownOnesWarnings) {
  struct Case {
    const char* line;
    const char* type;
  };
  const std::vector<Case> cases = {
      {"#@sense-param goal", "error"},     {"#@sense-param goal 1=biggest", "error"},
      {"#@relax-when isRelaxed", "error"}, {"#@relax-when a=1 b=2", "error"},
      {"#@display nonzero", "error"},      {"#@arc-sets A OUT", "error"},
      {"#@primal-simplex now", "error"},   {"#@solve-faster", "warning"},
      {"#@integer-when x", "error"},       {"#@integer-when single=1", "error"},
      {"#@cuts-off", "error"},             {"#@cuts-off gomoryCuts", "error"},
      {"#@cuts-off when a=1", "error"},    {"#@cuts-off twoMir when a", "error"},
  };
  for (const Case& c : cases) {
    std::vector<Message> messages;
    readDirectives(std::string("var x;\n") + c.line + "\n", "m.modra", messages);
    // ASSERT leaves the test here, because the checks below read messages[0].
    ASSERT_EQ(messages.size(), 1u) << c.line;
    EXPECT_EQ(messages[0].type, c.type) << c.line;
    EXPECT_EQ(messages[0].location, "m.modra:2");
  }
}

TEST(DirectivesTest, DataChoosesSenseAndRelaxation) {
  std::vector<Message> messages;
  Directives d = readDirectives("#@sense-param goal 0=minimize 1=maximize\n#@relax-when isRelaxed=1\n", "m", messages);
  // The data text's True arrives as the number 1, so it matches the 1 of "isRelaxed=1".
  std::map<std::string, DataValue> scalars{{"goal", {false, "1", 1}}, {"isRelaxed", {false, "True", 1}}};
  DirectiveChoice choice = applyDirectives(d, scalars, messages);
  EXPECT_EQ(choice.maximize, true);
  EXPECT_TRUE(choice.relax);
  // "0.0" must choose the sense written as 0, since numbers are compared by value.
  scalars = {{"goal", {false, "0.0", 0}}, {"isRelaxed", {false, "0", 0}}};
  choice = applyDirectives(d, scalars, messages);
  // An unset optional does not equal false, so this passes only if minimize was really chosen.
  EXPECT_EQ(choice.maximize, false);
  EXPECT_FALSE(choice.relax);
  EXPECT_TRUE(messages.empty());
}

// One condition compares numbers and the other texts: 1.0 meets "single=1", and "yes" meets
// "whole=yes" while "no" does not. A parameter with another value is silent; only a missing one
// warns.
TEST(DirectivesTest, IntegerWhenTurnsTheChosenColumnsIntoIntegers) {
  std::vector<Message> messages;
  Directives d = readDirectives("#@integer-when single=1 x\n#@integer-when whole=yes n\n", "m", messages);
  EXPECT_EQ(applyDirectives(d, {{"single", {false, "1", 1}}, {"whole", {true, "no", 0}}}, messages).integer,
            (std::set<std::string>{"x"}));
  EXPECT_EQ(applyDirectives(d, {{"single", {false, "1.0", 1}}, {"whole", {true, "yes", 0}}}, messages).integer,
            (std::set<std::string>{"x", "n"}));
  EXPECT_TRUE(messages.empty());
  // single is present but 0, so it adds nothing and gives no message. The one warning counted
  // below therefore comes from whole.
  EXPECT_TRUE(applyDirectives(d, {{"single", {false, "0", 0}}}, messages).integer.empty());
  ASSERT_EQ(messages.size(), 1u);  // whole has no value
  EXPECT_EQ(messages[0].type, "warning");

  Problem p;
  // within 0 and 1 (also when held at 0): binary; wider: integer; other names and kinds stay
  p.columns = {{"x[1,1]", 'C', 0, 1, 0}, {"x[1,2]", 'C', 0, 0, 0}, {"x[2,1]", 'C', 0, 4, 0},
               {"x", 'C', -1, 1, 0},     {"xy[1]", 'C', 0, 1, 0},  {"y[1]", 'B', 0, 1, 0}};
  makeInteger({"x", "y"}, p);
  // One letter per column, in order: x[1,1] and x[1,2] turn 'B', x[2,1] with upper bound 4 and x
  // with lower bound -1 turn 'I', xy[1] is another variable and stays 'C', and y[1] was 'B'
  // already.
  std::string types;
  for (const Column& c : p.columns) types += c.type;
  EXPECT_EQ(types, "BBIICB");
}

// The cut generators of #@cuts-off, always or for the data of its condition.
TEST(DirectivesTest, CutsOffNamesTheGeneratorsForTheirData) {
  // The same parameter with the value that meets the condition and with one that does not.
  const std::map<std::string, DataValue> oneWay{{"oneWay", {false, "1", 1}}}, twoWay{{"oneWay", {false, "0", 0}}};
  const struct {
    const char* directive;
    std::map<std::string, DataValue> scalars;
    std::vector<std::string> off;
    std::size_t warnings;
  } cases[] = {
      {"#@cuts-off gomory twoMir zeroHalf\n", {}, {"gomory", "twoMir", "zeroHalf"}, 0},
      {"#@cuts-off gomory when oneWay=1\n", oneWay, {"gomory"}, 0},
      {"#@cuts-off gomory when oneWay=1\n", twoWay, {}, 0},
      {"#@cuts-off gomory when oneWay=1\n", {}, {}, 1},  // no value: the cuts stay
  };
  for (const auto& c : cases) {
    std::vector<Message> messages;
    const Directives d = readDirectives(c.directive, "m.modra", messages);
    // Reading must give no message, so that the count after applyDirectives holds the warnings of
    // that call alone.
    ASSERT_TRUE(messages.empty()) << c.directive;
    ASSERT_TRUE(d.cutsOff) << c.directive;
    EXPECT_EQ(d.cutsOff->location, "m.modra:1");
    EXPECT_EQ(applyDirectives(d, c.scalars, messages).cutsOff, c.off) << c.directive;
    EXPECT_EQ(messages.size(), c.warnings) << c.directive;
  }
  // Each directive is valid on its own; the second is reported because one is already stored.
  std::vector<Message> messages;
  readDirectives("#@cuts-off gomory\n#@cuts-off twoMir\n", "m.modra", messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].description, "#@cuts-off given twice");
}

// The goal value 7 is in the data but fits no choice, and isRelaxed has no value at all. Each
// gives one warning, not an error, and neither changes the model.
TEST(DirectivesTest, MissingOrUnmatchedValuesKeepTheModelAndWarn) {
  std::vector<Message> messages;
  Directives d = readDirectives("#@sense-param goal 0=minimize\n#@relax-when isRelaxed=1\n", "m", messages);
  DirectiveChoice choice = applyDirectives(d, {{"goal", {false, "7", 7}}}, messages);
  // Tests that no sense is set, which differs from minimize: the caller is to keep the model's own
  // sense.
  EXPECT_FALSE(choice.maximize);
  EXPECT_FALSE(choice.relax);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].type, "warning");
  EXPECT_EQ(messages[1].type, "warning");
}

}  // namespace
}  // namespace modra
