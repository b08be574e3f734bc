/*
 * Turns a neutral request into the URL, body or query that one server type expects, sends it, and
 * tries again on a server of the same list when that fails. openUrl picks a server entry, build
 * translates the data for it, and openUrl_ sends the result and decodes the JSON; an exception on
 * this path counts as one failed try. checkServer uses the same openUrl_, but with a fixed request
 * of its own and without retries. The configuration is shared and read anew on each call, and its
 * isMainServer flags carry the choice of server from one request to the next.
 */
#include "osm_data/scheduler.h"

#include <stdexcept>
#include <utility>

#include "osm_data/exception.h"
#include "osm_data/httpClient.h"
#include "osm_data/tools.h"

namespace osm_data {

using base::Json;

namespace {

// Fixed values of the start-up check: two pairs of points less than 300 m apart
// ([lon, lat]) and a sample address (postcode, place, street, house number).
const Json& osrmTestPoints() {
  // Built on the first call and kept from then on, so the value does not depend on the order in
  // which globals of different files are initialised.
  static const Json points = Json::array({Json::array({13.38886, 52.517037}), Json::array({13.391, 52.5175})});
  return points;
}
const Json& orsTestPoints() {
  static const Json points = Json::array({Json::array({8.681495, 49.41461}), Json::array({8.683, 49.4155})});
  return points;
}
// Goes into the test URLs without any encoding here, so a space or an ampersand in it would change
// the query.
constexpr const char* kSampleAddress = "69117,Heidelberg,Hauptstrasse,1";

// Throws for a missing member as well as for one that is not a text. Within openUrl both end up as
// a failed try, so a malformed server entry costs one try instead of stopping the request.
std::string textOfMember(const Json& map, const char* key) {
  const Json& value = map.at(key);
  if (!value.is_string()) throw std::invalid_argument(std::string(key) + " is not a text");
  return value.get<std::string>();
}

// Gives an empty text instead of throwing, because openUrl calls it again after a failure, when
// the entry itself may have been the cause.
std::string serverUrl(const Json& server) {
  auto it = server.find("url");
  return it != server.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string apiKeyOf(const Json& server) {
  auto it = server.find("api_key");
  return it != server.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Being noreturn, it lets orsProfile end without a return value after its last comparison.
[[noreturn]] void noTravelType(const Json& travelmode) {
  throw OsmException("Travel type " + textForm(travelmode) + " has not been implemented yet");
}

std::string orsProfile(const Json& travelmode) {
  if (travelmode == "car") return "driving-car";
  if (travelmode == "foot") return "foot-walking";
  if (travelmode == "wheelchair") return "wheelchair";
  noTravelType(travelmode);
}

// Only checks and returns nothing: the OSRM URLs carry the fixed segment "/driving/", so any other
// travel mode has to be refused instead of being routed as a car.
void osrmProfile(const Json& travelmode) {
  if (travelmode != "car") noTravelType(travelmode);
}

// Index lists for the OSRM query: [0, 1] becomes "0;1", and an empty list gives an empty text.
std::string joined(const Json& indices) {
  std::string out;
  for (const Json& index : indices) {
    if (!out.empty()) out += ';';
    out += textForm(index);
  }
  return out;
}

bool truthy(const Json& value) { return !isEmptyAnswer(value); }

bool isEmpty(const Json& value) { return value.is_null() || (value.is_object() && value.empty()); }

// Null values are left out, and an array repeats its key once per element: {"a": [1, 2], "b":
// null} gives a=1 and a=2 and no b.
HttpFields queryOf(const Json& params) {
  HttpFields fields;
  if (!params.is_object()) return fields;
  for (const auto& [key, value] : params.items()) {
    if (value.is_null()) continue;
    if (value.is_array()) {
      for (const Json& item : value) fields.emplace_back(key, textForm(item));
    } else {
      fields.emplace_back(key, textForm(value));
    }
  }
  return fields;
}

// Takes a private key out of the parameters: its value, or null.
Json takeOut(Json& params, const char* key) {
  auto it = params.find(key);
  if (it == params.end()) return nullptr;
  // The value is moved out before the erase, which would otherwise destroy it.
  Json value = std::move(*it);
  params.erase(key);
  return value;
}

}  // namespace

std::string listKeyOf(const std::string& mode) { return mode.rfind("geo", 0) == 0 ? "geocoding" : mode; }

std::string pathText(const Json& pairs) {
  std::string out;
  for (const Json& pair : pairs) {
    if (!out.empty()) out += ';';
    out += textForm(pair.at(0)) + "," + textForm(pair.at(1));
  }
  return out;
}

// What openUrl_ needs for one try. A non-empty payload leads to a POST; with an empty one the
// request is a GET and params become its query.
struct Scheduler::Built {
  std::string url;
  Json payload = Json::object();
  Json params = Json::object();
  std::string apiKey;
};

Scheduler::Scheduler(std::shared_ptr<Json> config, const Logging* log, Timeouts timeouts)
    : timeouts_(timeouts), random_(std::random_device{}()) {
  // Both checks run before the arguments are used: the writer is dereferenced below, and the other
  // methods read conf_ without testing it for null.
  checkConfig(config.get());
  checkLog(log);
  conf_ = std::move(config);
  log_ = *log;
}

// Returns a reference into the shared configuration, or to a static empty array when the list is
// absent or has the wrong type. Callers that keep an entry copy it, since a reference would not
// survive a replacement of the list.
const Json& Scheduler::serverList(const std::string& listKey) const {
  static const Json none = Json::array();
  auto servers = conf_->find("servers");
  if (servers == conf_->end() || !servers->is_object()) return none;
  auto list = servers->find(listKey);
  if (list == servers->end() || !list->is_array()) return none;
  return *list;
}

std::int64_t Scheduler::maxUrlTries_() const {
  // Fewer than one try would retry for ever: at least one try is made.
  auto it = conf_->find("maxUrlTries");
  // The default holds only when the key is absent. A fraction is cut towards zero, so 2.9 gives 2
  // tries, and a value that is neither number nor boolean gives 1.
  std::int64_t tries = 5;
  if (it != conf_->end()) {
    if (it->is_boolean() || it->is_number_integer())
      tries = integerOf(*it);
    else if (it->is_number_float())
      tries = static_cast<std::int64_t>(it->get<double>());
    else
      tries = 1;
  }
  return std::max<std::int64_t>(1, tries);
}

// Expects a non-empty list, which openUrl checks first. With a single entry there is no other
// server, so that one is returned again.
const Json& Scheduler::getServerSubstitute_(const std::string& listKey) {
  const Json& list = serverList(listKey);
  const std::size_t n = list.size();
  if (n <= 1) return list.at(0);
  // Uniform on 1 .. n-1 by rejection, independent of the library's distributions.
  const std::uint64_t range = n - 1;
  // The largest multiple of range that fits. Draws at or above it are thrown away, because keeping
  // them would favour the small remainders. With 3 servers range is 2 and limit is UINT64_MAX - 1,
  // so just the topmost draw is rejected.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  std::uint64_t draw;
  do draw = random_();
  while (draw >= limit);
  // The offset of 1 keeps the main server at index 0 out of the draw.
  return list.at(1 + static_cast<std::size_t>(draw % range));
}

// Works on copies of the payload and the parameters, so that a later try, perhaps on a server of
// another type, starts from the caller's unchanged data. Members read with at() are required; a
// missing one throws and counts as a failed try.
Scheduler::Built Scheduler::build(const std::string& mode, const Json& server, const OpenUrlArgs& args) const {
  const std::string type = textOfMember(server, "type");
  const std::string url = textOfMember(server, "url");
  Built b;
  Json payload = args.payload.is_object() ? args.payload : Json::object();
  Json params = args.params.is_object() ? args.params : Json::object();
  if (mode == "matrix") {
    if (type == "osrm") {
      osrmProfile(payload.at("travelmode"));
      b.url = url + "/driving/" + pathText(payload.at("locations")) + "?sources=" + joined(payload.at("sources")) +
              "&destinations=" + joined(payload.at("destinations")) +
              "&fallback_coordinate=snapped&annotations=distance,duration";
    } else if (type == "ors") {
      b.url = url + "/" + orsProfile(payload.at("travelmode"));
      // The travel mode already stands in the path as the profile, so it is taken out of the body.
      payload.erase("travelmode");
      payload["metrics"] = Json::array({"distance", "duration"});
      payload["units"] = "m";
      b.payload = std::move(payload);
      b.apiKey = apiKeyOf(server);
    } else {
      throw OsmException("Server type " + type + " has not been implemented yet");
    }
  } else if (mode == "routing") {
    if (type == "osrm") {
      // OSRM's route service is a GET service: everything goes into the URL.
      osrmProfile(payload.at("travelmode"));
      b.url = url + "/driving/" + pathText(payload.at("coordinates")) + "?geometries=geojson";
      // The switch is compared as a text: a JSON boolean false would not match, and the overview
      // parameter would be left out.
      if (payload.at("geometry_simplify") == "false") b.url += "&overview=full";
    } else if (type == "ors") {
      b.url = url + "/" + orsProfile(payload.at("travelmode")) + "/geojson";
      payload.erase("travelmode");
      payload["instructions"] = "false";
      payload["radiuses"] = Json::array({-1});
      b.payload = std::move(payload);
      b.apiKey = apiKeyOf(server);
    } else {
      throw OsmException("Server type " + type + " has not been implemented yet");
    }
  } else if (mode == "geoCoords") {
    // Both private keys have to go before params is handed over, or queryOf would send them to the
    // server. Photon gets no country codes; that branch does not use them.
    const Json near = takeOut(params, "_near");
    const Json countrycodes = takeOut(params, "_countrycodes");
    if (!params.contains("limit")) params["limit"] = "1";
    const bool hasPoint = near.is_array() && !near.empty();
    const bool hasCodes = countrycodes.is_string() && !countrycodes.get_ref<const std::string&>().empty();
    if (type == "photon") {
      b.url = url + "/api";
      params["osm_tag"] = "!boundary";
      if (hasPoint) {
        params["lat"] = near.at(0);
        params["lon"] = near.at(1);
        params["zoom"] = "10";
      }
    } else if (type == "nominatim") {
      b.url = url + "/search";
      params["format"] = "jsonv2";
      params["addressdetails"] = "1";
      if (hasCodes) params["countrycodes"] = countrycodes;
      if (hasPoint) {
        const double lat = realOf(near.at(0)), lon = realOf(near.at(1));
        // The point comes as latitude, longitude, but the box is written longitude first, from the
        // upper left to the lower right corner. For 48.0, 11.0 it is "10.6,48.25,11.4,47.75".
        params["viewbox"] = base::formatReal(lon - 0.4) + "," + base::formatReal(lat + 0.25) + "," +
                            base::formatReal(lon + 0.4) + "," + base::formatReal(lat - 0.25);
      }
    } else {
      throw OsmException("Server type " + type + " has not been implemented yet");
    }
    b.params = std::move(params);
  } else if (mode == "geoSearch" || mode == "geoReverse") {
    const char* photonPath = mode == "geoSearch" ? "/api" : "/reverse";
    const char* nominatimPath = mode == "geoSearch" ? "/search" : "/reverse";
    if (type == "photon") {
      b.url = url + photonPath;
    } else if (type == "nominatim") {
      b.url = url + nominatimPath;
      params["format"] = "jsonv2";
      params["addressdetails"] = "1";
    } else {
      throw OsmException("Server type " + type + " has not been implemented yet");
    }
    b.params = std::move(params);
  } else {
    throw OsmException("Request mode " + mode + " has not been implemented yet");
  }
  return b;
}

// Makes one try and knows nothing of retries or flags. The status is returned without being
// judged; what throws is a failed transfer or a body that cannot be parsed.
std::pair<int, Json> Scheduler::openUrl_(const std::string& url, const Json& payload, const Json& params,
                                         const std::string& apiKey, std::chrono::milliseconds timeOutConnect,
                                         std::chrono::milliseconds timeOutRead) {
  HttpRequest request;
  request.url = url;
  request.headers = {{"Referer", REFERER},
                     {"User-Agent", "Carvanta"},
                     {"Content-Type", "application/json"},
                     {"charset", "utf-8"},
                     {"Accept-Language", "en-GB, en-US"}};
  // Without a key the header is absent altogether, not sent empty.
  if (!apiKey.empty()) request.headers.emplace_back("Authorization", apiKey);
  if (auto proxies = conf_->find("proxies"); proxies != conf_->end()) request.proxies = *proxies;
  request.connectTimeout = timeOutConnect;
  request.readTimeout = timeOutRead;
  if (!isEmpty(payload)) {
    request.method = "POST";
    request.body = base::writeProtocol(payload);
  } else {
    request.method = "GET";
    if (!isEmpty(params)) request.query = queryOf(params);
  }
  HttpResponse response;
  try {
    response = sendRequest(request);
  } catch (const std::exception& e) {
    // The URL passes through loggableUrl before it enters the message. Parsing stays outside this
    // try block, so that a bad body keeps its own error type and openUrl can name it as the kind.
    throw OsmException("Error while loading data from: " + loggableUrl(url) + " " + e.what());
  }
  // A body that is not JSON fails here with the reader's own error.
  return {response.status, base::parseJson(response.body)};
}

OpenUrlResult Scheduler::openUrl(const OpenUrlArgs& args) {
  const std::string listKey = listKeyOf(args.mode);
  if (serverList(listKey).empty())
    throw OsmException("Something went wrong while getting OSM data: no server configured for " + listKey);
  const std::int64_t maxTries = maxUrlTries_();
  std::int64_t tries = 0;
  while (true) {
    // Declared outside the try block because the failure path below names the server in the log
    // and in the final message.
    Json server;
    std::string kind;
    try {
      // This access creates a null entry when the key is missing, and the null is turned into an
      // object further down.
      Json& flags = (*conf_)["isMainServer"];
      auto flag = flags.is_object() ? flags.find(listKey) : flags.end();
      // The main server is used for the first try only, and only while its flag is set; each
      // further try goes to a substitute.
      const bool useMain = tries == 0 && flags.is_object() && flag != flags.end() && truthy(*flag);
      if (useMain) {
        server = serverList(listKey).at(0);
      } else {
        server = getServerSubstitute_(listKey);
        if (flags.is_null()) flags = Json::object();
        // The flag is cleared when a substitute is taken, not at the failure itself. Other holders
        // of the same configuration see the change, and later requests for this list skip the main
        // server until the flag is set again.
        if (flags.is_object()) flags[listKey] = false;
      }
      const Built built = build(args.mode, server, args);
      // A URL of exactly 1900 characters still passes. The exception is caught below, so it counts
      // as a try like a network failure does.
      if (built.url.size() > MAX_URL_LENGTH) throw OsmException("Url to long: " + built.url);
      auto [status, answer] =
          openUrl_(built.url, built.payload, built.params, built.apiKey, timeouts_.connect, timeouts_.read);
      // A status other than 200 is logged as failed, yet the answer is returned without a retry;
      // judging it is left to the caller.
      log_.logging(args.mode, loggableUrl(serverUrl(server)), status == 200 ? "ok" : "failed");
      return {server.at("type").get<std::string>(), status, std::move(answer)};
    } catch (const std::exception& e) {
      kind = errorKind(e);
    }
    ++tries;
    const std::string url = loggableUrl(serverUrl(server));
    log_.logging(args.mode, url, "failed");
    if (tries >= maxTries)
      throw OsmException("Something went wrong while getting OSM data: " + kind + " for server " + url);
  }
}

// The mode is used directly as the list key, without listKeyOf, so look-up servers are checked as
// "geocoding". The isMainServer flags are not touched here; the caller gets just the result.
bool Scheduler::checkServer(const std::string& mode) {
  const Json& list = serverList(mode);
  if (list.empty()) throw OsmException("No server configured for " + mode);
  const Json server = list.at(0);
  auto urlMember = server.find("url");
  if (urlMember == server.end() || !urlMember->is_string())
    throw OsmException("The first server of " + mode + " has no url");
  const std::string url = urlMember->get<std::string>();
  auto typeMember = server.find("type");
  const std::string type = typeMember != server.end() && typeMember->is_string() ? typeMember->get<std::string>() : "";

  std::string testUrl;
  Json body = Json::object();
  std::string apiKey;
  if (mode == "matrix" || mode == "routing") {
    if (type == "osrm") {
      testUrl = url + "/driving/" + pathText(osrmTestPoints());
    } else if (mode == "matrix") {
      // Any type other than "osrm" is tested as openrouteservice here, and in the geocoding list
      // any type other than "photon" as Nominatim. An unknown type therefore shows up as a failed
      // request, not as an exception.
      testUrl = url + "/foot-walking";
      body = {{"locations", orsTestPoints()}, {"metrics", Json::array({"distance"})}};
      apiKey = apiKeyOf(server);
    } else {
      testUrl = url + "/foot-walking/geojson";
      body = {{"coordinates", orsTestPoints()}, {"instructions", "false"}, {"geometry_simplify", "true"}};
      apiKey = apiKeyOf(server);
    }
  } else if (type == "photon") {
    // The query is written into the URL itself; with an empty body and empty parameters openUrl_
    // sends it as a GET.
    testUrl = url + "/api/?q=" + kSampleAddress + "&limit=1&osm_tag=!boundary";
  } else {
    testUrl = url + "/search?q=" + kSampleAddress + "&format=jsonv2";
  }

  bool result = false;
  const std::string logged = loggableUrl(url);
  try {
    auto [status, answer] =
        openUrl_(testUrl, body, Json::object(), apiKey, timeouts_.checkConnect, timeouts_.checkRead);
    if (status == 200) {
      result = true;
      log_.logging("check-" + mode, logged, "ok");
    } else {
      log_.logging("check-" + mode, logged, "failed");
    }
  } catch (const std::exception&) {
    result = false;
    log_.logging("check-" + mode, logged, "failed");
  }
  return result;
}

}  // namespace osm_data
