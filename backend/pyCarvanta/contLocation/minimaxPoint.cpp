/*
 * Searches for the point whose largest weighted angle to the rows of A is smallest. When the
 * weights agree, the centre of the enclosing cap is already the answer. Otherwise simplexRun is
 * repeated, each run working in the plane tangent at the previous result, until a run gains no
 * more than 1e-14 or kMaxRuns is reached. TangentPlane turns planar simplex coordinates into
 * sphere points, which minimaxValue then scores.
 */
#include "pyCarvanta/contLocation/minimaxPoint.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pyCarvanta/contLocation/enclosingCap.h"

namespace pyCarvanta::contLocation {

namespace {

constexpr int kMaxRuns = 10;
constexpr int kMaxIterations = 2000;

bool weightsEqual(const Weights& w) {
  for (Eigen::Index j = 1; j < w.size(); ++j) {
    // The tolerance is measured from the first weight: with w[0] = 1 it is 1.001e-5.
    if (std::abs(w[j] - w[0]) > 1e-8 + 1e-5 * std::abs(w[0])) return false;
  }
  return true;
}

// The plane coordinates of the tangent plane at x, mapped onto the sphere.
class TangentPlane {
 public:
  explicit TangentPlane(const Vec3& x) : x_(x) {
    // An axis almost parallel to x would give a cross product too short to normalise well. When
    // |x[0]| is at least 0.9, the y component of a unit vector is at most about 0.44, so the
    // second axis is far enough away.
    const Vec3 t = std::abs(x[0]) < 0.9 ? Vec3(1.0, 0.0, 0.0) : Vec3(0.0, 1.0, 0.0);
    e1_ = normalize(x.cross(t));
    e2_ = x.cross(e1_);
  }
  Vec3 point(const Eigen::Vector2d& u) const { return expMap(x_, u[0] * e1_ + u[1] * e2_); }

 private:
  Vec3 x_;
  Vec3 e1_;
  Vec3 e2_;
};

struct Vertex {
  Eigen::Vector2d s;
  double f;
};

// One Nelder-Mead run (reflection 1, expansion 2, inside contraction 0.5,
// shrink 0.5) from the simplex (0,0), (size,0), (0,size); returns the best
// point reached.
Vec3 simplexRun(const Vec3& x, double size, const Points& A, const Weights& w, double tol) {
  const TangentPlane plane(x);
  const auto value = [&](const Eigen::Vector2d& u) { return minimaxValue(plane.point(u), A, w); };
  std::array<Vertex, 3> S{Vertex{{0.0, 0.0}, 0.0}, Vertex{{size, 0.0}, 0.0}, Vertex{{0.0, size}, 0.0}};
  for (Vertex& vertex : S) vertex.f = value(vertex.s);
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    // The steps below rely on this order: S[0] is the best vertex and S[2] the one to replace.
    // Stability keeps ties in place, so equal input takes the same path.
    std::stable_sort(S.begin(), S.end(), [](const Vertex& a, const Vertex& b) { return a.f < b.f; });
    if (std::max((S[1].s - S[0].s).norm(), (S[2].s - S[0].s).norm()) < tol) break;
    const Eigen::Vector2d m = (S[0].s + S[1].s) / 2.0;
    const Eigen::Vector2d xr = m + (m - S[2].s);
    const double fr = value(xr);
    if (fr < S[0].f) {
      const Eigen::Vector2d xe = m + 2.0 * (m - S[2].s);
      const double fe = value(xe);
      S[2] = fe < fr ? Vertex{xe, fe} : Vertex{xr, fr};
    } else if (fr < S[1].f) {
      S[2] = {xr, fr};
    } else {
      const Eigen::Vector2d xc = m + 0.5 * (S[2].s - m);
      const double fc = value(xc);
      if (fc < S[2].f) {
        S[2] = {xc, fc};
      } else {
        // S[0] comes first and maps onto itself, so the other two vertices shrink towards an
        // unchanged point.
        for (Vertex& vertex : S) {
          vertex.s = S[0].s + 0.5 * (vertex.s - S[0].s);
          vertex.f = value(vertex.s);
        }
      }
    }
  }
  // The first of the smallest values; after the last step the list is unsorted.
  const Vertex* best = &S[0];
  for (const Vertex& vertex : S) {
    if (vertex.f < best->f) best = &vertex;
  }
  return plane.point(best->s);
}

}  // namespace

double minimaxValue(const Vec3& y, const Points& A, const Weights& w) {
  return w.cwiseProduct(angles(y, A)).maxCoeff();
}

Vec3 minimaxPoint(const Points& A, const Weights& w, const std::optional<Vec3>& x0, double tol) {
  const Cap cap = enclosingCap(A);
  // Both cases return before x0 is read, so a given start has no effect here.
  if (A.rows() == 1 || weightsEqual(w)) return cap.centre;
  Vec3 x = x0 ? normalize(*x0) : cap.centre;
  // Every run starts with the same simplex, sized by the unweighted cap.
  const double size = std::max(cap.angle, 1e-6) / 2.0;
  for (int run = 0; run < kMaxRuns; ++run) {
    const Vec3 next = simplexRun(x, size, A, w, tol);
    const bool improved = minimaxValue(next, A, w) < minimaxValue(x, A, w) - 1e-14;
    // The simplex starts with x as its vertex (0,0) and never gives up its best vertex for a worse
    // one, so next can be taken even when the gain is too small to go on.
    x = next;
    if (!improved) break;
  }
  return x;
}

}  // namespace pyCarvanta::contLocation
