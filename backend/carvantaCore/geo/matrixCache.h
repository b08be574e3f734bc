#pragma once
// The matrix cache: raw matrices downloaded from the web services, kept in one
// SQLite file that every backend process of the user shares. An entry lives a
// fixed number of days after its download; above a number of entries the least
// recently used ones go. Failures never stop a request: a failed read is a miss
// and a failed write is skipped, each with a warning.
//
// Every operation opens its own connection (busy time-out 30 s, WAL journal) and
// closes it at its end, so the object needs no lock and holds no connection.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/geo/geoPoints.h"

namespace carvantaCore {

inline constexpr const char* kMatrixCacheTable =
    "CREATE TABLE IF NOT EXISTS matrices (key TEXT PRIMARY KEY, created REAL, lastUsed REAL, data BLOB)";
inline constexpr int kMatrixCacheBusyTimeoutMs = 30000;

// Seconds since 1970-01-01 UTC from the system clock.
double systemSeconds();

struct MatrixCacheOptions {
  double maxAgeDays = 180;
  std::int64_t maxEntries = 500;  // negative: no limit
  Logger* logger = nullptr;       // receives the warnings; must outlive the cache
  std::function<double()> clock;  // seconds since 1970; empty: systemSeconds
};

class MatrixCache {
 public:
  // Creates the file's folder and the file when missing, and the table. Errors
  // (folder, file, not a database, lock, statement) reach the caller.
  explicit MatrixCache(std::string fileName, MatrixCacheOptions options = {});

  // The stored value, or none for a miss, an expired entry or a failure.
  std::optional<base::Json> get(const std::string& key);

  // Stores the value (as compact JSON text) under the key, then trims the cache.
  void put(const std::string& key, const base::Json& value);

  // get and put on the stored JSON text itself. read hands the text of a live
  // entry to `decode`; when decode throws (or the entry cannot be decompressed) the
  // entry is corrupt: it is deleted, a warning is written and the read is a miss.
  // Returns whether decode ran to its end and the entry's last-use time was updated.
  bool read(const std::string& key, const std::function<void(std::string_view text)>& decode);
  void write(const std::string& key, std::string_view jsonText);

  // The number of entries; errors are not caught.
  std::int64_t size() const;

  const std::string& fileName() const { return fileName_; }
  double maxAge() const { return maxAge_; }
  std::int64_t maxEntries() const { return maxEntries_; }

 private:
  void warn(const std::string& message) const;
  double now() const;

  std::string fileName_;
  double maxAge_;
  std::int64_t maxEntries_;
  Logger* logger_;
  std::function<double()> clock_;
};

// The process's cache as the configuration asks for it: with `matrixCache` (true
// when absent) and a non-empty `matrixCacheFile`, a cache of that file with
// `matrixCacheMaxAge` days (180) and `matrixCacheMaxEntries` entries (500);
// otherwise none. A cache that cannot be set up gives none and the warning
// "cache <file> not available - <error>" (module word "matrixCache").
std::shared_ptr<MatrixCache> openConfiguredCache(const base::Json& conf, Logger* logger);

// The key of a raw matrix: the SHA-256 (64 lower-case hex characters) of the
// compact JSON text {"coordinates": points rounded to 6 places, "travelmode",
// "sources", "destinations", "graphDate": text or null}.
std::string cacheKey(const std::vector<LatLon>& points, const std::string& travelmode,
                     const std::vector<std::int64_t>& sources, const std::vector<std::int64_t>& destinations,
                     const std::optional<std::string>& graphDate);

// The key text before hashing (exposed for tests).
std::string cacheKeyText(const std::vector<LatLon>& points, const std::string& travelmode,
                         const std::vector<std::int64_t>& sources, const std::vector<std::int64_t>& destinations,
                         const std::optional<std::string>& graphDate);

}  // namespace carvantaCore
