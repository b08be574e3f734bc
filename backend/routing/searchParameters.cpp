#include "routing/searchParameters.h"

namespace routing {

RoutingSearchParameters DefaultRoutingSearchParameters() { return RoutingSearchParameters{}; }

}  // namespace routing
