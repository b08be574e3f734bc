/*
 * Runs the host program as a child process and lets a test talk to it line by line over its
 * standard input and output. The constructor builds the pipes, starts the program and then three
 * threads: one queues output lines, one collects the error text and one records descendants. They
 * share their state with the reading methods under mutex_, and changed_ wakes whoever waits for a
 * line, the end of a stream or the exit. waitExit reaps the host and sets the exit status, which
 * also ends the watching. The destructor kills what still runs before it joins the threads.
 */
#include "tests/e2e/stdioProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "base/paths.h"
#include "base/process.h"
#include "carvantaCore/host/lineStream.h"

extern char** environ;

namespace e2e {

namespace {

constexpr auto WATCH_STEP = std::chrono::milliseconds(20);

// Reports the current errno, so a caller whose function returns its error code instead, such as
// posix_spawn, stores it in errno first.
[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

std::pair<int, int> makePipe() {
  int fds[2];
  // Close-on-exec keeps these ends out of other child processes. A write end inherited by another
  // host would hold the stream open and its reader would not see the end.
  if (::pipe2(fds, O_CLOEXEC) != 0) fail("pipe2");
  return {fds[0], fds[1]};
}

void becomeSubreaper() {
  // The static initialiser runs once per process, however many hosts are started. As subreaper
  // this process becomes the parent of orphans a host leaves behind, which is how leftovers finds
  // them.
  static const bool done = [] {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::signal(SIGPIPE, SIG_IGN);  // a host that closed its input is seen as a failed write
    return true;
  }();
  (void)done;
}

// Starts from this process's environment; a change with a value sets the variable, one without a
// value removes it.
std::vector<std::string> childEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string_view::npos) vars[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
  }
  for (const auto& [name, value] : changes) {
    if (value)
      vars[name] = *value;
    else
      vars.erase(name);
  }
  std::vector<std::string> env;
  for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
  return env;
}

bool isZombie(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // The command name stands in parentheses and may itself contain spaces or ')', so the search
  // starts from the end. In "12 (a) b) Z 1" the state Z is two places after the last ')'. A
  // process without a readable entry counts as ended too.
  const auto close = text.rfind(')');
  return close == std::string::npos || (close + 2 < text.size() && text[close + 2] == 'Z');
}

pid_t parentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const auto close = text.rfind(')');
  // -1 means that the process is gone; it matches no real parent.
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  char state;
  pid_t parent = -1;
  rest >> state >> parent;
  return parent;
}

// Hosts of this test process that have not been reaped yet.
std::mutex liveHostsMutex;
// Shared by all StdioProcess objects, so that leftovers of one host does not claim the processes
// of another.
std::set<pid_t> liveHostSet;

void addLiveHost(pid_t pid) {
  std::lock_guard lock(liveHostsMutex);
  liveHostSet.insert(pid);
}

void removeLiveHost(pid_t pid) {
  std::lock_guard lock(liveHostsMutex);
  liveHostSet.erase(pid);
}

std::set<pid_t> liveHosts() {
  std::lock_guard lock(liveHostsMutex);
  return liveHostSet;
}

}  // namespace

std::filesystem::path stdioProgram() {
  // An empty variable counts as unset. After it comes the path compiled in, if there is one, and
  // otherwise the build directory.
  if (const char* program = std::getenv("CARVANTA_STDIO"); program != nullptr && *program != '\0') return program;
#ifdef CARVANTA_STDIO_PROGRAM
  return CARVANTA_STDIO_PROGRAM;
#else
  const char* binary = std::getenv("CARVANTA_BINARY_DIR");
  return std::filesystem::path(binary != nullptr ? binary : ".") / "backend" / "carvantaStdio" / "carvantaStdio";
#endif
}

StdioProcess::StdioProcess(StdioOptions options) {
  becomeSubreaper();
  auto env = options.env;
  // A key without a value also counts as given: the variable is then removed for the host, no
  // directory is made and logDir_ stays as it was.
  if (!env.count("CARV_LOG_DIR")) {
    ownDir_ = base::makeTempDir("carvantaE2e_");
    env["CARV_LOG_DIR"] = (ownDir_ / "logs").string();
  }
  if (env["CARV_LOG_DIR"]) logDir_ = *env["CARV_LOG_DIR"];

  const auto [inRead, inWrite] = makePipe();
  const auto outPipe = makePipe();
  const auto errPipe = makePipe();
  const int outRead = outPipe.first, outWrite = outPipe.second;
  const int errRead = errPipe.first, errWrite = errPipe.second;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 do not carry close-on-exec, so the host keeps 0, 1 and 2 while the
  // original ends close when it starts.
  posix_spawn_file_actions_adddup2(&actions, inRead, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outWrite, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errWrite, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored in a started program, so SIGPIPE, ignored in this process, is
  // set back to its default for the host.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> args = {options.program.string()};
  args.insert(args.end(), options.args.begin(), options.args.end());
  // A test host reaches no web service unless the test names a configuration:
  // the default one names public servers, and tests stay on 127.0.0.1.
  bool namesOsmConfig = false;
  for (const auto& a : options.args) namesOsmConfig = namesOsmConfig || a.rfind("--osmConfig", 0) == 0;
  if (!namesOsmConfig) args.push_back("--osmConfig=");
  // argv points into the strings of args, and envp into envText, so neither may change from here
  // until the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto envText = childEnvironment(env);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  const int rc = ::posix_spawn(&pid_, options.program.c_str(), &actions, &attributes, argv.data(), envp.data());
  // This process must also give up the host's three ends: with its own copy of a write end open,
  // the readers would never see the end of the stream.
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(inRead);
  ::close(outWrite);
  ::close(errWrite);
  if (rc != 0) {
    ::close(inWrite);
    ::close(outRead);
    ::close(errRead);
    errno = rc;
    fail("posix_spawn " + options.program.string());
  }
  stdin_ = inWrite;
  addLiveHost(pid_);
  // From here the reader threads own outRead and errRead and close them.
  outputReader_ = std::thread([this, outRead] { readOutput(outRead); });
  errorReader_ = std::thread([this, errRead] { readErrors(errRead); });
  watcher_ = std::thread([this] { watchDescendants(); });
}

StdioProcess::~StdioProcess() {
  if (running()) {
    base::killProcessTree(pid_);
    waitExit(std::chrono::seconds(30));
  }
  // Leftovers may still hold the output pipes open, and the readers return only at the end of
  // their stream, so these processes go before the joins below.
  for (pid_t p : leftovers()) {
    base::killProcessTree(p);
    if (parentOf(p) == ::getpid()) ::waitpid(p, nullptr, 0);  // an orphan handed to us
  }
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the watcher cannot miss the change between testing its condition and
    // going to sleep.
    stopWatching_ = true;
  }
  changed_.notify_all();
  if (stdin_ >= 0) ::close(stdin_);
  watcher_.join();
  outputReader_.join();
  errorReader_.join();
  if (!ownDir_.empty()) {
    // With an error code remove_all reports a failure instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(ownDir_, ec);
  }
}

void StdioProcess::send(std::string_view line) {
  std::string text(line);
  text += '\n';
  sendRaw(text);
}

void StdioProcess::sendRaw(std::string_view bytes) {
  if (stdin_ < 0) throw std::logic_error("the input is closed");
  while (!bytes.empty()) {
    // A pipe may take only part of the bytes; the loop goes on with the rest.
    const ssize_t n = ::write(stdin_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write to the host");
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void StdioProcess::closeInput() {
  if (stdin_ >= 0) ::close(stdin_);
  // -1 marks the input as closed, so a second call or the destructor does not close the number
  // again.
  stdin_ = -1;
}

void StdioProcess::readOutput(int fd) {
  carvantaCore::FdLineReader in(fd);
  std::string line;
  // An exception leaving a thread would end the whole test program, so a failed read counts as the
  // end of the output.
  try {
    while (in.readLine(line)) {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
      changed_.notify_all();
    }
  } catch (...) {
  }
  ::close(fd);
  std::lock_guard lock(mutex_);
  outputEnded_ = true;
  changed_.notify_all();
}

void StdioProcess::readErrors(int fd) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::lock_guard lock(mutex_);
    errors_.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::lock_guard lock(mutex_);
  errorsEnded_ = true;
  changed_.notify_all();
}

void StdioProcess::sampleDescendants() {
  // The process list is read before the lock is taken, so the readers are not held up. Entries are
  // only added here: a process whose parent has ended is no longer a descendant but stays known.
  const auto now = base::descendantsOf(pid_);
  std::lock_guard lock(mutex_);
  seen_.insert(now.begin(), now.end());
}

void StdioProcess::watchDescendants() {
  std::unique_lock lock(mutex_);
  while (!stopWatching_ && !exitStatus_) {
    // sampleDescendants takes mutex_ itself, so holding it here would deadlock.
    lock.unlock();
    sampleDescendants();
    lock.lock();
    changed_.wait_for(lock, WATCH_STEP, [this] { return stopWatching_ || exitStatus_.has_value(); });
  }
}

std::optional<std::string> StdioProcess::readLine(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Lines already queued can still be read after the output has ended. No value means either that
  // the time ran out or that nothing more will come.
  if (!changed_.wait_for(lock, timeout, [this] { return !lines_.empty() || outputEnded_; })) return std::nullopt;
  if (lines_.empty()) return std::nullopt;
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

base::Json StdioProcess::readMessage(std::chrono::milliseconds timeout) {
  auto line = readLine(timeout);
  if (!line) throw std::runtime_error("no message from the host; its standard error:\n" + stderrText());
  return base::parseJson(*line);
}

base::Json StdioProcess::readAnswer(const base::Json& id, std::vector<base::Json>* skipped,
                                    std::chrono::milliseconds timeout) {
  // The timeout covers the whole search, not each message, so a stream of other messages cannot
  // extend it.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // With no time left the wait is 0, which still takes a line that is already queued.
    base::Json msg = readMessage(std::max(left, std::chrono::milliseconds(0)));
    if (msg.contains("id") && msg["id"] == id) return msg;
    // Notifications and answers to other ids go to skipped in the order they came, or are dropped
    // if it is null.
    if (skipped != nullptr) skipped->push_back(std::move(msg));
  }
}

std::vector<std::string> StdioProcess::readToEnd(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, timeout, [this] { return outputEnded_; }))
    throw std::runtime_error("the host's output did not end");
  std::vector<std::string> rest(lines_.begin(), lines_.end());
  lines_.clear();
  return rest;
}

std::optional<int> StdioProcess::waitExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!exitStatus_) {
    // Sampling comes before the reaping: once the host is gone, its descendants can no longer be
    // found through pid_.
    sampleDescendants();
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      std::lock_guard lock(mutex_);
      // A host ended by a signal gets 128 plus its number, as in a shell: signal 9 gives 137.
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      removeLiveHost(pid_);
      changed_.notify_all();
      break;
    }
    if (done < 0 && errno != EINTR) fail("waitpid");
    // The deadline is tested after the check, so a timeout of 0 still checks once, which is what
    // running relies on.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return exitStatus_;
}

bool StdioProcess::running() { return !waitExit(std::chrono::milliseconds(0)).has_value(); }

std::string StdioProcess::stderrText() const {
  std::unique_lock lock(mutex_);
  // A descendant that still holds the stream open keeps it from ending: then
  // the text is what came within the wait.
  if (exitStatus_) changed_.wait_for(lock, std::chrono::seconds(5), [this] { return errorsEnded_; });
  return errors_;
}

std::vector<pid_t> StdioProcess::descendants() const { return base::descendantsOf(pid_); }

// Collects candidates from the samples, the live tree and the orphans of this process, then keeps
// those that still run and hang on this process, the host or another candidate.
std::vector<pid_t> StdioProcess::leftovers() {
  std::set<pid_t> candidates;
  {
    std::lock_guard lock(mutex_);
    candidates = seen_;
  }
  // running may take mutex_ through waitExit, so the block above has released it.
  if (running()) {
    const auto now = base::descendantsOf(pid_);
    candidates.insert(now.begin(), now.end());
  }
  // Orphans handed to this process as their subreaper, except the trees of hosts that still run.
  std::set<pid_t> otherTrees;
  for (pid_t host : liveHosts()) {
    if (host == pid_) continue;
    otherTrees.insert(host);
    for (pid_t p : base::descendantsOf(host)) otherTrees.insert(p);
  }
  for (pid_t p : base::descendantsOf(::getpid()))
    if (p != pid_ && !otherTrees.count(p)) candidates.insert(p);

  std::vector<pid_t> alive;
  for (pid_t p : candidates) {
    if (!base::processExists(p)) continue;
    // Read before the zombie test, because only a child of this process can be reaped here.
    const pid_t parent = parentOf(p);
    if (isZombie(p)) {
      if (parent == ::getpid()) ::waitpid(p, nullptr, WNOHANG);  // an orphan handed to us that has ended
      continue;
    }
    // A reused id of an unrelated process is no leftover.
    if (parent == ::getpid() || parent == pid_ || candidates.count(parent)) alive.push_back(p);
  }
  return alive;
}

}  // namespace e2e
