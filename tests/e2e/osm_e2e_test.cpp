// carvantaStdio with a web-service configuration that names fake services:
// the host builds the configuration at its start, and its geo requests are
// answered from the configured servers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

#include "base/paths.h"
#include "osm_data/testing/fakeServices.h"
#include "osm_data/testing/testSupport.h"
#include "osm_data/tools.h"
#include "tests/e2e/stdioProcess.h"

namespace e2e {
namespace {

using base::Json;
namespace fakes = osm_data::testing;
namespace fs = std::filesystem;

Json answerOf(StdioProcess& host, int id, const std::string& method, const Json& params) {
  host.send(base::writeCanonical(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}, false));
  return host.readAnswer(id);
}

// A configuration file whose matrix and routing servers are the fake service.
std::string writeOrsConfiguration(const fakes::TempFolder& folder, const fakes::FakeOrs& ors, const char* name) {
  const std::string file = (folder / name).string();
  std::ofstream(file) << "servers:\n"
                      << "  matrix:\n    - {type: ors, url: '" << ors.baseUrl() << "/ors/v2/matrix', api_key: K}\n"
                      << "  routing:\n    - {type: ors, url: '" << ors.baseUrl() << "/ors/v2/directions', api_key: K}\n"
                      << "  geocoding:\n    - {type: photon, url: 'http://127.0.0.1:9/photon'}\n"
                      << "proxies: {}\nlogging: false\n";
  return file;
}

// Every start of a host checks the matrix server once with a request of its own.
std::size_t matrixRequests(const fakes::FakeOrs& ors) {
  std::size_t n = 0;
  for (const auto& rq : ors.requests()) n += rq.path.find("/matrix") != std::string::npos;
  return n;
}

// One matrix request through a host whose log folder (and so cache folder) is `logDir`; its log text.
std::string matrixThroughAHost(const std::string& configuration, const fs::path& logDir, const char* source = "osm") {
  StdioProcess host({.args = {"--osmConfig", configuration}, .env = {{"CARV_LOG_DIR", logDir.string()}}});
  const Json ready = host.readMessage();
  EXPECT_EQ(ready.value("method", ""), "ready") << ready << host.stderrText();
  const Json points = Json::array({Json::array({52.5, 13.4}), Json::array({52.52, 13.45})});
  const Json matrix = answerOf(host, 1, "matrix", {{"coordinates", points}});
  EXPECT_TRUE(matrix.contains("result")) << matrix;
  EXPECT_EQ(matrix["result"]["matrixInfo"]["source"], source) << matrix;
  host.closeInput();
  EXPECT_EQ(host.waitExit(), 0) << host.stderrText();
  return base::readFile(logDir / "carvantaLocal.log");
}

TEST(OsmE2e, TheHostAnswersGeoRequestsFromTheConfiguredServers) {
  fakes::FakeOrs ors;
  fakes::FakePhoton photon;
  fakes::FakePlace berlin;
  berlin.lat = 52.517;
  berlin.lon = 13.389;
  berlin.name = "Berlin";
  berlin.city = "Berlin";
  berlin.countrycode = "de";
  photon.setPlaces({berlin});
  fakes::TempFolder folder;
  const std::string file = (folder / "carvanta.yml").string();
  std::ofstream(file) << "servers:\n"
                      << "  matrix:\n    - {type: ors, url: '" << ors.baseUrl()
                      << "/ors/v2/matrix', api_key: KEY-E2E}\n"
                      << "  routing:\n    - {type: ors, url: '" << ors.baseUrl()
                      << "/ors/v2/directions', api_key: KEY-E2E}\n"
                      << "  geocoding:\n    - {type: photon, url: '" << photon.baseUrl() << "/photon'}\n"
                      << "proxies: {}\nlogging: true\n";

  StdioProcess host({.args = {"--osmConfig", file}});
  const Json ready = host.readMessage();
  ASSERT_EQ(ready.value("method", ""), "ready") << ready << host.stderrText();

  const Json points = Json::array({Json::array({52.5, 13.4}), Json::array({52.52, 13.45})});
  const Json matrix = answerOf(host, 1, "matrix", {{"coordinates", points}, {"matrixMode", "both"}});
  ASSERT_TRUE(matrix.contains("result")) << matrix;
  EXPECT_EQ(matrix["result"]["matrixInfo"]["source"], "osm");
  EXPECT_EQ(matrix["result"]["matrixInfo"]["status"], "exact");
  const double metres = fakes::fakeRoadDistance(Json::array({13.4, 52.5}), Json::array({13.45, 52.52}));
  EXPECT_NEAR(matrix["result"]["distances"][0][1].get<double>(), metres, 1.0);
  EXPECT_NEAR(matrix["result"]["durations"][0][1].get<double>(), fakes::fakeRoadDuration(metres), 1.0);

  const Json route = answerOf(host, 2, "routing", {{"coordinates", points}});
  ASSERT_TRUE(route.contains("result")) << route;
  EXPECT_EQ(route["result"]["message"], "route received");
  EXPECT_EQ(route["result"]["route"].front(), points.front());
  EXPECT_EQ(route["result"]["route"].back(), points.back());

  const Json found = answerOf(host, 3, "coordinates", {{"adresses", Json::array({"Berlin"})}, {"limit", 1}});
  ASSERT_TRUE(found.contains("result")) << found;
  EXPECT_EQ(found["result"]["coordinates"], Json::array({Json::array({52.517, 13.389})}));
  EXPECT_EQ(found["result"]["hits"][0][0]["name"], "Berlin");

  // Every request carried the key; the host's dump holds it privately, the request log never.
  for (const auto& rq : ors.requests()) EXPECT_EQ(rq.header("Authorization"), "KEY-E2E") << rq.path;
  struct stat st {};
  const fs::path dump = base::privateDir() / ("carvanta-backend-" + std::to_string(host.pid()) + ".dump");
  ASSERT_EQ(::stat(dump.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto log = fakes::logLines(host.logDir() / "carvanta.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), (fakes::LogLine{"config", "local", "OK"}));
  EXPECT_THAT(log, ::testing::Contains(fakes::LogLine{"check-matrix", ors.baseUrl() + "/ors/v2/matrix", "ok"}));
  EXPECT_THAT(log, ::testing::Contains(fakes::LogLine{"getMatrix", "request 1 of 1", "done"}));
  EXPECT_THAT(log, ::testing::Contains(fakes::LogLine{"getCoordinates", "number of requests:  1", "done"}));
  EXPECT_THAT(base::readFile(host.logDir() / "carvanta.log"), ::testing::Not(::testing::HasSubstr("KEY-E2E")));

  host.send(R"({"jsonrpc": "2.0", "id": 9, "method": "shutdown"})");
  host.readToEnd();
  EXPECT_EQ(host.waitExit(), 0) << host.stderrText();
  EXPECT_FALSE(fs::exists(dump));  // the host removes its own dump at its stop
}

// Index lists of a matrix request that no table can be loaded for are the
// request's fault (400), on the download path as on the bee line.
TEST(OsmE2e, MatrixIndicesThatSelectNoTableAreRefused) {
  fakes::FakeOrs ors;
  fakes::TempFolder folder;
  StdioProcess host({.args = {"--osmConfig", writeOrsConfiguration(folder, ors, "carvanta.yml")}});
  ASSERT_EQ(host.readMessage().value("method", ""), "ready") << host.stderrText();
  const Json points = Json::array({Json::array({52.5, 13.4}), Json::array({52.52, 13.45})});
  struct Case {
    Json params;
    std::string message;
    int status;
  };
  const std::vector<Case> cases = {
      {{{"sources", Json::array()}}, "Wrong source indices - no index given", 400},
      {{{"destinations", Json::array()}}, "Wrong destinations indices - no index given", 400},
      {{{"sources", {5}}}, "wrong source index 5 - 0 to 1 expected", 400},
      {{{"sources", {0}}, {"destinations", {-1}}}, "Input should be greater than or equal to 0", 422},
  };
  int id = 0;
  for (const Case& c : cases) {
    Json params = c.params;
    params["coordinates"] = points;
    const Json answer = answerOf(host, ++id, "matrix", params);
    ASSERT_TRUE(answer.contains("error")) << answer;
    const Json& error = answer["error"];
    EXPECT_NE(error.dump().find(c.message), std::string::npos) << error;
    EXPECT_EQ(error["data"]["httpStatus"], c.status) << error;
  }
  host.send(R"({"jsonrpc": "2.0", "id": 99, "method": "shutdown"})");
  host.readToEnd();
  EXPECT_EQ(host.waitExit(), 0) << host.stderrText();
}

// Two hosts with different configurations: each one's solver processes use its own servers, and
// each dump is gone when its host has stopped.
TEST(OsmE2e, EachHostKeepsItsOwnConfiguration) {
  fakes::FakeOrs first, second;
  fakes::TempFolder folder;
  const std::string firstFile = writeOrsConfiguration(folder, first, "first.yml");
  const std::string secondFile = writeOrsConfiguration(folder, second, "second.yml");
  StdioProcess a({.args = {"--osmConfig", firstFile, "--noMatrixCache"}});
  ASSERT_EQ(a.readMessage().value("method", ""), "ready") << a.stderrText();
  StdioProcess b({.args = {"--osmConfig", secondFile, "--noMatrixCache"}});
  ASSERT_EQ(b.readMessage().value("method", ""), "ready") << b.stderrText();
  const Json points = Json::array({Json::array({52.5, 13.4}), Json::array({52.52, 13.45}), Json::array({52.49, 13.5})});
  const std::size_t firstBefore = matrixRequests(first), secondBefore = matrixRequests(second);
  for (StdioProcess* host : {&a, &b}) {
    const Json submitted = answerOf(*host, 1, "solve", {{"type", "tsp"}, {"coordinates", points}});
    ASSERT_TRUE(submitted.contains("result")) << submitted;
    Json last;
    for (std::string status; status.empty() || status == "waiting" || status == "running";) {
      last = host->readMessage();
      if (last.value("method", "") == "jobStatus") status = last["params"]["status"].get<std::string>();
    }
    EXPECT_EQ(last["params"]["status"], "solution") << last;
  }
  EXPECT_EQ(matrixRequests(first), firstBefore + 1);
  EXPECT_EQ(matrixRequests(second), secondBefore + 1);
  const fs::path dumpA = base::privateDir() / ("carvanta-backend-" + std::to_string(a.pid()) + ".dump");
  const fs::path dumpB = base::privateDir() / ("carvanta-backend-" + std::to_string(b.pid()) + ".dump");
  EXPECT_TRUE(fs::exists(dumpA) && fs::exists(dumpB));
  a.closeInput();
  EXPECT_EQ(a.waitExit(), 0) << a.stderrText();
  EXPECT_FALSE(fs::exists(dumpA));
  EXPECT_TRUE(fs::exists(dumpB));
  b.closeInput();
  EXPECT_EQ(b.waitExit(), 0) << b.stderrText();
  EXPECT_FALSE(fs::exists(dumpB));
}

// A solver process runs with TMPDIR at a folder of its own; without XDG_RUNTIME_DIR it still reads the
// configuration that its host left in the host's private folder.
TEST(OsmE2e, ASolverProcessReadsTheHostsConfigurationWithoutARuntimeFolder) {
  fakes::FakeOrs ors;
  fakes::TempFolder folder;
  const std::string file = (folder / "carvanta.yml").string();
  std::ofstream(file) << "servers:\n"
                      << "  matrix:\n    - {type: ors, url: '" << ors.baseUrl() << "/ors/v2/matrix', api_key: K}\n"
                      << "  routing:\n    - {type: ors, url: '" << ors.baseUrl() << "/ors/v2/directions', api_key: K}\n"
                      << "  geocoding:\n    - {type: photon, url: 'http://127.0.0.1:9/photon'}\n"
                      << "proxies: {}\nlogging: false\n";
  fs::create_directory(folder / "tmp");
  StdioProcess host({.args = {"--osmConfig", file, "--noMatrixCache"},
                     .env = {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", (folder / "tmp").string()}}});
  const Json ready = host.readMessage();
  ASSERT_EQ(ready.value("method", ""), "ready") << ready << host.stderrText();
  const Json points = Json::array({Json::array({52.5, 13.4}), Json::array({52.52, 13.45}), Json::array({52.49, 13.5})});
  for (const char* kind : {"tsp", "vrp"}) {
    Json params = {{"type", kind}, {"coordinates", points}};
    if (std::string(kind) == "vrp") {
      params["demands"] = Json::array({0, 1, 1});
      params["capacities"] = Json::array({5});
    }
    const Json submitted = answerOf(host, 1, "solve", params);
    ASSERT_TRUE(submitted.contains("result")) << submitted;
    Json last;
    for (std::string status; status.empty() || status == "waiting" || status == "running";) {
      last = host.readMessage();
      if (last.value("method", "") == "jobStatus") status = last["params"]["status"].get<std::string>();
    }
    EXPECT_EQ(last["params"]["status"], "solution") << kind << " " << last;
  }
  host.closeInput();
  EXPECT_EQ(host.waitExit(), 0) << host.stderrText();
}

// A scenario's network over road values that differ by direction: each arc of an
// undirected edge takes the service's value of its own direction, and the legs of a
// tour through the network are the sums along their ways, in the scenario's units.
TEST(OsmE2e, NetworkWaysTakeTheRoadValueOfEachDirection) {
  fakes::FakeOrs ors;
  fakes::TempFolder folder;
  StdioProcess host({.args = {"--osmConfig", writeOrsConfiguration(folder, ors, "carvanta.yml"), "--noMatrixCache"}});
  ASSERT_EQ(host.readMessage().value("method", ""), "ready") << host.stderrText();

  // A line A - B - C - D on which going back is twice as long as going on; the cells
  // of node pairs without an edge are longer still and never used.
  const std::vector<std::string> ids = {"A", "B", "C", "D"};
  const Json points = Json::array({Json::array({52.50, 13.40}), Json::array({52.52, 13.45}),
                                   Json::array({52.48, 13.50}), Json::array({52.55, 13.30})});
  std::vector<std::vector<double>> metres(ids.size(), std::vector<double>(ids.size()));
  for (std::size_t i = 0; i < ids.size(); ++i)
    for (std::size_t j = 0; j < ids.size(); ++j) {
      const double road =
          std::round(fakes::fakeRoadDistance({points[i][1], points[i][0]}, {points[j][1], points[j][0]}));
      metres[i][j] = road * (j == i + 1 ? 1 : i == j + 1 ? 2 : 3);
    }
  Json distances = Json::array(), durations = Json::array(), snapped = Json::array();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    Json d = Json::array(), t = Json::array();
    for (double m : metres[i]) {
      d.push_back(m);
      t.push_back(fakes::fakeRoadDuration(m));
    }
    distances.push_back(d);
    durations.push_back(t);
    snapped.push_back({{"location", {points[i][1], points[i][0]}}, {"snapped_distance", 0.0}});
  }
  // A first road matrix lets the host learn the service's data version; then the
  // network's nodes are asked for once, in the order of their ids.
  const Json other = Json::array({Json::array({50.0, 8.0}), Json::array({50.1, 8.1})});
  ASSERT_TRUE(answerOf(host, 100, "matrix", {{"coordinates", other}}).contains("result"));
  ors.script(200, {{"distances", distances},
                   {"durations", durations},
                   {"sources", snapped},
                   {"destinations", snapped},
                   {"metadata", {{"service", "matrix"}, {"engine", {{"version", "7.1.1"}}}}}});

  Json nodes = Json::array();
  for (std::size_t i = 0; i < ids.size(); ++i) nodes.push_back({{"id", ids[i]}, {"coordinates", points[i]}});
  const Json scenario = {
      {"id", "line"},
      {"name", "Line"},
      {"units", {{"distance", "km"}, {"time", "min"}}},
      {"nodes", nodes},
      {"networks",
       {{"line",
         {{"edges", {{{"from", "A"}, {"to", "B"}}, {{"from", "B"}, {"to", "C"}}, {{"from", "C"}, {"to", "D"}}}}}}}},
      {"problems",
       {{{"name", "Km"}, {"type", "tsp"}, {"network", "line"}},
        {{"name", "Minutes"}, {"type", "tsp"}, {"network", "line"}, {"parameters", {{"matrixMode", "times"}}}}}}};

  struct Case {
    std::string problem;
    std::string unit;
    double perUnit;  // metres per distance unit, or metres per time unit at 50 km/h
  };
  int id = 1;
  for (const Case& c : {Case{"Km", "km", 1000}, Case{"Minutes", "min", 50000.0 / 60}}) {
    const Json submitted = answerOf(host, id++, "solveScenario", {{"scenario", scenario}, {"problem", c.problem}});
    ASSERT_TRUE(submitted.contains("result")) << submitted;
    for (std::string status; status.empty() || status == "waiting" || status == "running";) {
      const Json m = host.readMessage();
      if (m.value("method", "") == "jobStatus") status = m["params"]["status"].get<std::string>();
    }
    const Json doc = answerOf(host, id++, "result", {{"id", submitted["result"]["id"]}})["result"]["solution"];
    ASSERT_EQ(doc["status"], "solution") << doc;
    EXPECT_EQ(doc["valueUnit"], c.unit);
    EXPECT_EQ(doc["matrixInfo"]["status"], "exact") << doc;  // no cell was filled
    const Json legs = doc["results"]["routes"][0]["legs"];
    ASSERT_EQ(legs.size(), ids.size()) << doc;
    for (const Json& leg : legs) {
      // On a line the way is the walk from one end to the other, one step at a time.
      const auto from = std::find(ids.begin(), ids.end(), leg["from"]) - ids.begin();
      const auto to = std::find(ids.begin(), ids.end(), leg["to"]) - ids.begin();
      const int step = to > from ? 1 : -1;
      Json way = Json::array({ids[static_cast<std::size_t>(from)]});
      double sum = 0;
      for (auto at = from; at != to; at += step) {
        sum += metres[static_cast<std::size_t>(at)][static_cast<std::size_t>(at + step)];
        way.push_back(ids[static_cast<std::size_t>(at + step)]);
      }
      EXPECT_EQ(leg["path"], way) << c.problem << " " << leg;
      EXPECT_NEAR(leg["value"].get<double>(), sum / c.perUnit, 1e-9) << c.problem << " " << leg;
    }
  }
  EXPECT_EQ(matrixRequests(ors), 3u);  // the start's check, the first matrix and the network's one table
  host.closeInput();
  EXPECT_EQ(host.waitExit(), 0) << host.stderrText();
}

// A duration below zero is no road's: the cell is filled from the bee line like an empty
// one, so neither the answer nor the cache file holds it, and it plays no part in the
// factors of the fill.
TEST(OsmE2e, NegativeDurationsAreFilledNotAnswered) {
  fakes::FakeOrs ors;
  fakes::TempFolder folder;
  const std::string configuration = writeOrsConfiguration(folder, ors, "carvanta.yml");
  const fs::path logDir = folder / "logs";
  fs::create_directory(logDir);
  const Json points = Json::array({Json::array({52.50, 13.40}), Json::array({52.52, 13.45}),
                                   Json::array({52.48, 13.50}), Json::array({52.50, 13.40})});
  Json distances = Json::array(), durations = Json::array(), expected = Json::array();
  for (const Json& from : points) {
    Json d = Json::array(), t = Json::array(), e = Json::array();
    for (const Json& to : points) {
      const double metres = fakes::fakeRoadDistance({from[1], from[0]}, {to[1], to[0]});
      d.push_back(metres);
      t.push_back(fakes::fakeRoadDuration(metres));
      e.push_back(fakes::fakeRoadDuration(metres));
    }
    distances.push_back(d);
    durations.push_back(t);
    expected.push_back(e);
  }
  durations[0][1] = -500.0;  // between two places
  durations[0][3] = -7;      // between two points at one place
  durations[2][2] = -1.5;    // a point to itself

  const Json request = {{"coordinates", points}, {"matrixMode", "both"}};
  auto checkAnswer = [&](const Json& answer, const char* source) {
    ASSERT_TRUE(answer.contains("result")) << answer;
    const Json& result = answer["result"];
    EXPECT_EQ(result["matrixInfo"]["source"], source);
    EXPECT_EQ(result["matrixInfo"]["status"], "unexact") << result;
    EXPECT_EQ(result["matrixInfo"].value("fillFactors", Json::object()).value("nrOfFilledValues", 0), 1) << result;
    for (std::size_t r = 0; r < points.size(); ++r)
      for (std::size_t c = 0; c < points.size(); ++c) {
        // The learnt factors give the fake's own values: its roads are the bee line x 1.3 at 50 km/h.
        EXPECT_NEAR(result["durations"][r][c].get<double>(), expected[r][c].get<double>(), 1.0) << r << " " << c;
        EXPECT_NEAR(result["distances"][r][c].get<double>(), distances[r][c].get<double>(), 1.0) << r << " " << c;
      }
  };
  auto onAHost = [&](const std::function<void(StdioProcess&)>& run) {
    StdioProcess host({.args = {"--osmConfig", configuration}, .env = {{"CARV_LOG_DIR", logDir.string()}}});
    ASSERT_EQ(host.readMessage().value("method", ""), "ready") << host.stderrText();
    run(host);
    host.closeInput();
    EXPECT_EQ(host.waitExit(), 0) << host.stderrText();
  };
  onAHost([&](StdioProcess& host) {
    // A first matrix lets the host learn the service's data version before the scripted table.
    ASSERT_TRUE(answerOf(host, 1, "matrix", {{"coordinates", Json::array({points[0], points[1]})}}).contains("result"));
    ors.script(200, {{"distances", distances}, {"durations", durations}});
    checkAnswer(answerOf(host, 2, "matrix", request), "osm");
  });
  // A second host reads the table from the cache file as it was stored.
  onAHost([&](StdioProcess& host) { checkAnswer(answerOf(host, 1, "matrix", request), "cache"); });
}

// A link or a folder in the cache's place is never opened: the host warns and runs without a cache,
// and the database the link names stays as it was.
TEST(OsmE2e, TheMatrixCacheRefusesALinkOrAFolderInItsPlace) {
  fakes::FakeOrs ors;
  fakes::TempFolder folder;
  const std::string configuration = writeOrsConfiguration(folder, ors, "carvanta.yml");
  std::ofstream(folder / "other.sqlite") << "";
  const struct {
    const char* name;
    std::function<void(const fs::path&)> plant;
    const char* why;
  } cases[] = {
      {"link", [&](const fs::path& file) { fs::create_symlink(folder / "other.sqlite", file); }, "is a symbolic link"},
      {"folder", [](const fs::path& file) { fs::create_directory(file); }, "is not a regular file"},
  };
  for (const auto& c : cases) {
    const fs::path logDir = folder / c.name;
    fs::create_directory(logDir);
    const fs::path cache = logDir / "matrixCache.sqlite";
    c.plant(cache);
    const std::size_t before = matrixRequests(ors);
    const std::string log = matrixThroughAHost(configuration, logDir);
    EXPECT_THAT(log,
                ::testing::HasSubstr("cache " + cache.string() + " not available - " + cache.string() + " " + c.why))
        << c.name << "\n"
        << log;
    EXPECT_EQ(matrixRequests(ors), before + 2) << c.name;  // the check and the download
  }
  EXPECT_EQ(fs::file_size(folder / "other.sqlite"), 0u);
  EXPECT_FALSE(fs::exists(folder / "other.sqlite-wal"));
}

// A cache file without write permission (also for root) is read as it is, not rewritten.
TEST(OsmE2e, AReadOnlyMatrixCacheIsStillRead) {
  fakes::FakeOrs ors;
  fakes::TempFolder folder;
  const std::string configuration = writeOrsConfiguration(folder, ors, "carvanta.yml");
  const fs::path logDir = folder / "logs";
  fs::create_directory(logDir);
  matrixThroughAHost(configuration, logDir);
  ASSERT_EQ(matrixRequests(ors), 2u);  // the check and the download
  const fs::path cache = logDir / "matrixCache.sqlite";
  ASSERT_TRUE(fs::is_regular_file(cache));
  fs::permissions(cache, fs::perms::owner_read | fs::perms::group_read);
  const auto written = fs::last_write_time(cache);

  const std::string log = matrixThroughAHost(configuration, logDir, "cache");
  EXPECT_EQ(matrixRequests(ors), 3u) << log;  // only the second host's check: it read the entry
  EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("read failed"))) << log;
  EXPECT_EQ(fs::last_write_time(cache), written);
}

// A geocoder's place whose point is no pair of finite numbers, or lies off the globe, fails
// the look-up with the catch-all of its kind instead of reaching the app as a hit.
TEST(OsmE2e, PlacesWithoutAPointOnTheGlobeFailTheLookUp) {
  fakes::FakePhoton photon;
  fakes::FakeNominatim nominatim;
  auto feature = [](const std::string& point) {
    return R"({"type": "FeatureCollection", "features": [{"type": "Feature", "geometry": {"type": "Point", )"
           R"("coordinates": )" +
           point + R"(}, "properties": {"name": "Berlin", "countrycode": "DE", "osm_key": "place"}}]})";
  };
  auto place = [](const std::string& lat, const std::string& lon) {
    return R"({"lat": )" + lat + R"(, "lon": )" + lon +
           R"(, "name": "Berlin", "addresstype": "city", "address": {"city": "Berlin", "country_code": "de"}})";
  };
  const Json lookUp = {{"adresses", Json::array({"Berlin"})}};
  const Json search = {{"adress", "Berlin"}};
  const Json reverse = {{"coordinate", Json::array({52.5, 13.4})}};
  const char* coordinates = "Something went wrong while getting OSM coordinates: invalid_argument";
  const char* searching = "Something went wrong while searching OSM data: invalid_argument";
  const char* reversing = "Something went wrong while reverse searching OSM data: invalid_argument";
  const struct {
    fakes::FakeServer* server;
    std::string method;
    Json params;
    std::string body;
    const char* message;
  } cases[] = {
      {&photon, "coordinates", lookUp, feature(R"(["13.4", "52.5"])"), coordinates},
      {&photon, "search", search, feature("[13.4, NaN]"), searching},
      {&photon, "reverse", reverse, feature("[null, 52.5]"), reversing},
      {&nominatim, "coordinates", lookUp, "[" + place(R"("nan")", R"("13.4")") + "]", coordinates},
      {&nominatim, "search", search, "[" + place("52.5", "Infinity") + "]", searching},
      {&nominatim, "reverse", reverse, place(R"("52.5")", R"("inf")"), reversing},
      {&photon, "coordinates", lookUp, feature("[13.4, 90.5]"), coordinates},
      {&photon, "reverse", reverse, feature("[-180.25, 52.5]"), reversing},
      {&nominatim, "search", search, "[" + place(R"("-91")", R"("13.4")") + "]", searching},
      {&nominatim, "reverse", reverse, place(R"("52.5")", R"("200")"), reversing},
  };
  fakes::TempFolder folder;
  int id = 0;
  for (const auto& c : cases) {
    const std::string file = (folder / ("carvanta" + std::to_string(++id) + ".yml")).string();
    const std::string type = c.server == &photon ? "photon" : "nominatim";
    std::ofstream(file) << "servers:\n"
                        << "  matrix:\n    - {type: ors, url: 'http://127.0.0.1:9/ors/v2/matrix'}\n"
                        << "  routing:\n    - {type: ors, url: 'http://127.0.0.1:9/ors/v2/directions'}\n"
                        << "  geocoding:\n    - {type: " << type << ", url: '" << c.server->baseUrl() << "/" << type
                        << "'}\n"
                        << "proxies: {}\nlogging: false\n";
    StdioProcess host({.args = {"--osmConfig", file, "--noMatrixCache"}});
    ASSERT_EQ(host.readMessage().value("method", ""), "ready") << host.stderrText();
    c.server->script(fakes::ScriptedAnswer{200, c.body});
    const Json answer = answerOf(host, id, c.method, c.params);
    const Json error = answer.value("error", Json::object());
    EXPECT_EQ(error.value("message", ""), c.message) << type << " " << c.method << " " << answer;
    EXPECT_EQ(error.value("data", Json::object()).value("httpStatus", 0), 500) << type << " " << c.method;
    host.closeInput();
    EXPECT_EQ(host.waitExit(), 0) << host.stderrText();
  }
}

// A route step whose geometry has no points, or a point off the globe, fails the load
// instead of reaching the app as a route it cannot draw.
TEST(OsmE2e, RouteGeometriesWithoutPointsOnTheGlobeFailTheLoad) {
  fakes::FakeOrs ors;
  fakes::FakeOsrm osrm;
  auto orsRoute = [](const std::string& line) {
    return R"({"type": "FeatureCollection", "features": [{"type": "Feature", "geometry": {"type": "LineString", )"
           R"("coordinates": )" +
           line + R"(}, "properties": {"summary": {"distance": 5000.0, "duration": 400.0}}}]})";
  };
  auto osrmRoute = [](const std::string& line) {
    return R"({"code": "Ok", "routes": [{"distance": 5000.0, "duration": 400.0, "geometry": {"type": "LineString", )"
           R"("coordinates": )" +
           line + "}}]}";
  };
  const struct {
    fakes::FakeServer* server;
    std::string body;
  } cases[] = {
      {&ors, orsRoute("[]")},
      {&ors, orsRoute("[[13.4, 52.5], [13.43, 95.0], [13.45, 52.52]]")},
      {&osrm, osrmRoute("[]")},
      {&osrm, osrmRoute("[[13.4, 52.5], [193.4, 52.5], [13.45, 52.52]]")},
  };
  fakes::TempFolder folder;
  const Json points = Json::array({Json::array({52.5, 13.4}), Json::array({52.52, 13.45})});
  int id = 0;
  for (const auto& c : cases) {
    const std::string file = (folder / ("carvanta" + std::to_string(++id) + ".yml")).string();
    const Json entry = c.server == &ors ? ors.routingEntry() : osrm.routingEntry();
    std::ofstream(file) << "servers:\n"
                        << "  matrix:\n    - {type: ors, url: 'http://127.0.0.1:9/ors/v2/matrix'}\n"
                        << "  routing:\n    - {type: " << entry["type"].get<std::string>() << ", url: '"
                        << entry["url"].get<std::string>() << "'}\n"
                        << "  geocoding:\n    - {type: photon, url: 'http://127.0.0.1:9/photon'}\n"
                        << "proxies: {}\nlogging: false\n";
    StdioProcess host({.args = {"--osmConfig", file, "--noMatrixCache"}});
    ASSERT_EQ(host.readMessage().value("method", ""), "ready") << host.stderrText();
    c.server->script(fakes::ScriptedAnswer{200, c.body});
    const Json answer = answerOf(host, id, "routing", {{"coordinates", points}});
    const Json error = answer.value("error", Json::object());
    EXPECT_EQ(error.value("message", ""), "Something went wrong while getting OSM routes: invalid_argument")
        << c.body << " " << answer;
    EXPECT_EQ(error.value("data", Json::object()).value("httpStatus", 0), 500) << c.body;
    host.closeInput();
    EXPECT_EQ(host.waitExit(), 0) << host.stderrText();
  }
}

// Nested aliases: nine lists of nine aliases each would expand to 9^9 values.
std::string nestedAliases() {
  std::string text = "a: &a [x, x, x, x, x, x, x, x, x]\n";
  for (char level = 'b'; level <= 'i'; ++level) {
    text += std::string(1, level) + ": &" + level + " [";
    for (int k = 0; k < 9; ++k) text += std::string(k ? ", *" : "*") + static_cast<char>(level - 1);
    text += "]\n";
  }
  return text + "servers: {matrix: [], routing: [], geocoding: []}\n";
}

// A configuration that cannot be used ends the start with a notification that says why.
TEST(OsmE2e, ABadConfigurationFailsTheStart) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"servers: {matrix: [{type: google, url: x}], routing: [], geocoding: []}\n",
       "Server type google has not been implemented yet"},
      {nestedAliases(), "the document is too large: more than 100000 values with its aliases expanded"},
      {"servers: {}\n#" + std::string(1 << 20, 'x') + "\n",
       "the document is too large: 1048590 bytes, at most 1048576"},
  };
  for (const auto& c : cases) {
    fakes::TempFolder folder;
    const std::string file = (folder / "carvanta.yml").string();
    std::ofstream(file) << c.text;
    StdioProcess host({.args = {"--osmConfig", file}});
    const Json message = host.readMessage();
    EXPECT_EQ(message.value("method", ""), "error") << message;
    EXPECT_THAT(message["params"].value("message", ""), ::testing::StartsWith("start failed: "));
    EXPECT_THAT(message.dump(), ::testing::HasSubstr(c.message));
    EXPECT_EQ(host.waitExit(), 1);
  }
}

}  // namespace
}  // namespace e2e
