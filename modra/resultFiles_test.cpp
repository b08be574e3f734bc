/*
 * Pins the exact text of both result files, with tabs, attribute order and number forms, because
 * the client reads them in a fixed line layout. Further tests cover the parts that disappear when
 * there are no messages or no solution, and the treatment of line breaks and special characters.
 * The tests work on strings alone and write no file.
 */
#include "modra/resultFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace modra {
namespace {

TEST(ResultFilesTest, MessagesFileLayout) {
  // The description holds all four characters that an attribute value must escape: the quote, &, <
  // and >.
  MessagesFile f{"m.modra",
                 "error",
                 "Modra finished with errors",
                 "modra 1",
                 {errorMessage("model", "m.modra:5", "syntax error in \"x\" & <y>")}};
  EXPECT_EQ(messagesText(f),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<ModraMessages version=\"1.1\">\n"
            "\t<general>\n"
            "\t\t<instanceName>m.modra</instanceName>\n"
            "\t\t<generalStatus>error</generalStatus>\n"
            "\t\t<message>Modra finished with errors</message>\n"
            "\t\t<modraVersion>modra 1</modraVersion>\n"
            "\t</general>\n"
            "\t<messages numberOfMessages=\"1\">\n"
            "\t\t<message type=\"error\" module=\"model\" location=\"m.modra:5\" "
            "description=\"syntax error in &quot;x&quot; &amp; &lt;y&gt;\"/>\n"
            "\t</messages>\n"
            "</ModraMessages>\n");
}

TEST(ResultFilesTest, MessagesFileWithoutMessagesHasNoSection) {
  MessagesFile f{"m.modra", "normal", "ok", "1", {}};
  // The search needs the plural: the general section has a <message> element of its own, which
  // "<messages" does not match.
  EXPECT_EQ(messagesText(f).find("<messages"), std::string::npos);
}

TEST(ResultFilesTest, SolutionFileLayout) {
  SolutionFile f;
  f.instanceName = "t.modra";
  f.nrOfVariables = 2;
  f.nrOfConstraints = 1;
  f.objectiveName = "cost";
  f.objectiveSense = "minimize";
  f.solverName = "CLP";
  f.solverMsg = "Optimal solution found";
  f.varDisplayOptions = "all";
  f.conDisplayOptions = "all";
  // The three elements cover the forms of a marginal: 0.0 is a real value and is written "0.0",
  // while an absent one and a NaN both become "-". The infinite bounds must come out as "inf" and
  // "-inf", and whole numbers keep a decimal, so 3 is written "3.0".
  f.solution = SolutionEntry{"optimal",
                             12.5,
                             {{0, "x[1,New York]", 'C', 2.5, 0, std::numeric_limits<double>::infinity(), 0.0},
                              {1, "y[a&b]", 'B', 1, 0, 1, {}}},
                             {{0, "supplies[1]", 'L', 3, -std::numeric_limits<double>::infinity(), 4, std::nan("")}}};
  EXPECT_EQ(solutionText(f),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<ModraSolutions version=\"1.1\">\n"
            "\t<general>\n"
            "\t\t<instanceName>t.modra</instanceName>\n"
            "\t\t<nrOfVariables>2</nrOfVariables>\n"
            "\t\t<nrOfConstraints>1</nrOfConstraints>\n"
            "\t\t<objectiveName>cost</objectiveName>\n"
            "\t\t<objectiveSense>minimize</objectiveSense>\n"
            "\t\t<nrOfSolutions>1</nrOfSolutions>\n"
            "\t\t<solverName>CLP</solverName>\n"
            "\t\t<solverMsg>Optimal solution found</solverMsg>\n"
            "\t\t<variablesDisplayOptions>all</variablesDisplayOptions>\n"
            "\t\t<constraintsDisplayOptions>all</constraintsDisplayOptions>\n"
            "\t</general>\n"
            "\t<solution idx=\"0\" status=\"optimal\" value=\"12.5\">\n"
            "\t\t<variable idx=\"0\" name=\"x[1,New York]\" type=\"C\" activity=\"2.5\" lowerBound=\"0.0\" "
            "upperBound=\"inf\" marginal=\"0.0\"/>\n"
            "\t\t<variable idx=\"1\" name=\"y[a&amp;b]\" type=\"B\" activity=\"1.0\" lowerBound=\"0.0\" "
            "upperBound=\"1.0\" marginal=\"-\"/>\n"
            "\t\t<constraint idx=\"0\" name=\"supplies[1]\" type=\"L\" activity=\"3.0\" lowerBound=\"-inf\" "
            "upperBound=\"4.0\" marginal=\"-\"/>\n"
            "\t</solution>\n"
            "</ModraSolutions>\n");
}

TEST(ResultFilesTest, NoSolutionMeansNrOfSolutionsZeroAndNoSolutionBlock) {
  // The solution member stays empty, which alone decides the count 0 and the missing block; the
  // message of the solver is still written.
  SolutionFile f;
  f.solverMsg = "Problem is infeasible";
  std::string text = solutionText(f);
  EXPECT_NE(text.find("<nrOfSolutions>0</nrOfSolutions>"), std::string::npos);
  EXPECT_EQ(text.find("<solution "), std::string::npos);
}

TEST(ResultFilesTest, TextsHoldNoLineBreaks) {
  // The literal is split after \x1c because a hex escape takes in every hex digit that follows,
  // and the f would become part of it. CR LF gives two blanks between b and c, while the
  // multi-byte separators before g, h and i give one each.
  EXPECT_EQ(escapeText("a\nb\r\nc\vd\fe\x1c"
                       "f\xc2\x85g\xe2\x80\xa8h\xe2\x80\xa9i"),
            "a b  c d e f g h i");
  // Quotes stay as they are in element text and are replaced only in attribute values, as the next
  // check shows.
  EXPECT_EQ(escapeText("\"q\" <&>"), "\"q\" &lt;&amp;&gt;");
  EXPECT_EQ(escapeAttribute("\"q\""), "&quot;q&quot;");
  // other UTF-8 text stays as it is
  EXPECT_EQ(escapeText("Zürich \xe2\x80\x93 Köln"), "Zürich \xe2\x80\x93 Köln");
}

}  // namespace
}  // namespace modra
