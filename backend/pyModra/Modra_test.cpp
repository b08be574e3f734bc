#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <thread>

#include "base/errors.h"
#include "pyModra/dataText.h"
#include "pyModra/pyModra.h"
#include "pyModra/testSupport.h"

namespace pyModra {
namespace {

using base::Json;

const char* const kFakeVariables[] = {"FAKE_PROBES",    "FAKE_HELP", "FAKE_HELP_TO",   "FAKE_HELP_EXIT",
                                      "FAKE_HELP_HANG", "FAKE_LOG",  "FAKE_DATA_COPY", "FAKE_FLOOD",
                                      "FAKE_OUT",       "FAKE_ERR",  "FAKE_MSOL",      "FAKE_MMSG",
                                      "FAKE_HANG",      "FAKE_PIDS", "FAKE_EXIT"};

using testing::refusal;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

// Each test gets its own installation with the fake program (so the answer of
// the -data-stdin probe is learnt anew) and a model file beside it.
class Session : public ::testing::Test {
 protected:
  testing::TempDir home;
  std::string model;
  ModraSetPtr I, J;
  ModraParameterPtr c, b;

  void SetUp() override {
    for (const char* v : kFakeVariables) unsetenv(v);
    std::filesystem::create_directories(home / "bin");
    std::filesystem::create_directories(home / "models");
    const std::string bin = (home / "bin" / "modra").string();
    std::filesystem::copy_file(testing::testdata() / "fakes" / "modra", bin);
    chmod(bin.c_str(), 0755);
    setenv("MODRAHOME", home.path().c_str(), 1);
    model = (home / "models" / "pMedian.modra").string();
    testing::writeFile(model, "# the fake program does not read it\n");
    fake("FAKE_HELP", "usage: modra MODEL -solution FILE [-data-stdin NAME]");
    fake("FAKE_LOG", (home / "log").string());
    succeed("three_solutions.msol");

    I = std::make_shared<ModraSet>("I");
    I->setValues(1, 3);
    J = std::make_shared<ModraSet>("J");
    J->setValues(Json::array({1, "b"}));
    c = std::make_shared<ModraParameter>("c", I, J);
    c->setValues(Json::array({{1, 2}, {3, 4.5}, {5, 6}}));
    b = std::make_shared<ModraParameter>("b");
    b->setValues(10);
  }
  void TearDown() override {
    for (const char* v : kFakeVariables) unsetenv(v);
    unsetenv("MODRAHOME");
  }

  static void fake(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
  static void succeed(const std::string& solution) {
    fake("FAKE_MMSG", (testing::testdata() / "run_normal.mmsg").string());
    fake("FAKE_MSOL", (testing::testdata() / solution).string());
  }
  void addData(Modra& session) const {
    session.setSets(I, std::vector<ModraSetPtr>{J});
    session.setParameters(c, b);
  }
  std::vector<std::string> arguments() const { return lines(testing::readFile(home / "log")); }
  // The run's folder, from the solution path the program was given.
  std::filesystem::path runFolder() const {
    const auto args = arguments();
    const auto it = std::find(args.begin(), args.end(), "-solution");
    return std::filesystem::path(*(it + 1)).parent_path();
  }
};

TEST_F(Session, ConstructionChecksTheModelAndTheProgram) {
  const std::string missing = (home / "models" / "none.modra").string();
  EXPECT_EQ(refusal([&] { Modra m(missing); }), "ERROR: MODRA file " + missing + " does not exist.");
  Modra folder((home / "models").string());  // a folder passes
  EXPECT_EQ(folder.problem(), (home / "models").string());

  const std::string dotted = (home / "models" / "my.model.modra").string();
  testing::writeFile(dotted, "");
  Modra session(dotted);
  EXPECT_EQ(session.modelName(), dotted);
  EXPECT_EQ(session.problem(), (home / "models" / "my.model").string());

  std::filesystem::remove(home / "bin" / "modra");
  EXPECT_NE(refusal([&] { Modra m(model); }).find("ERROR: Can't find Modra binary: "), std::string::npos);
}

TEST_F(Session, PropertiesBeforeTheFirstRun) {
  Modra s(model);
  EXPECT_EQ(s.solverStatus(), SOLVER_FAILED);
  EXPECT_EQ(s.solverStatusText(), "SOLVER_FAILED");
  EXPECT_EQ(s.modraStatus(), MODRA_UNKNOWN);
  EXPECT_EQ(s.modraStatusText(), "MODRA_UNKNOWN");
  EXPECT_TRUE(s.modraMessages().empty());
  EXPECT_EQ(s.jobId(), "");
  EXPECT_FALSE(s.isDebug());
  EXPECT_EQ(s.refreshTime(), 0.1);
  const struct {
    std::function<void()> read;
    const char* message;
  } cases[] = {
      {[&] { s.solution(); }, "ERROR: No Solution found so far"},
      {[&] { s.solutionPool(); }, "ERROR: No Solution found so far"},
      {[&] { s.objectiveName(); }, "ERROR: No Solution found so far"},
      {[&] { s.objectiveSense(); }, "ERROR: No Solution found so far"},
      {[&] { s.nrOfSolutions(); }, "ERROR: No Solution found so far"},
      {[&] { s.nrOfVariables(); }, "ERROR: The model isn't generated yet."},
      {[&] { s.nrOfConstraints(); }, "ERROR: The model isn't generated yet."},
      {[&] { s.solver(); }, "ERROR: Since the model isn't solved the solver is not known."},
      {[&] { s.solverMessage(); }, "ERROR: Since the model isn't solved the solver message is not known."},
      {[&] { s.varDisplayOptions(); }, "ERROR: Since the model isn't solved this option isn't known."},
      {[&] { s.conDisplayOptions(); }, "ERROR: Since the model isn't solved this option isn't known."},
      {[&] { s.getVarByName("x"); }, "ERROR: Solution with index 0 doesn't exist."},
      {[&] { s.saveSolutionAscii(); }, "ERROR: No Solution found so far"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.read), c.message);
  s.varByName();  // nothing to enter, no error
  s.saveSolution();
}

TEST_F(Session, OptionPositions) {
  Modra s(model);
  EXPECT_EQ(s.setOption("-solver highs"), 0);
  EXPECT_EQ(s.setOption("-opt highs time_limit=10"), 1);
  EXPECT_EQ(s.setOption("-opt highs mip_rel_gap=0.01"), 2);
  s.delOption(1);
  EXPECT_EQ(s.setOption("a"), 3);
  s.delOption(3);
  EXPECT_EQ(s.setOption("b"), 3);
  EXPECT_EQ(refusal([&] { s.delOption(7); }), "ERROR: 7 is not a valid MODRA option ");
  s.delOptions();
  EXPECT_EQ(s.setOption("c"), 0);
  s.setOptionsList({{5, "-solver highs"}, {2, "x"}});
  EXPECT_EQ(s.setOption("d"), 6);
}

TEST_F(Session, SetsAndParametersAreCheckedAndEntered) {
  Modra s(model);
  auto empty = std::make_shared<ModraSet>("E");
  auto unset = std::make_shared<ModraParameter>("u");
  auto K = std::make_shared<ModraSet>("K");
  K->setValues(1, 1);
  EXPECT_EQ(refusal([&] { s.setSets(I, empty, K); }), "ERROR: set E contains no elements ");
  EXPECT_EQ(refusal([&] { s.setSet(nullptr); }), "ERROR: None is not a MODRA set ");
  EXPECT_EQ(refusal([&] {
              s.setParameters(std::vector<ModraParameterPtr>{b, unset});
            }),
            "ERROR: parameter u contains no elements ");
  EXPECT_EQ(refusal([&] { s.setParameter(nullptr); }), "ERROR: Modra.setParameter: None is not a MODRA parameter ");
  EXPECT_TRUE(s.hasModelAttr("I"));
  EXPECT_FALSE(s.hasModelAttr("K"));  // the call ended at E
  EXPECT_EQ(std::get<ModraParameterPtr>(s.modelAttr("b")), b);
  EXPECT_THROW(s.modelAttr("nothing"), std::out_of_range);
}

TEST_F(Session, ASuccessfulRunFromCommandLineToElements) {
  Modra s(model);
  addData(s);
  s.setOutput(false);
  s.setOption("-solver highs");
  s.setOption("-opt highs time_limit=10");
  s.setOption("-opt highs log_file=/var/log/a b.log");
  s.solve();

  const auto args = arguments();
  const std::string prefix = (runFolder() / "pMedian").string();
  EXPECT_EQ(runFolder().parent_path(), std::filesystem::temp_directory_path());
  EXPECT_EQ(runFolder().filename().string().rfind("modra_", 0), 0u);
  EXPECT_EQ(args, (std::vector<std::string>{model, "-solution", prefix + ".msol", "-solver", "highs", "-opt", "highs",
                                            "time_limit=10", "-opt", "highs", "log_file=/var/log/a", "b.log", "-mmsg",
                                            prefix + ".mmsg", "-data-stdin", "{}.mdat"}));
  EXPECT_EQ(testing::readFile(home / "log.stdin"), modraDataText({I, J}, {c, b}));
  EXPECT_FALSE(std::filesystem::exists(runFolder()));  // cleaned up

  EXPECT_EQ(s.solverStatus(), SOLVER_OK);
  EXPECT_EQ(s.solverStatusText(), "SOLVER_OK");
  EXPECT_EQ(s.modraStatus(), MODRA_OK);
  EXPECT_EQ(s.modraStatusText(), "MODRA_OK");
  EXPECT_EQ(s.solution()->value(), 12.5);
  EXPECT_EQ(s.solutionPool().size(), 3u);
  EXPECT_EQ(s.nrOfSolutions(), 3);
  EXPECT_EQ(s.solverMessage(), "optimal");
  EXPECT_EQ(s.objectiveName(), "cost & penalty");

  const auto x = s.family("x");
  EXPECT_EQ(x->at({1, 2})->activity(), 1);
  EXPECT_EQ(x->at({1, 3})->activity(), 2);
  EXPECT_EQ(s.family("y")->at(3)->activity(), 4);
  EXPECT_EQ(s.family("y")->at(3.0)->activity(), 4);
  EXPECT_EQ(s.element("z")->activity(), 2.5);
  EXPECT_EQ(s.family("supplies")->at(1)->marginal(), -0.5);
  EXPECT_TRUE(s.family("w")->contains(Json::array({1, "a&b"})));
  EXPECT_THROW(x->at({9, 9}), std::out_of_range);
  EXPECT_EQ(std::get<ElementList>(s.getVarByName("x")).size(), 2u);
  EXPECT_EQ(std::get<std::shared_ptr<ModraSolElement>>(s.getVarByName("z"))->name(), "z");
  EXPECT_EQ(std::get<ElementList>(s.getVarByName("x", 1)).size(), 1u);
  EXPECT_EQ(refusal([&] { s.getVarByName("x[1,2]"); }), "ERROR: x[1,2] does not exist.");
  EXPECT_EQ(refusal([&] { s.getVarByName("x", -1); }), "ERROR: Solution with index -1 doesn't exist.");
  EXPECT_EQ(refusal([&] { s.getConByName("x", 3); }), "ERROR: Solution with index 3 doesn't exist.");
  s.varByName(1);  // switches the variables to the second solution
  EXPECT_EQ(s.family("x")->size(), 1u);
}

TEST_F(Session, DataGoesThroughAFileWhenTheProgramTakesNoStandardInput) {
  fake("FAKE_HELP", "usage: modra MODEL -filealias NAME=FILE");
  fake("FAKE_DATA_COPY", (home / "data.copy").string());
  Modra s(model);
  addData(s);
  s.solve();
  const auto args = arguments();
  const std::string prefix = (runFolder() / "pMedian").string();
  ASSERT_GE(args.size(), 2u);
  EXPECT_EQ(args[args.size() - 2], "-filealias");
  EXPECT_EQ(args.back(), (home / "models" / "pMedian").string() + ".mdat=" + prefix + ".mdat");
  EXPECT_EQ(testing::readFile(home / "data.copy"), modraDataText({I, J}, {c, b}));
  EXPECT_FALSE(std::filesystem::exists(home / "log.stdin"));
}

TEST_F(Session, NoDataGivesNoDataArguments) {
  Modra s(model);
  s.solve();
  const auto args = arguments();
  EXPECT_EQ(args[args.size() - 2], "-mmsg");
}

// Feeds lines to our standard input for as long as it lives.
class StandardInput {
 public:
  explicit StandardInput(const std::string& text) {
    int fds[2];
    if (pipe(fds) != 0) throw std::system_error(errno, std::generic_category());
    if (write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    close(fds[1]);
    saved_ = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
  }
  ~StandardInput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    std::cin.clear();
    clearerr(stdin);
  }

 private:
  int saved_;
};

TEST_F(Session, DebugModeWritesTheDataFileAndWaitsForEnterBeforeCleaningUp) {
  fake("FAKE_DATA_COPY", (home / "data.copy").string());
  StandardInput enter("\n");
  Modra s(model);
  addData(s);
  s.debug(true);
  EXPECT_TRUE(s.isDebug());
  ::testing::internal::CaptureStdout();
  s.solve();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Hit Enter to exit\n");
  EXPECT_EQ(arguments().back(), "{}.mdat");  // still on standard input
  EXPECT_EQ(testing::readFile(home / "data.copy"), modraDataText({I, J}, {c, b}));
  EXPECT_FALSE(std::filesystem::exists(runFolder()));
}

TEST_F(Session, FailuresOfTheRunLeaveTheFolderUntilTheSessionEnds) {
  const auto msg = [](const char* f) { return (testing::testdata() / f).string(); };
  const struct {
    const char* exit;
    const char* err;
    std::string mmsg;
    std::string msol;
    std::string message;
  } cases[] = {
      {"3", "boom\\n", "", "", "ERROR: boom\n"},
      {"3", " \\n\\t", "", "", "ERROR: modra terminated with exit code 3"},
      {"1", "ERROR: parse failed", "", "", "ERROR: parse failed"},
      {"0", "", "", "", "ERROR: MODRA failed."},
      {"0", "", msg("run_errors.mmsg"), "",
       "ERROR: Modra finished with errors\n"
       "error in module <parser> at location <pMedian.modra:12> syntax error "
       "near \"sum\" <here>\n"
       "warning in module <solver> at location <pMedian.modra> option & ignored\n"
       " in module <> at location <> "},
      {"0", "", msg("run_normal.mmsg"), "", "ERROR: No solution found"},
  };
  for (const auto& row : cases) {
    fake("FAKE_EXIT", row.exit);
    fake("FAKE_ERR", row.err);
    fake("FAKE_MMSG", row.mmsg);
    fake("FAKE_MSOL", row.msol);
    std::filesystem::path folder;
    {
      Modra s(model);
      addData(s);
      EXPECT_EQ(refusal([&] { s.solve(); }), row.message);
      folder = runFolder();
      EXPECT_TRUE(std::filesystem::exists(folder)) << row.message;
      EXPECT_EQ(s.solverStatus(), SOLVER_FAILED);
    }
    EXPECT_FALSE(std::filesystem::exists(folder)) << row.message;
  }
}

TEST_F(Session, StatusAfterAFailedRun) {
  fake("FAKE_EXIT", "2");
  Modra s(model);
  EXPECT_THROW(s.solve(), ModraException);
  EXPECT_EQ(s.modraStatus(), MODRA_UNKNOWN);
  EXPECT_EQ(s.solverMessage(), "");
  EXPECT_EQ(s.nrOfVariables(), 0);
  EXPECT_EQ(refusal([&] { s.solution(); }), "ERROR: No Solution found so far");
  fake("FAKE_EXIT", "0");
  fake("FAKE_MMSG", (testing::testdata() / "run_errors.mmsg").string());
  EXPECT_THROW(s.solve(), ModraException);
  EXPECT_EQ(s.modraStatusText(), "MODRA_FAILED");
  EXPECT_EQ(s.modraMessages().size(), 3u);
}

TEST_F(Session, ADataFileThatCannotBeWrittenStopsTheRunBeforeTheProgram) {
  fake("FAKE_HELP", "no standard input here");
  auto args = std::make_shared<ModraArgs>();
  Modra s(model, args);
  addData(s);
  const std::string path = (home / "missing" / "data.mdat").string();
  s.setDataFile(path);
  EXPECT_EQ(refusal([&] { s.solve(); }), "ERROR: IO error for modraDateFile " + path + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(home / "log"));
}

TEST_F(Session, AProgramThatCannotStartIsASystemError) {
  chmod((home / "bin" / "modra").c_str(), 0644);
  Modra s(model);
  addData(s);
  EXPECT_THROW(s.solve(), std::system_error);
}

TEST_F(Session, AFailureWhileTheProgramRunsStopsItsTree) {
  fake("FAKE_HANG", "1");
  fake("FAKE_PIDS", (home / "pids").string());
  fake("FAKE_OUT", "fine\\n\\0377 is no UTF-8\\n");
  Modra s(model);
  addData(s);
  s.setOutput(true);
  ::testing::internal::CaptureStdout();
  try {
    s.solve();
    ADD_FAILURE() << "the run went through";
  } catch (const ModraException&) {
    ADD_FAILURE() << "a printing failure is no failure of the client's own";
  } catch (const base::StatusError&) {
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "pMedian> fine\n");
  for (const int pid : testing::readPids(home / "pids")) EXPECT_TRUE(testing::endsSoon(pid)) << pid;
  EXPECT_TRUE(std::filesystem::exists(runFolder()));
}

TEST_F(Session, WarningsAreNoFailure) {
  fake("FAKE_MMSG", (testing::testdata() / "run_warning.mmsg").string());
  Modra s(model);
  s.solve();
  EXPECT_EQ(s.modraStatus(), MODRA_WARNINGS);
  EXPECT_EQ(s.modraStatusText(), "MODRA_WARNINGS ");
  EXPECT_EQ(s.solverStatus(), SOLVER_OK);
}

TEST_F(Session, ARunWithoutSolutionReturnsAndAttachesNothing) {
  testing::writeFile(home / "none.msol",
                     "<?xml version=\"1.0\"?>\n<ModraSolutions>\n<general>\n<nrOfSolutions>0</nrOfSolutions>\n"
                     "<solverMsg>infeasible</solverMsg>\n</general>\n");
  fake("FAKE_MSOL", (home / "none.msol").string());
  Modra s(model);
  s.solve();
  EXPECT_EQ(s.solverStatus(), SOLVER_FAILED);
  EXPECT_EQ(s.solverMessage(), "infeasible");
  EXPECT_EQ(refusal([&] { s.solution(); }), "ERROR: No Solution found so far");
  EXPECT_FALSE(s.hasModelAttr("x"));
  s.saveSolution();  // silently nothing
  EXPECT_EQ(refusal([&] { s.saveSolutionCsv(); }), "ERROR: No Solution found so far");
}

TEST_F(Session, ASecondRunReplacesWhatItHasAndKeepsTheRest) {
  Modra s(model);
  s.solve();
  const auto first = runFolder();
  const auto firstX = s.family("x");
  testing::writeFile(home / "second.msol",
                     "<?xml version=\"1.0\"?>\n<ModraSolutions>\n<general>\n<nrOfSolutions>1</nrOfSolutions>\n"
                     "</general>\n<solution idx=\"0\" status=\"optimal\" value=\"7\">\n"
                     "<variable idx=\"0\" name=\"x[2,2]\" type=\"C\" activity=\"0.5\" lowerBound=\"0\" "
                     "upperBound=\"1\" marginal=\"0\"/>\n</solution>\n");
  fake("FAKE_MSOL", (home / "second.msol").string());
  s.solve();
  EXPECT_NE(runFolder(), first);
  EXPECT_EQ(s.solution()->value(), 7);
  EXPECT_EQ(s.family("x")->size(), 1u);
  EXPECT_EQ(firstX->size(), 2u);     // a family handed out before is not changed
  EXPECT_TRUE(s.hasModelAttr("z"));  // only the first run had z
  fake("FAKE_MSOL", (home / "none.msol").string());
  testing::writeFile(home / "none.msol", "<?xml version=\"1.0\"?>\n<ModraSolutions>\n");
  s.solve();
  EXPECT_EQ(s.family("x")->size(), 1u);
  EXPECT_EQ(refusal([&] { s.getVarByName("x"); }), "ERROR: Solution with index 0 doesn't exist.");
}

TEST_F(Session, ElementsNeverHideTheSessionsOwnNames) {
  testing::writeFile(home / "names.msol",
                     "<?xml version=\"1.0\"?>\n<ModraSolutions>\n<general>\n<nrOfSolutions>1</nrOfSolutions>\n"
                     "</general>\n<solution idx=\"0\" status=\"optimal\" value=\"1\">\n"
                     "<variable idx=\"0\" name=\"solve\" type=\"C\" activity=\"1\" lowerBound=\"0\" upperBound=\"1\" "
                     "marginal=\"0\"/>\n"
                     "<variable idx=\"1\" name=\"tmpDir\" type=\"C\" activity=\"2\" lowerBound=\"0\" upperBound=\"9\" "
                     "marginal=\"0\"/>\n"
                     "<variable idx=\"2\" name=\"q[1]\" type=\"C\" activity=\"3\" lowerBound=\"0\" upperBound=\"9\" "
                     "marginal=\"0\"/>\n"
                     "<constraint idx=\"0\" name=\"q[1]\" type=\"E\" activity=\"4\" lowerBound=\"0\" upperBound=\"9\" "
                     "marginal=\"0\"/>\n"
                     "<constraint idx=\"1\" name=\"I\" type=\"E\" activity=\"5\" lowerBound=\"0\" upperBound=\"9\" "
                     "marginal=\"0\"/>\n</solution>\n");
  fake("FAKE_MSOL", (home / "names.msol").string());
  Modra s(model);
  addData(s);
  s.solve();
  EXPECT_FALSE(s.hasModelAttr("solve"));
  EXPECT_EQ(s.element("tmpDir")->activity(), 2);
  EXPECT_EQ(s.family("q")->at(1)->activity(), 3);  // the variable wins over the constraint
  EXPECT_EQ(s.element("I")->activity(), 5);        // a constraint replaces the set of that name
  EXPECT_EQ(Modra::reservedNames().size(), 58u);
}

TEST_F(Session, PrintedOutputCarriesTheLeadString) {
  fake("FAKE_OUT", "first\\n\\n  spaced  \\nlast");
  const std::string dotted = (home / "models" / "my.model.modra").string();
  testing::writeFile(dotted, "");
  Modra s(dotted);
  s.setOutput(true);
  ::testing::internal::CaptureStdout();
  s.solve();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "my.model> first\nmy.model> \nmy.model> spaced\nmy.model> last\n");
  s.setOutput(true, "");
  ::testing::internal::CaptureStdout();
  s.solve();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "first\n\nspaced\nlast\n");
  s.setOutput();
  ::testing::internal::CaptureStdout();
  s.solve();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(Session, AProgramThatFloodsItsOutputsBeforeReadingItsDataDoesNotBlock) {
  fake("FAKE_FLOOD", "512");
  auto many = std::make_shared<ModraSet>("N");
  many->setValues(1, 100000);
  auto values = std::make_shared<ModraParameter>("v", many);
  Json list = Json::array();
  for (int i = 0; i < 100000; ++i) list.push_back(i * 0.5);
  values->setValues(list);
  for (const bool print : {false, true}) {
    Modra s(model);
    s.setSets(many);
    s.setParameters(values);
    s.setOutput(print);
    ::testing::internal::CaptureStdout();
    s.solve();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.empty(), !print);
    EXPECT_EQ(testing::readFile(home / "log.stdin").size(), modraDataText({many}, {values}).size());
  }
}

TEST_F(Session, RunReportsTheFailureOnStandardError) {
  fake("FAKE_EXIT", "4");
  Modra s(model);
  ::testing::internal::CaptureStderr();
  s.run();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: modra terminated with exit code 4\n");
}

TEST_F(Session, SavingTheResultsBesideTheModel) {
  Modra s(model);
  s.solve();
  s.setOutput(true);
  const std::string base = (home / "models" / "pMedian").string();
  ::testing::internal::CaptureStdout();
  s.saveSolutionAscii();
  s.saveSolutionCsv();
  s.saveSolution();
  s.saveModraMessageFile("");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "pMedian> MODRA: Solution has been written to ASCII file: " + base + ".sol\n" +
                "pMedian> MODRA: Solution has been written to CSV file: " + base + ".csv\n" +
                "pMedian> MODRA: Solution has been written to modraSolution file: " + base + ".msol\n" +
                "pMedian> MODRA: Writing ModraMessages to file: " + base + ".mmsg\n");
  const std::string report = testing::readFile(base + ".sol");
  EXPECT_NE(report.find("Problem              pMedian.modra\n"), std::string::npos);
  EXPECT_NE(report.find("Solution nr.         3\n"), std::string::npos);
  EXPECT_NE(testing::readFile(base + ".csv").find("Problem;pMedian.modra\n"), std::string::npos);
  EXPECT_NE(testing::readFile(base + ".msol").find("<instanceName>" + base + ".modra</instanceName>"),
            std::string::npos);
  ModraMessages back(base + ".mmsg");
  back.readModraMessages();
  EXPECT_EQ(back.modraStatus(), MODRA_OK);
}

TEST_F(Session, AFailedRunLeavesNoReportOfTheRunBefore) {
  Modra s(model);
  s.solve();
  const std::filesystem::path first = home / "first.sol";
  s.solutionReport(first.string());
  EXPECT_TRUE(std::filesystem::exists(first));
  fake("FAKE_EXIT", "4");
  EXPECT_THROW(s.solve(), ModraException);
  const std::filesystem::path second = home / "second.sol";
  EXPECT_EQ(refusal([&] { s.solutionReport(second.string()); }), "ERROR: No Solution found so far");
  EXPECT_FALSE(std::filesystem::exists(second));
  EXPECT_EQ(refusal([&] { s.solution(); }), "ERROR: No Solution found so far");
}

TEST_F(Session, SessionsInOtherRunModesStillEndTheirProcessesAndFolder) {
  fake("FAKE_EXIT", "5");
  std::filesystem::path folder;
  {
    Modra s(model);
    EXPECT_THROW(s.solve(), ModraException);
    folder = runFolder();
    s.setRunMode(MODRA_REMOTE_SEND);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(Session, SessionsOnSeveralThreadsRunApart) {
  unsetenv("FAKE_LOG");
  std::vector<std::string> failures(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&, t] {
      try {
        Modra s(model);
        addData(s);
        s.solve();
        if (s.solverStatus() != SOLVER_OK || s.family("x")->size() != 2) failures[t] = "wrong result";
      } catch (const std::exception& e) {
        failures[t] = e.what();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace pyModra
