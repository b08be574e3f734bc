/*
 * Calls on the scripted client finish at once, except start() and, while no `answer` is set,
 * solveScenario(): those wait until the test completes `started` or `job`. StateTest::make()
 * builds a state over the fixture's preferences and secrets, then has scripted() install a
 * factory. Each client the factory builds raises `made` and replaces `last`, so `last` is null
 * until the state first asks for a client.
 */
#pragma once
// For tests of AppState only: a backend client whose answers the test controls,
// and a fixture with its own preference file and an in-memory credential store.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/base/assets.h"

namespace app::testing {

class ScriptedBackend : public Backend {
 public:
  Completer<void> started;
  int starts = 0, closes = 0, routes = 0;
  bool failRoutes = false;
  std::vector<std::optional<GeoPoint>> nears;
  std::vector<GeoHit> hits;
  std::optional<GeoHit> reverseHit;
  std::optional<ProblemAnswer> answer;  // none: the job ends when `job` completes
  Completer<ProblemAnswer> job;
  std::vector<std::pair<std::string, std::string>> converted;    // (file name, content)
  std::optional<std::pair<JsonObject, std::string>> conversion;  // none: convert fails

  Task<void> start() override {
    ++starts;
    return started.task();
  }
  Task<void> close() override {
    ++closes;
    return app::ready();
  }
  Task<ProblemAnswer> solveScenario(JsonObject, std::string, StatusFunction) override {
    return answer ? app::ready(*answer) : job.task();
  }
  Task<void> cancel(std::string) override { return app::ready(); }
  Task<std::vector<GeoPoint>> route(std::vector<GeoPoint> points, std::string) override {
    ++routes;
    // The error travels inside the returned task instead of being thrown here, so it takes the
    // same path as a failing request.
    if (failRoutes) return failed<std::vector<GeoPoint>>(std::make_exception_ptr(BackendException(502, "no route")));
    return app::ready(points);  // 2 points: drawn straight
  }
  Task<std::pair<JsonObject, std::string>> convert(std::string fileName, std::string content) override {
    converted.emplace_back(fileName, content);
    if (conversion) return app::ready(*conversion);
    return failed<std::pair<JsonObject, std::string>>(std::make_exception_ptr(BackendException(504, "no answer")));
  }
  Task<JsonObject> coveringRadius(JsonObject, std::string) override { return app::ready(JsonObject()); }
  Task<std::optional<GeoHit>> reverse(GeoPoint) override { return app::ready(reverseHit); }
  Task<std::vector<GeoHit>> geocode(std::string, std::optional<GeoPoint> near) override {
    nears.push_back(near);
    return app::ready(hits);
  }
};

class StateTest : public ::testing::Test {
 protected:
  StateTest() : prefs_(prefsPath(), QSettings::IniFormat) {}
  QString prefsPath() const { return dir_.filePath(QStringLiteral("prefs.ini")); }
  // A state on this fixture's preferences whose clients are ScriptedBackends.
  std::unique_ptr<AppState> make(Timings t = Timings()) {
    auto s = std::make_unique<AppState>(Strings::load(resourceAssets(), "en"), prefs_, secrets_, t);
    scripted(*s);
    return s;
  }
  void scripted(AppState& s) {
    s.setBackendFactory([this](const BackendSettings&, const Timings&) {
      ++made;
      // deleteLater puts off the deletion to the event loop, so a client released during one of
      // its own callbacks isn't destroyed under it.
      BackendPtr b(new ScriptedBackend, [](Backend* x) { x->deleteLater(); });
      last = std::static_pointer_cast<ScriptedBackend>(b);
      return b;
    });
  }
  QString prefsText() {
    // QSettings writes lazily; without the sync the file could still lack the latest changes.
    prefs_.sync();
    QFile f(prefsPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // Counts the state's notifications from now on.
  std::shared_ptr<int> notifications(AppState& s) {
    auto n = std::make_shared<int>(0);
    // With the state as context the connection ends with it, while the shared counter stays
    // readable afterwards.
    QObject::connect(&s, &AppState::changed, &s, [n] { ++*n; });
    return n;
  }
  // Must stay declared before `prefs_`: the settings path comes from this directory, and reverse
  // destruction lets the settings flush before the directory is removed.
  QTemporaryDir dir_;
  QSettings prefs_;
  MemorySecretStore secrets_;
  int made = 0;
  // Shares ownership, so a test can still read the counters after the state has dropped the
  // client.
  std::shared_ptr<ScriptedBackend> last;
};

}  // namespace app::testing
