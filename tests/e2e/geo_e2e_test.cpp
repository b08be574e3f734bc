// The geo request `matrix` and the refusal of a faulty scenario through
// carvantaStdio: bee-line matrices, the matrix cache file in the log folder as
// the sqlite3 shell sees it, and two hosts that share one cache file.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/paths.h"
#include "carvantaCore/geo/matrixCache.h"
#include "tests/e2e/stdioProcess.h"

extern char** environ;

namespace e2e {
namespace {

using base::Json;
namespace fs = std::filesystem;

const std::string CACHE_TABLE = "CREATE TABLE matrices (key TEXT PRIMARY KEY, created REAL, lastUsed REAL, data BLOB);";
// The current time in the shell's SQL, in seconds since 1970.
const std::string NOW = "((julianday('now') - 2440587.5) * 86400.0)";

// Runs the program (an argument vector, no shell) and returns its exit status
// and what it wrote to standard output and standard error.
std::pair<int, std::string> runProgram(const std::vector<std::string>& args) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// The sqlite3 shell on the file, which reads and writes it independently of the host. Like the
// hosts it waits for a lock that another writer holds (a host tidies the cache when it starts).
std::string sqlite(const fs::path& file, const std::string& sql) {
  auto [status, out] = runProgram({SQLITE3_SHELL, "-cmd", ".timeout 10000", file.string(), sql});
  EXPECT_EQ(status, 0) << sql << "\n" << out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string logText(const fs::path& logDir) {
  const auto file = logDir / "carvantaLocal.log";
  return fs::exists(file) ? base::readFile(file) : "";
}

// A temporary folder, removed with everything in it at the end of its scope.
struct TempDir {
  TempDir() : path(base::makeTempDir("carvantaGeoE2e_")) {}
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path path;
};

// The options of a host without web-service configuration, so that no request
// reaches a server: a matrix that no cache holds is refused.
StdioOptions hostOptions(std::vector<std::string> args = {}, StdioOptions options = {}) {
  options.args = {"--osmConfig="};
  options.args.insert(options.args.end(), args.begin(), args.end());
  return options;
}

// A started host, with numbered calls.
class Host {
 public:
  // Unless told not to, waits for the host's `ready`.
  explicit Host(StdioOptions options = hostOptions(), bool awaitReady = true) : process_(std::move(options)) {
    if (awaitReady) this->awaitReady();
  }

  void awaitReady() {
    const Json ready = process_.readMessage();
    EXPECT_EQ(ready.value("method", ""), "ready") << process_.stderrText();
  }

  StdioProcess& process() { return process_; }

  std::string request(const std::string& method, const Json& params) {
    const std::string id = "g" + std::to_string(++requests_);
    process_.send(base::writeProtocol(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}));
    return id;
  }
  // The answer to the request `id`; answers come in the order in which their calls end.
  Json answer(const std::string& id) {
    for (auto it = skipped_.begin(); it != skipped_.end(); ++it) {
      if (it->contains("id") && (*it)["id"] == id) {
        Json found = std::move(*it);
        skipped_.erase(it);
        return found;
      }
    }
    return process_.readAnswer(id, &skipped_);
  }
  Json call(const std::string& method, const Json& params) { return answer(request(method, params)); }

  // Shuts the host down and checks a clean stop.
  void stop() {
    const Json done = call("shutdown", Json::object());
    EXPECT_EQ(done["result"], Json::object()) << done.dump();
    EXPECT_EQ(process_.waitExit(), 0) << process_.stderrText();
    EXPECT_TRUE(process_.leftovers().empty());
  }

 private:
  StdioProcess process_;
  int requests_ = 0;
  std::vector<Json> skipped_;
};

TEST(GeoE2e, AScenarioWithDuplicateNodeIdsIsRefusedWith422) {
  Host host(hostOptions({"--noMatrixCache"}));
  const Json scenario = base::parseJson(R"({
    "id": "S",
    "nodes": [{"id": "N1", "coordinates": [52, 13]}, {"id": "N2", "coordinates": [53, 14]},
              {"id": "N1", "coordinates": [54, 15]}],
    "problems": [{"name": "round", "type": "tsp"}]})");
  const Json answer = host.call("solveScenario", {{"scenario", scenario}, {"problem", "round"}});
  EXPECT_EQ(base::writeProtocol(answer),
            R"({"jsonrpc": "2.0", "id": "g1", "error": {"code": -32000, "message": "invalid scenario: 1 validation )"
            R"(error for Scenario: Value error, node ids must be unique", "data": {"httpStatus": 422}}})");
  host.stop();
}

struct BeeLineCase {
  const char* name;
  Json fields;    // of the matrix request besides the points and "matrixSource"
  Json expected;  // the result
};

TEST(GeoE2e, BeeLineMatricesOfOneDegreeOfLatitude) {
  const Json two = base::parseJson("[[0, 0], [1, 0]]");
  // 111195.08 m (pi x 6371008.8 / 180) take 8006.05 s at the 50 km/h of a car.
  const BeeLineCase cases[] = {
      {"distances and durations",
       {{"matrixMode", "both"}, {"rounded", true}},
       base::parseJson(R"({"message": "time and distance matrix received",
         "distances": [[0, 111195], [111195, 0]], "durations": [[0, 8006], [8006, 0]],
         "matrixInfo": {"source": "beeline", "status": "beeline", "travelmode": "car",
                        "matrices": ["distances", "times"], "detourFactor": 1.0, "averageSpeed": 50}})")},
      {"durations at 36 km/h with a detour",
       {{"matrixMode", "durations"},
        {"rounded", true},
        {"averageSpeed", 36},
        {"detourFactor", 1.3},
        {"travelmode", "foot"}},
       // 1.3 x 111195.08 m = 144553.60 m take 14455.36 s at 10 m/s
       base::parseJson(R"({"message": "duration matrix received", "durations": [[0, 14455], [14455, 0]],
         "matrixInfo": {"source": "beeline", "status": "beeline", "travelmode": "foot",
                        "matrices": ["times"], "detourFactor": 1.3, "averageSpeed": 36}})")},
      {"costs per km and hour",
       {{"matrixMode", "all"}, {"rounded", true}, {"costPerKm", 0.5}, {"costPerHour", 20}},
       // 111.195 km x 0.5 + 2.2239 h x 20 = 55.598 + 44.478
       base::parseJson(R"({"message": "distance, time and cost matrix received",
         "distances": [[0, 111195], [111195, 0]], "durations": [[0, 8006], [8006, 0]],
         "costs": [[0.0, 100.08], [100.08, 0.0]],
         "matrixInfo": {"source": "beeline", "status": "beeline", "travelmode": "car",
                        "matrices": ["distances", "times", "costs"], "detourFactor": 1.0, "averageSpeed": 50,
                        "costPerKm": 0.5, "costPerHour": 20}})")},
  };
  Host host(hostOptions({"--noMatrixCache"}));
  for (const BeeLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    Json params = {{"coordinates", two}, {"matrixSource", "beeline"}};
    for (const auto& [key, value] : c.fields.items()) params[key] = value;
    const Json answer = host.call("matrix", params);
    ASSERT_TRUE(answer.contains("result")) << answer.dump();
    EXPECT_EQ(answer["result"], c.expected);
    for (const char* kind : {"distances", "durations"}) {
      if (answer["result"].contains(kind)) {
        EXPECT_TRUE(answer["result"][kind][0][1].is_number_integer()) << kind;
      }
    }
  }

  // Without `rounded` the values stay as computed.
  const Json raw = host.call("matrix", {{"coordinates", two}, {"matrixSource", "beeline"}});
  ASSERT_TRUE(raw.contains("result")) << raw.dump();
  EXPECT_EQ(raw["result"]["message"], "distance matrix received");
  EXPECT_TRUE(raw["result"]["distances"][0][1].is_number_float());
  EXPECT_NEAR(raw["result"]["distances"][0][1].get<double>(), 111195.0802335329, 1e-6);

  // A bad index is refused with a message, not read.
  const Json bad = host.call("matrix", {{"coordinates", two}, {"matrixSource", "beeline"}, {"sources", {2}}});
  EXPECT_EQ(
      bad["error"],
      (Json{{"code", -32000}, {"message", "wrong source index 2 - 0 to 1 expected"}, {"data", {{"httpStatus", 400}}}}))
      << bad.dump();
  host.stop();
}

// The haversine distance of two [lat, lon] points in metres, worked out here
// on its own to check the host's matrices.
double greatCircle(const Json& a, const Json& b) {
  const double rad = std::numbers::pi / 180;
  const double dPhi = (b[0].get<double>() - a[0].get<double>()) * rad;
  const double dLambda = (b[1].get<double>() - a[1].get<double>()) * rad;
  const double h = std::pow(std::sin(dPhi / 2), 2) + std::cos(a[0].get<double>() * rad) *
                                                         std::cos(b[0].get<double>() * rad) *
                                                         std::pow(std::sin(dLambda / 2), 2);
  return 2 * 6371008.8 * std::asin(std::sqrt(std::min(h, 1.0)));
}

TEST(GeoE2e, AMatrixAnswerOfSeveralMegabytesIsOneWholeLine) {
  // 400 points in mode "all": three matrices of 160,000 values, some 8 MB of text.
  Json points = Json::array();
  for (int i = 0; i < 400; ++i) points.push_back({47.3 + (i * 37 % 400) * 0.019, 5.9 + (i * 91 % 400) * 0.023});
  Host host(hostOptions({"--noMatrixCache"}));
  const std::string id = host.request("matrix", {{"coordinates", points},
                                                 {"matrixSource", "beeline"},
                                                 {"matrixMode", "all"},
                                                 {"detourFactor", 1.25},
                                                 {"costPerKm", 0.5}});
  const std::optional<std::string> line = host.process().readLine();
  ASSERT_TRUE(line);
  EXPECT_GT(line->size(), 5'000'000u);
  const Json answer = base::parseJson(*line);
  // The text is the protocol's own form of the value, byte for byte.
  EXPECT_EQ(base::writeProtocol(answer), *line);
  ASSERT_EQ(answer["id"], id);
  const Json& result = answer["result"];
  EXPECT_EQ(base::keysOf(result), (std::vector<std::string>{"message", "distances", "durations", "costs", "matrixInfo"}));
  for (const char* kind : {"distances", "durations", "costs"}) {
    ASSERT_EQ(result[kind].size(), 400u) << kind;
    for (const Json& row : result[kind]) ASSERT_EQ(row.size(), 400u) << kind;
  }
  for (std::size_t r = 0; r < 400; r += 13) {
    for (std::size_t c = 0; c < 400; c += 7) {
      const double metres = 1.25 * greatCircle(points[r], points[c]);
      EXPECT_NEAR(result["distances"][r][c].get<double>(), metres, 1e-6 * metres + 1e-9);
      EXPECT_NEAR(result["durations"][r][c].get<double>(), metres / (50 / 3.6), 1e-6 * metres);
      EXPECT_NEAR(result["costs"][r][c].get<double>(), metres / 1000 * 0.5, 1e-6 * metres);
    }
  }
  // The output goes on as before.
  const Json version = host.call("version", Json::object());
  EXPECT_TRUE(version.contains("result")) << version.dump();
  host.stop();
}

TEST(GeoE2e, TheCacheFileOfTheLogFolderServesASeededEntry) {
  Host host;
  const fs::path file = host.process().logDir() / "matrixCache.sqlite";
  ASSERT_TRUE(fs::exists(file)) << "the host made no cache file at its start";
  EXPECT_EQ(sqlite(file, ".schema"), CACHE_TABLE);
  EXPECT_EQ(sqlite(file, "PRAGMA journal_mode"), "wal");

  // The worked example of the cache key: two points, travel mode car, all rows
  // and columns, and no data state of the routing servers (none is configured).
  const Json points = base::parseJson("[[52.5200081, 13.404954], [48.1371543, 11.5761247]]");
  const std::string key = "ad37302e9c4c11d6814c4486b1539456810f13ad4360829a5da81c31a75c11dc";
  const std::string value =
      R"({"distances":[[0,504321.5],[504400,0]],"durations":[[0,17000],[17100,0]],"status":"unexact",)"
      R"("fillFactors":{"detourFactor":1.3,"timeFactor":1.0,"nrOfFilledValues":1},"osmDate":"2024-04-01T00:00:00Z"})";
  sqlite(file, "INSERT INTO matrices VALUES ('" + key + "', " + NOW + " - 60, " + NOW + " - 60, sqlar_compress(CAST('" +
                   value + "' AS BLOB)))");
  const double seededUse = std::stod(sqlite(file, "SELECT lastUsed FROM matrices"));

  const Json answer = host.call("matrix", {{"coordinates", points}, {"matrixMode", "both"}});
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  EXPECT_EQ(answer["result"], base::parseJson(R"({"message": "time and distance matrix received",
    "distances": [[0.0, 504321.5], [504400.0, 0.0]], "durations": [[0.0, 17000.0], [17100.0, 0.0]],
    "matrixInfo": {"source": "cache", "status": "unexact", "travelmode": "car", "matrices": ["distances", "times"],
                   "fillFactors": {"detourFactor": 1.3, "timeFactor": 1.0, "nrOfFilledValues": 1},
                   "osmDate": "2024-04-01T00:00:00Z"}})"));
  EXPECT_GT(std::stod(sqlite(file, "SELECT lastUsed FROM matrices")), seededUse);  // the read set it to now
  EXPECT_EQ(sqlite(file, "SELECT count(*) FROM matrices"), "1");

  // Another travel mode has another key: no entry, and no web service to ask.
  const Json foot = host.call("matrix", {{"coordinates", points}, {"travelmode", "foot"}});
  EXPECT_EQ(foot["error"]["code"], -32000) << foot.dump();
  EXPECT_EQ(foot["error"]["data"]["httpStatus"], 503) << foot.dump();
  host.stop();
}

TEST(GeoE2e, WithoutTheMatrixCacheNoFileIsMade) {
  Host host(hostOptions({"--noMatrixCache"}));
  EXPECT_EQ(host.call("version", Json::object())["result"]["protocol"], 1);
  EXPECT_FALSE(fs::exists(host.process().logDir() / "matrixCache.sqlite"));
  host.stop();
}

// Two hosts with one log folder, and so one cache file, start together and
// answer bursts of matrix requests at the same time. Every answer reads the file (more keys than the
// recent list of a host holds, asked in turn) and updates an entry's last use.
TEST(GeoShareE2e, TwoHostsShareOneCacheFileWithoutLockFailures) {
  constexpr int KEYS = 12, REQUESTS = 120;
  const TempDir dir;
  const fs::path logDir = dir.path / "logs";
  const fs::path file = logDir / "matrixCache.sqlite";
  {
    // Both start at once on a folder without a cache file; the first is given
    // the folder by its environment, the second by --logPath.
    std::vector<std::unique_ptr<Host>> hosts;
    hosts.push_back(std::make_unique<Host>(hostOptions({}, {.env = {{"CARV_LOG_DIR", logDir.string()}}}), false));
    hosts.push_back(std::make_unique<Host>(
        hostOptions({"--logPath", logDir.string()}, {.env = {{"CARV_LOG_DIR", (dir.path / "other").string()}}}),
        false));
    for (auto& host : hosts) host->awaitReady();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(dir.path / "other" / "matrixCache.sqlite"));

    auto pointsOf = [](int k) { return Json::array({{50 + 0.01 * k, 8}, {51, 9 + 0.01 * k}}); };
    std::string inserts;
    for (int k = 0; k < KEYS; ++k) {
      const std::vector<carvantaCore::LatLon> points = {{50 + 0.01 * k, 8}, {51, 9 + 0.01 * k}};
      const std::string key = carvantaCore::cacheKey(points, "car", {0, 1}, {0, 1}, std::nullopt);
      const std::string value = "{\"distances\":[[0," + std::to_string(1000 + k) + "],[" + std::to_string(2000 + k) +
                                ",0]],\"durations\":[[0,60],[70,0]],\"status\":\"exact\",\"fillFactors\":null,"
                                "\"osmDate\":null}";
      inserts +=
          "INSERT INTO matrices VALUES ('" + key + "', " + NOW + ", 0, sqlar_compress(CAST('" + value + "' AS BLOB)));";
    }
    sqlite(file, inserts);

    // Both hosts get all their requests before either answer is read.
    std::vector<std::vector<std::string>> ids(hosts.size());
    for (int i = 0; i < REQUESTS; ++i)
      for (std::size_t h = 0; h < hosts.size(); ++h)
        ids[h].push_back(
            hosts[h]->request("matrix", {{"coordinates", pointsOf((i + static_cast<int>(h) * 5) % KEYS)}}));
    for (std::size_t h = 0; h < hosts.size(); ++h) {
      for (int i = 0; i < REQUESTS; ++i) {
        SCOPED_TRACE("host " + std::to_string(h) + ", request " + std::to_string(i));
        const int k = (i + static_cast<int>(h) * 5) % KEYS;
        const Json answer = hosts[h]->answer(ids[h][static_cast<std::size_t>(i)]);
        ASSERT_TRUE(answer.contains("result")) << answer.dump() << "\n" << logText(logDir);
        EXPECT_EQ(answer["result"]["distances"], (Json{{0, 1000 + k}, {2000 + k, 0}}));
        EXPECT_EQ(answer["result"]["matrixInfo"]["source"], "cache");
      }
    }
    EXPECT_EQ(sqlite(file, "SELECT count(*) FROM matrices WHERE lastUsed > 0"), std::to_string(KEYS));
    for (auto& host : hosts) {
      EXPECT_EQ(host->process().stderrText().find("database is locked"), std::string::npos);
      host->stop();
    }
  }
  const std::string log = logText(logDir);
  EXPECT_EQ(log.find("database is locked"), std::string::npos) << log;
  EXPECT_EQ(log.find(" - WARNING - "), std::string::npos) << log;
  EXPECT_EQ(log.find(" - ERROR - "), std::string::npos) << log;
}

}  // namespace
}  // namespace e2e
