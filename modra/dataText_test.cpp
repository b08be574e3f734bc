/*
 * Feeds small data texts to translateDataText and compares the MathProg it returns line by line,
 * then checks how valueMatches compares a parsed value with a written one. The helper below cuts
 * the translation into lines, so a test can name one line by its index or compare the whole list
 * at once. Comparing whole lists also checks that each input line yields one output line, which
 * error messages rely on for their line numbers. Refused inputs are checked by the line their
 * DataTextError carries, not by its wording.
 */
#include "modra/dataText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace modra {
namespace {

// getline drops the line feeds and gives no extra element after a final one, so a translation
// ending in "end;\n" ends the list with "end;".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The data text of the client's worked example (sets, range, tuple set, scalar,
// dense arrays by rows and flat, sparse array with default).
const char* kExample =
    "%I set < \n1 \n2 \n3 \n>\n"
    "%J set < 1..2 >\n"
    "%A set[2] < \n1 \"x\" \n3 \"y\" \n>\n"
    "%b < 10 >\n"
    "%c[I,J]  <\n1 2.5 \n3 4 \n5 6 \n>\n"
    "%e[A]  <\n4\n5\n>\n"
    "%d[I,J]  = 0  indices <\n1 2 5\n3 1 7.5\n>\n";

TEST(DataTextTest, TranslatesTheClientsBlocksLineForLine) {
  TranslatedData data = translateDataText(kExample);
  std::vector<std::string> expected = {"set I :=",
                                       " 1",
                                       " 2",
                                       " 3",
                                       ";",
                                       "set J := 1 2;",
                                       "set A :=",
                                       " (1,\"x\")",
                                       " (3,\"y\")",
                                       ";",
                                       "param b := 10;",
                                       "param c :=",
                                       " 1 1 1 1 2 2.5",
                                       " 2 1 3 2 2 4",
                                       " 3 1 5 3 2 6",
                                       ";",
                                       "param e :=",
                                       " 1 \"x\" 4",
                                       " 3 \"y\" 5",
                                       ";",
                                       "param d default 0 :=",
                                       " 1 2 5",
                                       " 3 1 7.5",
                                       ";",
                                       "end;"};
  // The 24 input lines give 24 output lines, and "end;" is the 25th.
  EXPECT_EQ(lines(data.mathProg), expected);
  ASSERT_EQ(data.scalars.count("b"), 1u);
  // The scalar is kept apart from the MathProg text as a number, which is what valueMatches needs
  // later.
  EXPECT_EQ(data.scalars.at("b").number, 10);
}

// A range is first..last or first(step)last. The last value belongs to the set only if a step
// lands on it: 10(-2)0 reaches 0, while 1(3)8 stops at 7 because 10 would pass 8. A range whose
// end lies before its start is an empty set, not an error.
TEST(DataTextTest, ExpandsRanges) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"%S set < -3..2 >\n", "set S := -3 -2 -1 0 1 2;"},
      {"%S set < 10(-2)0 >\n", "set S := 10 8 6 4 2 0;"},
      {"%S set < 1(3)8 >\n", "set S := 1 4 7;"},
      {"%S set < 5..4 >\n", "set S :=;"},
  };
  for (const Case& c : cases) EXPECT_EQ(lines(translateDataText(c.text).mathProg)[0], c.expected) << c.text;
}

// Numbers keep their spelling (3.0 does not become 3). True and False turn into 1 and 0, and the
// infinities into the reals of kDataInfinity. Texts keep their double quotes, and a single quote
// inside one needs no escape.
TEST(DataTextTest, MapsValues) {
  struct Case {
    const char* value;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"True", "1"},      {"False", "0"}, {"inf", "1e308"}, {"-inf", "-1e308"},     {"1e-05", "1e-05"},
      {"1e+16", "1e+16"}, {"3.0", "3.0"}, {"-7", "-7"},     {"\"a b\"", "\"a b\""}, {"\"it's\"", "\"it's\""},
  };
  for (const Case& c : cases) {
    std::string text = std::string("%p < ") + c.value + " >\n";
    EXPECT_EQ(lines(translateDataText(text).mathProg)[0], std::string("param p := ") + c.expected + ";") << c.value;
  }
}

// The number 1 and the text "1" are two different elements of K. Their quotes are what separates
// them, so the translation must not strip them.
TEST(DataTextTest, TextIndicesKeepBlanksAndStayApartFromNumbers) {
  TranslatedData data = translateDataText("%K set < \n\"New York\" \n1 \n\"1\" \n>\n");
  EXPECT_EQ(lines(data.mathProg)[1], " \"New York\"");
  EXPECT_EQ(lines(data.mathProg)[3], " \"1\"");
}

// A block without elements still yields its opening line and its ";", two lines for two, so the
// lines after it keep their numbers.
TEST(DataTextTest, EmptyBlocks) {
  TranslatedData data = translateDataText("%I set < \n>\n%c[I]  <\n>\n%d[I]  = 0  indices <\n>\n");
  std::vector<std::string> expected = {"set I :=", ";", "param c :=", ";", "param d default 0 :=", ";", "end;"};
  EXPECT_EQ(lines(data.mathProg), expected);
}

TEST(DataTextTest, RefusesWhatCouldInjectDataSyntaxOrIsNoValue) {
  struct Case {
    const char* text;
    int line;
  };
  const std::vector<Case> cases = {
      {"%I set < \n\"a\"b\" \n>\n", 2},               // a text holding a double quote
      {"%I set < \n\"a \n>\n", 2},                    // a text holding a line feed
      {"%p < nan >\n", 1},                            // NaN
      {"%p < None >\n", 1},                           // no value
      {"%I set < \n2.5 \n>\n", 2},                    // fractional index
      {"%I set < \n1 \n", 1},                         // block not closed
      {"%A set[2] < \n1 \n>\n", 2},                   // tuple with a part missing
      {"%c[X]  <\n1\n>\n", 1},                        // set not in the data
      {"%I set < \n1 \n>\n%c[I]  <\n1\n2\n>\n", 6},   // more values than elements
      {"%I set < \n1 \n2 \n>\n%c[I]  <\n1\n>\n", 7},  // fewer values
      {"I set < 1..2 >\n", 1},                        // no '%'
      {"%S set < 1(0)5 >\n", 1},                      // step 0
      {"%p < 1 ; set X := 2 >\n", 1},                 // MathProg syntax in a scalar
      {"%p;set < 1 >\n", 1},                          // ... or in a name
  };
  for (const Case& c : cases) {
    try {
      translateDataText(c.text);
      // Reached when nothing was thrown. The failure is recorded without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DataTextError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text << ": " << e.what();
    }
  }
}

// isText decides the comparison. Numbers compare by value, so "1" equals "1.0" and True equals
// "1". Texts compare by their characters, so the 0 in the number field of "max" does not make it
// equal "0".
TEST(DataTextTest, ValueMatchesComparesNumbersByValue) {
  DataValue one{false, "1", 1.0};
  EXPECT_TRUE(valueMatches(one, "1"));
  EXPECT_TRUE(valueMatches(one, "1.0"));
  EXPECT_FALSE(valueMatches(one, "0"));
  DataValue yes{false, "True", 1.0};
  EXPECT_TRUE(valueMatches(yes, "1"));
  DataValue text{true, "max", 0};
  EXPECT_TRUE(valueMatches(text, "max"));
  EXPECT_FALSE(valueMatches(text, "0"));
}

}  // namespace
}  // namespace modra
