#pragma once
// Distance, time and cost matrices from coordinates, with a description of their
// origin (the matrix info). Raw matrices come from the bee line, from the
// in-process list of the 4 most recently used ones, from the shared cache file or
// from the web services; the factors and cost rates of a request are applied
// only afterwards, so one raw matrix serves every kind and every choice of factors.
//
// Every process has one service (processMatrixService()); `configure` sets it up
// once at the process's start.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/json.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/geo/dataVersion.h"
#include "carvantaCore/geo/matrixCache.h"
#include "carvantaCore/geo/osmClient.h"
#include "carvantaCore/geo/rawMatrices.h"

namespace carvantaCore {

// The defaults of the matrix options: travelmode "car", matrixSource "osm",
// detourFactor 1.0, averageSpeed null, timeFactor 1.0, noCache false,
// costPerKm null, costPerHour null.
const base::Json& DEFAULTS();

// The option `name` of a validated request item: its value, or the default when
// the item has no such field or it is null. False, zero and empty values stay.
base::Json opt(const base::Json& options, const std::string& name);

// The matrix info of several matrices of one problem: `other` when info is null;
// otherwise the fields of info then those of other (other's values win, info's
// places stay), the source of info, and info's kinds followed by other's new ones.
base::Json mergeInfo(const base::Json& info, const base::Json& other);

inline constexpr std::size_t kRecentMatrices = 4;

struct MatrixResult {
  base::Json matrix;  // one row per source, one value per destination
  base::Json info;    // where the matrix came from and how it was computed
};

class MatrixService {
 public:
  struct Options {
    std::shared_ptr<OsmClient> client;  // empty: unavailableOsmClient()
    DataVersion::Getter statusGet;      // empty: HTTP through libcurl
    std::function<double()> clock;      // for the data-version check; empty: the system clock
  };

  MatrixService();
  explicit MatrixService(Options options);

  // Sets up the cache file from the configuration (see openConfiguredCache) and
  // the logger (which must outlive its use here; null: no log lines). A second call
  // replaces the first set-up; the recent list stays.
  void configure(const base::Json& conf, Logger* logger);

  // The web-service client of the process (null: unavailableOsmClient()).
  void setOsmClient(std::shared_ptr<OsmClient> client);
  std::shared_ptr<OsmClient> osmClient() const;
  std::shared_ptr<MatrixCache> cache() const;

  // The matrix of `kind` ("distances" m, "times" s, "costs") for the rows
  // `sources` and columns `destinations` (lists of point indices, null: all
  // points), rounded when asked: distances and times to integers, costs to 2
  // places. Refusals and failures of the web services: CarvCoreException.
  MatrixResult matrix(const base::Json& coordinates, const base::Json& options, const std::string& kind,
                      const base::Json& sources = nullptr, const base::Json& destinations = nullptr,
                      bool rounded = true);

  // The raw matrices for these points and options.
  RawMatrices baseMatrix(const base::Json& coordinates, const base::Json& options, const base::Json& sources = nullptr,
                         const base::Json& destinations = nullptr);

 private:
  struct Setup {
    std::shared_ptr<MatrixCache> cache;
    Logger* logger = nullptr;
    std::shared_ptr<OsmClient> client;
  };
  Setup setup() const;
  std::optional<RawMatrices> recentHit(const std::string& key);
  void storeRecent(const std::string& key, const RawMatrices& raw);

  mutable std::mutex setupLock_;  // guards setup_
  Setup setup_;
  DataVersion versions_;
  std::mutex recentLock_;                                  // guards recent_
  std::list<std::pair<std::string, RawMatrices>> recent_;  // oldest first
};

// The service of this process.
MatrixService& processMatrixService();

// configure and matrix of the process's service.
void configure(const base::Json& conf, Logger* logger);
MatrixResult matrix(const base::Json& coordinates, const base::Json& options, const std::string& kind,
                    const base::Json& sources = nullptr, const base::Json& destinations = nullptr, bool rounded = true);

}  // namespace carvantaCore
