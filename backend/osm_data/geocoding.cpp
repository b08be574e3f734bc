/*
 * Turns addresses into coordinates and points into places by asking a Photon or Nominatim server
 * through the scheduler and bringing the answer into one form of hit. Each look-up builds request
 * parameters, calls openUrl, lets parseResults_ append hits to results_ and, except for reverse,
 * has orderHits rank them. Because parseResults_ only appends, its callers empty results_ first.
 * The batch look-up moves its outcome into coordinates_ and hits_, while search and reverse leave
 * theirs in results_, from which the address rows are built.
 */
#include "osm_data/geocoding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "osm_data/exception.h"

namespace osm_data {

using base::Json;

namespace {

const Json& valueOr(const Json& map, const char* key, const Json& fallback) {
  auto it = map.find(key);
  return it == map.end() ? fallback : *it;
}

std::string textOrEmpty(const Json& value) { return value.is_string() ? value.get<std::string>() : textForm(value); }

// "street housenumber", "street", or "" when there is no street.
Json streetOf(const Json& map, const char* streetKey, const char* numberKey) {
  auto street = map.find(streetKey);
  if (street == map.end()) return "";
  auto number = map.find(numberKey);
  if (number == map.end()) return *street;
  return textOrEmpty(*street) + " " + textOrEmpty(*number);
}

// A hit's point goes to the app as it is: a coordinate that is no finite number
// (a text, null, NaN) fails the look-up instead of reaching a map or a scenario.
const Json& finiteCoordinate(const Json& value) {
  if (!value.is_number() || !std::isfinite(value.get<double>()))
    throw std::invalid_argument("a coordinate of a place is not a finite number: " + textForm(value));
  return value;
}

// A hit's point lies on the globe; a latitude beyond 90 or a longitude beyond 180
// would fail every later request that names the place.
void checkPlace(double lat, double lon) {
  if (!isOnTheGlobe(lat, lon))
    throw std::invalid_argument("a place lies off the globe: (" + textForm(Json(lat)) + ", " + textForm(Json(lon)) +
                                ")");
}

// A coordinate that Nominatim writes as a text.
double coordinateOf(const Json& value) {
  if (!value.is_string()) return realOf(finiteCoordinate(value));
  const std::string& text = value.get_ref<const std::string&>();
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  while (end != nullptr && (*end == ' ' || *end == '\t' || *end == '\n')) ++end;
  // strtod stops at the first character it cannot read: "52.5 " passes since trailing blanks are
  // skipped, "52.5x" does not, and an end still at the start means no number was found.
  if (text.empty() || end == text.c_str() || *end != '\0') throw std::invalid_argument("not a number: " + text);
  if (!std::isfinite(number)) throw std::invalid_argument("a coordinate of a place is not a finite number: " + text);
  return number;
}

// The pair of a refused look-up: (status, message) from Photon, (code, message) from Nominatim.
std::string errorPair(const std::string& serverTyp, int status, const Json& answer) {
  if (serverTyp == "photon") {
    // A refusal without these keys makes at() throw a JSON error, which the callers' second
    // handler reports by its kind, with status 500.
    const Json message = answer.at("message");
    return tupleText(Json::array({status, message}));
  }
  const Json code = answer.at("error").at("code"), message = answer.at("error").at("message");
  return tupleText(Json::array({code, message}));
}

}  // namespace

// config_ is settled first because the logger and the scheduler are both built from it. The
// scheduler is handed the address of log_, which is declared before it in the class and so is
// destroyed after it.
Geocoding::Geocoding(std::shared_ptr<Json> conf) : config_(configurationOf(std::move(conf))) {
  log_ = Logging(config_->value("logFile", Json()), config_->value("logging", Json()));
  osmScheduler_ = std::make_unique<Scheduler>(config_, &log_);
}

// Fills every public key, so getaddressList can use at() on a parsed hit, and an answer's missing
// fields stay empty texts.
Json Geocoding::setResultDefault_() {
  Json hit = Json::object();
  hit["coordinates"] = Json::array({0, 0});
  for (const char* key : {"name", "city", "postcode", "street", "addresstype", "country", "countrycode", "server"})
    hit[key] = "";
  return hit;
}

// Appends one hit per place, in the server's order. A malformed place throws and ends the whole
// look-up; hits parsed before it are still in results_ then.
void Geocoding::parseResults_(const std::string& serverTyp, const Json& data) {
  static const Json empty = "";
  if (serverTyp == "photon") {
    if (isEmptyAnswer(data)) return;
    const Json& features = data.at("features");
    if (isEmptyAnswer(features)) return;
    for (const Json& feature : features) {
      Json hit = setResultDefault_();
      const Json& point = feature.at("geometry").at("coordinates");
      // Photon gives [lon, lat] and hits hold [lat, lon]: [13.4, 52.5] becomes [52.5, 13.4].
      const Json lat = finiteCoordinate(point.at(1)), lon = finiteCoordinate(point.at(0));
      checkPlace(realOf(lat), realOf(lon));
      hit["coordinates"] = Json::array({lat, lon});
      hit["server"] = "photon";
      const Json& properties = feature.at("properties");
      // find() on a JSON value that is no object just reports nothing found, so without this check
      // a malformed answer would become a hit of empty texts.
      if (!properties.is_object()) throw std::invalid_argument("the properties of a place are no mapping");
      for (const char* key : {"name", "city", "postcode"}) hit[key] = valueOr(properties, key, empty);
      hit["street"] = streetOf(properties, "street", "housenumber");
      hit["addresstype"] = valueOr(properties, "osm_key", empty);
      hit["country"] = valueOr(properties, "country", empty);
      hit["countrycode"] = valueOr(properties, "countrycode", empty);
      // A helper key outside the public form, present while orderHits runs and erased before hits
      // are handed out; district "Altstadt" without a locality gives "Altstadt ".
      hit["_district"] = textOrEmpty(valueOr(properties, "district", empty)) + " " +
                         textOrEmpty(valueOr(properties, "locality", empty));
      results_.push_back(std::move(hit));
    }
    return;
  }
  // Nominatim reports a point with no place as an "error" mapping with status 200, which counts as
  // no hits.
  if (isEmptyAnswer(data) || (data.is_object() && data.contains("error"))) return;
  // A reverse look-up answers with one mapping instead of a list, so it is wrapped to share the
  // loop.
  const Json places = data.is_object() ? Json::array({data}) : data;
  for (const Json& place : places) {
    Json hit = setResultDefault_();
    const double lat = coordinateOf(place.at("lat")), lon = coordinateOf(place.at("lon"));
    checkPlace(lat, lon);
    hit["coordinates"] = Json::array({lat, lon});
    hit["server"] = "nominatim";
    hit["name"] = place.at("name");
    const Json& address = place.at("address");
    if (!address.is_object()) throw std::invalid_argument("the address of a place is no mapping");
    // The comma follows a village even when no city does: "Au" and "Zug" give "Au,Zug", "Au" alone
    // gives "Au,".
    std::string city = address.contains("village") ? textOrEmpty(address["village"]) + "," : "";
    if (address.contains("city")) city += textOrEmpty(address["city"]);
    hit["city"] = city;
    hit["postcode"] = valueOr(address, "postcode", empty);
    hit["street"] = streetOf(address, "road", "house_number");
    hit["country"] = valueOr(address, "country", empty);
    hit["countrycode"] = valueOr(address, "country_code", empty);
    hit["addresstype"] = place.at("addresstype");
    results_.push_back(std::move(hit));
  }
}

void Geocoding::dropDistrict_() {
  for (Json& hit : results_)
    if (hit.is_object()) hit.erase("_district");
}

// coordinates_ and hits_ grow together by one entry per address, so index i in both belongs to
// addresses[i]. A failure part way leaves the entries of the addresses before it and sends no
// request for the later ones.
LoadResult Geocoding::loadCoordinates(const Json& addresses, std::int64_t limit, const Json& countrycodes,
                                      const Json& near) {
  coordinates_ = Json::array();
  hits_ = Json::array();
  // The argument checks stand outside the try block, so their own message and status reach the
  // caller unchanged.
  const Json& list = checkStrList(addresses);
  if (!near.is_null()) checkSingleCoordinates(near);
  std::vector<std::string> codes;
  if (countrycodes.is_array())
    for (const Json& code : countrycodes) codes.push_back(detail::lowerText(textOrEmpty(code)));
  std::string joinedCodes;
  for (const std::string& code : codes) joinedCodes += (joinedCodes.empty() ? "" : ",") + code;
  // Asks for three times the limit, but at least 5 and at most 10, to give the ranking a choice:
  // limit 1 fetches 5, 3 fetches 9, 4 fetches 10.
  const std::int64_t toFetch = std::min<std::int64_t>(10, std::max<std::int64_t>(3 * limit, 5));
  // A negative limit becomes 0 and keeps nothing; cast directly it would turn into a huge unsigned
  // number.
  const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(0, limit));
  const std::string requests = "number of requests:  " + std::to_string(list.size());

  int status = 200;
  try {
    log_.logging("getCoordinates", requests, "start");
    for (const Json& address : list) {
      Json params = Json::object();
      params["q"] = address;
      params["limit"] = std::to_string(toFetch);
      if (!codes.empty()) params["_countrycodes"] = joinedCodes;
      if (!near.is_null()) params["_near"] = near;
      const OpenUrlResult result = osmScheduler_->openUrl({.params = std::move(params), .mode = "geoCoords"});
      if (result.status != 200)
        throw OsmException("Something went wrong while getting OSM routes : " +
                               errorPair(result.serverType, result.status, result.answer) + " ",
                           result.status);
      results_ = Json::array();
      parseResults_(result.serverType, result.answer);
      // Photon is not sent the codes, so hits are filtered here too, before ranking; a hit without
      // a code is dropped.
      if (!codes.empty()) {
        Json kept = Json::array();
        for (Json& hit : results_) {
          const std::string code = detail::lowerText(textOrEmpty(hit["countrycode"]));
          if (!code.empty() && std::find(codes.begin(), codes.end(), code) != codes.end())
            kept.push_back(std::move(hit));
        }
        results_ = std::move(kept);
      }
      Json ranked = orderHits(address, results_);
      Json kept = Json::array();
      for (std::size_t i = 0; i < ranked.size() && i < keep; ++i) {
        ranked[i].erase("_district");
        kept.push_back(std::move(ranked[i]));
      }
      // An address without a hit gets null and an empty list, keeping the indexes aligned. The
      // point must be read before kept is moved away.
      coordinates_.push_back(kept.empty() ? Json() : kept[0]["coordinates"]);
      hits_.push_back(std::move(kept));
      status = result.status;
    }
    results_ = Json::array();
    log_.logging("getCoordinates", requests, "done");
  } catch (const OsmException& e) {
    // Keeps the server's status, unlike search and reverse, which raise with the default 500.
    throw OsmException(e.what(), e.statusCode());
  } catch (const std::exception& e) {
    throw OsmException("Something went wrong while getting OSM coordinates: " + errorKind(e));
  }
  return {status, "OK"};
}

LoadResult Geocoding::reverse(const Json& coordinates) {
  checkSingleCoordinates(coordinates);
  // Emptied after the check, so refused coordinates leave the former results in place.
  results_ = Json::array();
  const std::string text = " for coordinates:  " + textForm(coordinates);
  int status = 200;
  try {
    log_.logging("reverse", text, "start");
    Json params = Json::object();
    params["lat"] = coordinates[0];
    params["lon"] = coordinates[1];
    const OpenUrlResult result = osmScheduler_->openUrl({.params = std::move(params), .mode = "geoReverse"});
    if (result.status != 200)
      throw OsmException("Something went wrong while reverse searching OSM data : " +
                         errorPair(result.serverType, result.status, result.answer) + " ");
    parseResults_(result.serverType, result.answer);
    dropDistrict_();
    status = result.status;
    log_.logging("reverse", text, "done");
  } catch (const OsmException& e) {
    throw OsmException(e.what());
  } catch (const std::exception& e) {
    throw OsmException("Something went wrong while reverse searching OSM data: " + errorKind(e));
  }
  return {status, "OK"};
}

LoadResult Geocoding::search(const Json& address) {
  results_ = Json::array();
  // Thrown after results_ is emptied, so a bad argument leaves no former hits.
  if (!address.is_string()) throw OsmException("Something went wrong while getting OSM coordinates: no address given");
  const std::string text = " for address:  " + address.get<std::string>();
  int status = 200;
  try {
    log_.logging("search", text, "start");
    Json params = Json::object();
    params["q"] = address;
    const OpenUrlResult result = osmScheduler_->openUrl({.params = std::move(params), .mode = "geoSearch"});
    if (result.status != 200)
      throw OsmException("Something went wrong while searching OSM data : " +
                         errorPair(result.serverType, result.status, result.answer) + " ");
    parseResults_(result.serverType, result.answer);
    results_ = orderHits(address, results_);
    dropDistrict_();
    status = result.status;
    log_.logging("search", text, "done");
  } catch (const OsmException& e) {
    throw OsmException(e.what());
  } catch (const std::exception& e) {
    throw OsmException("Something went wrong while searching OSM data: " + errorKind(e));
  }
  return {status, "OK"};
}

// Rebuilds the rows in the same addresses_ at each call, so a reference from an earlier call sees
// the new content.
const Json& Geocoding::getaddressList() {
  addresses_ = Json::array();
  for (const Json& hit : results_) {
    Json row = Json::array();
    const Json& point = hit.at("coordinates");
    row.push_back(point.at(0));
    row.push_back(point.at(1));
    for (const char* key : {"name", "city", "postcode", "street", "country", "countrycode"}) row.push_back(hit.at(key));
    addresses_.push_back(std::move(row));
  }
  return addresses_;
}

Json Geocoding::getaddress() {
  const Json& rows = getaddressList();
  return rows.empty() ? Json() : rows[0];
}

}  // namespace osm_data
