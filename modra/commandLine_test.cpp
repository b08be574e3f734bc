/*
 * Feeds parseCommandLine whole argument vectors and checks the resulting CommandLine fields, its
 * warnings, or the UsageError it throws. The cases cover the solving run, the precompile step and
 * the server's run. Most vectors start from a runnable line, so what a test sees comes from the
 * words it adds. The tests share no state, and the file names are plain strings that no test
 * opens.
 */
#include "modra/commandLine.h"

#include <gtest/gtest.h>

namespace modra {
namespace {

std::vector<std::string> base() { return {"m.modra", "-solution", "/t/m.msol"}; }

// The extra words go before -mmsg, so an option that takes several words, such as -colour or
// -mark-used, is followed by another option that ends its list.
std::vector<std::string> with(std::vector<std::string> extra) {
  auto args = base();
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), {"-mmsg", "/t/m.mmsg"});
  return args;
}

TEST(CommandLineTest, ReadsTheClientsCommandLine) {
  auto args = with({"-solver", "highs", "-opt", "highs", "time_limit=10", "-opt", "highs", "mip_rel_gap=1e-05"});
  // Appended after -mmsg on purpose: the data source must also be read when it is the last option.
  args.insert(args.end(), {"-data-stdin", "{}.mdat"});
  CommandLine line = parseCommandLine(args);
  EXPECT_EQ(line.modelFile, "m.modra");
  EXPECT_EQ(line.solutionFile, "/t/m.msol");
  EXPECT_EQ(line.messagesFile, "/t/m.mmsg");
  EXPECT_EQ(line.dataStdinName, "{}.mdat");
  EXPECT_EQ(line.settings.timeLimit, 10.0);
  // Compared exactly, so the text 1e-05 has to convert to the same double as the literal.
  EXPECT_EQ(line.settings.mipRelGap, 1e-05);
  EXPECT_FALSE(line.settings.logFile);
  EXPECT_TRUE(line.warnings.empty());
}

TEST(CommandLineTest, JoinsALogFilePathSplitAtBlanks) {
  // The path arrives as three arguments, and the expected result joins them again with single
  // blanks.
  CommandLine line = parseCommandLine(with({"-opt", "highs", "log_file=/tmp/my", "solver", "dir/log.txt"}));
  EXPECT_EQ(line.settings.logFile, "/tmp/my solver dir/log.txt");
}

TEST(CommandLineTest, FileAliasSplitsAfterTheDataFileName) {
  struct Case {
    const char* text;
    const char* alias;
    const char* file;
  };
  // The first case has a second '=' in the file and the second case has one in the alias's
  // directory. Splitting at the last '=' breaks the first, splitting at the first '=' breaks the
  // second. The third alias has no .mdat name and splits at its only '='.
  const std::vector<Case> cases = {
      {"/m/model.mdat=/t/a=b.mdat", "/m/model.mdat", "/t/a=b.mdat"},
      {"/m/x=y/model.mdat=/t/d.mdat", "/m/x=y/model.mdat", "/t/d.mdat"},
      {"data=/t/d.txt", "data", "/t/d.txt"},
  };
  for (const Case& c : cases) {
    auto args = with({"-filealias", c.text});
    CommandLine line = parseCommandLine(args);
    ASSERT_EQ(line.fileAliases.size(), 1u);
    EXPECT_EQ(line.fileAliases[0].first, c.alias);
    EXPECT_EQ(line.fileAliases[0].second, c.file);
  }
}

TEST(CommandLineTest, UnknownOptionsBecomeWarnings) {
  CommandLine line =
      parseCommandLine(with({"-colour", "red", "green", "-opt", "highs", "presolve=off", "-solver", "gurobi", "-opt",
                             "gurobi", "x=1", "-mark-used", "solutionAscii", "solutionCsv"}));
  // One warning per option, not per word: -colour with both its words, presolve=off, -solver
  // gurobi, and -opt gurobi x=1. The -mark-used words add none.
  ASSERT_EQ(line.warnings.size(), 4u);
  EXPECT_EQ(line.warnings[0].type, "warning");
  EXPECT_NE(line.warnings[0].description.find("-colour red green"), std::string::npos);
  EXPECT_NE(line.warnings[1].description.find("presolve"), std::string::npos);
  EXPECT_NE(line.warnings[2].description.find("gurobi"), std::string::npos);
  // A solver that is refused with a warning leaves the default in place.
  EXPECT_EQ(line.solver, "highs");
  // Result kinds marked as used by a remote client are taken without a word.
  EXPECT_EQ(line.markUsed, (std::vector<std::string>{"solutionAscii", "solutionCsv"}));
}

TEST(CommandLineTest, ReadsThePrecompileStepAndTheServersRun) {
  // No -solution is given here: the precompile step is accepted without one, while a solving run
  // is refused.
  CommandLine pre = parseCommandLine({"m.modra", "-o-opt", "a.optmodra", "-o-pre", "a.premodra", "-o-extern",
                                      "a.extdata", "-modules", "precomp", "-no-warn-unused", "-mmsg", "m.mmsg"});
  EXPECT_TRUE(pre.precompile());
  EXPECT_EQ(pre.modelFile, "m.modra");
  EXPECT_EQ(*pre.preOut, "a.premodra");
  EXPECT_TRUE(pre.warnings.empty());
  // Naming one of the three output files without the other two is an error.
  EXPECT_THROW(parseCommandLine({"m.modra", "-o-opt", "a.optmodra", "-mmsg", "m.mmsg"}), UsageError);

  CommandLine server =
      parseCommandLine({"-i-opt", "t.optmodra", "-i-pre", "t.premodra", "-i-extern", "t.extdata", "-filealias",
                        "/m/t.mdat=t.mdat", "-basename", "t", "-solution", "j.msol", "-mmsg", "j.mmsg"});
  EXPECT_FALSE(server.precompile());
  // There is no MODEL word on this line, so the model file is taken from -i-pre.
  EXPECT_EQ(server.modelFile, "t.premodra");
  EXPECT_EQ(*server.baseName, "t");
  EXPECT_EQ(server.fileAliases, (std::vector<std::pair<std::string, std::string>>{{"/m/t.mdat", "t.mdat"}}));
  EXPECT_TRUE(server.warnings.empty());
}

TEST(CommandLineTest, RefusesLinesThatCannotRun) {
  // The first four lines are written out because they lack something that with() would supply. The
  // others are complete except for the added words, so only those can cause the refusal.
  const std::vector<std::vector<std::string>> cases = {
      {"-solution", "a.msol", "-mmsg", "a.mmsg"},                  // no model
      {"m.modra", "-mmsg", "a.mmsg"},                              // no solution file
      {"m.modra", "-solution", "a.msol"},                          // no messages file
      {"m.modra", "-solution", "a.msol", "-mmsg"},                 // option without value
      with({"-opt", "highs", "time_limit=ten"}),                   // not a number
      with({"-opt", "highs", "time_limit=-1"}),                    // negative
      with({"-opt", "highs", "mip_rel_gap=nan"}),                  // not finite
      with({"-opt", "highs"}),                                     // no setting
      with({"-filealias", "nothing"}),                             // no '='
      with({"-data-stdin", "{}.mdat", "-filealias", "a.mdat=b"}),  // both data sources
  };
  for (const auto& args : cases) EXPECT_THROW(parseCommandLine(args), UsageError) << args.size();
}

TEST(CommandLineTest, HelpNeedsNothingElseAndNamesDataStdin) {
  // The missing model, solution and messages files must not raise an error once -h is seen.
  EXPECT_TRUE(parseCommandLine({"-h"}).help);
  EXPECT_NE(helpText().find("-data-stdin"), std::string::npos);
}

}  // namespace
}  // namespace modra
