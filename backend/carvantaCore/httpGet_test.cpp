/*
 * Runs httpGet against a real HTTP server on the loopback address, which serves as the target in
 * some tests and as the proxy in another. The server answers on its own threads while the test
 * sets answers and reads the records, so both sides take the same mutex.
 */
#include "carvantaCore/httpGet.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace carvantaCore {
namespace {

// An HTTP server on 127.0.0.1 that answers every GET with the status and body set
// for it and records the requests.
class FakeServer {
 public:
  FakeServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      paths_.push_back(req.target);
      authorization_.push_back(req.get_header_value("Authorization"));
      res.status = status_;
      res.set_content(body_, "application/json");
    });
    // Binding comes before the thread starts, so the port is known and url() works as soon as the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeServer() {
    // Makes listen_after_bind return; without it the join would never end.
    server_.stop();
    thread_.join();
  }
  void answer(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<std::string> paths() {
    std::lock_guard lock(mutex_);
    return paths_;
  }
  std::vector<std::string> authorization() {
    std::lock_guard lock(mutex_);
    return authorization_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  int status_ = 200;
  std::string body_ = "{}";
  std::vector<std::string> paths_, authorization_;
};

TEST(HttpGet, GivesTheBodyWhateverTheStatusAndSendsTheHeaders) {
  FakeServer server;
  server.answer(200, "{\"profiles\":{}}");
  EXPECT_EQ(httpGet(server.url("/ors/v2/status"), {{"Authorization", "key-1"}}, nullptr), "{\"profiles\":{}}");
  server.answer(503, "busy");
  EXPECT_EQ(httpGet(server.url("/x"), {}, base::Json::object()), "busy");
  EXPECT_EQ(server.paths(), (std::vector<std::string>{"/ors/v2/status", "/x"}));
  // The second request sent no such header, which is recorded as an empty text.
  EXPECT_EQ(server.authorization(), (std::vector<std::string>{"key-1", ""}));
}

TEST(HttpGet, SendsTheRequestThroughTheProxyOfItsScheme) {
  FakeServer proxy;
  proxy.answer(200, "via proxy");
  // The https entry points elsewhere, so the answer arrives only if the proxy is chosen by the
  // URL's scheme.
  base::Json proxies = {{"http", proxy.url("")}, {"https", "http://127.0.0.1:9"}};
  EXPECT_EQ(httpGet("http://status.test/ors/v2/status", {}, proxies), "via proxy");
  // A proxy receives the full address as the request target, and the client need not resolve the
  // host name itself.
  EXPECT_EQ(proxy.paths(), (std::vector<std::string>{"http://status.test/ors/v2/status"}));
}

TEST(HttpGet, FailsWithoutAnAnswerOrWithATooLongOne) {
  int port = 0;
  {
    FakeServer gone;  // a port that nobody listens on any more
    port = std::stoi(gone.url("").substr(17));
  }
  EXPECT_THROW(httpGet("http://127.0.0.1:" + std::to_string(port) + "/status", {}, nullptr), std::runtime_error);

  FakeServer server;
  server.answer(200, std::string(5000, 'x'));
  HttpGetOptions small;
  // The body of 5000 bytes exceeds this limit, so collect stops the transfer and no shortened body
  // is returned.
  small.maxBytes = 1000;
  EXPECT_THROW(httpGet(server.url("/status"), {}, nullptr, small), std::runtime_error);
  // Only http and https are allowed, so libcurl refuses this scheme.
  EXPECT_THROW(httpGet("file:///etc/passwd", {}, nullptr), std::runtime_error);
}

}  // namespace
}  // namespace carvantaCore
