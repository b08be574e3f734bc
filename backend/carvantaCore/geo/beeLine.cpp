#include "carvantaCore/geo/beeLine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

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
  // columns are the same points needs each pair only once: the cell (r, c) with
  // c >= r is worked out and copied to (c, r).
  const bool square = sources == destinations;
  const std::size_t rows = data->rows, cols = data->cols;
  double* distances = data->distances.data();
  double* durations = data->durations.data();
  auto fillTile = [&](std::size_t r0, std::size_t c0) {
    const std::size_t r1 = std::min(rows, r0 + BEE_LINE_TILE), c1 = std::min(cols, c0 + BEE_LINE_TILE);
    for (std::size_t r = r0; r < r1; ++r) {
      for (std::size_t c = square ? std::max(r, c0) : c0; c < c1; ++c) {
        const double d = dist(static_cast<std::size_t>(sources[r]), static_cast<std::size_t>(destinations[c]));
        distances[r * cols + c] = d;
        durations[r * cols + c] = d / metresPerSecond;
        if (square) {
          distances[c * cols + r] = d;
          durations[c * cols + r] = d / metresPerSecond;
        }
      }
    }
  };
  // Tiles of the matrix (for a square one those on and above the diagonal),
  // handed out one at a time: each cell is written by the one tile that holds
  // it or its mirror, so the threads never share a cell.
  const std::size_t tileRows = (rows + BEE_LINE_TILE - 1) / BEE_LINE_TILE;
  const std::size_t tileCols = (cols + BEE_LINE_TILE - 1) / BEE_LINE_TILE;
  std::vector<std::pair<std::size_t, std::size_t>> tiles;
  for (std::size_t tr = 0; tr < tileRows; ++tr)
    for (std::size_t tc = square ? tr : 0; tc < tileCols; ++tc) tiles.emplace_back(tr * BEE_LINE_TILE, tc * BEE_LINE_TILE);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t t = next++; t < tiles.size(); t = next++) fillTile(tiles[t].first, tiles[t].second);
  };
  const std::size_t pairs = square ? rows * (rows + 1) / 2 : rows * cols;
  const std::size_t helpers =
      pairs < BEE_LINE_PAIRS_PER_THREAD
          ? 0
          : std::min<std::size_t>({pairs / BEE_LINE_PAIRS_PER_THREAD, BEE_LINE_THREADS,
                                   std::max(1u, std::thread::hardware_concurrency())}) - 1;
  std::vector<std::jthread> threads;
  threads.reserve(helpers);
  for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
  work();
  threads.clear();  // joins them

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
