#include "pyModra/ModraTools.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "base/childProcess.h"
#include "base/process.h"

namespace pyModra {

namespace {

bool isSpace(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A negative id names a process group. 0 and -1 (our own group, every
// process) are never meant. A vanished process or one we may not signal is
// passed over.
void signalQuietly(pid_t pid, int sig) {
  if (pid != 0 && pid != -1) ::kill(pid, sig);
}

}  // namespace

bool ModraTools::stringContainsWhitespace(std::string_view string) {
  return std::any_of(string.begin(), string.end(), isSpace);
}

bool ModraTools::strIsNumber(std::string_view str) {
  return std::all_of(str.begin(), str.end(), [](char c) { return c == '-' || c == '+' || c == '.' || isDigit(c); });
}

bool ModraTools::strIsValidIndex(std::string_view str) {
  return std::all_of(str.begin(), str.end(),
                     [](char c) { return isLetter(c) || isDigit(c) || c == '-' || c == '_' || c == '.'; });
}

bool ModraTools::strContains(std::string_view str0, std::string_view str1) {
  return str0.find(str1) != std::string_view::npos;
}

namespace detail {

std::vector<pid_t> descendants(pid_t pid) {
  // Parents come before their children there, so the reverse puts every
  // process after all of its own descendants.
  std::vector<pid_t> found = base::descendantsOf(pid);
  std::reverse(found.begin(), found.end());
  return found;
}

bool isRunning(base::ChildProcess& process, const std::vector<pid_t>& pids) {
  if (!process.hasEnded()) return true;
  for (const pid_t pid : pids) {
    if (pid == process.pid()) continue;
    if (::kill(pid, 0) == 0) {
      if (!base::isZombie(pid)) return true;
    } else if (errno != ESRCH && errno != EPERM) {
      throw std::system_error(errno, std::generic_category(), "kill");
    }
  }
  return false;
}

}  // namespace detail

void stopProcessTree(base::ChildProcess* process, std::chrono::duration<double> timeout) {
  if (process == nullptr || process->hasEnded()) return;
  const std::vector<pid_t> pids = detail::descendants(process->pid());
  const auto signalAll = [&](int sig) {
    signalQuietly(-process->processGroup(), sig);
    if (!process->hasEnded()) signalQuietly(process->pid(), sig);
    for (const pid_t pid : pids) signalQuietly(pid, sig);
  };
  signalAll(SIGTERM);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(timeout);
  auto pause = std::chrono::milliseconds(1);
  while (detail::isRunning(*process, pids) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  // What ignored the request, and whatever of the group was not found through
  // the child, is killed now. The group's number cannot have been given to
  // another process while a member still holds it.
  if (::kill(-process->processGroup(), 0) == 0) signalQuietly(-process->processGroup(), SIGKILL);
  for (const pid_t pid : pids) {
    if (::kill(pid, 0) == 0 && !base::isZombie(pid)) signalQuietly(pid, SIGKILL);
  }
  if (!process->waitFor(timeout)) process->kill();
}

}  // namespace pyModra
