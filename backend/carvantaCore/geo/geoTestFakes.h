/*
 * Replaces the web services and the log in tests. FakeOsmClient and FakeGeocoder pass each virtual
 * call to a std::function member that a test can set, so the script of a test sits next to its
 * expectations. RecordingLogger collects lines under a mutex and hands out copies, which lets code
 * under test log from several threads. runProgram() is independent of these and starts a real
 * child process.
 */
#pragma once
// Test doubles shared by the tests of the map-data services: a logger that keeps
// its lines, a web-service client with scripted answers, a temporary folder and a
// way to run a program with an argument vector.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "base/json.h"
#include "base/paths.h"
#include "base/tempDir_test.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/geo/osmClient.h"

// Declared here because POSIX leaves the declaration to the program; posix_spawn() below passes it
// on, so the child inherits the environment.
extern char** environ;

namespace carvantaCore::testing {

struct LogLine {
  std::string level, module, message;
  bool operator==(const LogLine&) const = default;
};

// Keeps lines in the order in which the calls obtained the lock.
class RecordingLogger : public Logger {
 public:
  void debug(std::string_view m, std::string_view t) override { add("debug", m, t); }
  void info(std::string_view m, std::string_view t) override { add("info", m, t); }
  void warning(std::string_view m, std::string_view t) override { add("warning", m, t); }
  void error(std::string_view m, std::string_view t) override { add("error", m, t); }

  std::vector<LogLine> lines() const {
    // The copy is made under the lock, so the caller can read it while other threads go on
    // logging.
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<std::string> messages(const std::string& level) const {
    std::vector<std::string> out;
    // Works on the copy from lines(), so the mutex is not held while filtering and is not locked
    // twice.
    for (const LogLine& l : lines())
      if (l.level == level) out.push_back(l.module + ": " + l.message);
    return out;
  }

 private:
  void add(const char* level, std::string_view m, std::string_view t) {
    std::lock_guard lock(mutex_);
    // The views are copied into strings, as the text behind them may be gone after the call.
    lines_.push_back({level, std::string(m), std::string(t)});
  }
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

// The table fake: distance i -> j is 1000 * |i - j| + 10 * i m, duration a tenth
// of it in seconds, so every entry tells its row and column.
inline MatrixTable tableOf(const std::vector<std::int64_t>& rows, const std::vector<std::int64_t>& cols) {
  MatrixTable t;
  for (std::int64_t r : rows) {
    base::Json d = base::Json::array(), s = base::Json::array();
    for (std::int64_t c : cols) {
      // From 2 to 0 this gives 1000 * 2 + 10 * 2 = 2020 m and 202 s, from 0 to 2 only 2000 m, so
      // swapped rows and columns show up. The diagonal is not zero either: 2 to 2 gives 20 m.
      double m = 1000.0 * static_cast<double>(r > c ? r - c : c - r) + 10.0 * static_cast<double>(r);
      d.push_back(m);
      s.push_back(m / 10);
    }
    t.distanceMatrix.push_back(d);
    t.timeMatrix.push_back(s);
  }
  return t;
}

class FakeGeocoder : public Geocoder {
 public:
  // Has no default: calling a method whose function was not set throws std::bad_function_call.
  std::function<GeoResult(const base::Json&, std::int64_t, const base::Json&, const base::Json&)> onLoad;
  std::function<GeoResult(const base::Json&)> onSearch, onReverse;
  GeoResult loadCoordinates(const base::Json& a, std::int64_t limit, const base::Json& c,
                            const base::Json& n) override {
    return onLoad(a, limit, c, n);
  }
  GeoResult search(const base::Json& a) override { return onSearch(a); }
  GeoResult reverse(const base::Json& c) override { return onReverse(c); }
};

// Matrix and configuration requests have default answers; onRoute and onGeocoder must be set
// before they are used.
class FakeOsmClient : public OsmClient {
 public:
  std::function<MatrixTable(const base::Json&, const std::vector<std::int64_t>&, const std::vector<std::int64_t>&,
                            const std::string&)>
      onMatrix = [](const base::Json&, const std::vector<std::int64_t>& r, const std::vector<std::int64_t>& c,
                    const std::string&) { return tableOf(r, c); };
  std::function<RouteResult(const base::Json&, const base::Json&, const base::Json&)> onRoute;
  std::function<std::unique_ptr<Geocoder>()> onGeocoder;
  std::function<base::Json()> onConf = [] { return base::Json::object(); };
  // Atomic, so that loads from several threads are counted correctly.
  std::atomic<int> matrixCalls{0};

  MatrixTable loadMatrix(const base::Json& coordinates, const std::vector<std::int64_t>& r,
                         const std::vector<std::int64_t>& c, const std::string& travelmode) override {
    // Counted before the answer, so a scripted failure counts as a call too.
    ++matrixCalls;
    return onMatrix(coordinates, r, c, travelmode);
  }
  RouteResult loadRoute(const base::Json& c, const base::Json& t, const base::Json& d) override {
    return onRoute(c, t, d);
  }
  std::unique_ptr<Geocoder> makeGeocoder() override { return onGeocoder(); }
  base::Json readConf() override { return onConf(); }
};

using TempDir = base::testing::TempDir;

// Runs a program (no shell) and gives its exit status and standard output.
inline std::pair<int, std::string> runProgram(const std::vector<std::string>& args) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output becomes the write end of the pipe; the read end belongs to the
  // parent alone.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  // posix_spawn() wants non-const pointers; they point into `args`, which outlives the call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Does not search PATH, so args[0] must be a path to the program. An error comes back as the
  // return value, not through errno.
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  // The parent must then close its write end, or read() below would never see the end of the
  // output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  std::string text;
  char buf[4096];
  // Reads to the end before waiting: a child that fills the pipe would block, and waitpid() would
  // then never return.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and gives -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

}  // namespace carvantaCore::testing
