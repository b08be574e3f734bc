/*
 * Drives one host process per test over JSON-RPC lines and turns a queued job into a plain return
 * value. Each request gets its answer by id, while messages read on the way collect in `seen`; the
 * search for a job's end scans that list from its start before it reads more, so an end announced
 * before the answer is still found. The two free functions at the end need no host.
 */
#include "tests/e2e/hostTest.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/childProcess.h"
#include "base/paths.h"

namespace e2e {

using base::Json;

StdioOptions HostTest::hostOptions() const { return StdioOptions{.args = {"--noMatrixCache"}}; }

void HostTest::SetUp() {
  host = std::make_unique<StdioProcess>(hostOptions());
  // The ready message must be read before any request. If the assertion fails, gtest skips the
  // test body but still runs TearDown.
  const Json ready = host->readMessage();
  ASSERT_EQ(ready["method"], "ready") << host->stderrText();
}

void HostTest::TearDown() {
  call("shutdown", Json::object());
  EXPECT_EQ(host->waitExit(), 0) << host->stderrText();
  // Checked only after the exit, since a host still stopping may have live child processes.
  EXPECT_TRUE(host->leftovers().empty());
}

Json HostTest::call(const std::string& method, const Json& params) {
  // Answers are matched by this id, so it must not repeat within a test; the first is "r1".
  const std::string id = "r" + std::to_string(++requests);
  host->send(base::writeProtocol(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}));
  return host->readAnswer(id, &seen);
}

Json HostTest::finalStatus(const Json& id) {
  // Ends only with a final status, otherwise it keeps reading. `m` is bound after the push_back,
  // which may move the elements.
  for (std::size_t i = 0;; ++i) {
    if (i == seen.size()) seen.push_back(host->readMessage());
    const Json& m = seen[i];
    // Answers carry no method, so the order of the tests keeps `params` from being read on them.
    if (m.value("method", "") != "jobStatus" || m["params"]["id"] != id) continue;
    const std::string status = m["params"]["status"];
    if (status != "waiting" && status != "running") return m["params"];
  }
}

Json HostTest::ended(const Json& accepted) {
  EXPECT_TRUE(accepted.contains("result")) << accepted.dump();
  // EXPECT does not leave the function, so a refused call returns an empty object here instead of
  // waiting for a job.
  if (!accepted.contains("result")) return Json::object();
  const Json id = accepted["result"]["id"];
  // The answer shows the job as it is when answered: a free slot may already run
  // it, and a small one may even have ended; then it is its final status.
  const std::string status = accepted["result"].value("status", "");
  const Json last = finalStatus(id);
  if (status != "waiting" && status != "running") {
    EXPECT_EQ(status, last.value("status", "")) << last.dump();
  }
  const Json result = call("result", {{"id", id}});
  EXPECT_TRUE(result.contains("result")) << result.dump();
  return result.value("result", Json::object());
}

Json HostTest::solved(const std::string& method, const Json& params) { return ended(call(method, params)); }

Json HostTest::solve(const Json& problem) { return solved("solve", problem); }

Json HostTest::solve(const Json& scenario, const std::string& problem) {
  return solved("solveScenario", {{"scenario", scenario}, {"problem", problem}});
}

Json HostTest::refusal(const Json& scenario, const std::string& problem) {
  // Uses the bare call, because a refused request has no job to wait for.
  const Json answer = call("solveScenario", {{"scenario", scenario}, {"problem", problem}});
  EXPECT_TRUE(answer.contains("error")) << answer.dump();
  return answer.value("error", Json::object());
}

double HostTest::matrixKm(const Json& scenario, const std::string& a, const std::string& b) {
  Json points = Json::array();
  // The outer loop puts a at index 0 and b at index 1 whatever their order in `nodes`, as sources
  // and destinations below rely on.
  for (const std::string& id : {a, b})
    for (const Json& n : scenario["nodes"])
      if (n["id"] == id) points.push_back(n["coordinates"]);
  const Json answer = call("matrix", {{"coordinates", points},
                                      {"matrixSource", "beeline"},
                                      {"rounded", false},
                                      {"matrixMode", "distances"},
                                      {"sources", {0}},
                                      {"destinations", {1}}});
  EXPECT_TRUE(answer.contains("result")) << answer.dump();
  return answer["result"]["distances"][0][0].get<double>() / 1000;
}

double greatCircle(const Json& a, const Json& b) {
  constexpr double EARTH_RADIUS = 6371008.8;  // metres
  constexpr double PI = 3.14159265358979323846;
  const double la1 = a[0].get<double>() * PI / 180, la2 = b[0].get<double>() * PI / 180;
  const double dla = la2 - la1, dlo = (b[1].get<double>() - a[1].get<double>()) * PI / 180;
  // One degree of latitude along a meridian gives h = sin²(0.5°), about 0.0000762, and so about
  // 111195 m.
  const double h =
      std::sin(dla / 2) * std::sin(dla / 2) + std::cos(la1) * std::cos(la2) * std::sin(dlo / 2) * std::sin(dlo / 2);
  return 2 * EARTH_RADIUS * std::asin(std::sqrt(h));
}

::testing::AssertionResult fitResultSchema(const std::vector<std::pair<std::string, Json>>& answers) {
  const std::filesystem::path folder = base::makeTempDir("e2e_schema_");
  std::vector<std::string> check = {PYTHON3, RESULT_SCHEMA_CHECK, CARVANTA_SCHEMA_DUMP};
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const auto& [kind, answer] = answers[i];
    const std::filesystem::path file = folder / ("answer" + std::to_string(i) + ".json");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // checker starts.
    std::ofstream(file) << base::writeProtocol(answer);
    check.push_back(kind.empty() ? file.string() : kind + ":" + file.string());
  }
  base::ChildProcess checker({.argv = check,
                              .stdinMode = base::StreamMode::null,
                              .stdoutMode = base::StreamMode::pipe,
                              .stderrMode = base::StreamMode::toStdout});
  const std::string report = checker.communicate("").out;
  const int status = checker.wait();
  std::error_code ignored;
  // With the error code a failed removal does not throw, and the verdict stays the checker's exit
  // status.
  std::filesystem::remove_all(folder, ignored);
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the answers do not fit the schema:\n" << report;
}

}  // namespace e2e
