#pragma once
// Raw matrices: the distances (m) and durations (s) between chosen points before
// any time factor or cost rate is applied, with where they came from. The recent
// list and the cache file hold them; one raw matrix serves every kind of matrix.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace carvantaCore {

// The two tables, row-major, rows x cols each. Never changed once shared.
struct MatrixData {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<double> distances;
  std::vector<double> durations;
};

struct RawMatrices {
  std::shared_ptr<const MatrixData> data;
  std::string source;       // "osm", "cache" or "beeline"
  std::string status;       // "exact", "unexact" or "beeline"
  base::Json fillFactors;   // null, or the client's record of filled entries
  base::Json osmDate;       // null or the OSM data date of the routing servers
  base::Json detourFactor;  // bee line only: the factor used, else null
  base::Json averageSpeed;  // bee line only: the speed used in km/h, else null
};

// The tables of the web-service client (rows of numbers) as matrix data of
// rows x cols; throws std::runtime_error when a table has another shape or an
// entry that is not a finite number.
std::shared_ptr<const MatrixData> matrixDataOf(const base::Json& distances, const base::Json& durations,
                                               std::size_t rows, std::size_t cols);

// The JSON text stored in the cache file: {"distances", "durations", "status",
// "fillFactors", "osmDate"}, compact, numbers in their shortest round-trip form.
std::string cacheText(const RawMatrices& raw);

// The raw matrices (source "cache") of a stored text. Throws std::runtime_error
// when the text is no such record of rows x cols.
RawMatrices fromCacheText(std::string_view text, std::size_t rows, std::size_t cols);

}  // namespace carvantaCore
