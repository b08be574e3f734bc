/*
 * Adapts the loaders of osm_data to the OsmClient interface. A call builds a loader, lets it load,
 * and copies or moves its status and data into the result struct. This runs inside translated, so
 * callers see one exception type for the package's failures. Only buildOsmConfiguration stands
 * outside this and lets the package's exceptions through.
 */
#include "carvantaCore/geo/osmClientImpl.h"

#include <utility>

#include "osm_data/osm_data.h"

namespace carvantaCore {

namespace {

using base::Json;

// Runs a loader call; its failures arrive as OsmClientError with the client's
// message and status (`prefix` names the kind of anything unexpected).
template <typename F>
auto translated(const char* prefix, F&& call) -> decltype(call()) {
  // The package's own errors keep their text and status. Any other std::exception becomes a 500
  // with the prefix and the kind of error instead of its own text.
  try {
    return call();
  } catch (const osm_data::OsmException& e) {
    throw OsmClientError(e.what(), e.statusCode());
  } catch (const std::exception& e) {
    throw OsmClientError(prefix + osm_data::errorKind(e), 500);
  }
}

LoadStatus statusOf(const osm_data::LoadResult& result) { return LoadStatus{result.status, result.message}; }

class OsmDataGeocoder : public Geocoder {
 public:
  GeoResult loadCoordinates(const Json& addresses, std::int64_t limit, const Json& countrycodes,
                            const Json& near) override {
    return translated(kPrefix, [&] {
      GeoResult result;
      result.load = statusOf(geocoding_.loadCoordinates(addresses, limit, countrycodes, near));
      // Moving is possible only after the load has filled the loader, and it leaves geocoding_
      // without these values.
      result.coordinates = std::move(geocoding_.coordinates());
      result.hits = std::move(geocoding_.hits());
      return result;
    });
  }
  GeoResult search(const Json& address) override {
    return translated(kPrefix, [&] {
      GeoResult result;
      result.load = statusOf(geocoding_.search(address));
      result.results = std::move(geocoding_.results());
      return result;
    });
  }
  GeoResult reverse(const Json& coordinates) override {
    return translated(kPrefix, [&] {
      GeoResult result;
      result.load = statusOf(geocoding_.reverse(coordinates));
      result.results = std::move(geocoding_.results());
      return result;
    });
  }

 private:
  static constexpr const char* kPrefix = "Something went wrong while getting OSM coordinates: ";
  osm_data::Geocoding geocoding_;
};

class OsmDataClient : public OsmClient {
 public:
  MatrixTable loadMatrix(const Json& coordinates, const std::vector<std::int64_t>& sources,
                         const std::vector<std::int64_t>& destinations, const std::string& travelmode) override {
    return translated("Something went wrong while getting OSM data: ", [&] {
      // The loader lives for this one call, so its tables can be moved out instead of copied.
      osm_data::Matrix matrix(coordinates, Json(sources), Json(destinations));
      MatrixTable table;
      table.load = statusOf(matrix.loadMatrix(travelmode));
      table.distanceMatrix = std::move(matrix.distanceMatrix());
      table.timeMatrix = std::move(matrix.timeMatrix());
      table.matrixStatus = matrix.matrixStatus();
      table.fillFactors = matrix.fillFactors();
      return table;
    });
  }

  RouteResult loadRoute(const Json& coordinates, const Json& travelmode, const Json& details) override {
    return translated("Something went wrong while getting OSM routes: ", [&] {
      osm_data::Routing routing(coordinates);
      RouteResult result;
      result.load = statusOf(routing.loadRoute(travelmode, details));
      result.route = routing.route();
      result.shifted = routing.shifted();
      return result;
    });
  }

  std::unique_ptr<Geocoder> makeGeocoder() override {
    // Building the geocoder also builds its osm_data::Geocoding member. Doing that inside
    // translated turns a failure there into an OsmClientError as well.
    return translated("Something went wrong while getting OSM coordinates: ",
                      [] { return std::unique_ptr<Geocoder>(std::make_unique<OsmDataGeocoder>()); });
  }

  Json readConf() override {
    // The qualified name is needed: a plain readConf() here would call this method again without
    // end.
    return translated("Something went wrong while reading configuration to dump file: ",
                      [] { return osm_data::readConf(); });
  }
};

}  // namespace

std::shared_ptr<OsmClient> osmDataClient() { return std::make_shared<OsmDataClient>(); }

void buildOsmConfiguration(const std::string& optFile, const std::string& logFile) {
  if (optFile.empty()) return;
  // The object is wanted only for what its constructor does and is dropped at once. Its exceptions
  // are not translated, so the caller has to expect osm_data::OsmException.
  osm_data::Config config(optFile, logFile);
}

}  // namespace carvantaCore
