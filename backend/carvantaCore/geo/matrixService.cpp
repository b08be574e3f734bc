/*
 * Makes matrices in two stages: baseMatrix gets raw distances and durations, then matrix applies
 * the time factor, the rates and the rounding and describes the result. Unless the bee line is
 * asked for, baseMatrix tries the recent list, then the shared cache, then the web services, and
 * puts what the last two give into the recent list. Separate locks guard the set-up and the recent
 * list; neither is held while a cache is opened or read or a matrix is downloaded, so slow work in
 * one request does not block the others.
 */
#include "carvantaCore/geo/matrixService.h"

#include <algorithm>
#include <cmath>

#include "base/rounding.h"
#include "carvantaCore/common/exception.h"
#include "carvantaCore/geo/beeLine.h"
#include "carvantaCore/geo/geoPoints.h"

namespace carvantaCore {

namespace {

constexpr const char* kModule = "matrix";

// No value comes back only for an option that is null in the item and also has no default, such as
// costPerKm. A null timeFactor yields its default 1.0, and a number written as text is refused.
std::optional<double> numberOption(const base::Json& options, const std::string& name) {
  base::Json v = opt(options, name);
  if (v.is_null()) return std::nullopt;
  if (!v.is_number()) throw CarvCoreException("wrong " + name + " " + base::textOf(v));
  return v.get<double>();
}

std::string textOption(const base::Json& options, const std::string& name) {
  base::Json v = opt(options, name);
  if (!v.is_string()) throw CarvCoreException("wrong " + name + " " + base::textOf(v));
  return v.get<std::string>();
}

// Null, or an empty text, list or mapping.
bool isEmptyValue(const base::Json& v) { return v.is_string() ? v.get_ref<const std::string&>().empty() : v.empty(); }

}  // namespace

// Built at the first call, which the language lets only one thread do, and constant from then on.
const base::Json& DEFAULTS() {
  static const base::Json defaults = {{"travelmode", "car"},     {"matrixSource", "osm"}, {"detourFactor", 1.0},
                                      {"averageSpeed", nullptr}, {"timeFactor", 1.0},     {"noCache", false},
                                      {"costPerKm", nullptr},    {"costPerHour", nullptr}};
  return defaults;
}

base::Json opt(const base::Json& options, const std::string& name) {
  if (options.is_object()) {
    auto it = options.find(name);
    if (it != options.end() && !it->is_null()) return *it;
  }
  auto d = DEFAULTS().find(name);
  // A name without a default gives null, the same as a default that is null.
  return d != DEFAULTS().end() ? *d : base::Json();
}

base::Json mergeInfo(const base::Json& info, const base::Json& other) {
  if (info.is_null()) return other;
  base::Json merged = info;
  for (const auto& [name, value] : other.items()) merged[name] = value;
  // The loop above has overwritten source and matrices with those of other, so both are set again.
  // Merging {source "osm", matrices ["distances"]} with {source "cache", matrices ["times"]} gives
  // "osm" and ["distances", "times"].
  merged["source"] = info.value("source", base::Json());
  base::Json kinds = info.value("matrices", base::Json::array());
  for (const base::Json& kind : other.value("matrices", base::Json::array()))
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  merged["matrices"] = std::move(kinds);
  return merged;
}

MatrixService::MatrixService() : MatrixService(Options{}) {}

// The getter asks for the client at each call, so a client set later is used for the version check
// too. It captures this, which holds because the mutex members keep a service from being copied or
// moved.
MatrixService::MatrixService(Options options)
    : versions_(DataVersion::Options{[this] { return osmClient()->readConf(); }, std::move(options.statusGet),
                                     std::move(options.clock)}) {
  setup_.client = options.client ? std::move(options.client) : unavailableOsmClient();
}

void MatrixService::configure(const base::Json& conf, Logger* logger) {
  {
    std::lock_guard lock(setupLock_);
    setup_.logger = logger;
    // The old cache is detached first and the new one opened without the lock. Requests that start
    // in between run without a cache file instead of waiting; requests already running keep the
    // old cache through their copy of the set-up.
    setup_.cache = nullptr;
  }
  std::shared_ptr<MatrixCache> cache = openConfiguredCache(conf, logger);
  std::lock_guard lock(setupLock_);
  setup_.cache = std::move(cache);
}

void MatrixService::setOsmClient(std::shared_ptr<OsmClient> client) {
  std::lock_guard lock(setupLock_);
  setup_.client = client ? std::move(client) : unavailableOsmClient();
}

std::shared_ptr<OsmClient> MatrixService::osmClient() const { return setup().client; }
std::shared_ptr<MatrixCache> MatrixService::cache() const { return setup().cache; }

// Returns a copy, whose shared pointers keep the client and the cache alive for a whole request
// even if they are replaced meanwhile. The logger is a plain pointer and gets no such protection.
MatrixService::Setup MatrixService::setup() const {
  std::lock_guard lock(setupLock_);
  return setup_;
}

MatrixResult MatrixService::matrix(const base::Json& coordinates, const base::Json& options, const std::string& kind,
                                   const base::Json& sources, const base::Json& destinations, bool rounded) {
  if (kind != "distances" && kind != "times" && kind != "costs")
    throw CarvCoreException("wrong matrix kind " + kind, 400);
  base::Json costPerKm = opt(options, "costPerKm"), costPerHour = opt(options, "costPerHour");
  // Only two missing rates are refused; a rate of 0 counts as given. This comes before baseMatrix,
  // so a refused request loads nothing.
  if (kind == "costs" && costPerKm.is_null() && costPerHour.is_null())
    throw CarvCoreException("matrixMode costs needs costPerKm and/or costPerHour", 400);
  // The rates and the factor are read for every kind, so a costPerKm that is not a number is
  // refused even for distances.
  const double perKm = numberOption(options, "costPerKm").value_or(0);
  const double perHour = numberOption(options, "costPerHour").value_or(0);
  const double timeFactor = numberOption(options, "timeFactor").value_or(1.0);

  RawMatrices raw = baseMatrix(coordinates, options, sources, destinations);
  const MatrixData& data = *raw.data;

  const int mode = kind == "distances" ? 0 : kind == "times" ? 1 : 2;
  base::Json matrix = base::Json::array();
  auto& rowsOut = matrix.get_ref<base::Json::array_t&>();
  rowsOut.reserve(data.rows);
  for (std::size_t r = 0; r < data.rows; ++r) {
    base::Json::array_t row;
    row.reserve(data.cols);
    // The values lie row after row in one flat array: with 3 columns, row 2 starts at element 6.
    const double* d = data.distances.data() + r * data.cols;
    const double* t = data.durations.data() + r * data.cols;
    for (std::size_t c = 0; c < data.cols; ++c) {
      // Costs turn metres into kilometres and seconds into hours. For 1500 m, 900 s, timeFactor 2,
      // 0.4 per km and 30 per hour: 1.5 * 0.4 + 0.5 * 30 = 15.6. The time factor does not touch
      // the distance share.
      double value = mode == 0   ? d[c]
                     : mode == 1 ? t[c] * timeFactor
                                 : (d[c] / 1000) * perKm + ((t[c] * timeFactor) / 3600) * perHour;
      // Costs keep 2 places, distances and times become integers. An infinite or undefined
      // distance or time has no integer form and stays a floating-point number.
      if (!rounded)
        row.emplace_back(value);
      else if (mode == 2)
        row.emplace_back(base::roundHalfEven(value, 2));
      else if (std::isfinite(value))
        row.emplace_back(base::roundToInt64(value));  // a huge value saturates, it never wraps
      else
        row.emplace_back(value);
    }
    rowsOut.emplace_back(std::move(row));
  }

  base::Json info = base::Json::object();
  info["source"] = raw.source;
  info["status"] = raw.status;
  info["travelmode"] = opt(options, "travelmode");
  // A list even for one kind, because mergeInfo joins these lists.
  info["matrices"] = base::Json::array({kind});
  if (!isEmptyValue(raw.fillFactors)) info["fillFactors"] = raw.fillFactors;
  if (!isEmptyValue(raw.osmDate)) info["osmDate"] = raw.osmDate;
  if (!raw.detourFactor.is_null()) info["detourFactor"] = raw.detourFactor;
  // Speed and time factor are left out for distances, which they do not describe; a time factor of
  // 1 is left out for every kind.
  if (!raw.averageSpeed.is_null() && kind != "distances") info["averageSpeed"] = raw.averageSpeed;
  if (kind != "distances" && timeFactor != 1) info["timeFactor"] = opt(options, "timeFactor");
  if (kind == "costs") {
    info["costPerKm"] = costPerKm.is_null() ? base::Json(0) : costPerKm;
    info["costPerHour"] = costPerHour.is_null() ? base::Json(0) : costPerHour;
  }
  return {std::move(matrix), std::move(info)};
}

RawMatrices MatrixService::baseMatrix(const base::Json& coordinates, const base::Json& options,
                                      const base::Json& sources, const base::Json& destinations) {
  // Points, indices and travelmode are checked before the source is chosen, so a bad request is
  // refused alike for every source.
  const std::vector<LatLon> points = readPoints(coordinates);
  const std::vector<std::int64_t> rows = readIndices(sources, points.size(), "source");
  const std::vector<std::int64_t> cols = readIndices(destinations, points.size(), "destination");
  const std::string travelmode = textOption(options, "travelmode");

  // Bee-line matrices return here and are never cached, so detourFactor and averageSpeed need no
  // place in the key. Any other matrixSource takes the path below.
  if (opt(options, "matrixSource") == "beeline") {
    BeeLineOptions bee;
    bee.detourFactor = numberOption(options, "detourFactor").value_or(1.0);
    bee.averageSpeed = numberOption(options, "averageSpeed");
    bee.travelmode = travelmode;
    return beeLine(points, bee, rows, cols);
  }

  const std::optional<DataState> version = versions_.dataVersion(travelmode);
  // The graph date is part of the key, so matrices made from older map data are no longer found
  // once the date changes. Kind, time factor, rates and rounding are not, as they are applied
  // later.
  const std::string key =
      cacheKey(points, travelmode, rows, cols, version ? std::optional<std::string>(version->graphDate) : std::nullopt);
  const base::Json noCacheOption = opt(options, "noCache");
  const bool noCache = noCacheOption.is_boolean() && noCacheOption.get<bool>();
  const Setup set = setup();

  // noCache skips only the reading. The fresh matrix is still written to the cache and the recent
  // list, where later requests find it.
  if (!noCache) {
    if (std::optional<RawMatrices> hit = recentHit(key)) return *hit;
  }
  std::optional<RawMatrices> found;
  if (set.cache && !noCache) {
    // Kept apart from found, so that a decoded record counts only when read reports success.
    std::optional<RawMatrices> decoded;
    // A stored record that does not fit these rows and columns counts as corrupt.
    if (set.cache->read(key, [&](std::string_view text) { decoded = fromCacheText(text, rows.size(), cols.size()); }))
      found = std::move(decoded);
  }
  if (!found) {
    MatrixTable table;
    try {
      table = set.client->loadMatrix(coordinates, rows, cols, travelmode);
    } catch (const OsmClientError& e) {
      // Callers such as the handler catch CarvCoreException, so the client's error is translated
      // with its status code kept.
      throw CarvCoreException(e.what(), e.statusCode());
    }
    if (table.load.status != 200) throw CarvCoreException(table.load.message, table.load.status);
    RawMatrices raw;
    try {
      // Checks the tables against the requested rows and columns before anything is stored; a
      // failure here is reported as 502, an error of the web services and not of the request.
      raw.data = matrixDataOf(table.distanceMatrix, table.timeMatrix, rows.size(), cols.size());
    } catch (const std::exception& e) {
      throw CarvCoreException(std::string("the web services gave an incomplete matrix - ") + e.what(), 502);
    }
    raw.status = table.matrixStatus;
    raw.fillFactors = table.fillFactors;
    raw.osmDate = version && version->osmDate ? base::Json(*version->osmDate) : base::Json();
    if (set.cache) set.cache->write(key, cacheText(raw));
    raw.source = "osm";
    if (set.logger)
      set.logger->debug(kModule, std::to_string(rows.size()) + "x" + std::to_string(cols.size()) + " " + travelmode +
                                     " loaded from the OSM servers");
    found = std::move(raw);
  }
  storeRecent(key, *found);
  return *found;
}

std::optional<RawMatrices> MatrixService::recentHit(const std::string& key) {
  std::lock_guard lock(recentLock_);
  for (auto it = recent_.begin(); it != recent_.end(); ++it) {
    if (it->first != key) continue;
    // Moves the entry to the end, the place of the most recently used one, by relinking it, so no
    // matrix is copied for the reordering.
    recent_.splice(recent_.end(), recent_, it);
    RawMatrices hit = recent_.back().second;
    // Changes only the returned copy; the stored entry keeps its own source.
    hit.source = "cache";
    return hit;
  }
  return std::nullopt;
}

// Two threads can miss the same key and both load it; the second then replaces the entry instead
// of adding a duplicate. With 4 entries present, a new key drops the one at the front, the least
// recently used.
void MatrixService::storeRecent(const std::string& key, const RawMatrices& raw) {
  std::lock_guard lock(recentLock_);
  auto it = std::find_if(recent_.begin(), recent_.end(), [&](const auto& entry) { return entry.first == key; });
  if (it != recent_.end())
    it->second = raw;
  else
    recent_.emplace_back(key, raw);
  while (recent_.size() > kRecentMatrices) recent_.pop_front();
}

MatrixService& processMatrixService() {
  // Made at the first use and shared by all callers in the process, among them each handler that
  // is given no service of its own.
  static MatrixService service;
  return service;
}

void configure(const base::Json& conf, Logger* logger) { processMatrixService().configure(conf, logger); }

MatrixResult matrix(const base::Json& coordinates, const base::Json& options, const std::string& kind,
                    const base::Json& sources, const base::Json& destinations, bool rounded) {
  return processMatrixService().matrix(coordinates, options, kind, sources, destinations, rounded);
}

}  // namespace carvantaCore
