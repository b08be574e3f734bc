#pragma once
// The data state of the openrouteservice matrix servers per travel mode: the
// build dates of their routing graphs and the latest date of their OpenStreetMap
// data, as their status addresses report them. Asked at most once per
// VERSION_CHECK_INTERVAL per travel mode; when no server tells, the last known
// state stays in use. Cache keys carry the graph dates, so that matrices of old
// road data are no longer found after an update.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "osm_data/httpClient.h"

namespace carvantaCore {

using HttpHeaders = osm_data::HttpFields;

inline constexpr double VERSION_CHECK_INTERVAL = 3600;  // seconds

// The openrouteservice profile whose state counts for a travel mode.
inline const std::vector<std::pair<std::string, std::string>> ORS_PROFILES = {
    {"car", "driving-car"}, {"foot", "foot-walking"}, {"wheelchair", "wheelchair"}};

struct DataState {
  std::string graphDate;               // the distinct graph build dates, sorted, joined with ","
  std::optional<std::string> osmDate;  // the latest OSM data date, if any server told one
  bool operator==(const DataState&) const = default;
};

// The status address of a matrix address: trailing "/" removed, cut before the
// last "/matrix" (kept whole without one), "/status" appended.
std::string statusAddress(const std::string& matrixUrl);

// The body of the answer to a GET of url, whatever its HTTP status: 2 s to connect,
// 5 s of read time-out, at most 16 MiB. `proxies` as osm_data::HttpRequest reads
// them (a URL scheme such as "http", or "all" -> proxy address); where they name
// none for url (also when empty or null), libcurl's own proxy handling (the proxy
// variables of the environment) applies. Throws osm_data::HttpError when no
// complete answer arrives.
std::string sendStatusRequest(const std::string& url, const HttpHeaders& headers, const base::Json& proxies);

class DataVersion {
 public:
  // The body of a GET answer, or an exception when none came.
  using Getter =
      std::function<std::string(const std::string& url, const HttpHeaders& headers, const base::Json& proxies)>;

  struct Options {
    std::function<base::Json()> readConf;  // the web-service configuration; may throw
    Getter get;                            // empty: sendStatusRequest
    std::function<double()> clock;         // seconds since 1970; empty: the system clock
  };

  explicit DataVersion(Options options);

  // The data state for the travel mode, or none. Never fails for a server that does not answer.
  std::optional<DataState> dataVersion(const std::string& travelmode);

 private:
  std::optional<DataState> loadVersion(const std::string& travelmode) const;

  Options options_;
  std::mutex versionLock_;
  // travel mode -> (time of the next check, state)
  std::map<std::string, std::pair<double, std::optional<DataState>>> versions_;
};

}  // namespace carvantaCore
