/*
 * Converts between degrees and unit vectors, measures angles, and moves between the sphere and the
 * tangent plane at a point. Both angles overloads rest on angle, while logMap derives its own
 * angle from the orthogonal part it needs anyway. expMap follows a vector from logMap back to the
 * point it came from, except for an antipode, which has no direction. No state is kept between
 * calls.
 */
#include "pyCarvanta/contLocation/sphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pyCarvanta::contLocation {

namespace {
constexpr double kRadPerDeg = std::numbers::pi / 180.0;
}  // namespace

Points toXyz(const std::vector<std::array<double, 2>>& coordinates) {
  Points result(static_cast<Eigen::Index>(coordinates.size()), 3);
  for (std::size_t i = 0; i < coordinates.size(); ++i) {
    const double lat = coordinates[i][0] * kRadPerDeg;
    const double lon = coordinates[i][1] * kRadPerDeg;
    const auto row = static_cast<Eigen::Index>(i);
    result(row, 0) = std::cos(lat) * std::cos(lon);
    result(row, 1) = std::cos(lat) * std::sin(lon);
    result(row, 2) = std::sin(lat);
  }
  return result;
}

std::array<double, 2> toLatLon(const Vec3& x) {
  // A common factor cancels in both quotients, so the length of x does not matter: (0, 0, 7) gives
  // latitude 90 and, from atan2(0, 0), longitude 0.
  return {std::atan2(x[2], std::hypot(x[0], x[1])) / kRadPerDeg, std::atan2(x[1], x[0]) / kRadPerDeg};
}

double angle(const Vec3& a, const Vec3& b) { return std::atan2(a.cross(b).norm(), a.dot(b)); }

Eigen::MatrixXd angles(const Points& X, const Points& A) {
  Eigen::MatrixXd result(X.rows(), A.rows());
  for (Eigen::Index i = 0; i < X.rows(); ++i) {
    const Vec3 x = X.row(i).transpose();
    for (Eigen::Index j = 0; j < A.rows(); ++j) result(i, j) = angle(x, A.row(j).transpose());
  }
  return result;
}

Eigen::VectorXd angles(const Vec3& x, const Points& A) {
  Eigen::VectorXd result(A.rows());
  for (Eigen::Index j = 0; j < A.rows(); ++j) result[j] = angle(x, A.row(j).transpose());
  return result;
}

Vec3 normalize(const Vec3& v) { return v / v.norm(); }

LogMap logMap(const Vec3& x, const Points& A) {
  LogMap result{Points(A.rows(), 3), Eigen::VectorXd(A.rows())};
  for (Eigen::Index j = 0; j < A.rows(); ++j) {
    const Vec3 a = A.row(j).transpose();
    const double dot = std::clamp(a.dot(x), -1.0, 1.0);
    // This is perpendicular to x only if x has unit length; for a unit a its norm is then the sine
    // of the angle.
    const Vec3 orthogonal = a - dot * x;
    const double norm = orthogonal.norm();
    const double theta = std::atan2(norm, dot);
    // Stored even when no direction follows, so a caller can tell x itself (about 0) from its
    // antipode (about pi), although both get a zero vector.
    result.theta[j] = theta;
    // Only rows with a direction are scaled, so no division by zero occurs.
    if (norm > kEps) {
      result.v.row(j) = (orthogonal * (theta / norm)).transpose();
    } else {
      result.v.row(j).setZero();
    }
  }
  return result;
}

Vec3 expMap(const Vec3& x, const Vec3& v) {
  const double t = v.norm();
  // Also keeps t = 0 out of the division below.
  if (t < kEps) return x;
  return normalize(std::cos(t) * x + (std::sin(t) * v) / t);
}

}  // namespace pyCarvanta::contLocation
