#pragma once
// A plain HTTP GET for the status request of the data-version check.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace carvantaCore {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpGetOptions {
  std::chrono::seconds connectTimeout{2};
  std::chrono::seconds readTimeout{5};  // no byte for this long ends the request
  std::size_t maxBytes = 16 * 1024 * 1024;
};

// The body of the answer, whatever its HTTP status. `proxies` maps a URL scheme
// ("http", "https") or "all" to a proxy address; an empty or null mapping, or one
// without an entry for the scheme, leaves libcurl's own proxy handling (the proxy
// variables of the environment). Peers of https addresses are verified. Throws
// std::runtime_error when no complete answer arrives.
std::string httpGet(const std::string& url, const HttpHeaders& headers, const base::Json& proxies,
                    const HttpGetOptions& options = {});

}  // namespace carvantaCore
