// A program that uses the client is stopped while the modelling-language
// program solves: no process of the run (modra, cbc) and no folder of the
// program may outlive it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/childProcess.h"
#include "base/paths.h"
#include "base/process.h"
#include "pyModra/ModraTools.h"

namespace modraE2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using base::ChildProcess;

std::string commandName(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// This process's environment with TMPDIR and MODRAHOME replaced.
std::vector<std::string> clientEnvironment(const fs::path& tmp) {
  return base::environmentWith({"TMPDIR=" + tmp.string(), std::string("MODRAHOME=") + MODRA_E2E_MODRAHOME});
}

bool endsSoon(pid_t pid) {
  for (const auto deadline = std::chrono::steady_clock::now() + 60s; base::processExists(pid);) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The client program solving the generated knapsack without a time limit, with
// its temporary folders (and those of the program) in a folder of the test.
class SolvingClient {
 public:
  SolvingClient() : tmp_(base::makeTempDir("modra_stop_e2e_")) {
    client_ = std::make_unique<ChildProcess>(
        base::SpawnOptions{.argv = {MODRA_E2E_CLIENT, std::string(MODRA_E2E_MODELS) + "/knapsack.modra"},
                           .stdinMode = base::StreamMode::null,
                           .stdoutMode = base::StreamMode::null,
                           .stderrMode = base::StreamMode::null,
                           .environment = clientEnvironment(tmp_)});
  }
  ~SolvingClient() {
    // Whatever a failed check left running goes now.
    for (const pid_t pid : tree_) ::kill(pid, SIGKILL);
    client_.reset();
    std::error_code ec;
    fs::remove_all(tmp_, ec);
  }
  SolvingClient(const SolvingClient&) = delete;
  SolvingClient& operator=(const SolvingClient&) = delete;

  ChildProcess& client() { return *client_; }
  const fs::path& tmp() const { return tmp_; }
  // The client's descendants, once the solver runs among them.
  const std::vector<pid_t>& tree() const { return tree_; }

  // Waits (generously) until cbc runs below the client; false when the client
  // ended first or the solver never came.
  bool waitForTheSolver() {
    for (const auto deadline = std::chrono::steady_clock::now() + 180s; std::chrono::steady_clock::now() < deadline;) {
      if (client_->hasEnded()) return false;
      tree_ = base::descendantsOf(client_->pid());
      for (const pid_t pid : tree_) {
        if (commandName(pid) == "cbc") return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // The entries of the temporary folder that are folders of a run: the client's
  // own (modra_...) and the program's (modra_run_...), with whether they are empty.
  std::vector<std::pair<std::string, bool>> runFolders() const {
    std::vector<std::pair<std::string, bool>> found;
    for (const auto& entry : fs::directory_iterator(tmp_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("modra_", 0) == 0) found.emplace_back(name, fs::is_empty(entry.path()));
    }
    return found;
  }

 private:
  fs::path tmp_;
  std::unique_ptr<ChildProcess> client_;
  std::vector<pid_t> tree_;
};

TEST(ModraStop, StoppingTheClientWhileTheProgramSolvesLeavesNoProcessAndNoProgramFolder) {
  const struct {
    const char* name;
    std::function<void(ChildProcess&)> stop;
  } stops[] = {
      // As a host stops a solver process: its whole tree, found before the first signal.
      {"tree stop", [](ChildProcess& client) { pyModra::stopProcessTree(&client); }},
      // A client that crashes or is killed on its own cannot stop anything itself.
      {"client killed alone",
       [](ChildProcess& client) {
         client.kill();
         client.wait();
       }},
  };
  for (const auto& row : stops) {
    SolvingClient run;
    ASSERT_TRUE(run.waitForTheSolver()) << row.name << ": the solver did not start, client exit "
                                        << run.client().exitCode().value_or(0);
    std::vector<pid_t> tree = run.tree();
    ASSERT_GE(tree.size(), 2u) << row.name;  // modra and cbc
    std::this_thread::sleep_for(300ms);      // well into the search
    row.stop(run.client());

    EXPECT_TRUE(run.client().waitFor(60s)) << row.name;
    for (const pid_t pid : tree) EXPECT_TRUE(endsSoon(pid)) << row.name << ": " << commandName(pid) << " " << pid;
    // The program removes its own run folder. The client's folder stays only
    // when the client itself was killed, and holds nothing: the data went
    // through standard input and no result was written yet.
    for (const auto& [folder, empty] : run.runFolders()) {
      EXPECT_NE(folder.rfind("modra_run_", 0), 0u) << row.name << ": " << folder;
      EXPECT_TRUE(empty) << row.name << ": " << folder;
    }
  }
}

}  // namespace
}  // namespace modraE2e
