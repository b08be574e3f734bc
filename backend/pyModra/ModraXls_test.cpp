// A session with spreadsheet data: the description binds, its sets and
// parameters reach the model data, and after a solve the output elements are
// written into the workbook file (the program is the fake of the client's tests).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "pyModra/pyModra.h"
#include "pyModra/testSupport.h"
#include "pyModra/xlsx/XlsxWorkbook.h"
#include "pyModra/xlsx/testWorkbooks.h"

namespace pyModra {
namespace {

using base::Json;
using testing::refusal;

// Fixture that gives each test its own directory with the fake program, a one-sheet workbook and a
// description. The tests share no files, but the environment variables belong to the process, so
// SetUp has to put them into a known state each time.
class XlsSession : public ::testing::Test {
 protected:
  testing::TempDir home;
  std::string model;
  std::string book;
  std::string xdat;

  void SetUp() override {
    // A variable set by an earlier test in the same process would still steer the fake program
    // here. These are the ones SetUp does not set itself; the others below are overwritten.
    for (const char* v : {"FAKE_PROBES", "FAKE_HELP_TO", "FAKE_HELP_EXIT", "FAKE_HELP_HANG", "FAKE_DATA_COPY",
                          "FAKE_FLOOD", "FAKE_OUT", "FAKE_ERR", "FAKE_HANG", "FAKE_PIDS", "FAKE_EXIT"}) {
      unsetenv(v);
    }
    std::filesystem::create_directories(home / "bin");
    const std::string bin = (home / "bin" / "modra").string();
    std::filesystem::copy_file(testing::testdata() / "fakes" / "modra", bin);
    // The copy has to be executable whatever mode the file has in the test data.
    chmod(bin.c_str(), 0755);
    setenv("MODRAHOME", home.path().c_str(), 1);
    setenv("FAKE_HELP", "usage: modra MODEL -solution FILE [-data-stdin NAME]", 1);
    setenv("FAKE_LOG", (home / "log").c_str(), 1);
    setenv("FAKE_MMSG", (testing::testdata() / "run_normal.mmsg").c_str(), 1);
    // The last argument 1 overwrites an existing value, so a test that points this variable at its
    // own solution does not affect the next one.
    setenv("FAKE_MSOL", (testing::testdata() / "three_solutions.msol").c_str(), 1);
    model = (home / "pMedian.modra").string();
    testing::writeFile(model, "# the fake program does not read it\n");
    // The solution of three_solutions.msol has x[1,2], x[1,3], y[3], z and supplies[1].
    book = (home / "book.xlsx").string();
    // Row 1 holds the members 2 and 3 of J, row 2 the values 0.5 and 1.5 of p for them, and rows 3
    // and 4 the pairs (1,2) and (1,3) of K. These pairs must match the indices of x in the
    // solution, otherwise x[K] finds no values to place.
    xlsx::testing::writeWorkbook(book, {{"Data", R"(<row r="1"><c r="A1"><v>2</v></c><c r="B1"><v>3</v></c></row>)"
                                                 R"(<row r="2"><c r="A2"><v>0.5</v></c><c r="B2"><v>1.5</v></c></row>)"
                                                 R"(<row r="3"><c r="A3"><v>1</v></c><c r="B3"><v>2</v></c></row>)"
                                                 R"(<row r="4"><c r="A4"><v>1</v></c><c r="B4"><v>3</v></c></row>)"}});
    xdat = (home / "book.xdat").string();
    // x[K] needs two cells, one for each pair of K; the other three elements take one cell each.
    // The workbook has no sheet Result yet, so writing has to create it.
    describe(
        "%x[K].activity < Result!A1:B1 >\n%z.activity < Result!A2 >\n%objValue < Result!A3 >\n"
        "%supplies.marginal < Result!A4 >\n");
  }
  // Only the variable that names the test's own directory is removed; SetUp clears or overwrites
  // the rest.
  void TearDown() override { unsetenv("MODRAHOME"); }

  // Replaces the whole description file: the source and input sections stay fixed, and the output
  // lines are appended as given, so each needs its own newline. The tests call it before
  // setXlsDataFile, which reads the file.
  void describe(const std::string& outputs) {
    testing::writeFile(xdat,
                       "@source\n%file < book.xlsx >\n@input\n%K set[2] < A3:B4 >\n%J set < A1:B1 >\n"
                       "%p[J] < A2:B2 >\n@output\n" +
                           outputs);
  }
  // Opens the file anew on each call, so the checks see what was really saved to disk. A single
  // cell comes back as a plain value, a row or a column as a flat array, and an empty cell as
  // null.
  Json read(const std::string& sheet, const std::string& range) const {
    return xlsx::XlsxWorkbook::open(book)->readRange(sheet, range);
  }
};

TEST_F(XlsSession, DataInAndSolutionOut) {
  Modra session(model);
  ::testing::internal::CaptureStdout();
  session.setXlsDataFile(xdat);
  // The data are read during the binding itself, before any solve, and reported in the order of
  // the input section.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "MODRA: Reading data from Excel file <" + book +
                ">\n     Set <K> has been read\n"
                "     Set <J> has been read\n     Parameter <p> has been read\n");
  EXPECT_TRUE(session.isXlsData());
  EXPECT_EQ(session.xlsDataFile(), xdat);
  EXPECT_TRUE(session.hasModelAttr("K"));
  EXPECT_TRUE(session.hasModelAttr("p"));

  ::testing::internal::CaptureStdout();
  session.solve();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "MODRA: Writing solution to Excel file <" + book +
                     ">\n     <x.activity> has been written\n"
                     "     <z.activity> has been written\n     <objValue.info> has been written\n"
                     "     <supplies.marginal> has been written\n");
  // The data text the program got holds the sets and parameters of the workbook.
  const std::string data = testing::readFile(home / "log.stdin");
  EXPECT_NE(data.find("K"), std::string::npos) << data;
  EXPECT_NE(data.find("0.5"), std::string::npos) << data;
  EXPECT_EQ(read("Result", "A1:B1"), Json::array({1.0, 2.0}));  // binary: activities rounded
  // Top to bottom: the activity of z, the objective value and the marginal of supplies, as the
  // description assigns them to A2, A3 and A4.
  EXPECT_EQ(read("Result", "A2:A4"), Json::array({2.5, 12.5, -0.5}));
}

TEST_F(XlsSession, WithoutDescriptionOrSolutionNothingIsWritten) {
  {
    // A session that never gets a description solves without printing a word about spreadsheets.
    Modra session(model);
    ::testing::internal::CaptureStdout();
    session.solve();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  }
  testing::writeFile(home / "none.msol",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ModraSolutions version=\"1.0\">\n\t<general>\n"
                     "\t\t<nrOfSolutions>0</nrOfSolutions>\n\t\t<solverMsg>infeasible</solverMsg>\n\t</general>\n"
                     "</ModraSolutions>\n");
  setenv("FAKE_MSOL", (home / "none.msol").c_str(), 1);
  Modra session(model);
  ::testing::internal::CaptureStdout();
  session.setXlsDataFile(xdat);
  session.solve();
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The binding still prints its reading lines, so only the absence of the writing line is
  // checked.
  EXPECT_EQ(out.find("Writing solution"), std::string::npos) << out;
  EXPECT_EQ(read("Data", "A1"), 2.0);
  // With zero solutions not even an empty sheet Result is added.
  EXPECT_EQ(xlsx::XlsxWorkbook::open(book)->sheetNames(), (std::vector<std::string>{"Data"}));
}

TEST_F(XlsSession, AFailingElementKeepsWhatCameBefore) {
  // The unknown element stands between two valid ones, to show what happens on either side of the
  // failure.
  describe("%x[K].activity < Result!A1:B1 >\n%nosuch.activity < Result!A2 >\n%z.activity < Result!A3 >\n");
  Modra session(model);
  ::testing::internal::CaptureStdout();
  session.setXlsDataFile(xdat);
  const std::string message = refusal([&] { session.solve(); });
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(message, "ERROR: the solution has no element nosuch");
  // x comes before the failing element, and its values are in the file although solve ended with
  // an error.
  EXPECT_EQ(read("Result", "A1:B1"), Json::array({1.0, 2.0}));
  // A2 belongs to the unknown element and A3 to z. The solution does have z, so its empty cell
  // shows that writing stops at the first failure.
  EXPECT_EQ(read("Result", "A2:A3"), Json::array({nullptr, nullptr}));

  // A set or parameter of that name is no variable or constraint either.
  describe("%p.activity < Result!C1 >\n");
  Modra other(model);
  ::testing::internal::CaptureStdout();
  other.setXlsDataFile(xdat);
  const std::string again = refusal([&] { other.solve(); });
  ::testing::internal::GetCapturedStdout();
  // p is known from the input section, so the message differs from the one for a name found
  // nowhere.
  EXPECT_EQ(again, "ERROR: p is no variable or constraint of the model");
}

TEST_F(XlsSession, BindingFailures) {
  Modra session(model);
  // A workbook that cannot be opened leaves the session unbound.
  testing::writeFile(home / "old.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  testing::writeFile(home / "old.xdat", "@source\n%file < old.xls >\n");
  const std::string message = refusal([&] { session.setXlsDataFile((home / "old.xdat").string()); });
  EXPECT_NE(message.find("cannot be read as an xlsx or xlsm workbook: it is an .xls workbook of an older format. "
                         "Open it in a spreadsheet program and save it as .xlsx."),
            std::string::npos)
      << message;
  // The failed opening leaves both values as they are in a session that was never bound.
  EXPECT_FALSE(session.isXlsData());
  EXPECT_EQ(session.xlsDataFile(), "");

  // Data that cannot be read leave the binding, and nothing reaches the model data.
  describe("");
  // J has two members, 2 and 3, but the range A1:C1 offers three cells for q, so the sizes
  // disagree.
  testing::writeFile(xdat, "@source\n%file < book.xlsx >\n@input\n%J set < A1:B1 >\n%q[J] < A1:C1 >\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(refusal([&] { session.setXlsDataFile(xdat); }),
            "ERROR: The dimension of the parameter <q> doesn't match the dimension of the set(s).");
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(session.isXlsData());
  // J itself was readable and comes before q, yet it is missing too: the model data get either the
  // whole input or none of it.
  EXPECT_FALSE(session.hasModelAttr("J"));
}

TEST_F(XlsSession, SilentModeLeavesOutTheOpeningLines) {
  const std::string options = (home / "silent.optmodra").string();
  testing::writeFile(options, "SILENT;x;;;;;;;;0\n");
  auto args = std::make_shared<ModraArgs>(options);
  // The options are parsed and the run mode is set before the session is built from these
  // arguments.
  args->parseOptFile();
  args->setRunMode(PYMODRA);
  Modra session(model, args);
  ::testing::internal::CaptureStdout();
  session.setXlsDataFile(xdat);
  session.solve();
  // One capture spans binding and solving. Only the two lines starting with MODRA: are gone; the
  // line for each element stays.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "     Set <K> has been read\n     Set <J> has been read\n     Parameter <p> has been read\n"
            "     <x.activity> has been written\n     <z.activity> has been written\n"
            "     <objValue.info> has been written\n     <supplies.marginal> has been written\n");
  EXPECT_EQ(read("Result", "A1:B1"), Json::array({1.0, 2.0}));
}

TEST_F(XlsSession, ARestoredSessionMakesItsSpreadsheetDataAgain) {
  const std::string dumpFile = (home / "session.dump").string();
  // A second workbook with the same layout, bound by one of the receiving sessions before the load.
  const std::string otherBook = (home / "other.xlsx").string();
  // The copy must be made before the first solve, while the workbook has only the sheet Data.
  // Otherwise the last check of the loop would find a sheet Result in it.
  std::filesystem::copy_file(book, otherBook);
  const std::string otherXdat = (home / "other.xdat").string();
  testing::writeFile(otherXdat,
                     "@source\n%file < other.xlsx >\n@input\n%K set[2] < A3:B4 >\n%J set < A1:B1 >\n"
                     "%p[J] < A2:B2 >\n@output\n%x[K].activity < Result!A1:B1 >\n");
  // The first round loads into an unbound session, the second into one already bound to the other
  // workbook.
  for (const bool boundBefore : {false, true}) {
    {
      // The inner scope ends this session before the load, so the binding can pass to the next one
      // only through the dump file. It is dumped after binding but before any solve.
      Modra session(model);
      ::testing::internal::CaptureStdout();
      session.setXlsDataFile(xdat);
      ::testing::internal::GetCapturedStdout();
      session.dump(dumpFile);
    }
    Modra restored(model);
    ::testing::internal::CaptureStdout();
    if (boundBefore) restored.setXlsDataFile(otherXdat);
    ::testing::internal::GetCapturedStdout();
    restored.load(dumpFile);
    EXPECT_TRUE(restored.isXlsData());
    // In the second round this shows that the loaded binding replaces the earlier one to
    // other.xdat.
    EXPECT_EQ(restored.xlsDataFile(), xdat);
    ::testing::internal::CaptureStdout();
    restored.solve();
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The data are read again for the index combinations that place the values.
    EXPECT_NE(out.find("MODRA: Reading data from Excel file <" + book + ">"), std::string::npos) << out;
    // The book keeps its sheet Result from the first round, so in the second this line is what
    // shows that the restored session wrote again.
    EXPECT_NE(out.find("MODRA: Writing solution to Excel file <" + book + ">"), std::string::npos) << out;
    EXPECT_EQ(read("Result", "A1:B1"), Json::array({1.0, 2.0}));
    EXPECT_EQ(read("Result", "A2:A4"), Json::array({2.5, 12.5, -0.5}));
    // The workbook of the binding before the load gets nothing.
    EXPECT_EQ(xlsx::XlsxWorkbook::open(otherBook)->sheetNames(), std::vector<std::string>{"Data"}) << boundBefore;
  }
}

}  // namespace
}  // namespace pyModra
