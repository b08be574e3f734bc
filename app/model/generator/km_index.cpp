#include "app/model/generator/km_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace app {
namespace {

constexpr double kSemiMajorKm = 6378.137;
constexpr double kFlattening = 1 / 298.257223563;
constexpr double kEccentricitySq = kFlattening * (2 - kFlattening);
constexpr std::size_t kLeafSize = 8;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Within this angle of the antipode the distance is not bounded from above. Vincenty's
// iteration fails to settle only within about a degree of it, geodetic and geocentric
// positions differ by at most 0.4°, so the 2.9° left out hold every such pair.
constexpr double kNearAntipode = std::numbers::pi - 0.05;

double squared(double x) { return x * x; }

}  // namespace

std::optional<std::array<double, 3>> earthCentred(GeoPoint p) {
  if (!std::isfinite(p.lat) || !std::isfinite(p.lon) || std::fabs(p.lat) > 90) return std::nullopt;
  const double lat = p.lat * std::numbers::pi / 180, lon = p.lon * std::numbers::pi / 180;
  const double normal = kSemiMajorKm / std::sqrt(1 - kEccentricitySq * squared(std::sin(lat)));
  return std::array<double, 3>{normal * std::cos(lat) * std::cos(lon), normal * std::cos(lat) * std::sin(lon),
                               normal * (1 - kEccentricitySq) * std::sin(lat)};
}

// The geodesic is at least as long as the chord, Vincenty's settled value is within
// a millimetre of the geodesic and rounding takes off at most half a kilometre. The
// factor leaves room for rounding in the chord and for the spherical stand-in, which
// answers only near the antipode, far above the chord (at most 12,757 km there).
double kmAtLeast(double chordKm) { return 0.998 * chordKm - 0.51; }

// A plane through the centre cuts the ellipsoid in an ellipse between the polar and
// the equatorial radius whose radius changes by at most 22 km per radian, so its arc
// between the two points, a path on the surface, is at most a × angle × (1 + 1e-5)
// long; the geodesic is no longer, Vincenty's settled value is within a millimetre of
// it and rounding adds at most half a kilometre. So a pair at least `km` apart is
// seen under at least (km - 0.51) / (a × 1.0001), or lies near the antipode; a
// micro-radian less is taken for rounding in the cosine.
double cosineOfAtLeast(double km) {
  const double angle = std::min(kNearAntipode, (km - 0.51) / (kSemiMajorKm * 1.0001)) - 1e-6;
  return angle > 0 ? std::cos(angle) : kInfinity;
}

KmIndex::KmIndex(std::vector<GeoPoint> points, bool present)
    : points_(std::move(points)),
      at_(points_.size()),
      inTree_(points_.size(), false),
      present_(points_.size(), present),
      leafOf_(points_.size(), kNone) {
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (const auto xyz = earthCentred(points_[i])) {
      at_[i] = *xyz;
      inTree_[i] = true;
      order_.push_back(i);
    } else {
      loose_.push_back(i);
    }
  }
  if (!order_.empty()) build(0, order_.size(), kNone);
  if (!present) return;
  for (std::size_t b = 0; b < boxes_.size(); ++b) boxes_[b].present = boxes_[b].end - boxes_[b].begin;
}

std::size_t KmIndex::build(std::size_t begin, std::size_t end, std::size_t up) {
  const std::size_t b = boxes_.size();
  boxes_.push_back({});
  Box box;
  box.begin = begin;
  box.end = end;
  box.up = up;
  box.low = box.high = at_[order_[begin]];
  for (std::size_t k = begin; k < end; ++k)
    for (int axis = 0; axis < 3; ++axis) {
      box.low[axis] = std::min(box.low[axis], at_[order_[k]][axis]);
      box.high[axis] = std::max(box.high[axis], at_[order_[k]][axis]);
    }
  if (end - begin <= kLeafSize) {
    for (std::size_t k = begin; k < end; ++k) leafOf_[order_[k]] = b;
    boxes_[b] = box;
    return b;
  }
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (box.high[a] - box.low[a] > box.high[axis] - box.low[axis]) axis = a;
  const std::size_t middle = begin + (end - begin) / 2;
  std::nth_element(order_.begin() + static_cast<std::ptrdiff_t>(begin),
                   order_.begin() + static_cast<std::ptrdiff_t>(middle),
                   order_.begin() + static_cast<std::ptrdiff_t>(end),
                   [&](std::size_t x, std::size_t y) { return at_[x][axis] < at_[y][axis]; });
  box.left = build(begin, middle, b);
  box.right = build(middle, end, b);
  boxes_[b] = box;
  return b;
}

void KmIndex::count(std::size_t point, int change) {
  if (!inTree_[point]) return;
  for (std::size_t b = leafOf_[point]; b != kNone; b = boxes_[b].up)
    boxes_[b].present = change > 0 ? boxes_[b].present + 1 : boxes_[b].present - 1;
}

void KmIndex::insert(std::size_t point) {
  if (present_[point]) return;
  present_[point] = true;
  count(point, +1);
}

void KmIndex::erase(std::size_t point) {
  if (!present_[point]) return;
  present_[point] = false;
  count(point, -1);
}

double KmIndex::boxKm(const std::optional<std::array<double, 3>>& from, const Box& box) const {
  if (!from) return -kInfinity;
  double sum = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const double x = (*from)[axis];
    sum += squared(x < box.low[axis] ? box.low[axis] - x : x > box.high[axis] ? x - box.high[axis] : 0);
  }
  return kmAtLeast(std::sqrt(sum));
}

double KmIndex::pointKm(const std::optional<std::array<double, 3>>& from, std::size_t point) const {
  if (!from || !inTree_[point]) return -kInfinity;
  const std::array<double, 3>& p = at_[point];
  return kmAtLeast(std::sqrt(squared((*from)[0] - p[0]) + squared((*from)[1] - p[1]) + squared((*from)[2] - p[2])));
}

bool KmIndex::any(GeoPoint from, double within, const std::function<bool(std::size_t)>& test) const {
  const double limit = std::isnan(within) ? kInfinity : within;
  const auto origin = earthCentred(from);
  for (std::size_t p : loose_)
    if (present_[p] && test(p)) return true;
  if (boxes_.empty()) return false;
  std::vector<std::size_t> todo{0};
  while (!todo.empty()) {
    const Box& box = boxes_[todo.back()];
    todo.pop_back();
    if (box.present == 0 || boxKm(origin, box) >= limit) continue;
    if (box.left == 0) {
      for (std::size_t k = box.begin; k < box.end; ++k) {
        const std::size_t p = order_[k];
        if (present_[p] && pointKm(origin, p) < limit && test(p)) return true;
      }
      continue;
    }
    todo.push_back(box.right);
    todo.push_back(box.left);
  }
  return false;
}

std::vector<std::pair<double, std::size_t>> KmIndex::nearest(GeoPoint from, std::size_t k, std::size_t except,
                                                             const std::function<double(std::size_t)>& distance) const {
  std::vector<std::pair<double, std::size_t>> best;  // ascending, at most k
  if (k == 0) return best;
  const auto origin = earthCentred(from);
  auto full = [&] { return best.size() == k; };
  auto offer = [&](std::size_t p) {
    if (!present_[p] || p == except) return;
    if (full() && pointKm(origin, p) > best.back().first) return;
    const std::pair<double, std::size_t> candidate{distance(p), p};
    if (full() && !(candidate < best.back())) return;
    best.insert(std::upper_bound(best.begin(), best.end(), candidate), candidate);
    if (best.size() > k) best.pop_back();
  };
  for (std::size_t p : loose_) offer(p);

  // Depth first, the nearer child first, leaving out boxes that cannot hold a point
  // before the k-th found so far (a point as far as it may still come first by index).
  auto visit = [&](auto& self, std::size_t b) -> void {
    const Box& box = boxes_[b];
    if (box.present == 0 || (full() && boxKm(origin, box) > best.back().first)) return;
    if (box.left == 0) {
      // The nearest by the straight line first: the exact distance is then rarely
      // needed for the others.
      std::array<std::pair<double, std::size_t>, kLeafSize> near;
      std::size_t count = 0;
      for (std::size_t i = box.begin; i < box.end; ++i) {
        const std::size_t p = order_[i];
        if (!present_[p]) continue;
        const std::pair<double, std::size_t> entry{pointKm(origin, p), p};
        std::size_t at = count++;  // kept in order as they come
        for (; at > 0 && entry < near[at - 1]; --at) near[at] = near[at - 1];
        near[at] = entry;
      }
      for (std::size_t i = 0; i < count; ++i) offer(near[i].second);
      return;
    }
    const bool leftFirst = boxKm(origin, boxes_[box.left]) <= boxKm(origin, boxes_[box.right]);
    self(self, leftFirst ? box.left : box.right);
    self(self, leftFirst ? box.right : box.left);
  };
  if (!boxes_.empty()) visit(visit, 0);
  return best;
}

}  // namespace app
