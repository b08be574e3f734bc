#pragma once
// The geo request `routing`: the road geometry through the points in their
// order, from the route loader of the web-service client, and the points that the
// loader had to move to a reachable place nearby.
#include <string>

#include "base/json.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/geo/osmClient.h"

namespace carvantaCore {

class RouteHandler {
 public:
  // problemData: the validated route item (its dump). Raises CarvCoreException
  // "no coordinates available" for an empty point list; a failure of the loader
  // is recorded in the status instead.
  RouteHandler(const base::Json& problemData, Logger& logger, OsmClient& client);

  const base::Json& route() const { return route_; }      // [[lat, lon], ...], null after a failure
  const base::Json& shifted() const { return shifted_; }  // [{"index", "coordinates", "shiftedTo"}, ...]
  const std::string& status() const { return status_; }
  int httpStatus() const { return httpStatus_; }
  const std::string& message() const { return message_; }

 private:
  void getRoute(OsmClient& client);

  Logger& logger_;
  base::Json coordinates_;
  base::Json travelmode_;
  base::Json details_;
  base::Json route_;
  base::Json shifted_ = base::Json::array();
  int httpStatus_ = 200;
  std::string message_ = "ok";
  std::string status_ = "ok";
};

}  // namespace carvantaCore
