/*
 * Runs the client against an HTTP server inside the test process, so status codes, timeouts and
 * redirects come over a real connection. A test queues replies per path in a Stub, awaits an
 * operation on its own thread while the server answers on others, and then checks the result and,
 * where it matters, the requests recorded. failure() turns an exception into a value so that its
 * status and message can be compared. The limits from quick() are short, and some expected texts
 * and pauses depend on them.
 */
#include "app/backend/backend_remote.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <thread>

#include "app/base/async_testing.h"
#include "app/base/json_text.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::await;

struct Recorded {
  std::string path;
  std::string body;
  std::string apiKey;  // "-" when the header is absent
};

// A remote server on 127.0.0.1 (port 0) whose answers the test sets per path;
// it records every request.
class Stub {
 public:
  // The tests fill this by position, as in {307, "", "text/plain", 0ms, target}: a new field
  // belongs at the end.
  struct Reply {
    int status = 200;
    std::string body;
    std::string type = "application/json";
    std::chrono::milliseconds pause{0};
    std::string location = "";  // a redirect's target
  };
  Stub() {
    server_.Post(R"(/v1/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      Reply reply;
      {
        // Handlers run on the server's threads while the test calls answer() and requests(). The
        // lock ends before the pause, so a slow reply does not block them.
        std::lock_guard lock(mutex_);
        requests_.push_back(
            {req.path, req.body, req.has_header("X-API-Key") ? req.get_header_value("X-API-Key") : "-"});
        // A path with no replies gets an empty queue here and falls to the 404, whose text is the
        // one the client reads as an outdated server.
        auto& queue = replies_[req.matches[1]];
        if (queue.empty()) {
          reply = {404, R"({"detail": "Not Found"})"};
        } else {
          reply = queue.front();
          // With the replies A, B and C, requests get A, B, C, C, C.
          if (queue.size() > 1) queue.erase(queue.begin());  // the last one repeats
        }
      }
      if (reply.pause.count() > 0) std::this_thread::sleep_for(reply.pause);
      res.status = reply.status;
      if (!reply.location.empty()) res.set_header("Location", reply.location);
      res.set_content(reply.body, reply.type.c_str());
    });
    server_.set_keep_alive_max_count(1);  // one request per connection: stop() need not wait
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The port is bound before the thread starts, so url() is valid from here on. The wait below
    // keeps a short test from reaching stop() before the server runs, when stop() would have
    // nothing to end and join() would wait on.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~Stub() {
    server_.stop();
    thread_.join();
  }
  void answer(const std::string& path, std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(replies);
  }
  std::vector<Recorded> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, std::vector<Reply>> replies_;
  std::vector<Recorded> requests_;
};

// remoteCall must stay below the 1500 ms pause of the timeout check, and its 1000 ms are what the
// expected text "within 1 s" shows.
Timings quick() {
  Timings t;
  t.remoteCall = 1000ms;
  t.remoteSubmit = 1000ms;
  t.poll = 20ms;
  return t;
}

BackendPtr client(const std::string& url, const std::string& key = "") {
  BackendSettings s;
  s.remote = true;
  s.url = url;
  s.apiKey = key;
  return createBackend(s, quick());
}

// Status 0 stands for success, which the cancel checks rely on. Exceptions of other types pass
// through and fail the test.
template <class T>
BackendException failure(const Task<T>& task) {
  try {
    await(task);
  } catch (const BackendException& e) {
    return e;
  }
  return BackendException(0, "no failure");
}

TEST(RemoteBackend, SolvesByPolling) {
  Stub stub;
  stub.answer("scenario", {{200, R"({"id": "j1", "status": "waiting", "message": "Problem is waiting in queue"})"}});
  stub.answer("results", {{200, R"({"id": "j1", "status": "waiting"})"},
                          {200, R"({"id": "j1", "status": "running"})"},
                          {200, R"({"id": "j1", "status": "running"})"},
                          {200, R"({"id": "j1", "status": "solution", "solution": {"status": "solution"}})"}});
  auto b = client(stub.url(), "secret");  // loopback: the key may go over http
  await(b->start());
  std::vector<std::string> seen;
  const ProblemAnswer a =
      await(b->solveScenario(JsonObject(), "p", [&](const ProblemAnswer& s) { seen.push_back(s.status); }));
  EXPECT_EQ(a.status, "solution");
  EXPECT_TRUE(a.solution);
  EXPECT_EQ(seen, (std::vector<std::string>{"waiting", "running", "solution"}));  // one call per change
  const auto requests = stub.requests();
  // One submission and four polls. The "waiting" in seen comes from the first poll, not from the
  // submission's answer.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].path, "/v1/scenario");  // the base got its "/"
  EXPECT_EQ(requests[0].body, R"({"scenario":{},"problem":"p"})");
  EXPECT_EQ(requests[1].body, R"({"id":"j1"})");
  for (const auto& r : requests) EXPECT_EQ(r.apiKey, "secret");
  await(b->close());
}

TEST(RemoteBackend, FailedAnswers) {
  Stub stub;
  stub.answer("coveringRadius", {{401, R"({"detail": "key refused"})"}});
  stub.answer("convert", {{422, R"({"detail": [{"loc": ["body"], "msg": "field required"}]})"}});
  stub.answer("reverse", {{200, "<html><body>proxy</body></html>", "text/html"}});
  // Answers after 1500 ms, past the 1000 ms limit, so the route call ends in 504 although the
  // reply is valid.
  stub.answer("routing", {{200, R"({"route": [[1, 2], [3, 4.5]]})", "application/json", 1500ms}});
  stub.answer("coordinates", {{200, R"({"hits": [[{"coordinates": [5, 6], "name": "X"}]]})"}});
  auto b = client(stub.url());
  const std::string base = stub.url() + "/";

  BackendException e = failure(b->coveringRadius(JsonObject(), "scp"));
  EXPECT_EQ(e.httpStatus(), 401);
  EXPECT_EQ(e.message(), "key refused");
  EXPECT_FALSE(e.outdated());
  e = failure(b->convert("a.tspx", "x"));
  EXPECT_EQ(e.httpStatus(), 422);
  EXPECT_EQ(e.message(), "[{loc: [body], msg: field required}]");
  // Cancel does not read the answer: no failure for an error status, an empty
  // body or a page.
  for (const Stub::Reply& reply : {Stub::Reply{404, R"({"detail": "Not Found"})"}, Stub::Reply{204, "", "text/plain"},
                                   Stub::Reply{200, "<html><body>cancelled</body></html>", "text/html"}}) {
    stub.answer("cancel", {reply});
    e = failure(b->cancel("x"));
    EXPECT_EQ(e.httpStatus(), 0) << reply.status << " " << e.message();
  }
  e = failure(b->route({{1, 2}, {3, 4}}, "car"));
  EXPECT_EQ(e.httpStatus(), 504);
  EXPECT_EQ(e.message(), "no answer of the server " + base + " within 1 s");
  // The server did answer with 200, so the exception carries 200 and only the text tells of the
  // failure.
  e = failure(b->reverse({1, 2}));
  EXPECT_EQ(e.httpStatus(), 200);
  EXPECT_EQ(e.message(), "server " + base + ": no JSON answer (200)");
  // A path the server lacks: an outdated server.
  stub.answer("coveringRadius", {{404, R"({"detail": "Not Found"})"}});
  e = failure(b->coveringRadius(JsonObject(), "scp"));
  EXPECT_EQ(e.httpStatus(), 404);
  EXPECT_TRUE(e.outdated());
  const auto hits = await(b->geocode("X", std::nullopt));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].position, (GeoPoint{5, 6}));
  for (const auto& r : stub.requests()) EXPECT_EQ(r.apiKey, "-");  // no key, no header
}

TEST(RemoteBackend, AnAnswerBeyondTheLimitFailsInsteadOfFillingTheMemory) {
  Stub stub;
  const std::string name(3000, 'n');
  stub.answer("coordinates", {{200, R"({"hits": [[{"coordinates": [5, 6], "name": ")" + name + R"("}]]})"},
                              {200, R"({"hits": [[{"coordinates": [5, 6], "name": "short"}]]})"}});
  // Built directly because client() has no parameter for the size limit. The 3000-character name
  // alone exceeds the 1000 bytes; the second reply is far below.
  RemoteBackend b(QUrl(QString::fromStdString(stub.url() + "/")), "", quick(), 1000);
  const BackendException e = failure(b.geocode("X", std::nullopt));
  EXPECT_EQ(e.httpStatus(), 502);
  EXPECT_EQ(e.message(), "server " + stub.url() + "/: the answer is larger than 1000 bytes");
  const auto hits = await(b.geocode("X", std::nullopt));  // a shorter one is read
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].label(), "short");
}

TEST(RemoteBackend, APollThatIsNoJobStatusFails) {
  Stub stub;
  stub.answer("scenario", {{200, R"({"id": "j1", "status": "waiting"})"}});
  stub.answer("results", {{200, R"({"id": "j1", "status": "running"})"}, {401, R"({"detail": "key expired"})"}});
  auto b = client(stub.url(), "k");
  int calls = 0;
  // The first poll calls onStatus once; the second has no status member, so it throws before
  // onStatus and the count stays at 1.
  const BackendException e = failure(b->solveScenario(JsonObject(), "p", [&](const ProblemAnswer&) { ++calls; }));
  EXPECT_EQ(e.httpStatus(), 401);
  EXPECT_EQ(e.message(), "key expired");
  EXPECT_EQ(calls, 1);
}

TEST(RemoteBackend, TheKeyStaysSafeAndMessagesHideUserInfo) {
  // Plain http to another host with a key: refused before anything is sent.
  BackendException e = failure(client("http://backend.example.invalid/v1/", "k")->geocode("x", std::nullopt));
  // A name under .invalid does not resolve, so a request that was sent would give 503; 400 shows
  // that the key check came first.
  EXPECT_EQ(e.httpStatus(), 400);
  EXPECT_NE(e.message().find("https"), std::string::npos);
  // Nothing listens on this port: not available, and the password is not shown.
  Stub stub;
  const std::string dead = "http://user:pw@127.0.0.1:1/v1/";
  e = failure(client(dead)->geocode("x", std::nullopt));
  EXPECT_EQ(e.httpStatus(), 503);
  EXPECT_TRUE(e.message().starts_with("server http://127.0.0.1:1/v1/ not available: ")) << e.message();
  EXPECT_EQ(e.message().find("pw"), std::string::npos);
}

TEST(RemoteBackend, RedirectsStayOnTheSameOrigin) {
  // Each stub binds a free port of its own, which makes them two origins on one host.
  Stub stub, other;
  // To another path of the same server: followed, with the key.
  stub.answer("coordinates", {{307, "", "text/plain", 0ms, stub.url() + "/moved"}});
  stub.answer("moved", {{200, R"({"hits": [[{"coordinates": [5, 6]}]]})"}});
  auto b = client(stub.url(), "k");
  EXPECT_EQ(await(b->geocode("x", std::nullopt)).size(), 1u);
  auto requests = stub.requests();
  // Both hops reach the same stub. It handles only POST, so the second also shows that the
  // redirect kept the method.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].path, "/v1/moved");
  EXPECT_EQ(requests[1].apiKey, "k");

  // To another server (another port of this computer is another origin): not
  // followed, so the key stays with the server it was meant for.
  other.answer("routing", {{200, R"({"route": [[1, 2], [3, 4]]})"}});
  stub.answer("routing", {{307, "", "text/plain", 0ms, other.url() + "/routing"}});
  const BackendException e = failure(b->route({{1, 2}, {3, 4}}, "car"));
  EXPECT_EQ(e.httpStatus(), 307);
  EXPECT_EQ(e.message(), "server " + stub.url() + "/ redirects to another server: " + other.url() + "/routing");
  // The second server holds a valid route, so a followed redirect would have succeeded; that it
  // saw no request shows the key never reached it.
  EXPECT_TRUE(other.requests().empty());
}

}  // namespace
}  // namespace app
