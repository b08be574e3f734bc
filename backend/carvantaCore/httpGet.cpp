/*
 * Fetches a URL with libcurl and returns the body, throwing when the transfer does not complete.
 * collect gathers the data in a Body up to its limit, and proxyFor picks the proxy that is set
 * before the transfer starts. An HTTP error status is not a failure here, so a 503 still gives its
 * body.
 */
#include "carvantaCore/httpGet.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace carvantaCore {

namespace {

struct Body {
  std::string text;
  std::size_t maxBytes = 0;
};

// libcurl treats a count other than the one it offered as a write error. The check comes before
// the append, so with maxBytes 1000 a body of 1000 bytes passes and one of 1001 fails.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  std::size_t n = size * count;
  if (body->text.size() + n > body->maxBytes) return 0;  // ends the transfer with an error
  body->text.append(data, n);
  return n;
}

std::string proxyFor(const std::string& url, const base::Json& proxies) {
  if (!proxies.is_object() || proxies.empty()) return {};
  std::string scheme = url.substr(0, url.find("://"));
  for (const char* name : {scheme.c_str(), "all"}) {
    auto it = proxies.find(name);
    if (it != proxies.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
  }
  return {};
}

}  // namespace

std::string httpGet(const std::string& url, const HttpHeaders& headers, const base::Json& proxies,
                    const HttpGetOptions& options) {
  static std::once_flag initOnce;
  std::call_once(initOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw std::runtime_error("cannot start an HTTP request");
  struct curl_slist* list = nullptr;
  for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(list, curl_slist_free_all);

  Body body;
  body.maxBytes = options.maxBytes;
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for timeouts, which does not work well with several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectTimeout.count()));
  // Together with the next option: less than 1 byte per second for readTimeout ends the transfer,
  // while a slow but steady answer may take longer in total.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.readTimeout.count()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  std::string proxy = proxyFor(url, proxies);
  if (!proxy.empty()) curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());

  CURLcode rc = curl_easy_perform(h);
  if (rc != CURLE_OK) throw std::runtime_error(std::string("HTTP request failed: ") + curl_easy_strerror(rc));
  return std::move(body.text);
}

}  // namespace carvantaCore
