// The app's backend clients with any answers: the local client reads the lines of
// a scripted child (fakeStdio replay), the remote client the bodies of a loopback
// server; every operation ends in its result or an exception, never in a crash,
// a hang or a result that cannot be used.
//
// Input: the first byte picks the client and the operation; the rest is a list of
// chunks split at the byte 0x1e. Local: the chunks are what the child writes, the
// first at its start, then one per request ("@ID@" becomes the request's id).
// Remote: each chunk is one answer "<status> <body>" (200 without leading digits),
// served in turn; later requests get 404 {"detail": "Not Found"}. From 14 on, the
// first byte picks a problem of the example scenario, which the application state
// solves on the remote client; the answer's solution then goes through the
// state's views of solutions.
#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/backend/backend.h"
#include "app/base/assets.h"
#include "app/base/async_testing.h"
#include "app/secret_store.h"
#include "base/fuzzInput_test.h"

namespace {

using namespace app;
using namespace std::chrono_literals;

using Reply = base::testing::FuzzAnswer;

class Server {
 public:
  Server() {
    server_.Post(R"(/v1/(.*))", [this](const httplib::Request&, httplib::Response& res) {
      Reply reply{404, R"({"detail": "Not Found"})"};
      {
        std::lock_guard lock(mutex_);
        if (!replies_.empty()) {
          reply = replies_.front();
          replies_.pop_front();
        }
      }
      res.status = reply.status;
      res.set_content(reply.body, "application/json");
    });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  void script(std::deque<Reply> replies) {
    std::lock_guard lock(mutex_);
    replies_ = std::move(replies);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::deque<Reply> replies_;
};

struct Harness {
  int argc = 1;
  char name[16] = "backendAnswer";
  char* argv[2] = {name, nullptr};
  QCoreApplication application{argc, argv};
  QTemporaryDir folder;
  Server server;
  QSettings preferences{folder.filePath(QStringLiteral("p.ini")), QSettings::IniFormat};
  MemorySecretStore secrets;
  std::string example = *resourceAssets()("assets/examples/brandenburg.crva");
};

std::deque<Reply> repliesOf(const std::vector<std::string>& chunks) {
  std::deque<Reply> out;
  for (const std::string& chunk : chunks) {
    out.push_back(base::testing::fuzzAnswer(chunk));
  }
  return out;
}

Timings quick() {
  Timings t;
  t.ready = 5000ms;
  t.shutdown = 2000ms;
  t.exit = 2000ms;
  t.localCall = 5000ms;
  t.remoteCall = 5000ms;
  t.remoteSubmit = 5000ms;
  t.poll = 1ms;
  return t;
}

void use(const GeoHit& hit) {
  (void)hit.label();
  (void)hit.address();
  (void)hit.addressDetails();
}

// Runs the loop until the task is done; its result, or none when it failed.
// Every answer is there at once: an operation still open after this long hangs.
template <class T>
std::optional<T> finish(const Task<T>& task) {
  if (!app::testing::runUntilDone(task, 20s)) __builtin_trap();
  try {
    return task.result();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool finish(const Task<void>& task) {
  if (!app::testing::runUntilDone(task, 20s)) __builtin_trap();
  try {
    task.result();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// (No coroutine here: clang 14 cannot build one with this file's sanitizers.)
void operate(const BackendPtr& backend, std::uint8_t pick) {
  if (!finish(backend->start())) return;
  switch (pick % 7) {
    case 0: {
      const auto a = finish(backend->solveScenario(JsonObject(), "p", [](const ProblemAnswer&) {}));
      if (a) (void)a->isFinal();
      break;
    }
    case 1: finish(backend->route({{52.5, 13.4}, {52.6, 13.5}}, "car")); break;
    case 2: finish(backend->convert("a.tspx", "x")); break;
    case 3: finish(backend->coveringRadius(JsonObject(), "scp")); break;
    case 4: {
      const auto hit = finish(backend->reverse({52.5, 13.4}));
      if (hit && *hit) use(**hit);
      break;
    }
    case 5: {
      const auto hits = finish(backend->geocode("Berlin", GeoPoint{52.5, 13.4}));
      if (hits)
        for (const GeoHit& hit : *hits) use(hit);
      break;
    }
    default: finish(backend->cancel("job1")); break;
  }
}

// Every view of the shown solution, as the panels and the map ask for them.
void readSolution(AppState& state) {
  (void)state.solution();
  (void)state.solutionIsStale();
  (void)state.solutionHidden();
  (void)state.solutionParameters();
  (void)state.isRoute();
  (void)state.valuesAreTimes();
  (void)state.ratesAreContributions();
  (void)state.rateLabels();
  (void)state.objectiveWeighted();
  (void)state.foundLocations();
  (void)state.openNodes();
  (void)state.routeNames();
  (void)state.analysis();
  (void)state.valueText(1234.5);
  for (const Node& n : state.scenario().nodes()) (void)state.customerServed(n.id());
  std::vector<std::optional<std::string>> parts{std::nullopt};
  for (const JsonObject& part : state.solutionParts())
    parts.push_back(part.get("id").isString() ? std::optional<std::string>(part.get("id").asString()) : std::nullopt);
  for (const auto& part : parts) {
    state.setSolutionPart(part);
    for (const JsonObject& record : state.connections()) {
      (void)state.split(record);
      (void)state.rates(record);
      (void)state.via(record);
    }
    (void)state.analysis();
  }
  for (int i = 0; i < 3; ++i) {
    state.selectRoute(i);
    state.selectFlow(i, true);
    state.selectEdge(i, true);
  }
  state.clearHighlights();
}

void solveInState(Harness& h, std::uint8_t pick) {
  AppState state(Strings::load(resourceAssets(), "en"), h.preferences, h.secrets, quick());
  state.setBackendFactory([&h](const BackendSettings&, const Timings& t) {
    BackendSettings s;
    s.remote = true;
    s.url = h.server.url();
    return createBackend(s, t);
  });
  state.openScenario(Scenario::parse(h.example), "brandenburg.crva");
  const auto problems = state.scenario().problems();
  if (problems.empty()) __builtin_trap();
  state.problemName = problems[pick % problems.size()].name();
  finish(state.solve());
  readSolution(state);
  finish(state.quit());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  if (size < 1) return 0;
  const std::vector<std::string> chunks =
      base::testing::fuzzChunks(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (chunks.size() > 64) return 0;
  if (data[0] >= 14) {
    harness->server.script(repliesOf(chunks));
    solveInState(*harness, data[0] - 14);
    app::testing::settle();
    return 0;
  }
  BackendSettings settings;
  const bool remote = data[0] >= 7;
  if (remote) {
    harness->server.script(repliesOf(chunks));
    settings.remote = true;
    settings.url = harness->server.url();
  } else {
    const QString script = harness->folder.filePath(QStringLiteral("script"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)) __builtin_trap();
    file.write(reinterpret_cast<const char*>(data) + 1, static_cast<qint64>(size - 1));
    file.close();
    settings.executable = FAKE_STDIO;
    settings.arguments = {"replay", script.toStdString()};
  }
  {
    BackendPtr backend = createBackend(settings, quick());
    operate(backend, data[0]);
    finish(backend->close());
  }
  app::testing::settle();
  return 0;
}
