#include "modra/shutdown.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace modra::shutdown {

namespace {

constexpr std::size_t kMaxPath = 4096;

// The only process-wide state: what the signal handler must undo.
struct State {
  volatile sig_atomic_t child = 0;
  volatile sig_atomic_t armed = 0;
  char folder[kMaxPath] = {};
};
State state;

// Deletes every file of the run folder, whatever wrote it (the solver's basis, a
// result file half written under a temporary name), then the folder. Only system
// calls: the folder is read with getdents64, not with the allocating opendir.
void removeRunFolder() {
  const int dir = ::open(state.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    alignas(dirent64) static char buffer[8192];
    for (ssize_t n; (n = ::getdents64(dir, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(dir, name, 0);
      }
    }
    ::close(dir);
  }
  ::rmdir(state.folder);
}

[[noreturn]] void undoAndExit(int status) {
  if (state.child > 0) {
    // The solver writes into the run folder until it is gone.
    ::kill(static_cast<pid_t>(state.child), SIGKILL);
    ::waitpid(static_cast<pid_t>(state.child), nullptr, 0);
  }
  if (state.armed) removeRunFolder();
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

void setRunFolder(const std::filesystem::path& folder) {
  state.armed = 0;
  std::strncpy(state.folder, folder.c_str(), kMaxPath - 1);
  state.folder[kMaxPath - 1] = '\0';
  state.armed = 1;
}

void setSolverChild(pid_t pid) { state.child = pid; }

void endRun(int status) { undoAndExit(status); }

void forget() {
  state.child = 0;
  state.armed = 0;
}

}  // namespace modra::shutdown
