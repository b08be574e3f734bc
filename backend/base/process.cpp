/*
 * Answers questions about processes from /proc and ends whole process trees with signals.
 * descendantsOf walks the tree level by level through childrenOf; killProcessTree signals what
 * that walk found and polls processExists until the grace time is over;
 * processesWithEnvironmentEntry scans environments instead of the tree. The results are snapshots:
 * processes can start or end between a read and its use.
 */
#include "base/process.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace base {

bool isZombie(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The state letter follows the command name in parentheses. That name may itself hold ')', so
  // the last one counts: in "12 (a) b) Z 1" the state is two places after the final ')'.
  auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

namespace {

// The direct children of pid, over all of its threads.
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> result;
  std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(taskDir.c_str());
  if (!dir) return result;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    // Children are listed per thread, so one forked by a worker thread appears only under that
    // thread's id.
    std::ifstream in(taskDir + "/" + entry->d_name + "/children");
    long child;
    while (in >> child) result.push_back(static_cast<pid_t>(child));
  }
  ::closedir(dir);
  return result;
}

}  // namespace

bool processExists(pid_t pid) {
  // kill takes 0 and negative ids as process groups, so they must not get that far.
  if (pid <= 0) return false;
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  return !isZombie(pid);
}

std::vector<pid_t> descendantsOf(pid_t pid) {
  std::vector<pid_t> result;
  // Each id is expanded once, which bounds the walk, and pid itself is not reported as its own
  // descendant.
  std::set<pid_t> seen{pid};
  std::vector<pid_t> frontier{pid};
  while (!frontier.empty()) {
    std::vector<pid_t> next;
    for (pid_t parent : frontier)
      for (pid_t child : childrenOf(parent))
        if (seen.insert(child).second) {
          result.push_back(child);
          next.push_back(child);
        }
    frontier = std::move(next);
  }
  return result;
}

void killProcessTree(pid_t pid, std::chrono::milliseconds grace) {
  if (pid <= 0) return;
  // Read before the first signal: once a parent ends, its children are reparented and cannot be
  // reached from pid any more.
  std::vector<pid_t> tree = descendantsOf(pid);
  const bool leadsGroup = ::getpgid(pid) == pid;
  auto signalAll = [&](int sig) {
    if (leadsGroup) ::kill(-pid, sig);
    ::kill(pid, sig);
    for (pid_t p : tree) ::kill(p, sig);
  };
  signalAll(SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + grace;
  auto alive = [&] {
    if (processExists(pid)) return true;
    for (pid_t p : tree)
      if (processExists(p)) return true;
    return false;
  };
  while (std::chrono::steady_clock::now() < deadline && alive())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Whatever started in the meantime is collected again before the hard kill.
  for (pid_t p : descendantsOf(pid)) tree.push_back(p);
  signalAll(SIGKILL);
}

std::vector<pid_t> processesWithEnvironmentEntry(std::string_view entry) {
  std::vector<pid_t> result;
  DIR* dir = ::opendir("/proc");
  if (!dir) return result;
  const pid_t self = ::getpid();
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    // Names such as "self" convert no digits and are skipped.
    if (end == e->d_name || *end != '\0' || pid <= 0 || pid == self) continue;
    std::ifstream in("/proc/" + std::string(e->d_name) + "/environ", std::ios::binary);
    std::string variable;
    // Entries end in zero bytes and are compared whole, so NAME=1 does not match NAME=10.
    while (std::getline(in, variable, '\0')) {
      if (variable == entry) {
        result.push_back(static_cast<pid_t>(pid));
        break;
      }
    }
  }
  ::closedir(dir);
  return result;
}

}  // namespace base
