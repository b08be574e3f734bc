#include "pyCarvanta/contLocation/enclosingCap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <random>

namespace pyCarvanta::contLocation {

namespace {

Cap pairCap(const Vec3& a, const Vec3& b) {
  const Vec3 c = normalize(a + b);
  return {c, angle(c, a)};
}

// A uniform draw in [0, bound) by rejection, so the order is the same with
// every standard library (std::uniform_int_distribution is not).
std::uint64_t below(std::mt19937_64& generator, std::uint64_t bound) {
  const std::uint64_t limit =
      std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % bound;
  std::uint64_t draw = generator();
  while (draw >= limit) draw = generator();
  return draw % bound;
}

std::vector<Eigen::Index> seededPermutation(Eigen::Index n) {
  std::vector<Eigen::Index> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), Eigen::Index{0});
  std::mt19937_64 generator(0);
  for (std::size_t i = order.size(); i > 1; --i) {
    std::swap(order[i - 1], order[below(generator, i)]);
  }
  return order;
}

// The cap through three points that lie so close together that the normal of
// their plane, a cross product of two short differences, has lost its digits:
// the circle through them in the tangent plane at a, carried back onto the
// sphere. For so small a triangle the tangent plane departs from the sphere by
// far less than the rounding of the points, and the radius is the largest
// angle to the three, so each of them lies in the cap. None when the three
// lie on one line.
std::optional<Cap> smallTriangleCap(const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 t = std::abs(a[0]) < 0.9 ? Vec3(1.0, 0.0, 0.0) : Vec3(0.0, 1.0, 0.0);
  const Vec3 e1 = normalize(a.cross(t));
  const Vec3 e2 = a.cross(e1);
  Points bc(2, 3);
  bc.row(0) = b.transpose();
  bc.row(1) = c.transpose();
  const LogMap map = logMap(a, bc);
  const Eigen::Vector2d u(map.v.row(0).dot(e1), map.v.row(0).dot(e2));
  const Eigen::Vector2d w(map.v.row(1).dot(e1), map.v.row(1).dot(e2));
  const double d = 2.0 * (u.x() * w.y() - u.y() * w.x());
  if (d == 0.0) return std::nullopt;
  const double uu = u.squaredNorm();
  const double ww = w.squaredNorm();
  const Eigen::Vector2d m((w.y() * uu - u.y() * ww) / d, (u.x() * ww - w.x() * uu) / d);
  const Vec3 centre = expMap(a, m.x() * e1 + m.y() * e2);
  if (!centre.allFinite()) return std::nullopt;
  return Cap{centre, std::max({angle(centre, a), angle(centre, b), angle(centre, c)})};
}

}  // namespace

bool inCap(const Cap& cap, const Vec3& p) { return angle(cap.centre, p) <= cap.angle + kEps; }

Cap capOf(const std::vector<Vec3>& points) {
  if (points.size() == 1) return {points[0], 0.0};
  if (points.size() == 2) return pairCap(points[0], points[1]);
  const Vec3& a = points[0];
  const Vec3& b = points[1];
  const Vec3& c = points[2];
  Vec3 normal = (b - a).cross(c - a);
  if (normal.norm() < kEps) {
    Cap widest = pairCap(a, b);
    for (const Cap& other : {pairCap(a, c), pairCap(b, c)}) {
      if (other.angle > widest.angle) widest = other;
    }
    // A short normal means coinciding points only when two of them lie within
    // kEps of each other: three distinct points a few metres apart also give a
    // normal below kEps (its length is about the product of two sides), and
    // their cap goes through all three.
    if (angle(a, b) <= kEps || angle(a, c) <= kEps || angle(b, c) <= kEps) return widest;
    const std::optional<Cap> small = smallTriangleCap(a, b, c);
    return small ? *small : widest;
  }
  normal = normalize(normal);
  if (normal.dot(a) < 0.0) normal = -normal;
  return {normal, angle(normal, a)};
}

Cap enclosingCap(const Points& A) {
  std::vector<Vec3> P;
  P.reserve(static_cast<std::size_t>(A.rows()));
  for (const Eigen::Index row : seededPermutation(A.rows())) P.emplace_back(A.row(row).transpose());
  Cap cap{P[0], 0.0};
  for (std::size_t i = 1; i < P.size(); ++i) {
    if (inCap(cap, P[i])) continue;
    cap = {P[i], 0.0};
    for (std::size_t j = 0; j < i; ++j) {
      if (inCap(cap, P[j])) continue;
      cap = capOf({P[i], P[j]});
      for (std::size_t k = 0; k < j; ++k) {
        if (!inCap(cap, P[k])) cap = capOf({P[i], P[j], P[k]});
      }
    }
  }
  return cap;
}

}  // namespace pyCarvanta::contLocation
