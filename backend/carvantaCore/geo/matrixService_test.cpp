/*
 * Drives MatrixService through a fake web-service client whose matrixCalls counter shows whether a
 * request was downloaded or answered from memory, from the cache file or as a bee line. A test may
 * swap the client's onMatrix or onConf to shape the tables, failures or configuration the service
 * sees. With withCache the service also gets a SQLite file, which tests read and seed through the
 * SQLite shell, and a second service on that file plays a new process. The last two tests check
 * the free functions opt and mergeInfo without a service.
 */
#include "carvantaCore/geo/matrixService.h"

#include <gtest/gtest.h>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/geo/geoTestFakes.h"

namespace carvantaCore {
namespace {

using testing::FakeOsmClient;
using testing::RecordingLogger;
using testing::runProgram;
using testing::TempDir;

// Points are [lat, lon], so these two lie on one meridian, one degree of latitude apart.
const base::Json kTwo = base::parseJson("[[0, 0], [1, 0]]");
const base::Json kThree = base::parseJson("[[52.52, 13.40], [48.14, 11.58], [50.94, 6.96]]");
// The worked example of the cache key: with no data state its key is known.
const base::Json kExample = base::parseJson("[[52.5200081, 13.404954], [48.1371543, 11.5761247]]");
// Tests insert rows under this key by hand, so a change in how keys are built makes the seeded
// reads miss and go to the client.
const std::string kExampleKey = "ad37302e9c4c11d6814c4486b1539456810f13ad4360829a5da81c31a75c11dc";
// The current time in the shell's SQL, a second ago (so that a read now updates it).
const std::string kNow = "((julianday('now') - 2440587.5) * 86400.0 - 1)";

// Fields in `more` are added to the bee-line options and overwrite a field of the same name.
base::Json beeline(base::Json more = base::Json::object()) {
  base::Json o = {{"matrixSource", "beeline"}};
  for (auto& [k, v] : more.items()) o[k] = v;
  return o;
}

// Turns a refused call into its status and text. A call that succeeds gives {0, ""}, so a missing
// refusal shows up as a failed comparison; exceptions of other types are not caught and fail the
// test.
std::pair<int, std::string> refusal(const std::function<void()>& call) {
  try {
    call();
  } catch (const CarvCoreException& e) {
    return {e.httpStatus(), e.what()};
  }
  return {0, ""};
}

// The order of the members matters: client is built before the service that receives it, and dir
// before the path made from it. The service comes last, so it is destroyed before the logger it
// was given and before the folder of its cache file.
class MatrixServiceTest : public ::testing::Test {
 protected:
  MatrixServiceTest() : service(MatrixService::Options{client, {}, {}}) {}

  // Tests that skip this call have only the recent list in memory, so a miss there has to reach
  // the client.
  void withCache() { service.configure({{"matrixCacheFile", cacheFile}}, &log); }
  // Runs the SQLite shell as a separate program on the cache file, so a test sees what was really
  // stored and not the service's own view. Trailing newlines are cut so that a single value can be
  // compared directly.
  std::string shell(const std::string& sql) {
    auto [status, out] = runProgram({SQLITE3_SHELL, cacheFile, sql});
    EXPECT_EQ(status, 0);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // Second services in a test are given this same client, so matrixCalls counts the downloads of
  // all of them together.
  std::shared_ptr<FakeOsmClient> client = std::make_shared<FakeOsmClient>();
  RecordingLogger log;
  TempDir dir;
  std::string cacheFile = dir.file("matrixCache.sqlite");
  MatrixService service;
};

TEST_F(MatrixServiceTest, BeeLineMatricesOfOneDegreeOfLatitude) {
  withCache();
  MatrixResult d = service.matrix(kTwo, beeline(), "distances");
  EXPECT_EQ(d.matrix, base::parseJson("[[0, 111195], [111195, 0]]"));
  EXPECT_EQ(d.info, base::parseJson("{\"source\": \"beeline\", \"status\": \"beeline\", \"travelmode\": \"car\","
                                    " \"matrices\": [\"distances\"], \"detourFactor\": 1.0}"));
  MatrixResult t = service.matrix(kTwo, beeline(), "times");
  EXPECT_EQ(t.matrix, base::parseJson("[[0, 8006], [8006, 0]]"));  // 111195.08 m at 50 km/h
  EXPECT_EQ(t.info, base::parseJson("{\"source\": \"beeline\", \"status\": \"beeline\", \"travelmode\": \"car\","
                                    " \"matrices\": [\"times\"], \"detourFactor\": 1.0, \"averageSpeed\": 50}"));
  // The last argument switches rounding off: 1.3 * 111195.08 gives about 144553.6 m, and the entry
  // stays a float instead of becoming a whole number.
  MatrixResult raw = service.matrix(kTwo, beeline({{"detourFactor", 1.3}}), "distances", nullptr, nullptr, false);
  EXPECT_NEAR(raw.matrix[0][1].get<double>(), 1.3 * 111195.0802335329, 1e-6);
  EXPECT_TRUE(raw.matrix[0][1].is_number_float());
  EXPECT_EQ(client->matrixCalls, 0);
  EXPECT_EQ(service.cache()->size(), 0);  // bee lines are never cached
}

// One request on the same raw table, with the entry and the info it must give. infoExtras holds
// just what is added to the fixed info fields.
struct UnitCase {
  const char* name;
  const char* kind;
  base::Json options;
  bool rounded;
  base::Json entry;       // the matrix entry for 12 km and one hour
  base::Json infoExtras;  // the info fields after "matrices"
};

// All cases share one download, which shows that the raw distances and times are kept and that
// factors, rates and rounding are applied anew for each request.
TEST_F(MatrixServiceTest, UnitsFactorsAndCosts) {
  // Ignores its arguments and answers 12 km and one hour in both directions, which keeps the
  // expected costs easy to work out.
  client->onMatrix = [](const base::Json&, const std::vector<std::int64_t>&, const std::vector<std::int64_t>&,
                        const std::string&) {
    MatrixTable t;
    t.distanceMatrix = base::parseJson("[[0, 12000], [12000, 0]]");
    t.timeMatrix = base::parseJson("[[0, 3600], [3600, 0]]");
    return t;
  };
  const base::Json none = base::Json::object();
  // At 0.5 per km and 20 per hour, 12 km and one hour cost 12 * 0.5 + 20 = 26. A timeFactor of 1.5
  // turns 3600 s into 5400 s and the hourly cost into 30. The info names the factor only where it
  // was used and differs from 1, and it reports a missing or null rate as 0 when the other rate is
  // given.
  const UnitCase cases[] = {
      {"distances", "distances", none, true, 12000, none},
      {"distances ignore the time factor", "distances", {{"timeFactor", 1.5}}, true, 12000, none},
      {"distances unrounded", "distances", none, false, 12000.0, none},
      {"times", "times", none, true, 3600, none},
      {"times with a factor", "times", {{"timeFactor", 1.5}}, true, 5400, {{"timeFactor", 1.5}}},
      {"times with factor 1", "times", {{"timeFactor", 1.0}}, true, 3600, none},
      {"costs per hour", "costs", {{"costPerHour", 20}}, true, 20.0, {{"costPerKm", 0}, {"costPerHour", 20}}},
      {"costs per km and hour",
       "costs",
       {{"costPerHour", 20}, {"costPerKm", 0.5}},
       true,
       26.0,
       {{"costPerKm", 0.5}, {"costPerHour", 20}}},
      {"costs per km", "costs", {{"costPerKm", 0.5}}, true, 6.0, {{"costPerKm", 0.5}, {"costPerHour", 0}}},
      {"costs of factored time",
       "costs",
       {{"costPerHour", 20}, {"timeFactor", 1.5}},
       true,
       30.0,
       {{"timeFactor", 1.5}, {"costPerKm", 0}, {"costPerHour", 20}}},
      {"zero rates count",
       "costs",
       {{"costPerKm", 0}, {"costPerHour", nullptr}},
       true,
       0.0,
       {{"costPerKm", 0}, {"costPerHour", 0}}},
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.name);
    MatrixResult r = service.matrix(kTwo, c.options, c.kind, nullptr, nullptr, c.rounded);
    EXPECT_EQ(r.matrix[0][1], c.entry);
    // The type is checked apart from the value: rounded distances must be integers, while
    // unrounded ones and costs must be floats.
    EXPECT_EQ(r.matrix[0][1].type(), c.entry.type());
    base::Json info = {{"source", "cache"}, {"status", "exact"}, {"travelmode", "car"}, {"matrices", {c.kind}}};
    for (auto& [k, v] : c.infoExtras.items()) info[k] = v;
    // Recognised by name, so the row called "distances" has to stay first in the table; the rows
    // after it are answered from the recent list.
    if (std::string(c.name) == "distances") info["source"] = "osm";  // the first call downloads
    EXPECT_EQ(r.info, info);
  }
  EXPECT_EQ(client->matrixCalls, 1);  // one raw matrix served every kind and factor
}

TEST_F(MatrixServiceTest, RoundingGoesHalfToEven) {
  client->onMatrix = [](const base::Json&, const std::vector<std::int64_t>&, const std::vector<std::int64_t>&,
                        const std::string&) {
    MatrixTable t;
    t.distanceMatrix = base::parseJson("[[12.5, 13.5, 0], [125, 375, 2675], [0.5, 1.5, 2.5]]");
    t.timeMatrix = t.distanceMatrix;
    return t;
  };
  EXPECT_EQ(service.matrix(kThree, {}, "distances").matrix,
            base::parseJson("[[12, 14, 0], [125, 375, 2675], [0, 2, 2]]"));
  // At 1 per km: 0.0125 -> 0.01, 0.0135 -> 0.01, 0.125 -> 0.12, 0.375 -> 0.38, 2.675 -> 2.67 (its binary
  // value lies below the tie).
  EXPECT_EQ(service.matrix(kThree, {{"costPerKm", 1}}, "costs").matrix,
            base::parseJson("[[0.01, 0.01, 0.0], [0.12, 0.38, 2.67], [0.0, 0.0, 0.0]]"));
}

// A null rate counts as not given, so costs with nothing but a null costPerKm are refused, whereas
// a rate of 0 is accepted in UnitsFactorsAndCosts. The call counter proves that the refusal comes
// before any download.
TEST_F(MatrixServiceTest, RefusesWrongKindsAndCostsWithoutRatesBeforeLoading) {
  EXPECT_EQ(refusal([&] { service.matrix(kTwo, {}, "durations"); }),
            (std::pair<int, std::string>{400, "wrong matrix kind durations"}));
  EXPECT_EQ(refusal([&] {
              service.matrix(kTwo, {{"costPerKm", nullptr}}, "costs");
            }),
            (std::pair<int, std::string>{400, "matrixMode costs needs costPerKm and/or costPerHour"}));
  EXPECT_EQ(client->matrixCalls, 0);
}

// The OSM path and the bee-line path must refuse the same input in the same way, so a caller can
// switch matrixSource without meeting other errors.
TEST_F(MatrixServiceTest, RefusesBadPointsAndIndicesOnBothPaths) {
  for (const base::Json& options : {base::Json::object(), beeline()}) {
    EXPECT_EQ(refusal([&] { service.matrix(kThree, options, "distances", base::parseJson("[3]")); }),
              (std::pair<int, std::string>{400, "wrong source index 3 - 0 to 2 expected"}));
    EXPECT_EQ(refusal([&] { service.matrix(kThree, options, "distances", nullptr, base::parseJson("[0, -1]")); }),
              (std::pair<int, std::string>{400, "wrong destination index -1 - 0 to 2 expected"}));
    EXPECT_EQ(refusal([&] { service.matrix(base::parseJson("[[0, 0], [0]]"), options, "distances"); }).first, 400);
    EXPECT_EQ(refusal([&] { service.matrix(base::parseJson("[[91, 0], [0, 0]]"), options, "times"); }).first, 400);
  }
  EXPECT_EQ(client->matrixCalls, 0);
}

TEST_F(MatrixServiceTest, RowsAndColumnsFollowSourcesAndDestinations) {
  // The fake's entry r -> c is 1000 |r - c| + 10 r metres.
  MatrixResult r = service.matrix(kThree, {}, "distances", base::parseJson("[2, 0]"), nullptr);
  // Rows come in the order of the sources, here 2 and then 0, and null destinations mean all
  // points in their order. From point 2 to point 0 the fake gives 1000 * 2 + 10 * 2 = 2020.
  EXPECT_EQ(r.matrix, base::parseJson("[[2020, 1020, 20], [0, 1000, 2000]]"));
  MatrixResult one = service.matrix(kThree, beeline(), "distances", base::parseJson("[1]"), base::parseJson("[0, 2]"));
  ASSERT_EQ(one.matrix.size(), 1u);
  EXPECT_EQ(one.matrix[0].size(), 2u);
}

// The stored tables are raw, so the key leaves out the kind, the rates and the factors: a request
// for costs is answered from tables loaded for distances.
TEST_F(MatrixServiceTest, TheSecondCallComesFromTheRecentListWhateverItsKind) {
  withCache();
  MatrixResult first = service.matrix(kThree, {}, "distances");
  MatrixResult second = service.matrix(kThree, {{"costPerKm", 2}, {"timeFactor", 3.0}}, "costs");
  EXPECT_EQ(first.info["source"], "osm");
  EXPECT_EQ(second.info["source"], "cache");
  EXPECT_EQ(client->matrixCalls, 1);
  // Just one debug message for two calls: the hit does not log a load.
  EXPECT_EQ(log.messages("debug"), (std::vector<std::string>{"matrix: 3x3 car loaded from the OSM servers"}));

  // A new process (a fresh service) on the same file finds it there.
  MatrixService other(MatrixService::Options{client, {}, {}});
  other.configure({{"matrixCacheFile", cacheFile}}, &log);
  EXPECT_EQ(other.matrix(kThree, {}, "times").info["source"], "cache");
  EXPECT_EQ(client->matrixCalls, 1);
  // Another travel mode is another matrix.
  EXPECT_EQ(other.matrix(kThree, {{"travelmode", "foot"}}, "times").info["source"], "osm");
}

// With noCache the lookup is skipped but the storing is not, so later requests without the option
// get the newer tables.
TEST_F(MatrixServiceTest, NoCacheDownloadsAgainAndStillStoresInBoth) {
  withCache();
  service.matrix(kThree, {}, "distances");
  client->onMatrix = [](const base::Json&, const std::vector<std::int64_t>& r, const std::vector<std::int64_t>& c,
                        const std::string&) {
    MatrixTable t = testing::tableOf(r, c);
    // Marks the second download, so that each later read shows which of the two tables it came
    // from.
    t.distanceMatrix[0][1] = 4242;
    return t;
  };
  MatrixResult fresh = service.matrix(kThree, {{"noCache", true}}, "distances");
  EXPECT_EQ(fresh.info["source"], "osm");
  EXPECT_EQ(fresh.matrix[0][1], 4242);
  EXPECT_EQ(client->matrixCalls, 2);
  EXPECT_EQ(service.matrix(kThree, {}, "distances").matrix[0][1], 4242);  // the recent list has the fresh one
  // This service starts with an empty recent list, so the value can come only from the file.
  MatrixService other(MatrixService::Options{client, {}, {}});
  other.configure({{"matrixCacheFile", cacheFile}}, nullptr);
  EXPECT_EQ(other.matrix(kThree, {}, "distances").matrix[0][1], 4242);  // and so has the file
  EXPECT_EQ(client->matrixCalls, 2);
}

// No cache file is configured here, so a matrix that was pushed out of the list must be downloaded
// again and shows up in the counter.
TEST_F(MatrixServiceTest, TheRecentListKeepsTheFourMostRecentlyUsed) {
  // Maps a number to its own 1x1 request: the source is row % 3 and the destination row / 3, so 3
  // is 0 -> 1 and 4 is 1 -> 1.
  auto call = [&](int row) {
    return service.matrix(kThree, {}, "distances", base::Json::array({row % 3}), base::Json::array({row / 3}));
  };
  for (int i = 0; i < 4; ++i) call(i);  // matrices 0 1 2 3
  call(0);                              // a hit moves 0 to the newest end
  call(4);                              // pushes out 1, the oldest
  EXPECT_EQ(client->matrixCalls, 5);
  // The list went from 0 1 2 3 to 1 2 3 0 with the hit and to 2 3 0 4 with the new matrix. Matrix
  // 1 is asked for last, because its download pushes out another entry.
  EXPECT_EQ(call(0).info["source"], "cache");
  EXPECT_EQ(call(2).info["source"], "cache");
  EXPECT_EQ(client->matrixCalls, 5);
  EXPECT_EQ(call(1).info["source"], "osm");
  EXPECT_EQ(client->matrixCalls, 6);
}

// Fixes the stored format from outside: key, field names, compression and time unit must all match
// what the service reads, or the row is not found or not accepted.
TEST_F(MatrixServiceTest, AnEntrySeededThroughTheShellComesBackFromTheCache) {
  withCache();
  const std::string value =
      "{\"distances\":[[0,504321.5],[504400,0]],\"durations\":[[0,17000],[17100,0]],"
      "\"status\":\"unexact\",\"fillFactors\":{\"detourFactor\":1.3,\"timeFactor\":1.0,\"nrOfFilledValues\":1},"
      "\"osmDate\":\"2024-04-01T00:00:00Z\"}";
  // The cast makes the JSON text a blob before it is compressed. Both times are seconds since
  // 1970, set one second back.
  shell("INSERT INTO matrices VALUES ('" + kExampleKey + "', " + kNow + ", " + kNow + ", sqlar_compress(CAST('" +
        value + "' AS BLOB)))");
  // Has to be read before the service uses the row, since that read moves lastUsed forward.
  const double seededUse = std::stod(shell("SELECT lastUsed FROM matrices"));
  MatrixResult r = service.matrix(kExample, {}, "distances", nullptr, nullptr, false);
  EXPECT_EQ(r.matrix, base::parseJson("[[0.0, 504321.5], [504400.0, 0.0]]"));
  // The status, fill factors and osmDate come from the stored record, not from a new request to a
  // server.
  EXPECT_EQ(r.info, base::parseJson("{\"source\": \"cache\", \"status\": \"unexact\", \"travelmode\": \"car\","
                                    " \"matrices\": [\"distances\"], \"fillFactors\": {\"detourFactor\": 1.3,"
                                    " \"timeFactor\": 1.0, \"nrOfFilledValues\": 1},"
                                    " \"osmDate\": \"2024-04-01T00:00:00Z\"}"));
  EXPECT_EQ(client->matrixCalls, 0);
  EXPECT_GT(std::stod(shell("SELECT lastUsed FROM matrices")), seededUse);  // the read set the last use to now
}

// The row lies under the right key but holds a 1x1 table where two points need 2x2. Such a record
// costs a warning and a download; it does not fail the request.
TEST_F(MatrixServiceTest, ACachedRecordThatDoesNotFitIsDroppedAndDownloaded) {
  withCache();
  shell("INSERT INTO matrices VALUES ('" + kExampleKey + "', " + kNow + ", " + kNow + ", sqlar_compress(CAST('" +
        "{\"distances\":[[0]],\"durations\":[[0]],\"status\":\"exact\",\"fillFactors\":null,\"osmDate\":null}" +
        "' AS BLOB)))");
  EXPECT_EQ(service.matrix(kExample, {}, "distances").info["source"], "osm");
  EXPECT_EQ(client->matrixCalls, 1);
  EXPECT_EQ(log.messages("warning"),
            (std::vector<std::string>{"matrixCache: read failed - distances do not form the expected table"}));
  EXPECT_EQ(shell("SELECT count(*) FROM matrices"), "1");  // the download replaced it
}

// The service reads the matrix server from the client's configuration and asks it for its data
// state. The build date "G" enters the cache key, so tables from an older graph are no longer
// found, and the OSM date "O" goes into the info.
TEST_F(MatrixServiceTest, TheDataStateGoesIntoTheKeyAndTheInfo) {
  client->onConf = [] {
    return base::parseJson("{\"servers\": {\"matrix\": [{\"type\": \"ors\", \"url\": \"http://ors/ors/v2/matrix\"}]}}");
  };
  MatrixService versioned(MatrixService::Options{
      client,
      [](const std::string& url, const HttpHeaders&, const base::Json&) {
        // The status address is derived from the configured matrix address: the last part, matrix,
        // gives way to status.
        EXPECT_EQ(url, "http://ors/ors/v2/status");
        return std::string("{\"profiles\":{\"driving-car\":{\"graph_build_date\":\"G\",\"osm_date\":\"O\"}}}");
      },
      {}});
  versioned.configure({{"matrixCacheFile", cacheFile}}, nullptr);
  MatrixResult r = versioned.matrix(kExample, {}, "distances");
  EXPECT_EQ(r.info["osmDate"], "O");
  EXPECT_EQ(shell("SELECT key FROM matrices"), cacheKey(readPoints(kExample), "car", {0, 1}, {0, 1}, std::string("G")));
  EXPECT_NE(shell("SELECT key FROM matrices"), kExampleKey);
}

// Covers three ways to fail: the client throws, it returns a load status other than 200, or it
// reports success with an unusable table. None of them may leave an entry in the recent list or
// the file.
TEST_F(MatrixServiceTest, FailuresOfTheWebServicesArriveWithTheirStatusAndLeaveNothing) {
  withCache();
  client->onMatrix = [](const base::Json&, const std::vector<std::int64_t>&, const std::vector<std::int64_t>&,
                        const std::string&) -> MatrixTable {
    throw OsmClientError("Something went wrong while getting OSM distances: rate limit", 429);
  };
  EXPECT_EQ(refusal([&] { service.matrix(kThree, {}, "distances"); }),
            (std::pair<int, std::string>{429, "Something went wrong while getting OSM distances: rate limit"}));
  EXPECT_EQ(refusal([&] { service.matrix(kThree, {}, "distances"); }).first, 429);
  EXPECT_EQ(client->matrixCalls, 2);  // tried again, nothing was kept

  client->onMatrix = [](const base::Json&, const std::vector<std::int64_t>&, const std::vector<std::int64_t>&,
                        const std::string&) {
    MatrixTable t;
    t.load = {404, "no table"};
    return t;
  };
  EXPECT_EQ(refusal([&] { service.matrix(kThree, {}, "distances"); }), (std::pair<int, std::string>{404, "no table"}));
  // The load status stays at its default of 200, but the entry 0 -> 1 is null. The service checks
  // the table itself and answers 502.
  client->onMatrix = [](const base::Json&, const std::vector<std::int64_t>&, const std::vector<std::int64_t>&,
                        const std::string&) {
    MatrixTable t;
    t.distanceMatrix = base::parseJson("[[0, null, 1], [0, 0, 0], [0, 0, 0]]");
    t.timeMatrix = t.distanceMatrix;
    return t;
  };
  EXPECT_EQ(refusal([&] { service.matrix(kThree, {}, "distances"); }).first, 502);
  EXPECT_EQ(service.cache()->size(), 0);
}

// A service built without options still answers bee lines, since these need no client.
TEST_F(MatrixServiceTest, WithoutAClientTheWebServicesAreNotAvailable) {
  MatrixService bare;
  EXPECT_EQ(refusal([&] { bare.matrix(kThree, {}, "distances"); }),
            (std::pair<int, std::string>{503, "web services are not available"}));
  EXPECT_EQ(bare.matrix(kThree, beeline(), "distances").info["source"], "beeline");
}

// Null and missing fields both give the default, while false and 0 are real values and are kept.
// averageSpeed has no default here, so it comes back as null.
TEST(Opt, TakesTheFieldOrItsDefault) {
  base::Json item = {{"travelmode", nullptr}, {"noCache", false}, {"timeFactor", 0}, {"extra", 1}};
  EXPECT_EQ(opt(item, "travelmode"), "car");
  EXPECT_EQ(opt(item, "noCache"), false);
  EXPECT_EQ(opt(item, "timeFactor"), 0);
  EXPECT_EQ(opt(item, "detourFactor"), 1.0);
  EXPECT_TRUE(opt(item, "averageSpeed").is_null());
  EXPECT_EQ(opt(item, "matrixSource"), "osm");
}

// The source stays "osm" although the second matrix came from the cache, and fields found only in
// the second info, such as timeFactor, are added.
TEST(MergeInfo, TheFirstMatrixDecidesTheSourceAndKindsAccumulate) {
  base::Json distances = base::parseJson(
      "{\"source\": \"osm\", \"status\": \"exact\", \"travelmode\": \"car\","
      " \"matrices\": [\"distances\"]}");
  base::Json times = base::parseJson(
      "{\"source\": \"cache\", \"status\": \"exact\", \"travelmode\": \"car\","
      " \"matrices\": [\"times\"], \"timeFactor\": 1.5}");
  EXPECT_EQ(mergeInfo(nullptr, distances), distances);
  base::Json merged = mergeInfo(distances, times);
  EXPECT_EQ(merged, base::parseJson("{\"source\": \"osm\", \"status\": \"exact\", \"travelmode\": \"car\","
                                    " \"matrices\": [\"distances\", \"times\"], \"timeFactor\": 1.5}"));
  // Merging a kind that is already listed does not list it twice.
  EXPECT_EQ(mergeInfo(merged, times)["matrices"], base::parseJson("[\"distances\", \"times\"]"));
  EXPECT_EQ(distances["matrices"].size(), 1u);  // the arguments stay as they were
}

}  // namespace
}  // namespace carvantaCore
