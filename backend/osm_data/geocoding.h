#pragma once
// The geocoder: addresses to coordinates and ranked hits (loadCoordinates), free
// text to ranked hits (search), coordinates to the places there (reverse), with a
// Photon or a Nominatim server. Both servers' answers become one form of hit:
//   {coordinates: [lat, lon], name, city, postcode, street, addresstype, country,
//    countrycode, server}
#include <cstdint>
#include <memory>
#include <string>

#include "base/json.h"
#include "osm_data/logging.h"
#include "osm_data/ranking.h"
#include "osm_data/scheduler.h"
#include "osm_data/tools.h"

namespace osm_data {

class Geocoding {
 public:
  // conf: the configuration (null or empty: the dump file).
  explicit Geocoding(std::shared_ptr<base::Json> conf = nullptr);

  // addresses: a list of texts; limit: hits kept per address; countrycodes: a list
  // of codes or null (hits of other countries are dropped); near: [lat, lon] or
  // null (the servers prefer hits near it). Results: coordinates() and hits().
  LoadResult loadCoordinates(const base::Json& addresses, std::int64_t limit = 1,
                             const base::Json& countrycodes = nullptr, const base::Json& near = nullptr);
  // The places at [lat, lon], in the server's order; results().
  LoadResult reverse(const base::Json& coordinates);
  // The ranked hits of one text, all of them; results().
  LoadResult search(const base::Json& address);

  // Per address of the last batch look-up: [lat, lon] of its first kept hit, or null.
  base::Json& coordinates() { return coordinates_; }
  base::Json& getCoordinates() { return coordinates_; }
  // Per address of the last batch look-up: its kept hits.
  base::Json& hits() { return hits_; }
  base::Json& getHits() { return hits_; }
  // The hits of the last search or reverse look-up.
  base::Json& results() { return results_; }
  base::Json& getResults() { return results_; }
  // Per hit of results(): [lat, lon, name, city, postcode, street, country, countrycode].
  const base::Json& addresses() { return getaddressList(); }
  const base::Json& getaddressList();
  // The first row of addresses(); null when there is none.
  base::Json address() { return getaddress(); }
  base::Json getaddress();

 private:
  static base::Json setResultDefault_();
  void parseResults_(const std::string& serverTyp, const base::Json& data);
  void dropDistrict_();

  std::shared_ptr<base::Json> config_;
  Logging log_;
  std::unique_ptr<Scheduler> osmScheduler_;
  base::Json addresses_ = base::Json::array();
  base::Json coordinates_ = base::Json::array();
  base::Json hits_ = base::Json::array();
  base::Json results_ = base::Json::array();
};

}  // namespace osm_data
