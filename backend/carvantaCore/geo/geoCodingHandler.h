#pragma once
// The geocoding requests: `coordinates` (coordinates and ranked hits for a list
// of addresses), `search` (ranked hits for one address text) and `reverse` (the
// addresses at one point), through a geocoder of the web-service client.
#include <memory>
#include <string>

#include "base/json.h"
#include "carvantaCore/common/logger.h"
#include "carvantaCore/geo/osmClient.h"

namespace carvantaCore {

class GeoCodingHandler {
 public:
  // problemData: the validated item of the mode (its dump); modus: "coordinates",
  // "search" or "reverse" (any other value works as "search"). Raises
  // CarvCoreException "no adresses available" / "no adress available" for empty
  // input; every failure of the geocoder is recorded in the status, with the
  // geocoder's status (also when the geocoder cannot be created).
  GeoCodingHandler(const base::Json& problemData, Logger& logger, const std::string& modus, OsmClient& client);

  const base::Json& results() const { return results_; }  // null after a failure
  const base::Json& hits() const { return hits_; }        // "coordinates" only, else null
  const std::string& status() const { return status_; }
  int httpStatus() const { return httpStatus_; }
  const std::string& message() const { return message_; }
  const std::string& modus() const { return modus_; }

 private:
  void getData();

  std::string modus_;
  Logger& logger_;
  base::Json data_;
  base::Json results_;
  base::Json hits_;
  int httpStatus_ = 200;
  std::string message_ = "ok";
  std::string status_ = "ok";
  std::unique_ptr<Geocoder> osmData_;
};

}  // namespace carvantaCore
