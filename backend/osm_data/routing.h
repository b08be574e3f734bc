#pragma once
// The road route through a sequence of points, from the configured route service
// (openrouteservice or OSRM). Long sequences go in steps that share one point
// with the step before, each of at most maxNodesInRoute points (the services'
// waypoint limit). When openrouteservice finds no route between two points of a
// step (its error 2009), one of them is moved to a reachable place nearby and the
// step is sent again. openrouteservice routes are thinned (Ramer-Douglas-Peucker)
// except for walking and wheelchairs.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "osm_data/logging.h"
#include "osm_data/scheduler.h"
#include "osm_data/tools.h"

namespace osm_data {

inline constexpr int ORS_ROUTE_NOT_FOUND = 2009;
inline constexpr std::array<double, 4> SHIFT_RADII{10, 20, 35, 50};  // metres, nearest first
inline constexpr int SHIFT_DIRECTIONS = 8;

struct LatLon {
  double lat = 0;
  double lon = 0;
};

// The places to try for a point that cannot be reached from its partner: for each
// radius in turn, `directions` points around it, starting towards the partner and
// alternating left and right (0, +1, -1, +2, -2, ... steps of 360°/directions).
// Produced one at a time; the earth is taken as flat around the point.
class ShiftCandidates {
 public:
  ShiftCandidates(double lat, double lon, double towardsLat, double towardsLon,
                  std::vector<double> radii = {SHIFT_RADII.begin(), SHIFT_RADII.end()},
                  int directions = SHIFT_DIRECTIONS);
  std::optional<LatLon> next();
  std::size_t size() const { return radii_.size() * order_.size(); }

 private:
  double lat_, lon_, mPerDegLat_, mPerDegLon_, start_, step_;
  std::vector<double> radii_;
  std::vector<int> order_;
  std::size_t produced_ = 0;
};

ShiftCandidates shiftCandidates(double lat, double lon, double towardsLat, double towardsLon,
                                std::vector<double> radii = {SHIFT_RADII.begin(), SHIFT_RADII.end()},
                                int directions = SHIFT_DIRECTIONS);

namespace detail {
// The two positions (0-based, within the request) between which openrouteservice
// found no route, read from its error 2009; (0, 1) for a request of two points
// when the message names no usable pair; none otherwise.
std::optional<std::pair<std::int64_t, std::int64_t>> unroutablePair(const std::string& serverTyp,
                                                                    const base::Json& data, std::int64_t nrOfCoords);
// Ramer-Douglas-Peucker on [lat, lon] points taken as plane coordinates (the
// distance to the chord measured to the segment); the points kept are the input's.
base::Json simplify(const base::Json& points, double tolerance);
}  // namespace detail

class Routing {
 public:
  // coords: [lat, lon] pairs in degrees; conf: the configuration (null or empty:
  // the dump file). Throws OsmException for wrong points.
  explicit Routing(const base::Json& coords, std::shared_ptr<base::Json> conf = nullptr);

  // travelmode: "car", "bike", "foot" or "wheelchair"; details: "simplified" asks
  // for the simplified geometry, anything else for the full one. (200, "OK") or
  // (200, "OK - unreachable points shifted"); OsmException on every failure.
  LoadResult loadRoute(const base::Json& travelmode = "car", const base::Json& details = "simplified");

  // The route as [lat, lon] pairs (thinned for openrouteservice routes, see above).
  base::Json getRoute() const;
  base::Json route() const { return getRoute(); }
  // The moved points in ascending index order: {index, coordinates, shiftedTo}.
  base::Json getShifted() const;
  base::Json shifted() const { return getShifted(); }

 private:
  base::Json payload_(const base::Json& coords, const base::Json& details) const;
  std::string errorMessage_(const std::string& serverTyp, const base::Json& data) const;
  OpenUrlResult requestRoute_(std::size_t first, std::size_t last, const base::Json& details);
  bool routable_(const base::Json& a, const base::Json& b, const base::Json& details);
  bool shiftPoint_(std::size_t i, std::size_t j, const base::Json& details);

  std::shared_ptr<base::Json> config_;
  Logging log_;
  std::unique_ptr<Scheduler> osmScheduler_;
  std::int64_t maxNodesInRoute_ = 50;
  base::Json coordinates_;  // [lon, lat]
  std::size_t nrOfNodes_ = 0;
  bool isOrs_ = false;
  base::Json travelmode_ = "car";
  base::Json route_ = base::Json::array();
  std::map<std::size_t, base::Json> shifted_;  // index -> [lat, lon] before the move
};

}  // namespace osm_data
