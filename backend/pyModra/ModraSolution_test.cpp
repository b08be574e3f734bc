/*
 * Feeds solution files and inline texts to ModraSolutions and checks what its line-by-line reader
 * keeps, rounds, notes or refuses. Most inputs are put together from a two-line header, a solution
 * element and generated variable lines, so the line numbers in expected messages can be counted
 * from the text. Three outcomes are kept apart: a ModraException for an unusable source, a
 * ConversionError for a field that is no number, and a misfit note for a value that is readable
 * but contradicts its own variable line.
 */
#include "pyModra/ModraSolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pyModra/ModraException.h"
#include "pyModra/testSupport.h"

namespace pyModra {
namespace {

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ModraSolutions version=\"1.0\">\n";

// The bounds are fixed at 0 and 1, so an activity such as 1.5 or -0.5 lies outside them. The
// arguments go in unescaped, which lets a test pass malformed fields such as an empty marginal.
std::string variable(const std::string& name, const std::string& type, const std::string& activity,
                     const std::string& marginal = "0") {
  return "<variable idx=\"0\" name=\"" + name + "\" type=\"" + type + "\" activity=\"" + activity +
         "\" lowerBound=\"0\" upperBound=\"1\" marginal=\"" + marginal + "\"/>";
}

using testing::refusal;

TEST(ModraSolutions, NewObjectsHoldTheirDefaults) {
  ModraSolElement e;
  EXPECT_EQ(e.idx(), 0);
  EXPECT_EQ(e.name(), "");
  EXPECT_EQ(e.activity(), 0);
  EXPECT_EQ(e.marginal(), 0);
  ModraSolution s;
  EXPECT_EQ(s.value(), 0);
  EXPECT_TRUE(s.variables().empty());
  // The constructor does not fail on a path that does not exist; a missing file shows up when
  // readSolution is called.
  ModraSolutions none("/no/such/file.msol");
  EXPECT_EQ(none.nrOfSolutions(), 0);
  EXPECT_EQ(none.solverMessage(), "");
  EXPECT_FALSE(none.isIntegerProgram());
  // Asking for the first solution of an empty list throws, so callers need to know that there is
  // one.
  EXPECT_THROW(none.solution(), std::out_of_range);
}

TEST(ModraSolutions, GoldenFileWithThreeSolutions) {
  const std::string path = (testing::testdata() / "three_solutions.msol").string();
  ModraSolutions solutions(path);
  solutions.readSolution();
  EXPECT_EQ(solutions.nrOfVariables(), 4);
  EXPECT_EQ(solutions.nrOfConstraints(), 2);
  EXPECT_EQ(solutions.objectiveName(), "cost & penalty");
  EXPECT_EQ(solutions.objectiveSense(), "minimize");
  EXPECT_EQ(solutions.nrOfSolutions(), 3);
  EXPECT_EQ(solutions.solver(), "highs");
  EXPECT_EQ(solutions.solverMessage(), "optimal");
  EXPECT_EQ(solutions.varDisplayOptions(), "all");
  EXPECT_EQ(solutions.conDisplayOptions(), "nonzero");
  EXPECT_TRUE(solutions.isIntegerProgram());
  EXPECT_EQ(solutions.solFileContent(), testing::readFile(path));
  ASSERT_EQ(solutions.solutions().size(), 3u);
  const ModraSolution& first = *solutions.solution();
  EXPECT_EQ(first.status(), "optimal &amp; proven");  // status texts are kept as written
  EXPECT_EQ(first.value(), 12.5);
  ASSERT_EQ(first.variables().size(), 4u);
  ASSERT_EQ(first.constraints().size(), 2u);

  const auto& v = first.variables();
  EXPECT_EQ(v[0]->name(), "x[1,2]");
  // The number and its JSON kind are both checked: the activity of an integer variable is stored
  // as an integer, while that of a real variable or a constraint stays a float.
  EXPECT_EQ(v[0]->activityValue(), base::Json(1));
  EXPECT_TRUE(v[0]->activityValue().is_number_integer());
  // NaN is not equal even to itself, so an equality check could not be used here.
  EXPECT_TRUE(std::isnan(v[0]->marginal()));
  EXPECT_EQ(v[1]->activityValue(), base::Json(2));  // the solver's 2.0000001
  EXPECT_TRUE(std::isnan(v[1]->marginal()));
  EXPECT_EQ(v[2]->activityValue(), base::Json(4));  // the solver's 3.9999999
  EXPECT_EQ(v[2]->lowerBound(), -INFINITY);
  EXPECT_EQ(v[2]->upperBound(), INFINITY);
  EXPECT_TRUE(v[3]->activityValue().is_number_float());
  EXPECT_EQ(v[3]->activity(), 2.5);
  EXPECT_EQ(v[3]->upperBound(), INFINITY);
  EXPECT_EQ(v[3]->marginal(), 0.001);

  const auto& c = first.constraints();
  EXPECT_TRUE(c[0]->activityValue().is_number_float());  // a constraint of type I stays real
  EXPECT_EQ(c[0]->activity(), 4.5);
  EXPECT_EQ(c[0]->lowerBound(), -INFINITY);
  EXPECT_EQ(c[0]->marginal(), -0.5);
  EXPECT_EQ(c[1]->name(), "w[1,a&b]");

  const ModraSolution& second = *solutions.solutions()[1];
  EXPECT_EQ(second.idx(), 1);
  ASSERT_EQ(second.variables().size(), 1u);
  EXPECT_TRUE(second.variables()[0]->activityValue().is_number_float());  // lower-case i is no integer type
  EXPECT_EQ(solutions.solutions()[2]->value(), 1e20);
  EXPECT_TRUE(solutions.solutions()[2]->variables().empty());
}

TEST(ModraSolutions, RoundingOfIntegerActivities) {
  // Halves go to the even neighbour: 0.5 gives 0 and 2.5 gives 2, but 1.5 gives 2 and 3.5 gives 4.
  // Rounding halves away from zero would turn 2.5 into 3. Several of these values lie outside the
  // bounds 0 and 1 and are read all the same.
  const struct {
    const char* activity;
    std::int64_t value;
  } cases[] = {{"0.5", 0}, {"1.5", 2}, {"2.5", 2}, {"-0.5", 0}, {"-0.4", 0}, {"3.5", 4}, {"-1.5", -2}};
  for (const auto& c : cases) {
    ModraSolutions s;
    s.readSolution(kHead + "<solution idx=\"0\" status=\"s\" value=\"0\">\n" + variable("n", "I", c.activity) +
                   "\n</solution>\n");
    EXPECT_EQ(s.solution()->variables()[0]->activityValue(), base::Json(c.value)) << c.activity;
  }
}

// The reader still reads such values as the file gives them (rounded for "I"
// and "B"); it notes the first variable whose value its own line rules out,
// which a run refuses. Constraints and solver noise pass.
TEST(ModraSolutions, ValuesThatAVariablesOwnLineRulesOutAreNoted) {
  const std::string constraintNan =
      R"(<constraint idx="0" name="c" type="I" activity="nan" lowerBound="0" upperBound="1" marginal="-"/>)";
  const struct {
    std::string lines;
    std::optional<std::string> misfit;
  } cases[] = {
      {variable("x[1]", "C", "nan"), "line 4: the variable x[1] has no finite value: nan"},
      {variable("x[1]", "C", "-inf"), "line 4: the variable x[1] has no finite value: -inf"},
      {variable("x[1]", "C", "-0.5"), "line 4: the variable x[1] has the value -0.5, below its lower bound 0.0"},
      {variable("x[1]", "C", "1.5"), "line 4: the variable x[1] has the value 1.5, above its upper bound 1.0"},
      {variable("y[2]", "B", "0.7"), "line 4: the variable y[2] of type B has the value 0.7, which is no whole number"},
      {variable("a", "C", "0.5") + "\n" + variable("n", "I", "0.5") + "\n" + variable("b", "C", "2"),
       "line 5: the variable n of type I has the value 0.5, which is no whole number"},
      {variable("x[1]", "C", "-1e-9") + "\n" + variable("y", "B", "0.9999999") + "\n" + variable("z", "I", "1e-7"),
       std::nullopt},
      {variable("x[1]", "i", "0.5") + "\n" + constraintNan, std::nullopt},
  };
  for (const auto& c : cases) {
    ModraSolutions s;
    s.readSolution(kHead + "<solution idx=\"0\" status=\"s\" value=\"0\">\n" + c.lines + "\n</solution>\n");
    // A misfit does not cost the solution: it is still closed and listed, and the note hangs on
    // it.
    ASSERT_EQ(s.solutions().size(), 1u) << c.lines;
    const auto& misfit = s.solution()->misfit();
    EXPECT_EQ(misfit.value_or("(none)"), c.misfit ? "ModraSolution string, " + *c.misfit : "(none)") << c.lines;
  }
}

TEST(ModraSolutions, LinesAreReadInTheirSectionsOnly) {
  ModraSolutions s;
  // The reader takes one thing from a line. An opening or closing tag that shares its line with an
  // element therefore makes one of the two go unnoticed, and the text below plays through both
  // cases.
  s.readSolution(kHead + variable("before", "C", "1") +
                 "\n"                                               // before any solution
                 "<nrOfVariables>9</nrOfVariables>\n"               // outside the general section
                 "<general><nrOfConstraints>5</nrOfConstraints>\n"  // lost with the opening tag
                 "  <objectiveName>a<b</objectiveName>\n"           // holds "<"
                 "  <instanceName>x</instanceName>\n"
                 "  <objectiveSense>max</objectiveSense></general>\n"  // lost with the closing tag
                 "</general>\n"
                 "<solution idx=\"0\" status=\"s\" value=\"1\">\n" +
                 variable("a", "C", "1") +
                 "</solution>\n"                                      // element and closing tag on one line
                 "<solution idx=\"1\" status=\"t\" value=\"2\">\n" +  // swallowed by the open solution
                 variable("b", "C", "2") +
                 "\n"
                 "</solution>\n" +
                 variable("after", "C", "3") +
                 "\n"
                 "<solution idx=\"2\" status=\"u\" value=\"3\">\n" +
                 variable("open", "C", "1") + "\n");
  EXPECT_EQ(s.nrOfVariables(), 0);
  EXPECT_EQ(s.nrOfConstraints(), 0);
  EXPECT_EQ(s.objectiveName(), "");
  EXPECT_EQ(s.objectiveSense(), "");
  // The closing tag behind variable a is not seen, so the first solution stays open across the tag
  // with idx 1 and ends at the next line holding just the closing tag.
  ASSERT_EQ(s.solutions().size(), 1u);  // the still open third solution is dropped
  const auto& vars = s.solution()->variables();
  // Both variables land in that one solution; those before and after it belong to none and are
  // ignored.
  ASSERT_EQ(vars.size(), 2u);
  EXPECT_EQ(vars[0]->name(), "a");
  EXPECT_EQ(vars[1]->name(), "b");
}

TEST(ModraSolutions, AnnouncedCountIsNotTheListLength) {
  ModraSolutions s;
  s.readSolution(kHead +
                 "<general>\n<nrOfSolutions>2</nrOfSolutions>\n</general>\n"
                 "<solution idx=\"0\" status=\"s\" value=\"1\">\n</solution>\n");
  // The count is taken from the general section and is not corrected by the solutions found. Code
  // that indexes the list must go by its size instead.
  EXPECT_EQ(s.nrOfSolutions(), 2);
  EXPECT_EQ(s.solutions().size(), 1u);
}

TEST(ModraSolutions, HeaderFailuresAndMissingFiles) {
  // The root element has to stand on the second line: on the line of the declaration the text is
  // refused as no XML, and behind a comment line as the wrong file type.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "ERROR: No solution found"},
      {"<?xml version=\"1.0\"?><ModraSolutions/>", "ERROR: ModraSolution string - is not a XML file!"},
      {"<?xml version=\"1.0\"?>\n<!-- c -->\n<ModraSolutions>\n",
       "ERROR: Cant't read ModraSolution string - wrong file type!"},
  };
  for (const auto& c : cases) {
    ModraSolutions s;
    EXPECT_EQ(refusal([&] { s.readSolution(c.text); }), c.message);
  }
  ModraSolutions header;
  // A header with nothing after it is accepted and leaves an empty list.
  header.readSolution(kHead);
  EXPECT_TRUE(header.solutions().empty());

  testing::TempDir dir;
  ModraSolutions missing((dir / "none.msol").string());
  // When a path was given to the constructor, the text passed here does not serve as a substitute
  // for the missing file.
  EXPECT_EQ(refusal([&] { missing.readSolution(kHead); }), "ERROR: No solution found");  // the file wins
  ModraSolutions folder(dir.path().string());
  EXPECT_EQ(refusal([&] { folder.readSolution(); }), "ERROR: No solution found");
  // An empty file is refused as no XML, whereas an empty text, in the table above, counts as no
  // solution found.
  testing::writeFile(dir / "empty.msol", "");
  ModraSolutions empty((dir / "empty.msol").string());
  EXPECT_EQ(refusal([&] { empty.readSolution(); }),
            "ERROR: ModraSolution file " + (dir / "empty.msol").string() + " - is not a XML file!");
}

// A conversion error is no failure of the client's own (no ModraException);
// its message, when there is one, leads with the source and the line.
std::string conversionError(ModraSolutions& s, const std::string& text) {
  // Each outcome becomes a distinct text, so a read that throws the wrong type or does not throw
  // shows up as a plain mismatch in the caller's comparison.
  try {
    s.readSolution(text);
  } catch (const ModraException&) {
    return "a ModraException";
  } catch (const ConversionError& e) {
    return e.message();
  }
  return "no error";
}

TEST(ModraSolutions, FieldsThatAreNoNumbersFailTheReadAndKeepWhatWasClosed) {
  const std::string line6 = "ModraSolution string, line 6: ";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {variable("x", "C", "word"), line6 + "could not convert text to a real number: 'word'"},
      {variable("x", "C", "1", ""), line6 + "could not convert text to a real number: ''"},
      {variable("x", "I", "inf"), line6 + "cannot convert a non-finite activity to an integer"},
  };
  for (const auto& [bad, message] : cases) {
    ModraSolutions s;
    const std::string text = kHead + "<solution idx=\"0\" status=\"s\" value=\"1\">\n</solution>\n" +
                             "<solution idx=\"1\" status=\"s\" value=\"1\">\n" + bad + "\n</solution>\n";
    EXPECT_EQ(conversionError(s, text), message) << bad;
    // The first solution was closed before the error and survives it; the one being read is not
    // added. After a failed read the object is thus partly filled.
    EXPECT_EQ(s.solutions().size(), 1u) << bad;
  }
  // Counts must be written as integers: 3.0 is refused although its value is whole.
  ModraSolutions realCount;
  EXPECT_EQ(conversionError(realCount, kHead + "<general>\n<nrOfVariables>3.0</nrOfVariables>\n</general>\n"),
            "ModraSolution string, line 4: invalid literal for an integer: '3.0'");
}

TEST(ModraSolutions, LineEndsOfStringsAndFiles) {
  const std::string text =
      "<?xml version=\"1.0\"?>\r\n<ModraSolutions>\r\n<general>\r\n"
      "<nrOfSolutions>1</nrOfSolutions>\r\n</general>\r\n";
  ModraSolutions fromString;
  fromString.readSolution(text);
  EXPECT_EQ(fromString.nrOfSolutions(), 1);
  // A text passed in is kept unchanged with its CR LF line ends, while the content read from a
  // file, below, has no CR left. In both cases the CR does not keep the count from being read.
  EXPECT_EQ(fromString.solFileContent(), text);
  testing::TempDir dir;
  testing::writeFile(dir / "crlf.msol", text);
  ModraSolutions fromFile((dir / "crlf.msol").string());
  fromFile.readSolution();
  EXPECT_EQ(fromFile.solFileContent().find('\r'), std::string::npos);
  // Dropping the raw text frees it without touching the values already parsed from it.
  fromFile.delSolFileContent();
  EXPECT_EQ(fromFile.solFileContent(), "");
  EXPECT_EQ(fromFile.nrOfSolutions(), 1);
}

TEST(ModraSolutions, ALongNameIsReadWithoutTrouble) {
  // A line this long would exhaust the stack of a pattern matcher that recurses for each
  // character.
  const std::string name = "x[" + std::string(100000, 'n') + "]";
  ModraSolutions s;
  s.readSolution(kHead + "<solution idx=\"0\" status=\"s\" value=\"1\">\n" + variable(name, "C", "1") +
                 "\n</solution>\n");
  EXPECT_EQ(s.solution()->variables().at(0)->name(), name);
}

}  // namespace
}  // namespace pyModra
