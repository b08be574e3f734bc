#pragma once
// Geometry on the unit sphere for the continuous location models. Positions
// are unit vectors (z towards the north pole, x towards lat 0 / lon 0, y
// towards lat 0 / lon 90 east), distances central angles in radians. Every
// angle comes from atan2(|a x b|, a . b), which keeps full precision near 0
// and near pi, unlike acos of a dot product.
#include <Eigen/Core>
#include <Eigen/Geometry>
#include <array>
#include <utility>
#include <vector>

namespace pyCarvanta::contLocation {

// Mean radius of the earth in km: a distance in km is this times the angle.
inline constexpr double EARTH_RADIUS = 6371.0088;
// A length or an angle below this counts as zero.
inline constexpr double kEps = 1e-12;

using Vec3 = Eigen::Vector3d;
// A point set: one unit vector per row.
using Points = Eigen::Matrix<double, Eigen::Dynamic, 3, Eigen::RowMajor>;
using Weights = Eigen::VectorXd;

// [lat, lon] pairs in degrees to unit vectors, row i for pair i.
Points toXyz(const std::vector<std::array<double, 2>>& coordinates);
// The [lat, lon] in degrees of the direction of x (x need not be of unit
// length): lat in [-90, 90], lon in (-180, 180].
std::array<double, 2> toLatLon(const Vec3& x);
// The k x m matrix of angles between the rows of X and the rows of A.
Eigen::MatrixXd angles(const Points& X, const Points& A);
// The angles from one vector to every row of A (a 1 x m row, as a vector).
Eigen::VectorXd angles(const Vec3& x, const Points& A);
// The angle between the directions of a and b.
double angle(const Vec3& a, const Vec3& b);
// v over its Euclidean length (the callers never pass a zero vector).
Vec3 normalize(const Vec3& v);

struct LogMap {
  Points v;               // tangent vectors at x towards the points, each as long as its angle
  Eigen::VectorXd theta;  // the angles from x to the points
};
// The tangent vectors at x that point to the rows of A. A point whose part
// orthogonal to x is at most kEps long (x itself or its antipode) gets the
// zero vector: no direction is chosen for it.
LogMap logMap(const Vec3& x, const Points& A);
// The point reached from x along the tangent vector v; x itself when v is
// shorter than kEps.
Vec3 expMap(const Vec3& x, const Vec3& v);

}  // namespace pyCarvanta::contLocation
