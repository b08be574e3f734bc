#include "pyCarvanta/contLocation/enclosingCap.h"

#include <cstdint>
#include <limits>
#include <numeric>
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
    return widest;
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
