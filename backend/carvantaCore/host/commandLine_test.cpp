/*
 * Runs parseCommandLine over tables of command lines: accepted ones with the options they must
 * give, refused ones with their exact message, and requests for help. Every call starts from the
 * same defaults, so an option that a line does not mention must come back unchanged.
 */
#include "carvantaCore/host/commandLine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace carvantaCore {
namespace {

// Both paths are absolute and already in normal form, so on a POSIX system checkedPath returns
// them as they are. maxProblems keeps the 2 that HostOptions sets.
HostOptions defaults() {
  HostOptions d;
  d.logPath = "/default/logs";
  d.osmConfig = "/default/confs/carvanta.yml";
  return d;
}

// Holds the complete expected options, not just the one under test, so that an option changing
// another one's field is noticed.
struct RunCase {
  std::vector<std::string> args;
  std::string logPath;
  std::string osmConfig;
  int maxProblems;
  bool debug;
  bool noMatrixCache;
};

// Besides the plain forms, the table fixes that a unique prefix is enough ("--d", "--no"), that
// the last of two --maxProblems wins, that 1 and 64 are both within the range, and that
// "--logPath=" gives an empty path rather than the default.
TEST(CommandLine, AcceptedCommandLines) {
  const RunCase cases[] = {
      {{}, "/default/logs", "/default/confs/carvanta.yml", 2, false, false},
      {{"--logPath", "/tmp/x"}, "/tmp/x", "/default/confs/carvanta.yml", 2, false, false},
      {{"--logPath=/tmp/y"}, "/tmp/y", "/default/confs/carvanta.yml", 2, false, false},
      {{"--log", "/tmp/z"}, "/tmp/z", "/default/confs/carvanta.yml", 2, false, false},
      // relative paths are made absolute: solver processes run in other folders
      {{"--osmConfig", "a.yml", "--maxProblems", "8"},
       "/default/logs",
       (std::filesystem::current_path() / "a.yml").string(),
       8,
       false,
       false},
      {{"--logPath", "logs/./x/.."},
       (std::filesystem::current_path() / "logs/").string(),
       "/default/confs/carvanta.yml",
       2,
       false,
       false},
      {{"--max=3", "--debug", "--noMatrixCache"}, "/default/logs", "/default/confs/carvanta.yml", 3, true, true},
      {{"--d", "--no"}, "/default/logs", "/default/confs/carvanta.yml", 2, true, true},
      {{"--maxProblems", "1", "--maxProblems", "64"}, "/default/logs", "/default/confs/carvanta.yml", 64, false, false},
      {{"--logPath="}, "", "/default/confs/carvanta.yml", 2, false, false},
  };
  for (const auto& c : cases) {
    const auto result = parseCommandLine(c.args, defaults());
    // Adds the arguments of the current case to any failure reported in the rest of this pass.
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Ends the whole test at the first refused line, since comparing its options would say
    // nothing; the streamed text shows the reason.
    ASSERT_EQ(result.outcome, CommandLine::Outcome::Run) << result.text;
    EXPECT_EQ(result.options.logPath, c.logPath);
    EXPECT_EQ(result.options.osmConfig, c.osmConfig);
    EXPECT_EQ(result.options.maxProblems, c.maxProblems);
    EXPECT_EQ(result.options.debug, c.debug);
    EXPECT_EQ(result.options.noMatrixCache, c.noMatrixCache);
  }
}

// Similar inputs are refused for different reasons. In "--logPath --debug" the second argument is
// an option, so the value is missing; in "--maxProblems -3" the number is taken as the value and
// then fails the range.
TEST(CommandLine, RefusedCommandLinesPrintUsageAndTheError) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--foo"}, "unrecognized arguments: --foo"},
      {{"stray"}, "unrecognized arguments: stray"},
      {{"--logPath"}, "argument --logPath: expected one argument"},
      {{"--logPath", "--debug"}, "argument --logPath: expected one argument"},
      {{"--maxProblems", "two"}, "argument --maxProblems: invalid int value: 'two'"},
      {{"--maxProblems", "2.5"}, "argument --maxProblems: invalid int value: '2.5'"},
      {{"--maxProblems", "0"}, "argument --maxProblems: must be between 1 and 64, not 0"},
      {{"--maxProblems", "-3"}, "argument --maxProblems: must be between 1 and 64, not -3"},
      {{"--maxProblems=65"}, "argument --maxProblems: must be between 1 and 64, not 65"},
      {{"--maxProblems", "99999999999"}, "argument --maxProblems: must be between 1 and 64, not 99999999999"},
      {{"--debug=yes"}, "argument --debug: ignored explicit argument 'yes'"},
      {{"--"}, "unrecognized arguments: --"},
  };
  for (const auto& [args, error] : cases) {
    const auto result = parseCommandLine(args, defaults());
    SCOPED_TRACE(testing::PrintToString(args));
    ASSERT_EQ(result.outcome, CommandLine::Outcome::Error);
    // The whole text is compared, so the usage lines, the prefix and the final newline are fixed
    // too.
    EXPECT_EQ(result.text, usageText() + "carvantaStdio: error: " + error + "\n");
  }
}

// "--he" is a prefix of --help alone, and the parser returns there, before it looks up the unknown
// --foo.
TEST(CommandLine, HelpWinsOverLaterArguments) {
  const std::vector<std::vector<std::string>> helpLines = {{"-h"}, {"--help"}, {"--he", "--foo"}};
  for (const auto& args : helpLines) {
    const auto result = parseCommandLine(args, defaults());
    EXPECT_EQ(result.outcome, CommandLine::Outcome::Help);
    EXPECT_EQ(result.text, helpText());
  }
  // The comparison above has helpText on both sides and would hold for any wording, so two phrases
  // are checked literally.
  EXPECT_NE(helpText().find("local JSON-RPC interface of Carvanta (stdin/stdout)"), std::string::npos);
  EXPECT_NE(helpText().find("problems solved at the same time"), std::string::npos);
}

}  // namespace
}  // namespace carvantaCore
