// The scheduler against the fake services: the request of every mode and server
// type, fail-over to substitutes, the try limit, time-outs and the start-up check.
#include "osm_data/scheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "osm_data/testing/fakeServices.h"
#include "osm_data/testing/testSupport.h"

namespace osm_data {
namespace {

using base::Json;
using testing::Behaviour;
using ::testing::ElementsAre;
using testing::Fields;
using testing::LogLine;

// The last latitude is an integer on purpose of the path checks: it has to appear as "47" in the
// URL, not as "47.0".
const Json kTwoPoints = Json::array({Json::array({8.5, 47.25}), Json::array({8.75, 47})});

// GoogleTest creates a new fixture for each test, so the folder, the log file and the request
// counts of the fakes start afresh. Within one test they add up, which is why tests that loop over
// cases clear them.
class SchedulerTest : public ::testing::Test {
 protected:
  // The lists are given in the order matrix, routing, geocoding. The returned object is the one
  // the scheduler works on, so a test can change servers or flags through it and can read back
  // what the scheduler cleared.
  std::shared_ptr<Json> conf(const std::vector<Json>& matrix, const std::vector<Json>& routing = {},
                             const std::vector<Json>& geocoding = {}) {
    return std::make_shared<Json>(testing::configurationOf(matrix, routing, geocoding, logFile()));
  }
  std::string logFile() const { return (folder_ / "carvanta.log").string(); }
  std::vector<LogLine> log() const { return testing::logLines(logFile()); }
  // Builds an entry for an address of the test's choice, mostly one that refuses connections.
  // Without a key the api_key member is absent, not empty.
  Json orsEntryAt(const std::string& url, const char* key = nullptr) const {
    Json entry = {{"type", "ors"}, {"url", url}};
    if (key) entry["api_key"] = key;
    return entry;
  }

  // Has to stay above writer_: members are initialised in the order of their declaration, and
  // writer_ calls logFile(), which reads this folder.
  testing::TempFolder folder_;
  testing::FakeOrs ors_;
  testing::FakeOsrm osrm_;
  testing::FakePhoton photon_;
  testing::FakeNominatim nominatim_;
  Logging writer_{Json(logFile()), Json(true)};
};

// The travel mode stands between other members, so the tests also show that removing it leaves the
// order of the rest intact. The single source gives a table of one row.
Json matrixPayload(const char* travelmode) {
  return {{"locations", kTwoPoints},
          {"destinations", Json::array({0, 1})},
          {"travelmode", travelmode},
          {"sources", Json::array({1})}};
}

Json routePayload(const char* travelmode, const char* simplify) {
  return {{"coordinates", kTwoPoints}, {"travelmode", travelmode}, {"geometry_simplify", simplify}};
}

// Runs each combination of mode and server type through a real scheduler and compares what arrived
// at the fake server, so that URL, query, body and headers are checked together as they were sent.
TEST_F(SchedulerTest, BuildsTheRequestOfEveryModeAndServerType) {
  // One request and its expected form. The server entry decides which fake receives it; payload
  // feeds tables and routes, params feeds look-ups.
  struct Case {
    std::string name, mode;
    Json server, payload, params;
    std::string method, path;
    Fields query;
    Json body;  // null: no body
    std::string authorization;
  };
  const std::string key = "KEY-1";
  // The openrouteservice bodies have no travelmode, since it moves into the path. The private keys
  // _near and _countrycodes must not turn up in any query: Nominatim gets them as viewbox and
  // countrycodes, while Photon gets lat, lon and zoom and no country codes. The limit of "1" is
  // expected only where geoCoords was given none; geoSearch goes out without one.
  const std::vector<Case> cases = {
      {"ors table",
       "matrix",
       ors_.matrixEntry(key),
       matrixPayload("car"),
       Json::object(),
       "POST",
       "/ors/v2/matrix/driving-car",
       {},
       Json{{"locations", kTwoPoints},
            {"destinations", Json::array({0, 1})},
            {"sources", Json::array({1})},
            {"metrics", Json::array({"distance", "duration"})},
            {"units", "m"}},
       key},
      {"ors table on foot",
       "matrix",
       ors_.matrixEntry(),
       matrixPayload("foot"),
       Json::object(),
       "POST",
       "/ors/v2/matrix/foot-walking",
       {},
       Json{{"locations", kTwoPoints},
            {"destinations", Json::array({0, 1})},
            {"sources", Json::array({1})},
            {"metrics", Json::array({"distance", "duration"})},
            {"units", "m"}},
       ""},
      {"osrm table",
       "matrix",
       osrm_.matrixEntry(),
       matrixPayload("car"),
       Json::object(),
       "GET",
       "/osrm/table/v1/driving/8.5,47.25;8.75,47",
       {{"sources", "1"},
        {"destinations", "0;1"},
        {"fallback_coordinate", "snapped"},
        {"annotations", "distance,duration"}},
       nullptr,
       ""},
      {"ors route",
       "routing",
       ors_.routingEntry(key),
       routePayload("wheelchair", "true"),
       Json::object(),
       "POST",
       "/ors/v2/directions/wheelchair/geojson",
       {},
       Json{{"coordinates", kTwoPoints},
            {"geometry_simplify", "true"},
            {"instructions", "false"},
            {"radiuses", Json::array({-1})}},
       key},
      {"osrm route simplified",
       "routing",
       osrm_.routingEntry(),
       routePayload("car", "true"),
       Json::object(),
       "GET",
       "/osrm/route/v1/driving/8.5,47.25;8.75,47",
       {{"geometries", "geojson"}},
       nullptr,
       ""},
      {"osrm route full",
       "routing",
       osrm_.routingEntry(),
       routePayload("car", "false"),
       Json::object(),
       "GET",
       "/osrm/route/v1/driving/8.5,47.25;8.75,47",
       {{"geometries", "geojson"}, {"overview", "full"}},
       nullptr,
       ""},
      {"photon coordinates near",
       "geoCoords",
       photon_.entry(),
       Json::object(),
       Json{{"q", "Marienplatz 1, München"},
            {"limit", "5"},
            {"_countrycodes", "de"},
            {"_near", Json::array({48.0, 11.0})}},
       "GET",
       "/photon/api",
       {{"q", "Marienplatz 1, München"},
        {"limit", "5"},
        {"osm_tag", "!boundary"},
        {"lat", "48.0"},
        {"lon", "11.0"},
        {"zoom", "10"}},
       nullptr,
       ""},
      {"photon coordinates without limit",
       "geoCoords",
       photon_.entry(),
       Json::object(),
       Json{{"q", "Bern"}},
       "GET",
       "/photon/api",
       {{"q", "Bern"}, {"limit", "1"}, {"osm_tag", "!boundary"}},
       nullptr,
       ""},
      {"nominatim coordinates near",
       "geoCoords",
       nominatim_.entry(),
       Json::object(),
       Json{{"q", "Bern"}, {"limit", "6"}, {"_countrycodes", "de,at"}, {"_near", Json::array({48.0, 11.0})}},
       "GET",
       "/nominatim/search",
       {{"q", "Bern"},
        {"limit", "6"},
        {"format", "jsonv2"},
        {"addressdetails", "1"},
        {"countrycodes", "de,at"},
        {"viewbox", "10.6,48.25,11.4,47.75"}},
       nullptr,
       ""},
      {"photon search",
       "geoSearch",
       photon_.entry(),
       Json::object(),
       Json{{"q", "Bern"}},
       "GET",
       "/photon/api",
       {{"q", "Bern"}},
       nullptr,
       ""},
      {"nominatim search",
       "geoSearch",
       nominatim_.entry(),
       Json::object(),
       Json{{"q", "Bern"}},
       "GET",
       "/nominatim/search",
       {{"q", "Bern"}, {"format", "jsonv2"}, {"addressdetails", "1"}},
       nullptr,
       ""},
      {"photon reverse",
       "geoReverse",
       photon_.entry(),
       Json::object(),
       Json{{"lat", 52.5}, {"lon", 13}},
       "GET",
       "/photon/reverse",
       {{"lat", "52.5"}, {"lon", "13"}},
       nullptr,
       ""},
      {"nominatim reverse",
       "geoReverse",
       nominatim_.entry(),
       Json::object(),
       Json{{"lat", 52.5}, {"lon", 13}},
       "GET",
       "/nominatim/reverse",
       {{"lat", "52.5"}, {"lon", "13"}, {"format", "jsonv2"}, {"addressdetails", "1"}},
       nullptr,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases share a fake, and the check below asks for exactly one request per case.
    for (testing::FakeServer* s : std::initializer_list<testing::FakeServer*>{&ors_, &osrm_, &photon_, &nominatim_})
      s->clearRequests();
    const std::string list = listKeyOf(c.mode);
    // Starts with three empty lists and then fills just the one that belongs to the mode. A
    // scheduler that looked in another list would find no server and throw.
    auto configuration = conf({}, {}, {});
    (*configuration)["servers"][list] = Json::array({c.server});
    Scheduler scheduler(configuration, &writer_);
    const OpenUrlResult result = scheduler.openUrl({.payload = c.payload, .params = c.params, .mode = c.mode});
    EXPECT_EQ(result.serverType, c.server["type"]);
    // The branches name different fake types; the casts to the common base give the whole
    // expression one reference type.
    testing::FakeServer& fake = c.server["type"] == "ors"      ? static_cast<testing::FakeServer&>(ors_)
                                : c.server["type"] == "osrm"   ? osrm_
                                : c.server["type"] == "photon" ? static_cast<testing::FakeServer&>(photon_)
                                                               : nominatim_;
    // An ASSERT, because the checks that follow read the recorded request and mean nothing without
    // it. The count also rules out a hidden retry.
    ASSERT_EQ(fake.requestCount(), 1u);
    const testing::RecordedRequest rq = fake.lastRequest();
    EXPECT_EQ(rq.method, c.method);
    EXPECT_EQ(rq.path, c.path);
    EXPECT_EQ(rq.params, c.query);
    if (c.body.is_null()) {
      EXPECT_EQ(rq.body, "");
    } else {
      // Both sides are compared as written text, which makes the order of the keys part of the
      // check; comparing the values alone could miss a change of order.
      EXPECT_EQ(base::writeProtocol(rq.json()), base::writeProtocol(c.body));  // key order included
    }
    EXPECT_EQ(rq.header("Referer"), REFERER);
    EXPECT_EQ(rq.header("User-Agent"), "Carvanta");
    EXPECT_EQ(rq.header("Content-Type"), "application/json");
    EXPECT_EQ(rq.header("charset"), "utf-8");
    EXPECT_EQ(rq.header("Accept-Language"), "en-GB, en-US");
    // Checked apart from the value, so that a header sent with an empty value does not pass for a
    // missing one.
    EXPECT_EQ(rq.hasHeader("Authorization"), !c.authorization.empty());
    EXPECT_EQ(rq.header("Authorization"), c.authorization);
  }
}

// The main server refuses the connection, so the second try takes the substitute. With two servers
// the draw has one possible result, index 1, and the outcome is fixed. The key must come from the
// entry in use: sending MAIN-KEY to the substitute would hand one server's key to another.
TEST_F(SchedulerTest, FailsOverToASubstituteWithItsOwnKey) {
  const std::string dead = testing::refusingUrl();
  auto configuration = conf({orsEntryAt(dead, "MAIN-KEY"), ors_.matrixEntry(std::string("SUBSTITUTE-KEY"))});
  Scheduler scheduler(configuration, &writer_);
  const OpenUrlResult result = scheduler.openUrl({.payload = matrixPayload("car"), .mode = "matrix"});
  EXPECT_EQ(result.status, 200);
  // One row, because the payload names one source.
  EXPECT_EQ(result.answer["distances"].size(), 1u);
  EXPECT_EQ(ors_.lastRequest().header("Authorization"), "SUBSTITUTE-KEY");
  EXPECT_EQ((*configuration)["isMainServer"]["matrix"], false);
  // Flags are kept per list, so a failed table request leaves routing on its main server.
  EXPECT_EQ((*configuration)["isMainServer"]["routing"], true);
  EXPECT_THAT(log(), ElementsAre(LogLine{"matrix", dead, "failed"},
                                 LogLine{"matrix", ors_.baseUrl() + "/ors/v2/matrix", "ok"}));
  // The cleared flag holds: the next request starts on the substitute.
  scheduler.openUrl({.payload = matrixPayload("car"), .mode = "matrix"});
  // Two lines came from the first request. A single further line means that the second one
  // succeeded at its first try, without going back to the dead server.
  EXPECT_EQ(log().size(), 3u);
  EXPECT_EQ(ors_.requestCount(), 2u);
}

// Five tries are expected: one on the main server and four on the only substitute. The message
// names the server of the last try, not the main one. The kind is OsmException because openUrl_
// wraps a failed transfer in that type.
TEST_F(SchedulerTest, GivesUpAfterMaxUrlTriesNamingTheLastFailureAndServer) {
  const std::string first = testing::refusingUrl(), second = testing::refusingUrl();
  auto configuration = conf({orsEntryAt(first), orsEntryAt(second)});
  Scheduler scheduler(configuration, &writer_);
  const OsmException e =
      testing::osmFailure([&] { scheduler.openUrl({.payload = matrixPayload("car"), .mode = "matrix"}); });
  EXPECT_STREQ(e.what(), ("Something went wrong while getting OSM data: OsmException for server " + second).c_str());
  EXPECT_EQ(e.statusCode(), 500);
  EXPECT_THAT(log(), ElementsAre(LogLine{"matrix", first, "failed"}, LogLine{"matrix", second, "failed"},
                                 LogLine{"matrix", second, "failed"}, LogLine{"matrix", second, "failed"},
                                 LogLine{"matrix", second, "failed"}));
}

// The number 1 is taken as it is, 0 and -3 are raised to 1, and the text "two" counts as 1 because
// it is not a number.
TEST_F(SchedulerTest, MakesAtLeastOneTryWhateverMaxUrlTriesSays) {
  for (const Json& tries : {Json(1), Json(0), Json(-3), Json("two")}) {
    // The loop runs within one fixture, so without this the lines of the earlier rounds would be
    // counted too.
    std::filesystem::remove(logFile());
    auto configuration = conf({orsEntryAt(testing::refusingUrl())});
    (*configuration)["maxUrlTries"] = tries;
    Scheduler scheduler(configuration, &writer_);
    testing::osmFailure([&] { scheduler.openUrl({.payload = matrixPayload("car"), .mode = "matrix"}); });
    // One failed try writes one line, so the length of the log is the number of tries.
    EXPECT_EQ(log().size(), 1u) << tries;
  }
}

// With the flag cleared, even the first try of each request goes to a substitute, and the server
// at index 0 must stay unused.
TEST_F(SchedulerTest, ChoosesSubstitutesAmongTheOtherServersOnly) {
  testing::FakeOrs second, third;
  auto configuration = conf({ors_.matrixEntry(), second.matrixEntry(), third.matrixEntry()});
  (*configuration)["isMainServer"]["matrix"] = false;  // the start-up check failed
  Scheduler scheduler(configuration, &writer_);
  // The draw is random, so enough requests are needed to reach both substitutes. The chance that
  // one of the two gets none of 40 is 2 * (1/2)^40, about 2 in a million million.
  for (int i = 0; i < 40; ++i) scheduler.openUrl({.payload = matrixPayload("car"), .mode = "matrix"});
  EXPECT_EQ(ors_.requestCount(), 0u);
  EXPECT_GT(second.requestCount(), 0u);
  EXPECT_GT(third.requestCount(), 0u);
  // Holds only if each request succeeds at its first try; a retry would push the sum above 40.
  EXPECT_EQ(second.requestCount() + third.requestCount(), 40u);
}

// The list has no substitute, so the second and third try go to the same server again. The kind is
// JsonParseError here, since the transfer succeeds and the body fails in the parser, outside the
// block that wraps transfer errors.
TEST_F(SchedulerTest, ASingleServerGetsEveryTry) {
  ors_.setBehaviour(Behaviour::Broken);
  auto configuration = conf({ors_.matrixEntry()});
  (*configuration)["maxUrlTries"] = 3;
  Scheduler scheduler(configuration, &writer_);
  const OsmException e =
      testing::osmFailure([&] { scheduler.openUrl({.payload = matrixPayload("car"), .mode = "matrix"}); });
  EXPECT_STREQ(e.what(), ("Something went wrong while getting OSM data: JsonParseError for server " + ors_.baseUrl() +
                          "/ors/v2/matrix")
                             .c_str());
  EXPECT_EQ(ors_.requestCount(), 3u);
  // The flag is cleared at the second try even though the same server is used again.
  EXPECT_EQ((*configuration)["isMainServer"]["matrix"], false);
}

// Separates two kinds of failure: a JSON answer with an error status is a result and goes back to
// the caller, while a body that cannot be parsed is a failed try.
TEST_F(SchedulerTest, AnErrorAnswerIsReturnedAtOnceAndAPageThatIsNoJsonIsRetried) {
  testing::FakeOrs substitute;
  auto configuration = conf({ors_.matrixEntry(), substitute.matrixEntry()});
  // The answer is valid JSON, so status 400 alone must not cause a retry.
  ors_.script(400, Json{{"error", {{"code", 6003}, {"message", "bad sources"}}}});
  Scheduler scheduler(configuration, &writer_);
  OpenUrlResult result = scheduler.openUrl({.payload = matrixPayload("car"), .mode = "matrix"});
  EXPECT_EQ(result.status, 400);
  EXPECT_EQ(result.answer["error"]["code"], 6003);
  EXPECT_EQ(substitute.requestCount(), 0u);
  // The log says failed although openUrl returned normally; its status column follows the HTTP
  // status, not the outcome of the call.
  EXPECT_THAT(log(), ElementsAre(LogLine{"matrix", ors_.baseUrl() + "/ors/v2/matrix", "failed"}));

  // From here on the main server's body is no JSON. The flag is set so that the request starts
  // there, and the one request at the substitute shows that the second try moved on.
  ors_.setBehaviour(Behaviour::Broken);
  (*configuration)["isMainServer"]["matrix"] = true;
  result = scheduler.openUrl({.payload = matrixPayload("car"), .mode = "matrix"});
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(substitute.requestCount(), 1u);
}

// The profile is chosen in build, before anything is sent, so the fakes must see no request. The
// refusal still runs through the retry loop like any other failure.
TEST_F(SchedulerTest, TravelModesWithoutAProfileFailWithoutARequest) {
  auto configuration = conf({ors_.matrixEntry()});
  Scheduler scheduler(configuration, &writer_);
  const OsmException bike =
      testing::osmFailure([&] { scheduler.openUrl({.payload = matrixPayload("bike"), .mode = "matrix"}); });
  EXPECT_STREQ(bike.what(), ("Something went wrong while getting OSM data: OsmException for server " + ors_.baseUrl() +
                             "/ors/v2/matrix")
                                .c_str());
  EXPECT_EQ(ors_.requestCount(), 0u);
  // Each of the five tries fails and is logged, although the reason is the same each time and lies
  // in the payload.
  EXPECT_EQ(log().size(), 5u);

  (*configuration)["servers"]["matrix"] = Json::array({osrm_.matrixEntry()});
  // The same scheduler sees the replaced list, because it reads the shared configuration on each
  // call. Walking is valid for openrouteservice but not for OSRM, which takes "car" only.
  testing::osmFailure([&] { scheduler.openUrl({.payload = matrixPayload("foot"), .mode = "matrix"}); });
  EXPECT_EQ(osrm_.requestCount(), 0u);
  (*configuration)["servers"]["routing"] = Json::array({osrm_.routingEntry()});
  testing::osmFailure([&] { scheduler.openUrl({.payload = routePayload("wheelchair", "true"), .mode = "routing"}); });
  EXPECT_EQ(osrm_.requestCount(), 0u);
}

TEST_F(SchedulerTest, RefusesUrlsLongerThan1900Characters) {
  // An OSRM table URL carries every index: grow the source list until the URL
  // that reaches the server is exactly 1900 characters long.
  Json points = Json::array();
  // Eleven points make the indices 0 to 10 valid. The two-digit index 10 is needed below to
  // lengthen the URL by a single character.
  for (int i = 0; i < 11; ++i) points.push_back(Json::array({8.5, 47.25}));
  Json payload = {
      {"locations", points}, {"destinations", Json::array({0})}, {"travelmode", "car"}, {"sources", Json::array({0})}};
  auto configuration = conf({osrm_.matrixEntry()});
  (*configuration)["maxUrlTries"] = 1;
  Scheduler scheduler(configuration, &writer_);
  // Puts the URL together again from the recorded parts; the question mark belongs to neither path
  // nor query and has to be added.
  auto sentLength = [&] {
    const testing::RecordedRequest rq = osrm_.lastRequest();
    return (osrm_.baseUrl() + rq.path + "?" + rq.query).size();
  };
  // A first short request measures the starting length, so the test does not depend on how long
  // the fake's base URL is.
  scheduler.openUrl({.payload = payload, .mode = "matrix"});
  std::size_t length = sentLength();
  // Each further source adds two characters, so the loop stops at 1899 or 1900, depending on
  // whether the measured length was odd or even.
  while (length + 2 <= MAX_URL_LENGTH) {
    payload["sources"].push_back(0);  // ";0"
    length += 2;
  }
  // At 1899 the first index changes from 0 to 10, which adds the missing character.
  if (length < MAX_URL_LENGTH) payload["sources"][std::size_t{0}] = 10;  // one digit more
  scheduler.openUrl({.payload = payload, .mode = "matrix"});
  EXPECT_EQ(sentLength(), MAX_URL_LENGTH);
  const std::size_t sent = osrm_.requestCount();

  Json longer = payload;  // one character more
  // The first index may already be 10 from the step above; then the second one is changed. Either
  // way the URL grows from 1900 to 1901 characters.
  const std::size_t at = longer["sources"][std::size_t{0}] == 0 ? 0 : 1;
  longer["sources"][at] = 10;
  const OsmException e = testing::osmFailure([&] { scheduler.openUrl({.payload = longer, .mode = "matrix"}); });
  EXPECT_THAT(e.what(), ::testing::HasSubstr("OsmException for server"));
  // An unchanged count shows that the refusal came before sending and not from the server.
  EXPECT_EQ(osrm_.requestCount(), sent);
}

// The silent server accepts the request but gives no answer in time, so only the read time-out can
// end the try.
TEST_F(SchedulerTest, ASilentServerEndsTheTryAfterTheReadTimeOut) {
  testing::FakeOrs substitute;
  ors_.setBehaviour(Behaviour::Silent);
  auto configuration = conf({ors_.matrixEntry(), substitute.matrixEntry()});
  // Only the read limit is shortened; the other limits keep their defaults. With the default of
  // 120 seconds this test would wait two minutes.
  Scheduler scheduler(configuration, &writer_, Timeouts{.read = std::chrono::seconds(1)});
  const OpenUrlResult result = scheduler.openUrl({.payload = matrixPayload("car"), .mode = "matrix"});
  EXPECT_EQ(result.status, 200);
  // The request did arrive, so the failure comes from waiting for the answer and not from the
  // connection.
  EXPECT_EQ(ors_.requestCount(), 1u);
  EXPECT_EQ(substitute.requestCount(), 1u);
  EXPECT_THAT(log(), ElementsAre(LogLine{"matrix", ors_.baseUrl() + "/ors/v2/matrix", "failed"},
                                 LogLine{"matrix", substitute.baseUrl() + "/ors/v2/matrix", "ok"}));
}

// The check builds its own requests and does not go through build, so their form is tested here
// separately. They should be short and the same each time.
TEST_F(SchedulerTest, ChecksTheFirstServerOfAListWithAFixedRequest) {
  // The query is compared as raw text, not as separate fields, because checkServer writes it
  // directly into the URL. A null body marks the GET cases, whose body is not compared.
  struct Case {
    std::string mode;
    Json server;
    testing::FakeServer* fake;
    std::string method, path, query;
    Json body;
  };
  const std::vector<Case> cases = {
      {"matrix", ors_.matrixEntry(std::string("K")), &ors_, "POST", "/ors/v2/matrix/foot-walking", "",
       Json{{"locations", Json::array({Json::array({8.681495, 49.41461}), Json::array({8.683, 49.4155})})},
            {"metrics", Json::array({"distance"})}}},
      {"routing", ors_.routingEntry(std::string("K")), &ors_, "POST", "/ors/v2/directions/foot-walking/geojson", "",
       Json{{"coordinates", Json::array({Json::array({8.681495, 49.41461}), Json::array({8.683, 49.4155})})},
            {"instructions", "false"},
            {"geometry_simplify", "true"}}},
      {"matrix", osrm_.matrixEntry(), &osrm_, "GET", "/osrm/table/v1/driving/13.38886,52.517037;13.391,52.5175", "",
       nullptr},
      {"routing", osrm_.routingEntry(), &osrm_, "GET", "/osrm/route/v1/driving/13.38886,52.517037;13.391,52.5175", "",
       nullptr},
      {"geocoding", photon_.entry(), &photon_, "GET", "/photon/api/",
       "q=69117,Heidelberg,Hauptstrasse,1&limit=1&osm_tag=!boundary", nullptr},
      {"geocoding", nominatim_.entry(), &nominatim_, "GET", "/nominatim/search",
       "q=69117,Heidelberg,Hauptstrasse,1&format=jsonv2", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " " + c.server["type"].get<std::string>());
    std::filesystem::remove(logFile());
    // openrouteservice and OSRM each appear in two cases, so the count has to start at zero each
    // time.
    c.fake->clearRequests();
    auto configuration = conf({}, {}, {});
    (*configuration)["servers"][c.mode] = Json::array({c.server});
    Scheduler scheduler(configuration, &writer_);
    const bool passed = scheduler.checkServer(c.mode);
    ASSERT_EQ(c.fake->requestCount(), 1u);
    const testing::RecordedRequest rq = c.fake->lastRequest();
    EXPECT_EQ(rq.method, c.method);
    EXPECT_EQ(rq.path, c.path);
    EXPECT_EQ(rq.query, c.query);
    if (!c.body.is_null()) {
      EXPECT_EQ(base::writeProtocol(rq.json()), base::writeProtocol(c.body));
    }
    // The check has to send the key as well, or a working server that asks for one would be
    // reported as failed.
    EXPECT_EQ(rq.header("Authorization"), c.server.contains("api_key") ? "K" : "");
    EXPECT_TRUE(passed);
    EXPECT_THAT(log(), ElementsAre(LogLine{"check-" + c.mode, c.server["url"], "ok"}));
  }
}

// Covers a server that refuses the connection and one that stays silent; both give false. The
// shortened checkRead applies because checkServer uses the check limits, not those of openUrl.
TEST_F(SchedulerTest, AServerThatFailsTheCheckGivesFalse) {
  ors_.setBehaviour(Behaviour::Silent);
  const std::string dead = testing::refusingUrl();
  auto configuration = conf({orsEntryAt(dead)}, {ors_.routingEntry()}, {});
  Scheduler scheduler(configuration, &writer_, Timeouts{.checkRead = std::chrono::seconds(1)});
  EXPECT_FALSE(scheduler.checkServer("matrix"));
  EXPECT_FALSE(scheduler.checkServer("routing"));
  // One line per check shows that a failed check is not repeated.
  EXPECT_THAT(log(), ElementsAre(LogLine{"check-matrix", dead, "failed"},
                                 LogLine{"check-routing", ors_.baseUrl() + "/ors/v2/directions", "failed"}));
  // A fault in the configuration throws instead of giving false, so the caller can tell it from a
  // server that is merely down. The geocoding list is empty at first and then holds an entry
  // without a url.
  EXPECT_THAT(testing::osmFailure([&] { scheduler.checkServer("geocoding"); }).what(),
              ::testing::HasSubstr("No server configured for geocoding"));
  (*configuration)["servers"]["geocoding"] = Json::array({Json{{"type", "photon"}}});
  EXPECT_THAT(testing::osmFailure([&] { scheduler.checkServer("geocoding"); }).what(),
              ::testing::HasSubstr("has no url"));
}

// The configuration has to be an object: null and an array are both refused. In the last case an
// empty object passes that check, so the message about the writer can only come from the null
// pointer.
TEST_F(SchedulerTest, RefusesAMissingConfigurationOrWriter) {
  EXPECT_STREQ(testing::osmFailure([&] { Scheduler(nullptr, &writer_); }).what(),
               "OsmTools error: Wrong configuration object");
  EXPECT_STREQ(testing::osmFailure([&] { Scheduler(std::make_shared<Json>(Json::array()), &writer_); }).what(),
               "OsmTools error: Wrong configuration object");
  EXPECT_STREQ(testing::osmFailure([&] { Scheduler(std::make_shared<Json>(Json::object()), nullptr); }).what(),
               "OsmTools error: Wrong logging object");
}

}  // namespace
}  // namespace osm_data
