/*
 * Solves the inverse geodesic problem by iterating on the longitude difference on an auxiliary
 * sphere, then turning the settled arc into metres with series in uSq. The whole-unit functions
 * pass that result through one rounding helper, which turns a missing distance into 0.
 */
#include "app/model/geo.h"

#include <cmath>
#include <numbers>

namespace app {
namespace {

constexpr double kSemiMajor = 6378137.0;           // a, metres
constexpr double kFlattening = 1 / 298.257223563;  // f
constexpr double kSemiMinor = kSemiMajor * (1 - kFlattening);
constexpr int kMaxIterations = 200;
constexpr double kTolerance = 1e-12;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Tests for finiteness before llround, whose result is unspecified for NaN or infinity. With a
// unit of 1000, 1500 m gives 2.
long long rounded(std::optional<double> value, double unit) {
  if (!value || !std::isfinite(*value)) return 0;
  return static_cast<long long>(std::llround(*value / unit));  // llround: halves away from zero
}

}  // namespace

std::optional<double> vincentyMetres(GeoPoint a, GeoPoint b) {
  if (a == b) return 0.0;
  const double L = radians(b.lon - a.lon);
  // Reduced latitudes, which carry the ellipsoid's points onto the auxiliary sphere.
  const double U1 = std::atan((1 - kFlattening) * std::tan(radians(a.lat)));
  const double U2 = std::atan((1 - kFlattening) * std::tan(radians(b.lat)));
  const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
  const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);

  double lambda = L;
  double sinSigma = 0, cosSigma = 0, sigma = 0, cosSqAlpha = 0, cos2SigmaM = 0;
  bool settled = false;
  for (int i = 0; i < kMaxIterations; ++i) {
    const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    const double t1 = cosU2 * sinLambda;
    const double t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
    sinSigma = std::sqrt(t1 * t1 + t2 * t2);
    // Leaving here also keeps sinAlpha below from dividing by zero.
    if (sinSigma == 0) return 0.0;  // coincident points
    cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    sigma = std::atan2(sinSigma, cosSigma);
    const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
    cosSqAlpha = 1 - sinAlpha * sinAlpha;
    // On the equator cos²α is 0 and the term below is not defined; it is 0 there.
    cos2SigmaM = cosSqAlpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha : 0;
    const double C = kFlattening / 16 * cosSqAlpha * (4 + kFlattening * (4 - 3 * cosSqAlpha));
    const double previous = lambda;
    lambda = L + (1 - C) * kFlattening * sinAlpha *
                     (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
    // A change of 1e-12 rad is about 6 micrometres at the equator. With a NaN coordinate the
    // comparison stays false, so the loop runs out and no distance is given.
    if (std::fabs(lambda - previous) <= kTolerance) {
      settled = true;
      break;
    }
  }
  if (!settled) return std::nullopt;

  // Along the equator uSq is 0, so A is 1 and B is 0. There lambda settles at L / (1 - f) and s
  // becomes a × L: one degree gives 111319.49 m.
  const double uSq = cosSqAlpha * (kSemiMajor * kSemiMajor - kSemiMinor * kSemiMinor) / (kSemiMinor * kSemiMinor);
  const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
  const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
  const double deltaSigma =
      B * sinSigma *
      (cos2SigmaM + B / 4 *
                        (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                         B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
  const double s = kSemiMinor * A * (sigma - deltaSigma);
  if (!std::isfinite(s)) return std::nullopt;
  return s;
}

long long wholeKilometres(GeoPoint a, GeoPoint b) { return rounded(vincentyMetres(a, b), 1000.0); }
long long wholeMetres(GeoPoint a, GeoPoint b) { return rounded(vincentyMetres(a, b), 1.0); }

}  // namespace app
