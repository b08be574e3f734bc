#pragma once
// The HTTP layer of the web-service client. A caller hands over a mode
// ("matrix", "routing", "geoCoords", "geoSearch", "geoReverse") and its data in
// neutral form; the scheduler chooses a server of the configured list (the main
// server while it is known to work, else a random substitute), builds the request
// of that server's type (openrouteservice, OSRM, Photon, Nominatim), sends it and
// retries failed tries on substitutes up to maxUrlTries. The first answer that
// arrives as JSON is returned with the server's type, whatever its status.
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "base/json.h"
#include "osm_data/logging.h"

namespace osm_data {

// The address of the product's web site, sent as Referer.
inline constexpr const char* REFERER = "https://carvanta.studio";
// URLs longer than this are refused before they are sent (the query of the
// parameters is not counted).
inline constexpr std::size_t MAX_URL_LENGTH = 1900;

struct Timeouts {
  std::chrono::milliseconds connect{3000};  // requests
  std::chrono::milliseconds read{120000};
  std::chrono::milliseconds checkConnect{1000};  // the start-up check of a main server
  std::chrono::milliseconds checkRead{120000};
};

struct OpenUrlResult {
  std::string serverType;  // "ors", "osrm", "photon" or "nominatim"
  int status = 0;          // HTTP status of the answer
  base::Json answer;       // the decoded body
};

struct OpenUrlArgs {
  base::Json payload = base::Json::object();  // tables and routes
  base::Json params = base::Json::object();   // look-ups
  std::string mode = "matrix";
};

class Scheduler {
 public:
  // config: the web-service configuration, shared (the scheduler clears its
  // isMainServer flags when it takes substitutes); log: the request log writer
  // (copied). Throws OsmException for a missing configuration or writer.
  Scheduler(std::shared_ptr<base::Json> config, const Logging* log, Timeouts timeouts = {});

  // Sends the request of the mode; throws OsmException (500) after maxUrlTries
  // failed tries: "Something went wrong while getting OSM data: <kind> for server <url>".
  OpenUrlResult openUrl(const OpenUrlArgs& args);

  // The start-up check of the first server of a list ("matrix", "routing",
  // "geocoding"): true when it answers a fixed test request with status 200.
  // Throws OsmException when the list has no server or its first one no url.
  bool checkServer(const std::string& mode = "matrix");

 private:
  struct Built;
  std::pair<int, base::Json> openUrl_(const std::string& url, const base::Json& payload, const base::Json& params,
                                      const std::string& apiKey, std::chrono::milliseconds timeOutConnect,
                                      std::chrono::milliseconds timeOutRead);
  const base::Json& getServerSubstitute_(const std::string& listKey);
  const base::Json& serverList(const std::string& listKey) const;
  Built build(const std::string& mode, const base::Json& server, const OpenUrlArgs& args) const;
  std::int64_t maxUrlTries_() const;

  std::shared_ptr<base::Json> conf_;
  Logging log_;
  Timeouts timeouts_;
  std::mt19937_64 random_;
};

// The list key of a mode: "geocoding" for the modes that begin with "geo", else the mode.
std::string listKeyOf(const std::string& mode);

// The path text of OSRM requests: "lon,lat;lon,lat" with the values in their text form.
std::string pathText(const base::Json& pairs);

}  // namespace osm_data
