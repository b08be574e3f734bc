#pragma once
// Road distance and duration tables between points, from the configured matrix
// service (openrouteservice or OSRM). The rows of a request are sent in steps of
// at most maxTableSize cells; afterwards the plausibility check fills empty and
// implausible cells from great-circle distances times factors learnt from the
// plausible cells, and marks the table "unexact" when it filled any.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "osm_data/logging.h"
#include "osm_data/scheduler.h"
#include "osm_data/tools.h"

namespace osm_data {

class Matrix {
 public:
  // coords: [lat, lon] pairs in degrees; sources, destinations: lists of point
  // indices, or null for all points; conf: the configuration (null or empty: the
  // dump file). Throws OsmException for wrong arguments and a table that is wider
  // than maxTableSize.
  explicit Matrix(const base::Json& coords, const base::Json& sources = nullptr,
                  const base::Json& destinations = nullptr, std::shared_ptr<base::Json> conf = nullptr);

  // Loads both tables for the travel mode ("car", "bike", "foot", "wheelchair")
  // and checks them; (200, "OK") or OsmException.
  LoadResult loadMatrix(const base::Json& travelmode = "car");

  // "exact" or "unexact".
  const std::string& matrixStatus() const { return matrixStatus_; }
  const std::string& getMatrixstatus() const { return matrixStatus_; }
  // None or the factors used for the missing or implausible values of an unexact
  // matrix: {detourFactor, timeFactor, nrOfFilledValues}.
  const base::Json& fillFactors() const { return fillFactors_; }
  const base::Json& getFillFactors() const { return fillFactors_; }
  // The tables themselves (metres, seconds): one row per source, one cell per destination.
  base::Json& distanceMatrix() { return distMatrix_; }
  base::Json& getDistanceMatrix() { return distMatrix_; }
  base::Json& timeMatrix() { return durasMatrix_; }
  base::Json& getTimeMatrix() { return durasMatrix_; }

 private:
  void initMatrices_();
  void checkDistances_();

  std::shared_ptr<base::Json> config_;
  Logging log_;
  std::unique_ptr<Scheduler> osmScheduler_;
  base::Json origCoords_;
  base::Json coordinates_;
  std::int64_t nrOfNodes_ = 0;
  std::vector<std::int64_t> sources_;
  std::vector<std::int64_t> destinations_;
  std::int64_t maxTableSize_ = 0;
  base::Json maxTableSizeValue_;
  base::Json distMatrix_ = base::Json::array();
  base::Json durasMatrix_ = base::Json::array();
  std::string matrixStatus_ = "exact";
  base::Json fillFactors_ = nullptr;
};

// Great-circle distance in metres between two [lat, lon] points in degrees:
// haversine on a sphere of radius 6378.137 km.
double greatCircleDistance(double lat1, double lon1, double lat2, double lon2);

// The table that the plausibility check works on: the points as given ([lat, lon])
// and as sent ([lon, lat]), the point of every row and column, and the two tables
// (changed in place).
struct CheckedTable {
  const base::Json& origCoords;
  const base::Json& coordinates;
  const std::vector<std::int64_t>& sources;
  const std::vector<std::int64_t>& destinations;
  base::Json& distances;
  base::Json& durations;
};

struct CheckResult {
  std::string matrixStatus = "exact";  // "unexact" when a distance was filled
  base::Json fillFactors = nullptr;    // {detourFactor, timeFactor, nrOfFilledValues} then
};

// The plausibility check: empty distances, zero distances between different
// places and distances shorter than the great-circle distance (1 % tolerance)
// are filled from the great-circle distance times the detour and time factors of
// the plausible cells, and so are cells with a negative duration; afterwards every
// zero duration between two different points, and every negative one left, is
// filled the same way. Throws for cells it cannot read.
CheckResult checkDistances(const CheckedTable& table);

}  // namespace osm_data
