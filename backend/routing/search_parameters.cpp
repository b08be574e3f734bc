/*
 * Supplies default search parameters by value-initialising a RoutingSearchParameters.
 */
#include "routing/search_parameters.h"

namespace routing {

RoutingSearchParameters DefaultRoutingSearchParameters() { return RoutingSearchParameters{}; }

}  // namespace routing
