/*
 * Turns the JSON lists of a request into typed vectors and throws at the first bad element, so a
 * caller gets either a complete vector or none. readPoints() gives the points, and their number is
 * the natural `count` for readIndices(), which bounds each index by it.
 */
#include "carvantaCore/geo/geoPoints.h"

#include <cmath>
#include <string>

#include "carvantaCore/common/exception.h"

namespace carvantaCore {

std::vector<LatLon> readPoints(const base::Json& coordinates) {
  if (!coordinates.is_array()) throw CarvCoreException("wrong coordinates - a list of [lat, lon] points expected");
  std::vector<LatLon> points;
  points.reserve(coordinates.size());
  for (std::size_t i = 0; i < coordinates.size(); ++i) {
    const base::Json& p = coordinates[i];
    // The order matters: the size is tested before p[0] and p[1] are touched.
    bool ok = p.is_array() && p.size() >= 2 && p[0].is_number() && p[1].is_number();
    // The zeros only keep get() away from values that are not numbers; ok is already false then,
    // so they never become a point.
    double lat = ok ? p[0].get<double>() : 0, lon = ok ? p[1].get<double>() : 0;
    // The limits themselves pass: -90 and 180 are accepted, 95 and -180.5 are not.
    ok = ok && std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
    if (!ok)
      throw CarvCoreException("wrong coordinate " + base::textOf(p) + " at index " + std::to_string(i) +
                              " - [lat, lon] in degrees expected");
    points.push_back({lat, lon});
  }
  return points;
}

std::vector<std::int64_t> readIndices(const base::Json& indices, std::size_t count, const char* what) {
  std::vector<std::int64_t> out;
  // Only null selects all points; an empty list is taken literally and gives no indices.
  if (indices.is_null()) {
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::int64_t>(i);
    return out;
  }
  if (!indices.is_array())
    throw CarvCoreException(std::string("wrong ") + what + " indices - a list of point indices expected");
  out.reserve(indices.size());
  for (const base::Json& v : indices) {
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number.
    bool ok = v.is_number_integer() && v.get<std::int64_t>() >= 0 &&
              static_cast<std::uint64_t>(v.get<std::int64_t>()) < count;
    // An unsigned value may exceed the signed range: 18446744073709551615 would read as -1 above,
    // so it is compared in its own type.
    if (v.is_number_unsigned()) ok = v.get<std::uint64_t>() < count;
    // With count 0 the upper bound count - 1 would wrap around, so the message then has another
    // ending.
    if (!ok)
      throw CarvCoreException(
          std::string("wrong ") + what + " index " + base::textOf(v) +
          (count == 0 ? std::string(" - there are no points") : " - 0 to " + std::to_string(count - 1) + " expected"));
    out.push_back(v.get<std::int64_t>());
  }
  return out;
}

}  // namespace carvantaCore
