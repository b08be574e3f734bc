/*
 * Runs reports, CSV exports and renamed copies of solution files and compares them with golden
 * files or short inline texts. A ModraSolutions reads its input first and is then shared with a
 * ModraSolutionReport, whose output goes to a temporary directory, or to captured standard output,
 * and is compared as text. The last test covers the refusals: no announced solution, and targets
 * that cannot be opened.
 */
#include "pyModra/ModraSolutionReport.h"

#include <gtest/gtest.h>

#include "pyModra/ModraSolution.h"
#include "pyModra/testSupport.h"

namespace pyModra {
namespace {

std::shared_ptr<ModraSolutions> read(const std::string& fixture) {
  auto solutions = std::make_shared<ModraSolutions>((testing::testdata() / fixture).string());
  solutions->readSolution();
  return solutions;
}

using testing::refusal;

TEST(ModraSolutionReport, ReportAndCsvMatchTheGoldenTexts) {
  const struct {
    const char* fixture;
    const char* problem;
    const char* report;
    const char* csv;
  } cases[] = {
      {"continuous.msol", "Tpp.modra", "continuous.report.txt", "continuous.csv"},
      {"integer_program.msol", "pMedian.modra", "integer_program.report.txt", "integer_program.csv"},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    // The report shares ownership of the solutions, so the pointer returned by read() may be a
    // temporary here.
    const ModraSolutionReport report(read(c.fixture));
    report.solutionReport(c.problem, (dir / "report.txt").string());
    EXPECT_EQ(testing::readFile(dir / "report.txt"), testing::readFile(testing::testdata() / c.report)) << c.fixture;
    report.saveSolutionCsv(c.problem, (dir / "export.csv").string());
    EXPECT_EQ(testing::readFile(dir / "export.csv"), testing::readFile(testing::testdata() / c.csv)) << c.fixture;
  }
}

TEST(ModraSolutionReport, WithoutAFileTheReportIsPrinted) {
  const ModraSolutionReport report(read("continuous.msol"));
  ::testing::internal::CaptureStdout();
  report.solutionReport("Tpp.modra");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            testing::readFile(testing::testdata() / "continuous.report.txt") + "\n");
}

TEST(ModraSolutionReport, TheCopyRenamesTheFirstInstanceOnly) {
  auto solutions = std::make_shared<ModraSolutions>();
  // One solution is announced but no solution element follows. That is enough for saveSolution,
  // which goes by the announced count.
  solutions->readSolution(
      "<?xml version=\"1.0\"?>\n<ModraSolutions>\n<general>\n<instanceName>old</instanceName>\n"
      "<nrOfSolutions>1</nrOfSolutions>\n</general>\n<instanceName>second</instanceName>\n");
  const ModraSolutionReport report(solutions);
  testing::TempDir dir;
  // The name must come out as text: &, < and > are escaped, quotes stay, and \1 must not be taken
  // for a group reference of a pattern replacement.
  report.saveSolution("a&b <c> \"q\" \\1", (dir / "copy.msol").string());
  const std::string copy = testing::readFile(dir / "copy.msol");
  EXPECT_NE(copy.find("<instanceName>a&amp;b &lt;c&gt; \"q\" \\1</instanceName>"), std::string::npos) << copy;
  EXPECT_NE(copy.find("<instanceName>second</instanceName>"), std::string::npos);

  auto nested = std::make_shared<ModraSolutions>();
  // This instanceName holds a child element instead of plain text, so nothing is replaced and the
  // copy equals the input.
  const std::string text =
      "<?xml version=\"1.0\"?>\n<ModraSolutions>\n<general>\n"
      "<nrOfSolutions>1</nrOfSolutions>\n<instanceName>a<b>x</b></instanceName>\n</general>\n";
  nested->readSolution(text);
  ModraSolutionReport(nested).saveSolution("new", (dir / "nested.msol").string());
  EXPECT_EQ(testing::readFile(dir / "nested.msol"), text);
}

TEST(ModraSolutionReport, NoSolutionAndUnwritableTargets) {
  auto none = std::make_shared<ModraSolutions>();
  // Without an nrOfSolutions line the announced count stays 0, which all three outputs refuse.
  none->readSolution("<?xml version=\"1.0\"?>\n<ModraSolutions>\n");
  const ModraSolutionReport empty(none);
  testing::TempDir dir;
  const std::string target = (dir / "x").string();
  EXPECT_EQ(refusal([&] { empty.solutionReport("p", target); }), "ERROR: No Solution found so far");
  EXPECT_EQ(refusal([&] { empty.saveSolutionCsv("p", target); }), "ERROR: No Solution found so far");
  EXPECT_EQ(refusal([&] { empty.saveSolution("p", target); }), "ERROR: No Solution found so far");
  // The refusal comes before the target is opened, so no empty file is left behind.
  EXPECT_FALSE(std::filesystem::exists(target));

  const ModraSolutionReport report(read("continuous.msol"));
  const std::string missing = (dir / "no" / "file").string();
  EXPECT_EQ(refusal([&] { report.saveSolutionCsv("p", missing); }),
            "ERROR: IO error for file " + missing + ": No such file or directory");
  // An empty file name still counts as a given one: the report is not printed, and opening the
  // empty path fails.
  EXPECT_EQ(refusal([&] { report.solutionReport("p", std::string()); }),
            "ERROR: IO error for file : No such file or directory");
}

}  // namespace
}  // namespace pyModra
