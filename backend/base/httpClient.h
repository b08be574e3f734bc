#pragma once
// One HTTP request through libcurl: a new connection per request, a connect
// time-out and a read time-out (no data for that long ends the request), http
// and https only, and proxies only as the caller names them.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace base {

inline constexpr std::size_t kMaxAnswerBytes = 512u * 1024 * 1024;

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";         // "GET" or "POST"
  std::string url;                    // the query below is appended to it
  HttpFields query{};                 // form-encoded ("a b" -> a+b)
  std::optional<std::string> body{};  // sent as it is (POST)
  HttpFields headers{};
  // Scheme ("http", "https"), "scheme://host" or "all" -> proxy address, and
  // "no" -> hosts without proxy. Anything else (also null): no proxy at all.
  Json proxies = nullptr;
  // True: where `proxies` names no proxy for the address, libcurl's own proxy
  // handling (the proxy variables of the environment) instead of none.
  bool environmentProxies = false;
  std::chrono::milliseconds connectTimeout{3000};
  std::chrono::milliseconds readTimeout{120000};  // whole seconds; at least 1 s
  std::size_t maxBytes = kMaxAnswerBytes;         // a longer answer is an HttpError
  // False: a redirect answer is returned as it is, not followed.
  bool followRedirects = true;
};

struct HttpResponse {
  int status = 0;
  std::string body;
};

// A failure of the HTTP client itself (no connection, a time-out, a refused
// redirect, an answer larger than the limit); its text is libcurl's.
class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sends the request and returns the answer of whatever status.
HttpResponse sendRequest(const HttpRequest& request);

// The query text of the fields: key=value joined by "&", form-encoded.
std::string formEncode(const HttpFields& fields);

// The full address of a request: url, then "?" (or "&" when url has a query) and
// the encoded query, when there is one.
std::string withQuery(const std::string& url, const HttpFields& query);

}  // namespace base
