// The local client with the real backend program (CARV_STDIO): bee-line
// problems solved, a long job cancelled, nothing left running after close().
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "app/app_state.h"
#include "app/backend/backend_local_io.h"
#include "app/base/assets.h"
#include "app/base/async_testing.h"
#include "app/base/json_text.h"
#include "app/model/scenario.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::await;

// The line of /proc/<pid>/stat; empty once the process is gone (a read of a
// process that ends meanwhile fails, which the stream turns into its end).
std::string statLine(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  return text;
}

// Ids of every process below `root`, from /proc.
std::set<int> descendants(int root) {
  std::map<int, int> parents;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool ok = false;
    const int pid = entry.toInt(&ok);
    if (!ok) continue;
    const std::string text = statLine(pid);
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && state != 'Z') parents[pid] = ppid;
  }
  std::set<int> found{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, ppid] : parents)
      if (found.contains(ppid) && found.insert(pid).second) grew = true;
  }
  found.erase(root);
  return found;
}

bool alive(int pid) {
  const std::string text = statLine(pid);
  const auto close = text.rfind(')');
  return close != std::string::npos && text.size() > close + 2 && text[close + 2] != 'Z';
}

// A state in English with preferences and secrets of its own.
struct OwnState {
  explicit OwnState(Timings timings = {})
      : state(Strings::load(resourceAssets(), "en"), prefs, secrets, std::move(timings)) {}
  QTemporaryDir prefsDir;
  QSettings prefs{prefsDir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat};
  MemorySecretStore secrets;
  AppState state;
};

class RealStdio : public ::testing::Test {
 protected:
  // Processes below this test that are neither in `before` nor below the
  // fixture's own backend.
  std::set<int> newProcesses(const std::set<int>& before) const {
    const int fixture = static_cast<int>(dynamic_cast<LocalBackend&>(*backend_).processId());
    const std::set<int> fixtures = descendants(fixture);
    std::set<int> found;
    for (int p : descendants(::getpid()))
      if (p != fixture && !fixtures.contains(p) && !before.contains(p)) found.insert(p);
    return found;
  }
  void SetUp() override {
    ASSERT_TRUE(logs_.isValid());
    setenv("CARV_STDIO", REAL_STDIO, 1);
    // No matrix cache and no web-service configuration: tests stay on this computer.
    setenv("CARV_STDIO_ARGS", " --noMatrixCache  --osmConfig= ", 1);
    setenv("CARV_LOG_DIR", logs_.path().toUtf8().constData(), 1);
    const BackendSettings settings = defaultBackendSettings();
    ASSERT_EQ(settings.arguments, (std::vector<std::string>{"--noMatrixCache", "--osmConfig="}));
    backend_ = createLocalBackend(settings);
    await(backend_->start());
  }
  void TearDown() override {
    unsetenv("CARV_STDIO");
    unsetenv("CARV_STDIO_ARGS");
    unsetenv("CARV_LOG_DIR");
  }
  QTemporaryDir logs_;
  BackendPtr backend_;
};

// A vrp that runs long and a quick tsp over the same customers.
constexpr const char* kLongThenRound = R"([{"name": "Long", "type": "vrp", "parameters": {"maxSolvingTime": 120}},
      {"name": "Round", "type": "tsp", "parameters": {"startNode": "D"}}])";

// Many customers on a grid around the depot, so that a vrp search has work to do.
JsonObject manyCustomers(const char* problems) {
  JsonObject s = readJson(std::string(R"({"format": "carvanta", "version": 1, "id": "many",
    "units": {"distance": "km", "time": "min"}, "matrix": {"matrixSource": "beeline"},
    "vehicles": [{"id": "truck", "name": "Truck", "capacity": 25}], "problems": )") +
                          problems + "}")
                     .asObject();
  JsonArray nodes;
  nodes.push(readJson(R"({"id": "D", "coordinates": [0, 0], "roles": ["depot"]})"));
  for (int i = 0; i < 120; ++i) {
    JsonObject n = readJson(R"({"roles": ["customer"], "demand": 3})").asObject();
    n.set("id", "C" + std::to_string(i));
    JsonArray c;
    c.push(0.01 * (i % 11) - 0.05 + 0.001 * (i % 7));
    c.push(0.01 * (i / 11) - 0.05 + 0.0013 * (i % 5));
    n.set("coordinates", c);
    nodes.push(n);
  }
  s.set("nodes", nodes);
  return s;
}

JsonObject scenario(const char* problems) {
  return readJson(std::string(R"({"format": "carvanta", "version": 1, "id": "s",
    "units": {"distance": "km", "time": "min"}, "matrix": {"matrixSource": "beeline"},
    "nodes": [
      {"id": "D", "name": "Depot", "coordinates": [0, 0], "roles": ["depot"]},
      {"id": "A", "name": "Alpha", "coordinates": [0.05, 0], "roles": ["customer"], "demand": 4},
      {"id": "B", "name": "Beta", "coordinates": [0, 0.05], "roles": ["customer"], "demand": 4},
      {"id": "C", "name": "Gamma", "coordinates": [-0.05, 0], "roles": ["customer"], "demand": 4},
      {"id": "E", "name": "Delta", "coordinates": [0, -0.05], "roles": ["customer"], "demand": 4}],
    "vehicles": [{"id": "truck", "name": "Truck", "capacity": 10}],
    "problems": )") +
                  problems + "}")
      .asObject();
}

TEST_F(RealStdio, SolvesCancelsAndLeavesNothingBehind) {
  std::vector<std::string> statuses;
  const ProblemAnswer tsp =
      await(backend_->solveScenario(scenario(R"([{"name": "Round", "type": "tsp"}])"), "Round",
                                    [&](const ProblemAnswer& a) { statuses.push_back(a.status); }));
  EXPECT_EQ(tsp.status, "solution") << tsp.message;
  ASSERT_TRUE(tsp.solution);
  EXPECT_EQ(tsp.solution->get("format").asString(), "carvantaSolution");
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), "waiting");

  // A long vrp, cancelled once it runs: it ends "cancelled".
  auto* local = dynamic_cast<LocalBackend*>(backend_.get());
  ASSERT_NE(local, nullptr);
  std::string jobId;
  bool running = false;
  auto vrp = backend_->solveScenario(
      manyCustomers(R"([{"name": "Long", "type": "vrp", "parameters": {"maxSolvingTime": 120}}])"), "Long",
      [&](const ProblemAnswer& a) {
        jobId = a.id;
        running = running || a.status == "running";
      });
  ASSERT_TRUE(testing::spinUntil([&] { return running || vrp.isDone(); }, 60s));
  ASSERT_FALSE(vrp.isDone()) << vrp.result().message;
  const std::set<int> children = descendants(static_cast<int>(local->processId()));
  EXPECT_FALSE(children.empty()) << "a running job has its solver process";
  await(backend_->cancel(jobId));
  const ProblemAnswer cancelled = await(vrp, 60s);
  EXPECT_EQ(cancelled.status, "cancelled");

  const int pid = static_cast<int>(local->processId());
  await(backend_->close(), 60s);
  EXPECT_FALSE(alive(pid));
  for (int child : children) EXPECT_FALSE(alive(child)) << "process " << child << " outlived the backend";
}

TEST_F(RealStdio, TheStateSolvesCancelsAndQuits) {
  OwnState own;
  AppState& state = own.state;
  std::vector<std::string> progress;
  QObject::connect(&state, &AppState::changed, &state, [&] {
    if (state.solveStatus && (progress.empty() || progress.back() != *state.solveStatus))
      progress.push_back(*state.solveStatus);
  });
  state.openScenario(
      Scenario::parse(writeJson(scenario(R"([{"name": "Round", "type": "tsp", "parameters": {"startNode": "D"}},
      {"name": "Long", "type": "vrp", "parameters": {"maxSolvingTime": 120}}])"))));
  ASSERT_EQ(state.problemName, "Round");
  await(state.solve(), 60s);
  EXPECT_EQ(state.lastStatus, "solution") << state.statusMessage.value_or("");
  EXPECT_EQ(progress, (std::vector<std::string>{"starting", "waiting", "running"}));
  EXPECT_EQ(state.tab, DataTab::solution);
  ASSERT_TRUE(state.solution());
  EXPECT_FALSE(state.solutionIsStale());
  state.edit([](Scenario& s) { s.node("A")->set("demand", 5); });
  EXPECT_TRUE(state.solution());
  EXPECT_TRUE(state.solutionIsStale());

  // A long vrp cancelled while it runs: "cancelled", nothing stored.
  state.openScenario(Scenario::parse(
      writeJson(manyCustomers(R"([{"name": "Long", "type": "vrp", "parameters": {"maxSolvingTime": 120}}])"))));
  auto solving = state.solve();
  ASSERT_TRUE(testing::spinUntil([&] { return state.solveStatus == "running" || solving.isDone(); }, 60s));
  await(state.cancel(), 60s);
  await(solving, 60s);
  EXPECT_EQ(state.lastStatus, "cancelled");
  EXPECT_TRUE(state.solutions.empty());

  // An older file converted by the backend opens as an unsaved document.
  QFile old(QStringLiteral(LEGACY_DIR "/round.TSPX"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  ASSERT_TRUE(AppState::isOldFile("round.TSPX"));
  const auto [document, name] = await(state.convertOld("round.TSPX", old.readAll().toStdString()), 60s);
  state.openImported(document, name);
  EXPECT_EQ(state.fileName, "round.tspx.crva");
  EXPECT_TRUE(state.unsaved);
  ASSERT_TRUE(state.problem());
  EXPECT_EQ(state.problem()->type(), "tsp");

  // Quitting runs the close sequence: the backend and every process below it end.
  const int pid = static_cast<int>(dynamic_cast<LocalBackend&>(*await(state.getBackend())).processId());
  const std::set<int> below = descendants(pid);
  await(state.quit(), 60s);
  EXPECT_FALSE(state.hasBackend());
  EXPECT_FALSE(alive(pid));
  for (int child : below) EXPECT_FALSE(alive(child)) << "process " << child << " outlived the backend";
}

// A backend that dies (here killed with its solver processes while a job runs)
// fails that solve with its last words; the next solve starts a new backend
// instead of failing at once for the rest of the run.
TEST_F(RealStdio, TheNextNeedAfterTheBackendDiedStartsANewOne) {
  OwnState own;
  AppState& state = own.state;
  state.openScenario(Scenario::parse(writeJson(manyCustomers(kLongThenRound))));
  auto solving = state.solve();
  ASSERT_TRUE(testing::spinUntil([&] { return state.solveStatus == "running" || solving.isDone(); }, 60s));
  ASSERT_FALSE(solving.isDone()) << state.statusMessage.value_or("");
  const int dead = static_cast<int>(dynamic_cast<LocalBackend&>(*await(state.getBackend())).processId());
  ASSERT_GT(dead, 0);
  ::kill(-dead, SIGKILL);
  await(solving, 60s);
  EXPECT_EQ(state.lastStatus, "error");
  EXPECT_NE(state.statusMessage.value_or("").find("local solver has stopped"), std::string::npos)
      << state.statusMessage.value_or("");

  state.problemName = "Round";
  await(state.solve(), 120s);
  EXPECT_EQ(state.lastStatus, "solution") << state.statusMessage.value_or("");
  EXPECT_TRUE(state.solution());
  const int next = static_cast<int>(dynamic_cast<LocalBackend&>(*await(state.getBackend())).processId());
  EXPECT_NE(next, dead);
  EXPECT_TRUE(alive(next));
  await(state.quit(), 60s);
  EXPECT_FALSE(alive(next));
}

// A working day of the state: solves, a cancel, and a backend that dies or is
// reset, round after round. Every round ends with one backend of the state's
// (the fixture's own aside) and with the descriptors that the first round left:
// a replaced client leaves neither its process nor its pipes behind.
TEST_F(RealStdio, ADayOfSolvesCancelsAndReplacedBackendsKeepsOneBackendAndItsDescriptors) {
  OwnState own;
  AppState& state = own.state;
  state.openScenario(Scenario::parse(writeJson(manyCustomers(kLongThenRound))));
  const int fixture = static_cast<int>(dynamic_cast<LocalBackend&>(*backend_).processId());
  auto backends = [&] {
    std::set<int> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream in(task.path() / "children");
      for (int child; in >> child;)
        if (child != fixture && alive(child)) found.insert(child);
    }
    return found;
  };
  auto descriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  auto solveRound = [&] {
    state.problemName = "Round";
    await(state.solve(), 120s);
    EXPECT_EQ(state.lastStatus, "solution") << state.statusMessage.value_or("");
  };
  auto startLong = [&] {
    state.problemName = "Long";
    auto solving = state.solve();
    EXPECT_TRUE(testing::spinUntil([&] { return state.solveStatus == "running" || solving.isDone(); }, 60s));
    return solving;
  };
  enum class End { killed, reset };
  auto oneRound = [&](End end) {
    solveRound();
    auto cancelled = startLong();
    await(state.cancel(), 60s);
    await(cancelled, 60s);
    EXPECT_EQ(state.lastStatus, "cancelled");
    if (end == End::killed) {
      auto dying = startLong();
      ::kill(-static_cast<int>(dynamic_cast<LocalBackend&>(*await(state.getBackend())).processId()), SIGKILL);
      await(dying, 60s);
      EXPECT_EQ(state.lastStatus, "error");
    } else {
      await(state.resetBackend(true), 60s);
    }
    solveRound();  // on a new backend
    EXPECT_EQ(backends().size(), 1u);
  };
  oneRound(End::killed);
  const auto first = descriptors();
  for (End end : {End::reset, End::killed}) {
    oneRound(end);
    EXPECT_EQ(descriptors(), first);
  }
  await(state.quit(), 60s);
  EXPECT_TRUE(backends().empty());
}

// Work the window scheduled before the app's end (the covering radius after its
// quiet time, a road geometry retried) starts no backend once the state has
// quit: such a backend would be left running after the app.
TEST_F(RealStdio, NoBackendStartsOnceTheStateHasQuit) {
  Timings timings;
  timings.radiusQuiet = 50ms;
  timings.routeRetry = {Timings::ms{20}, Timings::ms{20}, Timings::ms{20}};
  OwnState own(timings);
  AppState& state = own.state;
  state.openScenario(Scenario::parse(writeJson(scenario(R"([{"name": "Cover", "type": "scp"}])"))));
  const int pid = static_cast<int>(dynamic_cast<LocalBackend&>(*await(state.getBackend())).processId());
  const std::set<int> before = descendants(::getpid());
  const auto started = [&] { return !newProcesses(before).empty(); };

  EXPECT_FALSE(state.coveringRadius());  // asked once the quiet time has passed
  state.queueRoute("leg", {0, 0}, {0.05, 0}, "car");
  await(state.quit(), 60s);
  EXPECT_FALSE(alive(pid));
  EXPECT_FALSE(testing::spinUntil(started, 1s)) << "a backend was started after the quit";
  EXPECT_FALSE(state.hasBackend());
  EXPECT_FALSE(state.coveringRadius());
  try {
    await(state.getBackend());
    ADD_FAILURE() << "a backend after the quit";
  } catch (const BackendException& e) {
    EXPECT_EQ(e.httpStatus(), 499);
    EXPECT_EQ(e.message(), "the solver has been stopped");
  }
}

// Quitting while a job runs: the solver process ends with the backend, and the
// solve ends instead of waiting for a backend that is gone.
TEST_F(RealStdio, QuittingWhileAJobRunsLeavesNothing) {
  OwnState own;
  AppState& state = own.state;
  state.openScenario(Scenario::parse(
      writeJson(manyCustomers(R"([{"name": "Long", "type": "vrp", "parameters": {"maxSolvingTime": 120}}])"))));
  auto solving = state.solve();
  ASSERT_TRUE(testing::spinUntil([&] { return state.solveStatus == "running" || solving.isDone(); }, 60s));
  ASSERT_FALSE(solving.isDone()) << state.statusMessage.value_or("");
  const int pid = static_cast<int>(dynamic_cast<LocalBackend&>(*await(state.getBackend())).processId());
  const std::set<int> below = descendants(pid);
  EXPECT_FALSE(below.empty()) << "a running job has its solver process";
  await(state.quit(), 60s);
  await(solving, 60s);
  EXPECT_EQ(state.lastStatus, "error");
  EXPECT_FALSE(alive(pid));
  for (int child : below) EXPECT_FALSE(alive(child)) << "process " << child << " outlived the backend";
}

// Quitting while the backend is still starting: the start is superseded, and its
// process ends before the quit is done.
TEST_F(RealStdio, QuittingWhileTheBackendStartsLeavesNothing) {
  OwnState own;
  AppState& state = own.state;
  const std::set<int> before = descendants(::getpid());
  auto starting = state.getBackend();
  ASSERT_FALSE(starting.isDone());
  const std::set<int> started = newProcesses(before);
  EXPECT_FALSE(started.empty());
  await(state.quit(), 60s);
  for (int p : started) EXPECT_FALSE(alive(p)) << "process " << p << " outlived the quit";
  try {
    await(starting, 60s);
    ADD_FAILURE() << "the superseded start gave a backend";
  } catch (const BackendException& e) {
    EXPECT_EQ(e.httpStatus(), 499);
  }
  EXPECT_FALSE(state.hasBackend());
}

}  // namespace
}  // namespace app
