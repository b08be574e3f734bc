// The HTTP client: query encoding, proxies only as configured, time-outs.
#include "osm_data/httpClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>

#include "osm_data/testing/fakeServices.h"

namespace osm_data {
namespace {

using base::Json;

// Answers every GET, also the absolute-form requests that a client sends to a proxy.
class FakeProxy : public testing::FakeServer {
 public:
  FakeProxy() {
    get(".*", [](const testing::RecordedRequest&, httplib::Response& rs) {
      // The answer names its sender, so a test can tell a proxied request from a direct one by the
      // body alone.
      answerJson(rs, 200, Json{{"via", "proxy"}});
    });
    // The handlers are registered before the server starts, so the first request already finds
    // them.
    start();
  }
};

// Answers GET with "direct" and POST with the size of the received body, so the tests can see both
// the route a request took and whether its body arrived whole.
class FakeTarget : public testing::FakeServer {
 public:
  FakeTarget() {
    get("/x", [](const testing::RecordedRequest&, httplib::Response& rs) {
      answerJson(rs, 200, Json{{"via", "direct"}});
    });
    post("/x", [](const testing::RecordedRequest& rq, httplib::Response& rs) {
      answerJson(rs, 201, Json{{"length", rq.body.size()}});
    });
    start();
  }
};

// Sends one request and gives the "via" member of the answer, "proxy" or "direct".
// environmentProxies keeps its default here, so a call made while http_proxy is set checks that
// default too.
std::string via(const Json& proxies, const std::string& url) {
  HttpRequest request;
  request.url = url;
  request.proxies = proxies;
  return base::parseJson(sendRequest(request).body)["via"];
}

TEST(FormEncode, EncodesAsAFormAndAppendsToTheUrl) {
  // A space becomes +, and ß is escaped as its two UTF-8 bytes, %C3%9F. The characters - _ . ~
  // stay as they are, and the fields keep their order.
  EXPECT_EQ(formEncode({{"q", "Hauptstraße 5, Köln"}, {"osm_tag", "!boundary"}, {"a-b", "_.~"}}),
            "q=Hauptstra%C3%9Fe+5%2C+K%C3%B6ln&osm_tag=%21boundary&a-b=_.~");
  // Without fields the URL gets no question mark; a URL that already has a query is continued with
  // & instead of a second question mark.
  EXPECT_EQ(withQuery("http://h/api", {}), "http://h/api");
  EXPECT_EQ(withQuery("http://h/api", {{"q", "x"}}), "http://h/api?q=x");
  EXPECT_EQ(withQuery("http://h/api?a=1", {{"q", "x"}}), "http://h/api?a=1&q=x");
}

TEST(SendRequest, UsesProxiesOnlyAsConfigured) {
  FakeProxy proxy;
  FakeTarget target;
  const std::string url = target.baseUrl() + "/x";
  EXPECT_EQ(via(Json{{"http", proxy.baseUrl()}}, url), "proxy");
  EXPECT_EQ(proxy.lastRequest().path, url);  // the absolute form of a proxied request
  EXPECT_EQ(via(Json{{"all", proxy.baseUrl()}}, url), "proxy");
  // A key may also name the scheme, host and port of one target instead of a scheme alone.
  EXPECT_EQ(via(Json{{"http://127.0.0.1:" + std::to_string(target.port()), proxy.baseUrl()}}, url), "proxy");
  // The target has an http URL, so an entry for https does not apply to it.
  EXPECT_EQ(via(Json{{"https", proxy.baseUrl()}}, url), "direct");
  // The "no" entry exempts the host, although the http entry by itself would match.
  EXPECT_EQ(via(Json{{"http", proxy.baseUrl()}, {"no", "127.0.0.1"}}, url), "direct");
  // The environment's proxy variables are no configuration of their own.
  ::setenv("http_proxy", proxy.baseUrl().c_str(), 1);
  EXPECT_EQ(via(Json::object(), url), "direct");
  EXPECT_EQ(via(nullptr, url), "direct");
  ::unsetenv("http_proxy");
}

TEST(SendRequest, GivesTheAnswerOfAnyStatusAndSendsTheHeaders) {
  FakeTarget target;
  // The scripted answer stands in for the handler of /x. A 503 has to come back as a response with
  // its body, not as an HttpError.
  target.script(testing::ScriptedAnswer{503, "busy", "text/plain"});
  HttpRequest request;
  request.url = target.baseUrl() + "/x";
  request.headers = {{"Authorization", "key-1"}};
  const HttpResponse response = sendRequest(request);
  EXPECT_EQ(response.status, 503);
  EXPECT_EQ(response.body, "busy");
  EXPECT_EQ(target.lastRequest().header("Authorization"), "key-1");
}

// setenv changes the environment of the whole process, so the variable is removed at the end and
// cannot reach tests that run later.
TEST(SendRequest, UsesTheEnvironmentsProxiesWhereAskedAndNoneIsConfigured) {
  FakeProxy proxy;
  FakeTarget target;
  const std::string url = target.baseUrl() + "/x";
  ::setenv("http_proxy", proxy.baseUrl().c_str(), 1);
  // Three configurations without a proxy for an http URL: null, empty, and one for https alone.
  // The last shows that a configuration with entries still leaves room for the environment when
  // none of them fits.
  for (const Json& proxies : {Json(nullptr), Json::object(), Json{{"https", "http://127.0.0.1:9"}}}) {
    HttpRequest request;
    request.url = url;
    request.proxies = proxies;
    request.environmentProxies = true;
    EXPECT_EQ(base::parseJson(sendRequest(request).body)["via"], "proxy") << proxies.dump();
  }
  // A configured proxy wins over the environment's.
  ::setenv("http_proxy", "http://127.0.0.1:9", 1);
  // The environment now names another address than the fake proxy, so "proxy" in the answer can
  // come only from the configured entry.
  HttpRequest configured;
  configured.url = url;
  configured.proxies = Json{{"http", proxy.baseUrl()}};
  configured.environmentProxies = true;
  EXPECT_EQ(base::parseJson(sendRequest(configured).body)["via"], "proxy");
  ::unsetenv("http_proxy");
}

TEST(SendRequest, PostsTheBodyAsItIsWithoutWaitingForContinue) {
  FakeTarget target;
  HttpRequest request;
  request.method = "POST";
  request.url = target.baseUrl() + "/x";
  // HTTP clients may announce a body of this size with an Expect header and hold it back until the
  // server agrees. The length in the answer shows that the body arrives whole, and the last check
  // that no such header was sent.
  request.body = std::string(100000, 'x');
  request.headers = {{"Content-Type", "application/json"}};
  const HttpResponse response = sendRequest(request);
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(base::parseJson(response.body)["length"], 100000);
  EXPECT_FALSE(target.lastRequest().hasHeader("Expect"));
}

TEST(SendRequest, FailuresOfTheClientAreHttpErrors) {
  HttpRequest refused;
  // Without a connection there is no status to return, so the failure has to arrive as an
  // exception.
  refused.url = testing::refusingUrl() + "/x";
  EXPECT_THROW(sendRequest(refused), HttpError);

  FakeTarget target;
  target.setBehaviour(testing::Behaviour::Slow, std::chrono::seconds(60));
  HttpRequest slow;
  slow.url = target.baseUrl() + "/x";
  // The client waits one second against a delay of 60, so the time-out ends this request long
  // before an answer could.
  slow.readTimeout = std::chrono::seconds(1);
  try {
    sendRequest(slow);
    // Reached only when sendRequest returns normally. The try block is used in place of
    // EXPECT_THROW because the message is checked as well.
    ADD_FAILURE() << "no time-out";
  } catch (const HttpError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Timeout"));
  }
  HttpRequest other;
  // A URL with the file scheme has to raise HttpError instead of giving the content of a local
  // file.
  other.url = "file:///etc/passwd";
  EXPECT_THROW(sendRequest(other), HttpError);

  // The slow behaviour stays set on the server, so it is taken back before the size limit is
  // tested.
  target.setBehaviour(testing::Behaviour::Normal);
  target.script(testing::ScriptedAnswer{200, std::string(5000, 'x'), "text/plain"});
  HttpRequest small;
  small.url = target.baseUrl() + "/x";
  // The body of 5000 bytes exceeds this limit; the message names the limit of 1000, not the size
  // of the body.
  small.maxBytes = 1000;
  try {
    sendRequest(small);
    ADD_FAILURE() << "no limit";
  } catch (const HttpError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("larger than 1000 bytes"));
  }
}

}  // namespace
}  // namespace osm_data
