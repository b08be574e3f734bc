/*
 * Runs one geocoding request to its end inside the constructor, so the getters only read what is
 * already settled. The constructor gets a geocoder from the client, then getData() checks the
 * input, calls the geocoder method of the mode and keeps its answer. An OsmClientError from either
 * step becomes an error status, but a CarvCoreException for empty input leaves the constructor,
 * and no handler exists.
 */
#include "carvantaCore/geo/geoCodingHandler.h"

#include "carvantaCore/common/exception.h"

namespace carvantaCore {

GeoCodingHandler::GeoCodingHandler(const base::Json& problemData, Logger& logger, const std::string& modus,
                                   OsmClient& client)
    : modus_(modus == "coordinates" || modus == "reverse" ? modus : "search"), logger_(logger), data_(problemData) {
  logger_.debug("geo", "init");
  try {
    osmData_ = client.makeGeocoder();
  } catch (const OsmClientError& e) {
    status_ = "error";
    message_ = e.what();
    httpStatus_ = e.statusCode();  // a failure never keeps the initial 200
    logger_.error("geo", message_);
  }
  logger_.debug("geo", "done");
  getData();
}

void GeoCodingHandler::getData() {
  auto field = [&](const char* name) { return data_.value(name, base::Json()); };
  auto isEmpty = [](const base::Json& v) {
    return v.empty() || (v.is_string() && v.get_ref<const std::string&>().empty());
  };
  // Stands before the geocoder test, so empty input is refused even when no geocoder could be
  // made. "reverse" has no such check and hands its coordinate on as it is.
  if (modus_ == "coordinates" && isEmpty(field("adresses"))) throw CarvCoreException("no adresses available");
  if (modus_ == "search" && isEmpty(field("adress"))) throw CarvCoreException("no adress available");
  // Going on would replace the error recorded by the constructor with "ok".
  if (!osmData_) return;
  message_ = "ok";
  status_ = "ok";
  try {
    GeoResult result;
    if (modus_ == "coordinates") {
      // A limit that is null, missing or not an integer becomes 1.
      base::Json limit = field("limit");
      result = osmData_->loadCoordinates(field("adresses"), limit.is_number_integer() ? limit.get<std::int64_t>() : 1,
                                         field("countrycodes"), field("near"));
    } else if (modus_ == "search") {
      result = osmData_->search(field("adress"));
    } else {
      result = osmData_->reverse(field("coordinate"));
    }
    httpStatus_ = result.load.status;
    message_ = result.load.message;
    // The JSON members are filled for status 200 only; otherwise they stay null and the geocoder's
    // own message is kept.
    if (result.load.status == 200) {
      if (modus_ == "coordinates") {
        results_ = std::move(result.coordinates);
        hits_ = std::move(result.hits);
      } else {
        results_ = std::move(result.results);
      }
      message_ = "geoData received";
    } else {
      status_ = "error";
    }
  } catch (const OsmClientError& e) {
    status_ = "error";
    message_ = e.what();
    httpStatus_ = e.statusCode();
    logger_.error("coordinates", message_);
  }
}

}  // namespace carvantaCore
