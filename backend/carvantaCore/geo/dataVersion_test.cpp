/*
 * Tests the three parts of the data state lookup: the rewriting of addresses, the real status
 * request and the caching in DataVersion. The request runs against local fake servers, once
 * directly and once through a proxy. DataVersion runs without any network: the fixture supplies
 * configuration, answers and clock, and the tests change these between calls to see what is asked
 * again and what is kept. The order of steps within a test matters, because each call may leave an
 * entry that the next one meets.
 */
#include "carvantaCore/geo/dataVersion.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <map>

#include "osm_data/testing/fakeServices.h"

namespace carvantaCore {
namespace {

TEST(StatusAddress, ReplacesTheLastMatrixPathPart) {
  // The cases cover trailing slashes, an earlier "/matrix" that must stay, a profile after the
  // last one, and an address without any, which is kept whole.
  const std::pair<const char*, const char*> cases[] = {
      {"https://ors.example/ors/v2/matrix", "https://ors.example/ors/v2/status"},
      {"https://ors.example/ors/v2/matrix/", "https://ors.example/ors/v2/status"},
      {"https://ors.example/ors/v2/matrix//", "https://ors.example/ors/v2/status"},
      {"https://ors.example/matrix/ors/v2/matrix", "https://ors.example/matrix/ors/v2/status"},
      {"https://ors.example/v2/matrix/driving-car", "https://ors.example/v2/status"},
      {"https://ors.example/table", "https://ors.example/table/status"},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(statusAddress(url), expected) << url;
}

// The status request itself, against servers on 127.0.0.1.
class StatusServer : public osm_data::testing::FakeServer {
 public:
  // Each GET, whatever its path, gets the same small JSON body unless a test scripts another
  // answer. The server runs as soon as it is constructed.
  StatusServer() {
    get(".*", [](const osm_data::testing::RecordedRequest&, httplib::Response& rs) {
      rs.set_content("{\"profiles\":{}}", "application/json");
    });
    start();
  }
};

TEST(SendStatusRequest, GivesTheBodyWhateverTheStatusAndSendsTheHeaders) {
  StatusServer server;
  EXPECT_EQ(sendStatusRequest(server.baseUrl() + "/ors/v2/status", {{"Authorization", "key-1"}}, nullptr),
            "{\"profiles\":{}}");
  // A 503 with a plain text body must come back like any other answer, not as an exception.
  server.script(osm_data::testing::ScriptedAnswer{503, "busy", "text/plain"});
  EXPECT_EQ(sendStatusRequest(server.baseUrl() + "/x", {}, base::Json::object()), "busy");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/ors/v2/status");
  EXPECT_EQ(requests[0].header("Authorization"), "key-1");
  EXPECT_EQ(requests[1].path, "/x");
  EXPECT_FALSE(requests[1].hasHeader("Authorization"));
}

TEST(SendStatusRequest, GoesThroughTheProxyOfItsSchemeElseThroughTheEnvironments) {
  StatusServer proxy;
  // The url asked for is http, so the https entry must not be chosen; it names another port, and
  // the request would not reach the fake proxy.
  const base::Json proxies = {{"http", proxy.baseUrl()}, {"https", "http://127.0.0.1:9"}};
  EXPECT_EQ(sendStatusRequest("http://status.test/ors/v2/status", {}, proxies), "{\"profiles\":{}}");
  // A plain HTTP proxy receives the whole address in the request line, so the full url as recorded
  // path shows that the request went through it. The host name itself need not exist.
  EXPECT_EQ(proxy.lastRequest().path, "http://status.test/ors/v2/status");
  ::setenv("http_proxy", proxy.baseUrl().c_str(), 1);
  // With null proxies the variable of the environment decides. It belongs to the whole process, so
  // it is set for this one call and removed again.
  EXPECT_EQ(sendStatusRequest("http://env.test/ors/v2/status", {}, nullptr), "{\"profiles\":{}}");
  ::unsetenv("http_proxy");
  EXPECT_EQ(proxy.lastRequest().path, "http://env.test/ors/v2/status");
}

TEST(SendStatusRequest, FailsWithoutAnAnswer) {
  EXPECT_THROW(sendStatusRequest(osm_data::testing::refusingUrl() + "/status", {}, nullptr), osm_data::HttpError);
  // A file address must be refused with the same exception type as a failed connection, not read
  // from disk.
  EXPECT_THROW(sendStatusRequest("file:///etc/passwd", {}, nullptr), osm_data::HttpError);
}

// An empty date leaves its member out altogether, which lets a case have one date without the
// other.
std::string statusBody(const std::string& profile, const std::string& graphDate, const std::string& osmDate) {
  base::Json member = base::Json::object();
  if (!graphDate.empty()) member["graph_build_date"] = graphDate;
  if (!osmDate.empty()) member["osm_date"] = osmDate;
  return base::writeCanonical({{"profiles", {{profile, member}}}}, false);
}

// Scripted status servers (by status address), a configuration and a clock.
class DataVersionTest : public ::testing::Test {
 protected:
  // The three functions capture the fixture, so changes to conf, answers or clock after this call
  // take effect in the DataVersion already made. It must not outlive the fixture.
  DataVersion make() {
    return DataVersion({[this] {
                          // Counted before the throw, so that failed reads count too.
                          ++confReads;
                          if (!confReadable) throw std::runtime_error("no dump file");
                          return conf;
                        },
                        [this](const std::string& url, const HttpHeaders& headers, const base::Json& proxies) {
                          // Recorded before the answer is looked up: asked and headers also hold
                          // the requests that fail.
                          asked.push_back(url);
                          // The parameter hides the member of the same name, hence this->.
                          this->headers.push_back(headers);
                          lastProxies = proxies;
                          auto it = answers.find(url);
                          // An address without a scripted answer acts as a server that cannot be
                          // reached.
                          if (it == answers.end()) throw std::runtime_error("connection refused");
                          return it->second;
                        },
                        [this] { return clock; }});
  }
  void servers(const std::vector<base::Json>& entries) { conf["servers"]["matrix"] = entries; }
  static base::Json ors(const std::string& host, const std::string& key = "") {
    base::Json e = {{"type", "ors"}, {"url", "http://" + host + "/ors/v2/matrix"}};
    if (!key.empty()) e["api_key"] = key;
    return e;
  }
  // Must equal what statusAddress makes of the url in ors(), or the getter finds no answer for
  // that host.
  static std::string status(const std::string& host) { return "http://" + host + "/ors/v2/status"; }

  base::Json conf = base::Json::object();
  bool confReadable = true;
  int confReads = 0;
  std::map<std::string, std::string> answers;
  std::vector<std::string> asked;
  std::vector<HttpHeaders> headers;
  base::Json lastProxies;
  double clock = 1e9;
};

TEST_F(DataVersionTest, JoinsTheSortedGraphDatesAndTakesTheLatestOsmDate) {
  // "b" is listed before "a" so that sorted dates can be told from dates in configured order.
  servers({ors("b"), ors("a"), {{"type", "osrm"}, {"url", "http://c/table"}}});
  answers[status("b")] = statusBody("driving-car", "2024-03-02", "2024-02-20");
  answers[status("a")] = statusBody("driving-car", "2024-03-01", "2024-02-27");
  DataVersion versions = make();
  // The two parts of the state need not come from the same server: the latest osm_date belongs to
  // "a", which has the earlier graph date.
  EXPECT_EQ(versions.dataVersion("car"), (DataState{"2024-03-01,2024-03-02", "2024-02-27"}));
  EXPECT_EQ(asked, (std::vector<std::string>{status("b"), status("a")}));  // in configured order, OSRM skipped

  // Another travel mode has its own entry, so the servers are asked although the clock stands
  // still. Equal graph dates appear once, and without any osm_date that part is none.
  answers[status("b")] = statusBody("foot-walking", "2024-03-01", "");
  answers[status("a")] = statusBody("foot-walking", "2024-03-01", "");
  EXPECT_EQ(versions.dataVersion("foot"), (DataState{"2024-03-01", std::nullopt}));
}

TEST_F(DataVersionTest, AsksAtMostOncePerIntervalAndTravelMode) {
  servers({ors("a")});
  answers[status("a")] = statusBody("driving-car", "G1", "O1");
  DataVersion versions = make();
  EXPECT_EQ(versions.dataVersion("car")->graphDate, "G1");
  // The answer changes at once, so a request made too early would show up as G2.
  answers[status("a")] = statusBody("driving-car", "G2", "O2");
  // 3599 s after the first check the entry still holds; it runs out at 3600.
  clock += VERSION_CHECK_INTERVAL - 1;
  EXPECT_EQ(versions.dataVersion("car")->graphDate, "G1");
  EXPECT_EQ(asked.size(), 1u);
  clock += 1;  // the time of the next check has come
  EXPECT_EQ(versions.dataVersion("car")->graphDate, "G2");
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(DataVersionTest, KeepsTheLastKnownStateWhenNoServerTells) {
  servers({ors("a"), ors("b")});
  answers[status("a")] = statusBody("driving-car", "A", "D");
  answers[status("b")] = statusBody("driving-car", "B", "D");
  DataVersion versions = make();
  EXPECT_EQ(versions.dataVersion("car")->graphDate, "A,B");

  answers.erase(status("b"));  // one server stops answering: its date drops out
  clock += VERSION_CHECK_INTERVAL;
  // A partial answer replaces the whole state; the last known one is kept just when no graph date
  // arrives at all.
  EXPECT_EQ(versions.dataVersion("car")->graphDate, "A");

  answers.clear();  // none answers: the last state stays, and is not asked again for an hour
  clock += VERSION_CHECK_INTERVAL;
  EXPECT_EQ(versions.dataVersion("car")->graphDate, "A");
  std::size_t askedBefore = asked.size();
  // The check that failed has also set the time of the next one, so 10 s later nobody is asked.
  clock += 10;
  EXPECT_EQ(versions.dataVersion("car")->graphDate, "A");
  EXPECT_EQ(asked.size(), askedBefore);

  confReadable = false;  // an unreadable configuration: the same
  clock += VERSION_CHECK_INTERVAL;
  EXPECT_EQ(versions.dataVersion("car")->graphDate, "A");
}

TEST_F(DataVersionTest, NoStateAtTheFirstCheckStaysNoneForTheInterval) {
  servers({ors("a")});
  DataVersion versions = make();
  // Nothing was known before, so there is no state to fall back on, and "none" itself is stored.
  EXPECT_FALSE(versions.dataVersion("car"));
  answers[status("a")] = statusBody("driving-car", "A", "D");
  // After 1800 s the server could answer, but the stored "none" still holds. The second half
  // brings the clock to the 3600 s at which it is asked again.
  clock += VERSION_CHECK_INTERVAL / 2;
  EXPECT_FALSE(versions.dataVersion("car"));
  clock += VERSION_CHECK_INTERVAL / 2;
  EXPECT_EQ(versions.dataVersion("car"), (DataState{"A", "D"}));
}

TEST_F(DataVersionTest, GivesNoneWithoutAGraphDate) {
  struct Case {
    const char* name;
    std::vector<base::Json> servers;
    std::string travelmode;
    std::string body;
  };
  // Each case lacks one thing on the way to a graph date: a profile, a suitable server, readable
  // JSON, the right member or a date that is a text.
  const Case cases[] = {
      {"travel mode without profile", {ors("a")}, "bike", statusBody("cycling-regular", "A", "D")},
      {"only OSRM servers",
       {{{"type", "osrm"}, {"url", "http://a/ors/v2/matrix"}}},
       "car",
       statusBody("driving-car", "A", "D")},
      {"osm_date only", {ors("a")}, "car", statusBody("driving-car", "", "D")},
      {"no JSON", {ors("a")}, "car", "<html>"},
      {"no profiles", {ors("a")}, "car", "{\"engine\":{}}"},
      {"other profile only", {ors("a")}, "car", statusBody("foot-walking", "A", "D")},
      {"profile not an object", {ors("a")}, "car", "{\"profiles\":{\"driving-car\":[1]}}"},
      {"date not a text", {ors("a")}, "car", "{\"profiles\":{\"driving-car\":{\"graph_build_date\":5}}}"},
      {"entry without url", {{{"type", "ors"}}, "just a text"}, "car", statusBody("driving-car", "A", "D")},
      {"no servers", {}, "car", statusBody("driving-car", "A", "D")},
  };
  for (const Case& c : cases) {
    conf = base::Json::object();
    servers(c.servers);
    answers = {{status("a"), c.body}};
    asked.clear();
    confReads = 0;
    // A new object per case, so no remembered state can stand in for a missing one.
    DataVersion versions = make();
    EXPECT_FALSE(versions.dataVersion(c.travelmode)) << c.name;
    // The configuration is read once even where the travel mode has no profile or the server list
    // is empty.
    EXPECT_EQ(confReads, 1) << c.name;
  }
  // bike: the configuration is read, no server is asked, and the answer holds for the interval
  EXPECT_TRUE(asked.empty());
}

TEST_F(DataVersionTest, SendsTheApiKeyUnchangedAndTheConfiguredProxies) {
  // "b" has no scripted answer. It is still asked and its headers are recorded, but it adds no
  // date.
  servers({ors("a", "secret-key"), ors("b")});
  conf["proxies"] = {{"https", "http://proxy:3128"}};
  answers[status("a")] = statusBody("wheelchair", "A", "");
  DataVersion versions = make();
  EXPECT_EQ(versions.dataVersion("wheelchair")->graphDate, "A");
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0], (HttpHeaders{{"Authorization", "secret-key"}}));
  // Without an api_key no Authorization header is sent, not even an empty one.
  EXPECT_TRUE(headers[1].empty());
  // The proxies member is handed on whole; choosing by scheme is left to the request.
  EXPECT_EQ(lastProxies, conf["proxies"]);
}

}  // namespace
}  // namespace carvantaCore
