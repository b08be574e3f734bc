#include "carvantaCore/geo/beeLine.h"

#include <cmath>
#include <numbers>

namespace carvantaCore {

double defaultSpeed(const std::string& travelmode) {
  for (const auto& [mode, speed] : DEFAULT_SPEEDS)
    if (mode == travelmode) return speed;
  return 50;
}

RawMatrices beeLine(const std::vector<LatLon>& points, const BeeLineOptions& options,
                    const std::vector<std::int64_t>& sources, const std::vector<std::int64_t>& destinations) {
  const double detour = options.detourFactor;
  const bool givenSpeed = options.averageSpeed && *options.averageSpeed != 0;
  const double speed = givenSpeed ? *options.averageSpeed : defaultSpeed(options.travelmode);
  const double metresPerSecond = speed / 3.6;

  struct Radians {
    double phi, lambda, cosPhi;
  };
  std::vector<Radians> rad(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    double phi = points[i].lat * (std::numbers::pi / 180);
    rad[i] = {phi, points[i].lon * (std::numbers::pi / 180), std::cos(phi)};
  }
  // Haversine; h is limited to 1, which rounding can pass for nearly antipodal points.
  auto dist = [&](std::size_t i, std::size_t j) {
    double sPhi = std::sin((rad[j].phi - rad[i].phi) / 2);
    double sLambda = std::sin((rad[j].lambda - rad[i].lambda) / 2);
    double h = sPhi * sPhi + rad[i].cosPhi * rad[j].cosPhi * (sLambda * sLambda);
    if (h > 1) h = 1;
    return (2 * EARTH_RADIUS) * std::asin(std::sqrt(h)) * detour;
  };

  auto data = std::make_shared<MatrixData>();
  data->rows = sources.size();
  data->cols = destinations.size();
  data->distances.resize(data->rows * data->cols);
  data->durations.resize(data->rows * data->cols);
  // The formula gives the same value both ways, so a matrix whose rows and
  // columns are the same points needs each pair only once.
  const bool square = sources == destinations;
  const std::size_t cols = data->cols;
  for (std::size_t r = 0; r < data->rows; ++r) {
    for (std::size_t c = square ? r : 0; c < cols; ++c) {
      double d = dist(static_cast<std::size_t>(sources[r]), static_cast<std::size_t>(destinations[c]));
      data->distances[r * cols + c] = d;
      data->durations[r * cols + c] = d / metresPerSecond;
      if (square) {
        data->distances[c * cols + r] = d;
        data->durations[c * cols + r] = d / metresPerSecond;
      }
    }
  }

  RawMatrices raw;
  raw.data = std::move(data);
  raw.source = "beeline";
  raw.status = "beeline";
  raw.detourFactor = detour;
  // The table's speeds are whole km/h and are reported so; a given speed stays a real.
  raw.averageSpeed = givenSpeed ? base::Json(speed) : base::Json(static_cast<std::int64_t>(speed));
  return raw;
}

}  // namespace carvantaCore
