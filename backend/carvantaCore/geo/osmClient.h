#pragma once
// What the map-data services need of the web-service client: distance and
// duration tables, routes, geocoding, and the configuration that the host wrote at
// its start. The client implements this interface; until a process is given one,
// unavailableOsmClient() stands in and refuses every call, so a matrix, route or
// geocoding request that needs the web services fails with a clear error instead
// of an invented answer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/json.h"

namespace carvantaCore {

// A failure of the web-service client; its status is HTTP-like (500 unless the
// client names another, such as 400 for a wrong travel mode or the status of a
// refused server answer).
class OsmClientError : public base::StatusError {
 public:
  explicit OsmClientError(const std::string& message, int statusCode = 500) : base::StatusError(message, statusCode) {}
  int statusCode() const noexcept { return httpStatus(); }
};

// The pair (status, text) that a load returns; (200, "OK") when it is complete.
struct LoadStatus {
  int status = 200;
  std::string message = "OK";
};

// A loaded table between points: one row per source, one entry per destination.
struct MatrixTable {
  LoadStatus load;
  base::Json distanceMatrix = base::Json::array();  // metres
  base::Json timeMatrix = base::Json::array();      // seconds
  std::string matrixStatus = "exact";               // "exact", or "unexact" when entries were filled
  base::Json fillFactors;                           // null, or {detourFactor, timeFactor, nrOfFilledValues}
};

// A loaded route: the road geometry through all points and the moved points.
struct RouteResult {
  LoadStatus load;
  base::Json route = base::Json::array();    // [[lat, lon], ...]
  base::Json shifted = base::Json::array();  // [{"index", "coordinates", "shiftedTo"}, ...]
};

// The outcome of one geocoder operation (hit records are passed on unchanged).
struct GeoResult {
  LoadStatus load;
  base::Json coordinates = base::Json::array();  // loadCoordinates: per address [lat, lon] of the first hit or null
  base::Json hits = base::Json::array();         // loadCoordinates: per address its list of hit records
  base::Json results = base::Json::array();      // search, reverse: the list of hit records
};

// One geocoder, created per request. Every operation throws OsmClientError when it fails.
class Geocoder {
 public:
  virtual ~Geocoder() = default;
  virtual GeoResult loadCoordinates(const base::Json& addresses, std::int64_t limit, const base::Json& countrycodes,
                                    const base::Json& near) = 0;
  virtual GeoResult search(const base::Json& address) = 0;
  virtual GeoResult reverse(const base::Json& coordinates) = 0;
};

class OsmClient {
 public:
  virtual ~OsmClient() = default;

  // The table between `coordinates` ([lat, lon] each) for these rows and columns
  // (indices into coordinates), loaded for the travel mode.
  virtual MatrixTable loadMatrix(const base::Json& coordinates, const std::vector<std::int64_t>& sources,
                                 const std::vector<std::int64_t>& destinations, const std::string& travelmode) = 0;

  // The route through the points in their order. travelmode and details are passed
  // as the request gave them (null included); the client checks them.
  virtual RouteResult loadRoute(const base::Json& coordinates, const base::Json& travelmode,
                                const base::Json& details) = 0;

  // A new geocoder; throws OsmClientError when the configuration cannot be read.
  virtual std::unique_ptr<Geocoder> makeGeocoder() = 0;

  // The web-service configuration that the host wrote at its start (read anew at
  // every call); throws OsmClientError with status 500 when it cannot be read.
  virtual base::Json readConf() = 0;
};

inline constexpr const char* kNoWebServices = "web services are not available";
inline constexpr int kNoWebServicesStatus = 503;

// The client of a process that has no web services: every call throws
// OsmClientError(kNoWebServices, kNoWebServicesStatus).
std::shared_ptr<OsmClient> unavailableOsmClient();

}  // namespace carvantaCore
