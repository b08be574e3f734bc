// Run arguments: defaults, run modes and the option file of the precompile step.
#include "pyModra/ModraArgs.h"

#include <gtest/gtest.h>

#include "pyModra/ModraException.h"
#include "pyModra/testSupport.h"

namespace pyModra {
namespace {

using testing::refusal;

// The last accepted mode in the first loop is 32 (PYMODRA), and the second loop relies on it:
// after each refusal runMode must still be PYMODRA, which shows that a refused mode leaves the
// field as it was. A new mode added at the end of the first list would break that check.
TEST(ModraArgs, StartsWithTheDefaultsAndTakesOnlyRunModes) {
  ModraArgs args;
  EXPECT_EQ(args.runMode(), MODRA_LOCAL);
  EXPECT_EQ(args.solver(), "highs");
  EXPECT_EQ(args.maxTries(), 10);
  EXPECT_EQ(args.maxTime(), 300);
  EXPECT_TRUE(args.externalFiles().empty());
  EXPECT_FALSE(args.isFileOut() || args.isSilent() || args.isDisplayOpt());
  EXPECT_FALSE(args.optFile());
  EXPECT_EQ(args.optAlias(), "");
  // Pointers to the getters' references let one loop check that each name field starts as an empty
  // text rather than as a missing value.
  for (const std::string* field : {&args.modraFile(), &args.baseName(), &args.url(), &args.xlsDataFile(),
                                   &args.msgFile(), &args.solFile(), &args.solAsciiFile(), &args.solCsvFile()}) {
    EXPECT_EQ(*field, "");
  }
  for (int mode : {25, 26, 27, 28, 30, 31, 32}) EXPECT_NO_THROW(args.setRunMode(mode)) << mode;
  // 24 and 33 lie just outside the run modes, while 29 is the gap between 28 and 30, so a plain
  // check of the range 25 to 32 would let it pass.
  for (int mode : {24, 29, 33, 0}) {
    EXPECT_EQ(refusal([&] { args.setRunMode(mode); }), "ERROR: Wrong running mode ");
    EXPECT_EQ(args.runMode(), PYMODRA);
  }
  // The folder a.b has a dot too. Only a dot in the file-name part starts an extension, so the
  // second path, whose last dot is in the folder name, stays whole.
  EXPECT_EQ(ModraArgs("/tmp/a.b/modra__x__.optmodra").optAlias(), "/tmp/a.b/modra__x__");
  EXPECT_EQ(ModraArgs("/tmp/a.b/noext").optAlias(), "/tmp/a.b/noext");
}

// One option line: key;f2..f9;f10;f11 with f11 the value in quotes.
std::string line(const std::string& key, const std::string& value) { return key + ";x;;;;;;;;1;\"" + value + "\""; }
// The 0 in field 10 says that no value follows, so the line ends there without a field 11.
std::string empty(const std::string& key) { return key + ";x;;;;;;;;0"; }

class OptionFile : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::string path = (dir / "m.optmodra").string();

  // Without a failure pointer the parse has to succeed; with one, the text of the refusal is
  // handed out instead. The arguments are returned in both cases, so that a test can look at what
  // was set before a failing line.
  ModraArgs parse(const std::vector<std::string>& lines, std::string* failure = nullptr) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    testing::writeFile(path, text);
    ModraArgs args(path);
    const std::string result = refusal([&] { args.parseOptFile(); });
    if (failure)
      *failure = result;
    else
      EXPECT_EQ(result, "(accepted)");
    return args;
  }
};

TEST_F(OptionFile, AppliesTheLinesInFileOrder) {
  ModraArgs a = parse({"# comment",
                       "",
                       "   ",
                       line("I", "/m/tpp.modra"),
                       empty("DATA"),
                       line("data", ":"),
                       line("INCLUDE", "inc/x.inc"),
                       line("DATA", "other.mdat"),
                       line("XLSDATA", ":"),
                       line("SOLVER", "cbc"),
                       line("MAXTRIES", "3"),
                       line("maxtime", " 7"),
                       empty("MMSG"),
                       empty("SOLUTION"),
                       line("SOLUTIONASCII", "a.sol"),
                       empty("SOLUTIONCSV"),
                       empty("M"),
                       empty("SILENT"),
                       empty("DISPLAY"),
                       empty("UNKNOWN"),
                       "  " + line("URL", "http://h/RPC2") + "  "});
  EXPECT_EQ(a.modraFile(), "/m/tpp.modra");
  EXPECT_EQ(a.baseName(), "/m/tpp");
  // DATA without a value and data with ":" both stand for the base name plus .mdat, and the list
  // keeps the duplicate.
  EXPECT_EQ(a.externalFiles(), (std::vector<std::string>{"/m/tpp.mdat", "/m/tpp.mdat", "inc/x.inc", "other.mdat"}));
  EXPECT_EQ(a.xlsDataFile(), "/m/tpp.xdat");
  EXPECT_EQ(a.solver(), "cbc");
  EXPECT_EQ(a.maxTries(), 3);
  EXPECT_EQ(a.maxTime(), 7);
  EXPECT_EQ(a.msgFile(), "/m/tpp.mmsg");
  EXPECT_EQ(a.solFile(), "/m/tpp.msol");
  EXPECT_EQ(a.solAsciiFile(), "a.sol");
  EXPECT_EQ(a.solCsvFile(), "/m/tpp.csv");
  EXPECT_TRUE(a.isFileOut() && a.isSilent() && a.isDisplayOpt());
  EXPECT_EQ(a.url(), "http://h/RPC2");
  EXPECT_EQ(a.runMode(), MODRA_REMOTE_SOLVE);
  // Read again (a session does at each connect), the file gives the same list.
  a.parseOptFile();
  // The second parse has to start from an empty list; if it appended, there would be eight names
  // instead of four.
  EXPECT_EQ(a.externalFiles(), (std::vector<std::string>{"/m/tpp.mdat", "/m/tpp.mdat", "inc/x.inc", "other.mdat"}));
}

// Each case goes through a fresh ModraArgs, so no mode or name carries over from the case before
// it.
TEST_F(OptionFile, CasesOfTheLayout) {
  struct Case {
    std::vector<std::string> lines;
    std::function<void(const ModraArgs&)> check;
  };
  // The last line that sets a mode wins: URL and then SEND ends in MODRA_REMOTE_SEND, the reverse
  // order in MODRA_REMOTE_SOLVE. Names derived without a base name consist of the extension alone,
  // such as ".msol".
  const Case cases[] = {
      {{"# only comments", "#"}, [](const ModraArgs& a) { EXPECT_EQ(a.runMode(), MODRA_LOCAL); }},
      {{line("URL", "u"), empty("SEND")}, [](const ModraArgs& a) { EXPECT_EQ(a.runMode(), MODRA_REMOTE_SEND); }},
      {{empty("SEND"), line("URL", "u")}, [](const ModraArgs& a) { EXPECT_EQ(a.runMode(), MODRA_REMOTE_SOLVE); }},
      {{empty("KNOCK"), empty("RETRIEVE")}, [](const ModraArgs& a) { EXPECT_EQ(a.runMode(), MODRA_REMOTE_RETRIEVE); }},
      {{empty("CANCEL")}, [](const ModraArgs& a) { EXPECT_EQ(a.runMode(), MODRA_REMOTE_CANCEL); }},
      {{empty("SOLUTION")}, [](const ModraArgs& a) { EXPECT_EQ(a.solFile(), ".msol"); }},
      {{empty("I"), empty("DATA")},
       [](const ModraArgs& a) {
         EXPECT_EQ(a.modraFile(), "");
         EXPECT_EQ(a.externalFiles(), std::vector<std::string>{".mdat"});
       }},
      {{empty("INCLUDE")}, [](const ModraArgs& a) { EXPECT_EQ(a.externalFiles(), std::vector<std::string>{""}); }},
      {{"I;x;;;;;;;;1;\"\""}, [](const ModraArgs& a) { EXPECT_EQ(a.modraFile(), ""); }},
      {{"I;x;;;;;;;;1;\"m.modra\";extra;fields"}, [](const ModraArgs& a) { EXPECT_EQ(a.modraFile(), "m.modra"); }},
      {{"SOLVER;a;b;c;d;e;f;g;h;1;'cbc'"}, [](const ModraArgs& a) { EXPECT_EQ(a.solver(), "cbc"); }},
      {{"MMSG;;;;;;;;;1;"}, [](const ModraArgs& a) { EXPECT_EQ(a.msgFile(), ".mmsg"); }},  // field 11 empty
      {{line("I", "a/b.c/model"), empty("MMSG")},
       [](const ModraArgs& a) { EXPECT_EQ(a.msgFile(), "a/b.c/model.mmsg"); }},
  };
  for (const Case& c : cases) {
    // Names the case by its first option line when a check inside it fails.
    SCOPED_TRACE(c.lines.front());
    c.check(parse(c.lines));
  }
}

// A file without any line is refused, whereas one that holds only comments is accepted in
// CasesOfTheLayout.
TEST_F(OptionFile, FailuresAreWrappedAndKeepWhatEarlierLinesSet) {
  const std::string wrap = "Something went wrong while parsing Modra arguments: ";
  std::string failure;
  parse({}, &failure);
  EXPECT_EQ(failure, wrap + "ERROR: Cannot read options from opt file");
  ModraArgs two = parse({line("XLSDATA", "a.xdat"), line("XLSDATA", "b.xdat")}, &failure);
  EXPECT_EQ(failure, wrap + "ERROR: Only one ModraXlsData file per Modra model is allowed");
  // The second XLSDATA line is stored before the refusal, so the later name is the one that
  // remains.
  EXPECT_EQ(two.xlsDataFile(), "b.xdat");
  // The four bad lines are a missing number, a number with trailing text, a line of nine fields,
  // and a line whose field 10 announces a value that field 11 does not give.
  for (const std::string& bad :
       {empty("MAXTRIES"), line("MAXTIME", "12s"), std::string("I;x;;;;;;;1"), std::string("I;x;;;;;;;;1")}) {
    ModraArgs a = parse({line("SOLVER", "cbc"), bad}, &failure);
    // rfind from position 0 tests for a prefix, because the end of the text depends on the
    // failure. "ERROR: " leads here, but stands after the wrapper when the inner text already
    // brings it.
    EXPECT_EQ(failure.rfind("ERROR: " + wrap, 0), 0u) << bad << " -> " << failure;
    EXPECT_EQ(a.solver(), "cbc");  // no rollback
  }
  EXPECT_EQ(refusal([] { ModraArgs().parseOptFile(); }), "ERROR: Cannot parse option file, because it is not defined");
  // An empty file name counts as no file name, and this refusal comes without the wrapper text.
  EXPECT_EQ(refusal([] { ModraArgs("").parseOptFile(); }),
            "ERROR: Cannot parse option file, because it is not defined");
  failure = refusal([&] { ModraArgs((dir / "missing.optmodra").string()).parseOptFile(); });
  EXPECT_EQ(failure.rfind("ERROR: " + wrap + "No such file or directory", 0), 0u) << failure;
}

}  // namespace
}  // namespace pyModra
