#pragma once
// Bee-line matrices: great-circle distances between points times a detour
// factor, and durations from an average speed. Computed on every call, without
// any web service, and never cached.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "carvantaCore/geo/geoPoints.h"
#include "carvantaCore/geo/rawMatrices.h"

namespace carvantaCore {

inline constexpr double EARTH_RADIUS = 6371008.8;  // metres, the mean radius of the Earth

// Default average speed per travel mode, km/h; a travel mode not listed gets 50.
inline const std::vector<std::pair<std::string, double>> DEFAULT_SPEEDS = {{"car", 50}, {"foot", 5}, {"wheelchair", 4}};

double defaultSpeed(const std::string& travelmode);

// A large matrix is filled by up to BEE_LINE_THREADS threads, one more for each
// BEE_LINE_PAIRS_PER_THREAD pairs of points, in square tiles of BEE_LINE_TILE
// rows and columns. Every value is the same as one thread's.
inline constexpr std::size_t BEE_LINE_THREADS = 8;
inline constexpr std::size_t BEE_LINE_PAIRS_PER_THREAD = 50'000;
inline constexpr std::size_t BEE_LINE_TILE = 64;

struct BeeLineOptions {
  double detourFactor = 1.0;
  std::optional<double> averageSpeed;  // km/h; none or 0: the default speed of the travel mode
  std::string travelmode = "car";
};

// The raw matrices (source and status "beeline") for rows `sources` and columns
// `destinations`, which must be valid indices into points.
RawMatrices beeLine(const std::vector<LatLon>& points, const BeeLineOptions& options,
                    const std::vector<std::int64_t>& sources, const std::vector<std::int64_t>& destinations);

}  // namespace carvantaCore
