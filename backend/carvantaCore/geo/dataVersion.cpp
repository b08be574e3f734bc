/*
 * Finds out how recent the road data of the configured matrix servers is and remembers the answer
 * per travel mode. dataVersion looks in the map first; once an entry has run out, loadVersion
 * reads the configuration, asks the status address of each suitable server and merges the dates.
 * Failures on the way end as "no state" instead of an exception, and dataVersion then falls back
 * on the state it had before. The map is used under versionLock_, which is not held during the
 * requests.
 */
#include "carvantaCore/geo/dataVersion.h"

#include <set>

#include "carvantaCore/geo/matrixCache.h"

namespace carvantaCore {

namespace {

std::optional<std::string> profileOf(const std::string& travelmode) {
  for (const auto& [mode, profile] : ORS_PROFILES)
    if (mode == travelmode) return profile;
  return std::nullopt;
}

// A missing member and one that is not a text both give the empty text, so callers need just one
// test.
std::string textMember(const base::Json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string sendStatusRequest(const std::string& url, const HttpHeaders& headers, const base::Json& proxies) {
  osm_data::HttpRequest request;
  request.url = url;
  request.headers = headers;
  request.proxies = proxies;
  request.environmentProxies = true;
  request.connectTimeout = std::chrono::seconds(2);
  request.readTimeout = std::chrono::seconds(5);
  request.maxBytes = 16u * 1024 * 1024;
  // The HTTP status is not looked at; an error page that is not JSON fails later in loadVersion,
  // which skips that server.
  return osm_data::sendRequest(request).body;
}

std::string statusAddress(const std::string& matrixUrl) {
  std::string url = matrixUrl;
  while (!url.empty() && url.back() == '/') url.pop_back();
  // The last "/matrix" counts, and what follows it goes too: "/v2/matrix/driving-car" becomes
  // "/v2/status".
  std::size_t cut = url.rfind("/matrix");
  if (cut != std::string::npos) url.resize(cut);
  return url + "/status";
}

DataVersion::DataVersion(Options options) : options_(std::move(options)) {
  if (!options_.get) options_.get = sendStatusRequest;
  if (!options_.clock) options_.clock = systemSeconds;
}

std::optional<DataState> DataVersion::dataVersion(const std::string& travelmode) {
  double now = options_.clock();
  // The outer optional tells whether an entry existed, the inner one whether it held a state. It
  // is a copy, as the lock is released before the servers are asked.
  std::optional<std::pair<double, std::optional<DataState>>> known;
  {
    std::lock_guard lock(versionLock_);
    auto it = versions_.find(travelmode);
    if (it != versions_.end()) {
      if (it->second.first > now) return it->second.second;
      known = it->second;
    }
  }
  std::optional<DataState> state = loadVersion(travelmode);
  std::lock_guard lock(versionLock_);
  if (!state && known) state = known->second;
  // A failed check is stored as well, so servers that are down are not asked again on each call.
  // The interval counts from before the requests: a check at 1000 holds until 4600.
  versions_[travelmode] = {now + VERSION_CHECK_INTERVAL, state};
  return state;
}

std::optional<DataState> DataVersion::loadVersion(const std::string& travelmode) const {
  std::optional<std::string> profile = profileOf(travelmode);
  base::Json conf;
  try {
    conf = options_.readConf ? options_.readConf() : base::Json();
  } catch (...) {
    return std::nullopt;
  }
  if (!conf.is_object()) return std::nullopt;
  base::Json servers = base::Json::array();
  if (auto s = conf.find("servers"); s != conf.end() && s->is_object()) {
    if (auto m = s->find("matrix"); m != s->end() && m->is_array()) servers = *m;
  }
  base::Json proxies = conf.value("proxies", base::Json());

  // Sets sort the dates and drop repeats, so the joined text does not depend on the order of the
  // servers.
  std::set<std::string> graphDates, osmDates;
  for (const base::Json& server : servers) {
    // Entries that are not mappings with a url are skipped like servers that do not answer.
    if (!profile || !server.is_object() || textMember(server, "type") != "ors") continue;
    std::string url = textMember(server, "url");
    if (url.empty()) continue;
    HttpHeaders headers;
    std::string apiKey = textMember(server, "api_key");
    if (!apiKey.empty()) headers.emplace_back("Authorization", apiKey);
    try {
      base::Json answer = base::parseJson(options_.get(statusAddress(url), headers, proxies));
      // profile is set here, since the loop skips servers without one; at() throws on a missing
      // member.
      const base::Json& member = answer.at("profiles").at(*profile);
      if (!member.is_object()) continue;
      std::string graphDate = textMember(member, "graph_build_date");
      std::string osmDate = textMember(member, "osm_date");
      if (!graphDate.empty()) graphDates.insert(graphDate);
      if (!osmDate.empty()) osmDates.insert(osmDate);
    } catch (...) {
      continue;  // no answer, no JSON, no entry for the profile: this server does not count
    }
  }
  if (graphDates.empty()) return std::nullopt;
  DataState state;
  for (const std::string& date : graphDates) state.graphDate += (state.graphDate.empty() ? "" : ",") + date;
  // The greatest text is the latest date as long as dates are written year first, as in
  // "2024-02-27".
  if (!osmDates.empty()) state.osmDate = *osmDates.rbegin();
  return state;
}

}  // namespace carvantaCore
