#include "pyCarvanta/contLocation/weberPoint.h"

#include <cmath>

namespace pyCarvanta::contLocation {

namespace {

// Every point of positive weight lies at x, or the weight at x is at least
// the pull of the others: x is optimal and returned as the step's end.
struct Step {
  bool optimal = false;
  Vec3 step = Vec3::Zero();
};

Step weiszfeldStep(const Vec3& x, const Points& A, const Weights& w) {
  const LogMap map = logMap(x, A);
  Vec3 pull = Vec3::Zero();
  double sumQ = 0.0;
  double weightAtX = 0.0;
  bool anyAtX = false;
  bool anyAway = false;
  for (Eigen::Index j = 0; j < A.rows(); ++j) {
    if (map.theta[j] < kEps) {
      anyAtX = true;
      weightAtX += w[j];
    } else if (w[j] > 0.0) {
      anyAway = true;
      const double q = w[j] / map.theta[j];
      pull += q * map.v.row(j).transpose();
      sumQ += q;
    }
  }
  if (!anyAway) return {true, Vec3::Zero()};
  Vec3 step = pull / sumQ;
  if (anyAtX) {
    const double pullNorm = pull.norm();
    if (pullNorm <= weightAtX) return {true, Vec3::Zero()};
    step *= 1.0 - weightAtX / pullNorm;
  }
  return {false, step};
}

// The weights scaled by a power of two so that the largest is about 1. The
// point does not depend on the scale, and a power of two changes no digit, but
// huge weights no longer overflow w / theta (1e303 at a few metres is beyond
// every double) and turn the step into NaN.
Weights scaled(const Weights& w) {
  const double largest = w.size() > 0 ? w.maxCoeff() : 0.0;
  if (!(largest > 0.0) || !std::isfinite(largest)) return w;
  const int exponent = std::ilogb(largest);
  return w.unaryExpr([exponent](double v) { return std::scalbn(v, -exponent); });
}

}  // namespace

Vec3 weberPoint(const Points& A, const Weights& weights, const std::optional<Vec3>& x0,
                const WeberOptions& options) {
  const Weights w = scaled(weights);
  Vec3 x = x0 ? normalize(*x0) : normalize(A.transpose() * w);
  for (int iteration = 0; iteration < options.maxIter; ++iteration) {
    const Step step = weiszfeldStep(x, A, w);
    if (step.optimal) return x;
    const Vec3 next = expMap(x, step.step);
    if (angle(x, next) < options.tol) return next;
    x = next;
  }
  return x;
}

}  // namespace pyCarvanta::contLocation
