/*
 * Loads the route of one problem item within the constructor, so the accessors give the final
 * outcome once it returns. An OsmClientError or a load status other than 200 is kept as status
 * "error" with its message and code, and route_ stays null; an empty point list throws instead.
 */
#include "carvantaCore/geo/routeHandler.h"

#include "carvantaCore/common/exception.h"

namespace carvantaCore {

namespace {
constexpr const char* kModule = "route";
}

RouteHandler::RouteHandler(const base::Json& problemData, Logger& logger, OsmClient& client)
    : logger_(logger),
      coordinates_(problemData.value("coordinates", base::Json())),
      travelmode_(problemData.value("travelmode", base::Json("car"))),
      details_(problemData.value("details", base::Json("simplified"))) {
  // Both lines are logged before the load starts, so they appear even when getRoute throws.
  logger_.debug(kModule, "init");
  logger_.debug(kModule, "done");
  getRoute(client);
}

void RouteHandler::getRoute(OsmClient& client) {
  if (coordinates_.empty()) throw CarvCoreException("no coordinates available");
  try {
    RouteResult result = client.loadRoute(coordinates_, travelmode_, details_);
    httpStatus_ = result.load.status;
    message_ = result.load.message;
    if (result.load.status == 200) {
      route_ = std::move(result.route);
      // Keeps shifted_ an array even when the loader gives none.
      shifted_ = result.shifted.is_array() ? std::move(result.shifted) : base::Json::array();
      message_ = "route received";
    } else {
      status_ = "error";
    }
  } catch (const OsmClientError& e) {
    status_ = "error";
    message_ = e.what();
    logger_.error(kModule, message_);
    httpStatus_ = e.statusCode();
  }
}

}  // namespace carvantaCore
