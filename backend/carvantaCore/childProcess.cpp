#include "carvantaCore/childProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "base/process.h"

extern char** environ;

namespace carvantaCore {

namespace {

std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (const std::string& text : texts) result.push_back(const_cast<char*>(text.c_str()));
  result.push_back(nullptr);
  return result;
}

// posix_spawn's file actions and attributes, released whatever happens.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

void check(int rc, const char* what) {
  if (rc != 0) throw std::system_error(rc, std::generic_category(), what);
}

}  // namespace

ChildProcess::ChildProcess(const Spec& spec) {
  SpawnSetup setup;
  int passFd = spec.passFd;
  int tmpCopy = -1;
  if (passFd == PASSED_FD) {
    // dup2 onto itself would keep close-on-exec: hand over a copy instead.
    tmpCopy = ::fcntl(passFd, F_DUPFD_CLOEXEC, PASSED_FD + 1);
    if (tmpCopy < 0) throw std::system_error(errno, std::generic_category(), "fcntl");
    passFd = tmpCopy;
  }
  check(posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0), "spawn actions");
  check(posix_spawn_file_actions_adddup2(&setup.actions, spec.stdoutFd >= 0 ? spec.stdoutFd : 2, 1), "spawn actions");
  if (spec.quietStderr)
    check(posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0), "spawn actions");
  if (passFd >= 0) check(posix_spawn_file_actions_adddup2(&setup.actions, passFd, PASSED_FD), "spawn actions");

  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
  check(posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
        "spawn attributes");
  check(posix_spawnattr_setpgroup(&setup.attr, 0), "spawn attributes");
  check(posix_spawnattr_setsigmask(&setup.attr, &none), "spawn attributes");
  check(posix_spawnattr_setsigdefault(&setup.attr, &defaults), "spawn attributes");

  std::vector<char*> argv = pointers(spec.argv);
  std::vector<char*> envp = pointers(spec.env);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, spec.program.c_str(), &setup.actions, &setup.attr, argv.data(), envp.data());
  if (tmpCopy >= 0) ::close(tmpCopy);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "cannot start " + spec.program.string());
  pid_ = pid;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !exitCode_) killTree(std::chrono::milliseconds(0), std::chrono::milliseconds(5000));
}

bool ChildProcess::alive() {
  if (exitCode_) return false;
  siginfo_t info{};
  int rc;
  do rc = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  while (rc < 0 && errno == EINTR);
  if (rc == 0 && info.si_pid == 0) return true;
  // The ended process still holds its id, so its group cannot be another's yet:
  // whatever it started and left behind in the group ends with it.
  ::kill(-pid_, SIGKILL);
  int status = 0;
  pid_t reaped;
  do reaped = ::waitpid(pid_, &status, 0);
  while (reaped < 0 && errno == EINTR);
  if (reaped == pid_)
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1;
  else
    exitCode_ = -1;  // not our child any more
  return false;
}

bool ChildProcess::waitFor(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (alive()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void ChildProcess::killTree(std::chrono::milliseconds grace, std::chrono::milliseconds wait) {
  if (!alive()) return;
  base::killProcessTree(pid_, grace);
  waitFor(wait);
}

std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& o : overrides)
      if (nameOf(o) == nameOf(entry)) replaced = true;
    if (!replaced) env.push_back(std::move(entry));
  }
  for (const std::string& o : overrides) env.push_back(o);
  return env;
}

std::string captureOutput(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  std::string output;
  try {
    ChildProcess child(
        {.program = argv.at(0), .argv = argv, .env = environmentWith({}), .stdoutFd = fds[1], .quietStderr = true});
    ::close(fds[1]);
    fds[1] = -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::array<char, 65536> chunk;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        child.killTree(std::chrono::milliseconds(0), std::chrono::milliseconds(5000));
        throw std::runtime_error("no answer within " + std::to_string(timeout.count() / 1000) + " s");
      }
      pollfd p{fds[0], POLLIN, 0};
      int ready = ::poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
      if (ready <= 0) continue;
      ssize_t n = ::read(fds[0], chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      output.append(chunk.data(), static_cast<std::size_t>(n));
    }
    child.waitFor(std::chrono::milliseconds(5000));
  } catch (...) {
    if (fds[1] >= 0) ::close(fds[1]);
    ::close(fds[0]);
    throw;
  }
  ::close(fds[0]);
  return output;
}

std::filesystem::path findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate))
      return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace carvantaCore
