/*
 * Performs one blocking HTTP request per call through libcurl's easy interface. sendRequest joins
 * the address with its encoded query, picks a proxy from the request's map, sets up a fresh handle
 * and lets collect gather the body in memory up to a byte limit. An answer of whatever status is
 * returned; a failed transfer becomes an HttpError. Calls share nothing but libcurl's global
 * start, which runs once.
 */
#include "base/httpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace base {

namespace {

// What the write callback and sendRequest share. libcurl reports a refused write only as a general
// write error, so tooLarge records that the limit was the reason.
struct Collected {
  std::string text;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Collected*>(user);
  const std::size_t n = size * count;
  // Checked before the append, so text never exceeds maxBytes; a body of exactly that size passes.
  // libcurl hands over decoded data, so the limit counts unpacked bytes, not those sent.
  if (body->text.size() + n > body->maxBytes) {
    body->tooLarge = true;
    return 0;  // ends the transfer with an error
  }
  body->text.append(data, n);
  return n;
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string textMember(const Json& map, const std::string& key) {
  auto it = map.find(key);
  // A missing key and a value that is not a string both read as empty, which the callers take as
  // no entry.
  return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The proxy for url, as requests chooses it: "scheme://host", then "scheme", then "all".
std::string proxyFor(const std::string& url, const Json& proxies) {
  if (!proxies.is_object()) return {};
  const auto schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return {};
  const std::string scheme = lower(url.substr(0, schemeEnd));
  const auto hostStart = schemeEnd + 3;
  std::string host = url.substr(hostStart, url.find_first_of("/?#", hostStart) - hostStart);
  if (auto at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  // Only the address is lowered, not the keys of the map, so a key with capitals is not found. An
  // empty entry does not stop the search; the next key is tried.
  for (const std::string& key : {scheme + "://" + lower(host), scheme, std::string("all")}) {
    std::string proxy = textMember(proxies, key);
    if (!proxy.empty()) return proxy;
  }
  return {};
}

char hexDigit(unsigned v) { return "0123456789ABCDEF"[v & 0xF]; }

std::string formEscape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // Without the unsigned type, the shift below would go wrong for bytes from 0x80 on. Each byte
    // is escaped by itself: "é" in UTF-8 becomes %C3%A9.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hexDigit(c >> 4);
      out += hexDigit(c);
    }
  }
  return out;
}

}  // namespace

std::string formEncode(const HttpFields& fields) {
  std::string out;
  for (const auto& [key, value] : fields) {
    // Every field adds at least its "=", so out is empty only before the first one.
    if (!out.empty()) out += '&';
    out += formEscape(key) + "=" + formEscape(value);
  }
  return out;
}

std::string withQuery(const std::string& url, const HttpFields& query) {
  if (query.empty()) return url;
  return url + (url.find('?') == std::string::npos ? "?" : "&") + formEncode(query);
}

HttpResponse sendRequest(const HttpRequest& request) {
  static std::once_flag initOnce;
  // Global initialisation has to be done before the first handle and must not race between
  // threads.
  std::call_once(initOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw HttpError("cannot start an HTTP request");
  curl_slist* list = nullptr;
  for (const auto& [name, value] : request.headers) list = curl_slist_append(list, (name + ": " + value).c_str());
  list = curl_slist_append(list, "Expect:");  // no 100-continue round trip for larger bodies
  // libcurl keeps only the pointer to this list, so it has to live until the transfer is over.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, curl_slist_free_all);

  const std::string url = withQuery(request.url, request.query);
  // Rounded up to whole seconds: 1500 ms gives 2. At least 1, since a time of 0 would switch the
  // low-speed check off.
  const long readSeconds = std::max<long>(1, static_cast<long>((request.readTimeout.count() + 999) / 1000));
  Collected body;
  body.maxBytes = request.maxBytes;
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its time-outs, which is unsuitable in a process with
  // several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 30L);
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
  // Together with the next line: less than 1 byte per second for readSeconds ends the transfer. A
  // slow but steady answer may take as long as it needs.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, readSeconds);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  // Proxies only as configured: an empty proxy switches off libcurl's own use of
  // the proxy variables of the environment, unless the request asks for it.
  const std::string proxy = proxyFor(request.url, request.proxies);
  if (!proxy.empty() || !request.environmentProxies) curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
  const std::string noProxy = request.proxies.is_object() ? textMember(request.proxies, "no") : std::string();
  if (!noProxy.empty()) curl_easy_setopt(h, CURLOPT_NOPROXY, noProxy.c_str());
  if (request.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    const std::string& data = request.body ? *request.body : std::string();
    // The size has to be set before the body is copied; otherwise libcurl measures the text itself
    // and stops at the first NUL byte.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data.size()));
    curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, data.c_str());
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }

  const CURLcode rc = curl_easy_perform(h);
  if (rc != CURLE_OK) {
    if (body.tooLarge) throw HttpError("the answer is larger than " + std::to_string(request.maxBytes) + " bytes");
    throw HttpError(curl_easy_strerror(rc));
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return HttpResponse{static_cast<int>(status), std::move(body.text)};
}

}  // namespace base
