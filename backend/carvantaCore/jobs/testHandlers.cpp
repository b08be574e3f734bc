/*
 * Supplies four small job handlers whose outcome is dictated by the job's own data, so that a test
 * can provoke an answer, a failure, a delay, a sudden end or a process that will not stop. The
 * base class answers the result getters from the stored item, and the kinds differ mainly in
 * solve(). A worker finds them through the factories put into the handler table, asks size(),
 * calls solve() and only then reads the answer.
 */
#include "carvantaCore/jobs/testHandlers.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/jobs/handlerTable.h"

extern char** environ;

namespace carvantaCore::testing {

using base::Json;

namespace {

class TestHandler : public SolverHandler {
 public:
  TestHandler(const Json& item, Logger& logger, const Json& section, std::string size)
      : item_(item), section_(section), logger_(logger), size_(std::move(size)) {}
  std::string size() const override { return size_; }
  bool isSolution() const override { return item_.value("isSolution", true); }
  Json objVal() const override { return item_.contains("objVal") ? item_["objVal"] : Json(1); }
  Json results() const override {
    Json results = item_.contains("results") ? item_["results"] : Json::object();
    // The section is written last, so it replaces a "section" entry in the item's own results.
    if (item_.value("withSection", false)) results["section"] = section_;
    return results;
  }

 protected:
  // Throws what the item's "raise" asks for at this point.
  void maybeRaise(const char* when) const {
    // "when" defaults to "solve", so {"raise": {"message": "x"}} passes the constructor's call and
    // throws from solve(). With "core" true the worker reports the given httpStatus; the plain
    // runtime_error is reported as 500.
    auto it = item_.find("raise");
    if (it == item_.end() || it->value("when", "solve") != when) return;
    const std::string message = it->value("message", "test failure");
    if (it->value("core", true)) throw CarvCoreException(message, it->value("httpStatus", 400));
    throw std::runtime_error(message);
  }

  Json item_;
  Json section_;
  Logger& logger_;
  std::string size_;
};

class EchoHandler : public TestHandler {
 public:
  EchoHandler(const Json& item, Logger& logger, const Json& section)
      : TestHandler(item, logger, section, item.value("size", "echo")) {
    // A failure here comes before size() is asked, so the job gets an error report with a null
    // size and no "running" message.
    maybeRaise("build");
  }
  void solve() override {
    if (auto it = item_.find("log"); it != item_.end())
      for (const Json& line : *it) logger_.info("test", line.get<std::string>());
    maybeRaise("solve");
  }
};

class SleepHandler : public TestHandler {
 public:
  SleepHandler(const Json& item, Logger& logger, const Json& section) : TestHandler(item, logger, section, "sleep") {}
  void solve() override { std::this_thread::sleep_for(std::chrono::duration<double>(item_.value("seconds", 0.0))); }
  Json results() const override { return Json{{"slept", item_.value("seconds", 0.0)}}; }
};

class CrashHandler : public TestHandler {
 public:
  CrashHandler(const Json& item, Logger& logger, const Json& section) : TestHandler(item, logger, section, "crash") {}
  // _Exit runs no destructors or exit handlers, so neither "done" nor "error" is sent.
  void solve() override { std::_Exit(item_.value("exitCode", 3)); }
};

// With ownSession the sleeper leads a new session and process group, so a signal to the caller's
// group misses it. It inherits the whole environment, and nobody here waits for it.
pid_t spawnSleeper(bool ownSession) {
  std::vector<char*> argv{const_cast<char*>("/bin/sleep"), const_cast<char*>("1000"), nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (ownSession) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, "/bin/sleep", nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw std::runtime_error("cannot start sleep");
  return pid;
}

class HangHandler : public TestHandler {
 public:
  HangHandler(const Json& item, Logger& logger, const Json& section) : TestHandler(item, logger, section, "hang") {}
  void solve() override {
    ::signal(SIGTERM, SIG_IGN);
    // SIGTERM is already ignored at this point, and an ignored signal stays ignored across exec,
    // so the sleepers ignore it too.
    if (auto it = item_.find("pidFile"); it != item_.end()) {
      const pid_t child = spawnSleeper(false);
      const pid_t detached = spawnSleeper(true);
      std::ofstream out(it->get<std::string>() + ".tmp");
      out << child << "\n" << detached << "\n";
      out.close();
      // The rename makes the file appear complete: a test polling for it never reads only one of
      // the two ids.
      std::rename((it->get<std::string>() + ".tmp").c_str(), it->get<std::string>().c_str());
    }
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
};

template <class H>
HandlerFactory factoryOf() {
  return
      [](const Json& item, Logger& logger, const Json& section) { return std::make_unique<H>(item, logger, section); };
}

}  // namespace

void registerTestHandlers() {
  registerHandler("echo", factoryOf<EchoHandler>());
  registerHandler("sleep", factoryOf<SleepHandler>());
  registerHandler("crash", factoryOf<CrashHandler>());
  registerHandler("hang", factoryOf<HangHandler>());
}

}  // namespace carvantaCore::testing
