/*
 * Supplies the OsmClient of a process without web services, in which each operation ends in the
 * same OsmClientError.
 */
#include "carvantaCore/geo/osmClient.h"

namespace carvantaCore {

namespace {

// Marked noreturn so that the overrides can end without a return value.
[[noreturn]] void refuse() { throw OsmClientError(kNoWebServices, kNoWebServicesStatus); }

class UnavailableOsmClient : public OsmClient {
 public:
  MatrixTable loadMatrix(const base::Json&, const std::vector<std::int64_t>&, const std::vector<std::int64_t>&,
                         const std::string&) override {
    refuse();
  }
  RouteResult loadRoute(const base::Json&, const base::Json&, const base::Json&) override { refuse(); }
  std::unique_ptr<Geocoder> makeGeocoder() override { refuse(); }
  base::Json readConf() override { refuse(); }
};

}  // namespace

std::shared_ptr<OsmClient> unavailableOsmClient() {
  // The client has no state, so one instance serves all callers.
  static const std::shared_ptr<OsmClient> client = std::make_shared<UnavailableOsmClient>();
  return client;
}

}  // namespace carvantaCore
