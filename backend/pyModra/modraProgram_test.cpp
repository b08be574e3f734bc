/*
 * Checks the program look-up and the -data-stdin probe against a copy of a fake program placed in
 * a private temporary folder. Environment variables steer the fake: they set its help text, output
 * stream, exit code and hanging, and name the files where it leaves traces. The probe's answers
 * outlive a single test, so the tests depend on fresh paths, which the new temporary folder and
 * numbered copies provide. The number of lines in the probes file shows whether an answer came
 * from a new run or from memory.
 */
#include "pyModra/modraProgram.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <thread>

#include "pyModra/ModraException.h"
#include "pyModra/testSupport.h"

namespace pyModra {
namespace {

// A copy of the fake program as <home>/bin/modra, with MODRAHOME pointing there.
class Program : public ::testing::Test {
 protected:
  testing::TempDir home;
  std::string bin;

  // Variables set with setenv stay in the process after a test ends, so settings of an earlier
  // test, such as the hanging one, are cleared before the fake is set up again.
  void SetUp() override {
    for (const char* v :
         {"FAKE_PROBES", "FAKE_HELP", "FAKE_HELP_TO", "FAKE_HELP_EXIT", "FAKE_HELP_HANG", "FAKE_PIDS"}) {
      unsetenv(v);
    }
    std::filesystem::create_directories(home / "bin");
    bin = (home / "bin" / "modra").string();
    std::filesystem::copy_file(testing::testdata() / "fakes" / "modra", bin);
    chmod(bin.c_str(), 0755);
    setenv("MODRAHOME", home.path().c_str(), 1);
    setenv("FAKE_PROBES", (home / "probes").c_str(), 1);
  }
  void TearDown() override { unsetenv("MODRAHOME"); }

  // One newline stands for one run of the fake. A file that does not exist yet counts as zero
  // runs.
  int probes() const {
    const std::string text = std::filesystem::exists(home / "probes") ? testing::readFile(home / "probes") : "";
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }
};

TEST_F(Program, FoundThroughModraHomeOnly) {
  EXPECT_EQ(modraBinary(), bin);
  testing::TempDir other;
  setenv("MODRAHOME", other.path().c_str(), 1);
  try {
    modraBinary();
    // Reached only when the call returned, so a missing exception fails the test instead of
    // passing unnoticed.
    ADD_FAILURE();
  } catch (const ModraException& e) {
    EXPECT_EQ(e.msg(), "ERROR: Can't find Modra binary: " + (other / "bin" / "modra").string() +
                           " - set MODRAHOME to the MODRA installation (MODRAHOME/bin/modra)");
  }
  std::filesystem::create_directories(other / "bin" / "modra");  // a folder is no program
  EXPECT_THROW(modraBinary(), ModraException);
  setenv("MODRAHOME", "", 1);  // empty counts as unset: the client's own folder
  try {
    modraBinary();
    ADD_FAILURE();
  } catch (const ModraException& e) {
    EXPECT_NE(e.msg().find("pyModra/binLinux/modra - set MODRAHOME"), std::string::npos) << e.msg();
  }
}

TEST_F(Program, ProbeAnswers) {
  // The first three cases differ only in stream and exit code and must still give yes; the fourth
  // runs just as well but its help lacks the option.
  const struct {
    const char* help;
    const char* to;
    const char* exit;
    bool supported;
  } cases[] = {
      {"usage: modra MODEL [-data-stdin]", "stdout", "0", true},
      {"usage: modra MODEL [-data-stdin]", "stderr", "0", true},
      {"usage: modra MODEL [-data-stdin]", "stdout", "2", true},
      {"usage: modra MODEL [-filealias A=B]", "stdout", "0", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new path for every case: answers are kept per path.
    const std::string path = bin + std::to_string(n++);
    std::filesystem::copy_file(bin, path);
    chmod(path.c_str(), 0755);
    setenv("FAKE_HELP", c.help, 1);
    setenv("FAKE_HELP_TO", c.to, 1);
    setenv("FAKE_HELP_EXIT", c.exit, 1);
    EXPECT_EQ(supportsDataStdin(path), c.supported) << c.help << " " << c.to << " " << c.exit;
  }
}

TEST_F(Program, AnswersAreKeptPerPathAndFailuresMeanNo) {
  setenv("FAKE_HELP", "-data-stdin", 1);
  EXPECT_TRUE(supportsDataStdin(bin));
  setenv("FAKE_HELP", "nothing", 1);
  // The fake would now answer no, so a yes can only be the kept answer; the single line in the
  // probes file confirms it.
  EXPECT_TRUE(supportsDataStdin(bin));
  EXPECT_EQ(probes(), 1);
  EXPECT_FALSE(supportsDataStdin((home / "bin" / "missing").string()));
  const std::string plain = (home / "bin" / "plain").string();
  testing::writeFile(plain, "#!/bin/sh\necho -data-stdin\n");  // not executable
  EXPECT_FALSE(supportsDataStdin(plain));
}

TEST_F(Program, AHangingProbeIsStoppedWithItsChildAndCountsAsNo) {
  // The help text names the option, so the no expected below must come from the time limit and not
  // from the text.
  setenv("FAKE_HELP", "-data-stdin", 1);
  setenv("FAKE_HELP_HANG", "1", 1);
  setenv("FAKE_PIDS", (home / "pids").c_str(), 1);
  EXPECT_FALSE(supportsDataStdin(bin, std::chrono::seconds(3)));
  // The probe's own child (when it got as far as starting it) went with it.
  if (std::filesystem::exists(home / "pids")) {
    // The pid is the one the fake wrote for its child. Ending may take a moment after the kill,
    // hence the wait instead of a single check.
    EXPECT_TRUE(testing::endsSoon(testing::readPids(home / "pids").at(0)));
  }
  EXPECT_FALSE(supportsDataStdin(bin));  // remembered: no second probe
  EXPECT_EQ(probes(), 1);
}

TEST_F(Program, FirstProbesOnSeveralThreadsAgree) {
  setenv("FAKE_HELP", "-data-stdin", 1);
  // The value -1 marks a thread that stored nothing. The elements are int because neighbouring
  // elements of a std::vector<bool> share storage and could not be written from several threads
  // without a race.
  std::vector<int> answers(4, -1);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < answers.size(); ++t) {
    threads.emplace_back([&, t] { answers[t] = supportsDataStdin(bin) ? 1 : 0; });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(answers, std::vector<int>(4, 1));
  // Threads that arrive before the first answer is stored may each run a probe, so one to four
  // runs are accepted while the answers must agree.
  EXPECT_GE(probes(), 1);
  EXPECT_LE(probes(), 4);
}

}  // namespace
}  // namespace pyModra
