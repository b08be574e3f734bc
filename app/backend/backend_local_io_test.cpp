#include "app/backend/backend_local_io.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "app/base/async_testing.h"
#include "app/base/json_text.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::await;

// Every limit in milliseconds; the ratios of the product's limits kept.
Timings quick() {
  Timings t;
  t.ready = 3000ms;
  t.shutdown = 100ms;
  t.exit = 200ms;
  t.localCall = 2000ms;
  return t;
}

std::unique_ptr<LocalBackend> fake(const char* script, Timings t = quick()) {
  return std::make_unique<LocalBackend>(FAKE_STDIO, std::vector<std::string>{script}, std::nullopt, t);
}

// The status and message of a BackendException thrown by the task.
template <class T>
std::pair<int, std::string> failure(const Task<T>& task) {
  try {
    await(task);
  } catch (const BackendException& e) {
    return {e.httpStatus(), e.message()};
  }
  return {0, "no failure"};
}

bool processAlive(qint64 pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

TEST(LocalBackend, SpeaksTheLineProtocol) {
  auto b = fake("normal");
  await(b->start());  // log text before "ready" is ignored

  std::vector<std::string> seen;
  // The job's final status arrives before the answer to "solveScenario": the wait ends all the same.
  const ProblemAnswer done =
      await(b->solveScenario(JsonObject(), "p", [&](const ProblemAnswer& a) { seen.push_back(a.status); }));
  EXPECT_EQ(seen, std::vector<std::string>{"waiting"});
  EXPECT_EQ(done.status, "solution");
  ASSERT_TRUE(done.solution);
  EXPECT_EQ(done.solution->get("format").asString(), "carvantaSolution");

  const auto hits = await(b->geocode("Berlin", GeoPoint{52, 13}));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].label(), "Berlin, 10117 Berlin");

  // Errors with and without data, and an operation the backend does not know.
  EXPECT_EQ(failure(b->reverse({1, 2})), (std::pair<int, std::string>{422, "no address here"}));
  EXPECT_EQ(failure(b->route({{1, 2}, {3, 4}}, "car")), (std::pair<int, std::string>{500, "routing failed"}));
  try {
    await(b->convert("a.tspx", "x"));
    FAIL();
  } catch (const BackendException& e) {
    EXPECT_TRUE(e.outdated());
    EXPECT_EQ(e.message(), "unknown method convert");
  }
  // A number the backend could not write as JSON does not block the call.
  const JsonObject radius = await(b->coveringRadius(JsonObject(), "scp"));
  EXPECT_TRUE(radius.get("radius").isNull());
  EXPECT_EQ(radius.get("unit").asString(), "km");

  const qint64 pid = b->processId();
  await(b->close());
  EXPECT_FALSE(processAlive(pid));
  EXPECT_EQ(failure(b->geocode("x", std::nullopt)), (std::pair<int, std::string>{500, "local solver is not running"}));
}

TEST(LocalBackend, ALineThatIsNoValidUtf8IsReadWithReplacementCharacters) {
  auto b = fake("latin1");
  await(b->start());
  std::vector<std::string> seen;
  const Task<ProblemAnswer> solving =
      b->solveScenario(JsonObject(), "p", [&](const ProblemAnswer& a) { seen.push_back(a.message); });
  ASSERT_TRUE(testing::runUntilDone(solving, 3s)) << "the job's final status was dropped";
  const ProblemAnswer done = solving.result();
  EXPECT_EQ(seen, std::vector<std::string>{"L\uFFFDsung"});
  EXPECT_EQ(done.status, "solution");
  EXPECT_EQ(done.message, "L\uFFFDsung");
  ASSERT_TRUE(done.solution);
  EXPECT_EQ(done.solution->get("name").asString(), "L\uFFFDsung");
  await(b->close());
}

TEST(LocalBackend, ALongLineArrivesWhole) {
  // 3 MB in one line: the child's pipe hands it over in many pieces.
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("script"));
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  const std::string unit(3'000'000, 'm');
  f.write(R"({"jsonrpc":"2.0","method":"ready","params":{}})"
          "\n\x1e"
          R"({"jsonrpc":"2.0","id":@ID@,"result":{"radius":1.5,"unit":")");
  f.write(unit.data(), static_cast<qint64>(unit.size()));
  f.write("\"}}\r\n");
  f.close();
  Timings t = quick();
  t.ready = 20s;  // the child reads its script first
  t.localCall = 20s;
  LocalBackend b(FAKE_STDIO, {"replay", script.toStdString()}, std::nullopt, t);
  await(b.start());
  const JsonObject radius = await(b.coveringRadius(JsonObject(), "scp"));
  EXPECT_EQ(radius.get("radius").asNumber(), 1.5);
  EXPECT_EQ(radius.get("unit").asString().size(), unit.size());
  await(b.close());
}

TEST(LocalBackend, StartFailures) {
  EXPECT_EQ(failure(LocalBackend("", {}, std::nullopt, quick()).start()),
            (std::pair<int, std::string>{500, "no program for local computing - see settings"}));
  EXPECT_EQ(failure(LocalBackend("/nonexistent/carvantaStdio", {}, std::nullopt, quick()).start()).first, 500);
  EXPECT_TRUE(failure(LocalBackend("/nonexistent/carvantaStdio", {}, std::nullopt, quick()).start())
                  .second.starts_with("/nonexistent/carvantaStdio: "));

  // An ELF program of another machine (here: an ARM header).
  QTemporaryDir dir;
  const QString arm = dir.filePath(QStringLiteral("carvantaStdio"));
  QFile f(arm);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  QByteArray header(
      "\x7f"
      "ELF\x02\x01\x01",
      7);
  header.append(QByteArray(9, '\0'));
  header.append("\x02\x00\xb7\x00", 4);  // ET_EXEC, EM_AARCH64
  header.append(QByteArray(44, '\0'));
  f.write(header);
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(failure(LocalBackend(arm.toStdString(), {}, std::nullopt, quick()).start()),
            (std::pair<int, std::string>{500, "wrongProcessor"}));

  // 50,000 characters of stderr: a tail of 10,000 to 20,000 is kept; the message quotes its last 5 lines.
  auto noisy = fake("noisy");
  const auto [status, message] = failure(noisy->start());
  EXPECT_EQ(status, 500);
  EXPECT_EQ(message,
            "local solver has stopped\n"
            "diagnostic line 0995 xxxxxxxxxxxxxxxxxxxxxxxxxxxx\ndiagnostic line 0996 xxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"
            "diagnostic line 0997 xxxxxxxxxxxxxxxxxxxxxxxxxxxx\ndiagnostic line 0998 xxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"
            "diagnostic line 0999 xxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  EXPECT_GE(noisy->stderrSize(), 10000u);
  EXPECT_LE(noisy->stderrSize(), 20000u);

  // No "ready": the client is closed and the start fails.
  Timings t = quick();
  t.ready = 300ms;
  auto silent = fake("silent", t);
  auto start = silent->start();
  testing::spinUntil([&] { return silent->processId() != 0; }, 2000ms);
  const qint64 pid = silent->processId();
  EXPECT_EQ(failure(start), (std::pair<int, std::string>{500, "local solver does not start\n"}));
  EXPECT_EQ(silent->processId(), 0);
  EXPECT_FALSE(processAlive(pid));
}

// A child that ends, and one that closes its stdout and lives on: the call in
// flight fails with the child's last words, later calls fail at once with the
// same error, and nothing of the child is left.
TEST(LocalBackend, AnEndOfTheOutputMidCallFailsItAndEveryLaterCall) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"dies", "local solver has stopped\nfatal: crashed in coordinates"},
      {"mute", "local solver has stopped\nprotocol output closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto b = fake(c.script);
    await(b->start());
    const qint64 pid = b->processId();
    auto pending = b->geocode("x", std::nullopt);
    ASSERT_TRUE(testing::runUntilDone(pending, 5s)) << "the call still waits";
    EXPECT_EQ(failure(pending), (std::pair<int, std::string>{500, c.message}));
    EXPECT_FALSE(processAlive(pid));
    auto later = b->geocode("y", std::nullopt);
    EXPECT_TRUE(later.isDone());
    EXPECT_EQ(failure(later).second, c.message);
    await(b->close());
  }
}

TEST(LocalBackend, CloseKillsABackendThatIgnoresShutdown) {
  auto b = fake("stubborn");
  await(b->start());
  const qint64 pid = b->processId();
  const auto begin = std::chrono::steady_clock::now();
  await(b->close());
  const auto took = std::chrono::steady_clock::now() - begin;
  EXPECT_GE(took, 300ms);  // shutdown (100) + exit (200), then the kill
  EXPECT_FALSE(processAlive(pid));
}

}  // namespace
}  // namespace app
