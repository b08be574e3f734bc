#include "modra/shutdown.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>

namespace modra::shutdown {

namespace {

constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxFiles = 8;

// The only process-wide state: what the signal handler must undo.
struct State {
  volatile sig_atomic_t child = 0;
  volatile sig_atomic_t armed = 0;
  char folder[kMaxPath] = {};
  char files[kMaxFiles][kMaxPath] = {};
  std::size_t fileCount = 0;
};
State state;

void copyPath(char* target, const std::filesystem::path& path) {
  std::strncpy(target, path.c_str(), kMaxPath - 1);
  target[kMaxPath - 1] = '\0';
}

[[noreturn]] void undoAndExit(int status) {
  if (state.child > 0) ::kill(static_cast<pid_t>(state.child), SIGKILL);
  if (state.armed) {
    for (std::size_t i = 0; i < state.fileCount; ++i) ::unlink(state.files[i]);
    ::rmdir(state.folder);
  }
  ::_exit(status);
}

extern "C" void onSignal(int sig) { undoAndExit(128 + sig); }

}  // namespace

void install() {
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  // A client that ends without stopping us (killed on its own, crashed) ends the
  // run as a stop would: its process tree is no longer found through it.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

void setRunFolder(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& files) {
  state.armed = 0;
  copyPath(state.folder, folder);
  state.fileCount = 0;
  for (const auto& f : files)
    if (state.fileCount < kMaxFiles) copyPath(state.files[state.fileCount++], f);
  state.armed = 1;
}

void setSolverChild(pid_t pid) { state.child = pid; }

void endRun(int status) { undoAndExit(status); }

void forget() {
  state.child = 0;
  state.armed = 0;
}

}  // namespace modra::shutdown
