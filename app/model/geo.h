#pragma once
// Geodesic distances on the WGS-84 ellipsoid by Vincenty's inverse formula,
// shared by the state's search bias, its address look-ups and the generator.

#include <optional>

#include "app/model/geo_point.h"

namespace app {

// The distance in metres; none when the iteration does not settle (nearly
// antipodal points) or the result is not finite. Equal points give 0.
std::optional<double> vincentyMetres(GeoPoint a, GeoPoint b);

// The distance rounded to whole kilometres / whole metres (halves away from
// zero); 0 for equal points and for a distance Vincenty cannot give.
long long wholeKilometres(GeoPoint a, GeoPoint b);
long long wholeMetres(GeoPoint a, GeoPoint b);

}  // namespace app
