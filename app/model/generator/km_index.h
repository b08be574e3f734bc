#pragma once
// A search index over positions for the generator's whole-kilometre distances. It
// finds the points that may lie within a distance of a position and the nearest
// ones while computing the caller's exact distance only for the points near
// enough to matter, so that searches over thousands of cities give exactly the
// answer of a comparison with every point, ties included.
//
// Its pruning rests on the straight line through the Earth between two points of
// the WGS-84 ellipsoid: no path on the surface is shorter, so a whole-kilometre
// geodesic distance is never below `kmAtLeast(chord)`.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/model/geo_point.h"

namespace app {

// The Earth-centred position in kilometres of a point on the WGS-84 ellipsoid;
// none for a latitude or longitude that is not finite or a latitude beyond ±90°.
std::optional<std::array<double, 3>> earthCentred(GeoPoint p);

// The least whole-kilometre distance (km_) of two points whose straight line
// through the Earth is `chordKm` long. Slack is left for rounding and for the
// spherical stand-in of nearly antipodal points.
double kmAtLeast(double chordKm);

// Two points whose whole-kilometre distance is `km` or more are seen from the
// Earth's centre (between their `earthCentred` directions) under an angle whose
// cosine is at most this; infinite when any two points may be that far apart.
// Near the antipode, where Vincenty's iteration may not settle and the spherical
// stand-in answers instead, no bound on the distance is taken: every pair seen
// under so wide an angle counts.
double cosineOfAtLeast(double km);

class KmIndex {
 public:
  // Every point starts present or absent, as `present` says.
  KmIndex(std::vector<GeoPoint> points, bool present);

  void insert(std::size_t point);
  void erase(std::size_t point);
  bool contains(std::size_t point) const { return present_[point]; }

  // Whether `test` holds for some present point. It is asked at least of every
  // present point whose whole-kilometre distance from `from` is below `within`
  // (of all of them for a `within` that is not a number), so it must hold only
  // for points nearer than that. It stops at the first that holds.
  bool any(GeoPoint from, double within, const std::function<bool(std::size_t)>& test) const;

  // The up to k present points other than `except` that come first by
  // (distance(point), point), in that order, as (distance, point); `distance`
  // gives the exact whole-kilometre distance from `from` to a point.
  std::vector<std::pair<double, std::size_t>> nearest(GeoPoint from, std::size_t k, std::size_t except,
                                                      const std::function<double(std::size_t)>& distance) const;

 private:
  struct Box {
    std::array<double, 3> low, high;
    std::size_t begin = 0, end = 0;           // range of order_
    std::size_t left = 0, right = 0, up = 0;  // children (0: a leaf) and parent
    std::size_t present = 0;
  };
  std::size_t build(std::size_t begin, std::size_t end, std::size_t up);
  void count(std::size_t point, int change);
  double boxKm(const std::optional<std::array<double, 3>>& from, const Box& box) const;
  double pointKm(const std::optional<std::array<double, 3>>& from, std::size_t point) const;

  std::vector<GeoPoint> points_;
  std::vector<std::array<double, 3>> at_;  // Earth-centred, for the points in the tree
  std::vector<bool> inTree_, present_;
  std::vector<std::size_t> order_, leafOf_;
  std::vector<Box> boxes_;          // boxes_[0] is the root when the tree has points
  std::vector<std::size_t> loose_;  // points without an Earth-centred position
};

}  // namespace app
