#include "osm_data/testing/fakeServices.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace osm_data::testing {

using base::Json;

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// the bytes of UTF-8 letters have where char is signed.
std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string upperAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Decodes one name or value of a query: "a+b%2Cc" becomes "a b,c". A '%' without two hex digits
// after it is kept as it stands, so "100%" stays "100%" and std::stoi gets nothing but valid
// digits.
std::string percentDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      // Skips the two digits; the loop's own step skips the '%'.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits at '&' and '=' first and decodes afterwards, so that an encoded separator stays in its
// value: "q=a%26b&limit=5" gives q = "a&b" and limit = "5". Repeated names are kept in their
// order, and a name without '=' gets an empty value.
Fields decodeQuery(const std::string& query) {
  Fields fields;
  std::size_t start = 0;
  // After the last item start is size + 1, which ends the loop. With a closing '&' start equals
  // size, substr gives an empty item, and that one is skipped.
  while (start <= query.size() && !query.empty()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string item = query.substr(start, end - start);
    if (!item.empty()) {
      const auto eq = item.find('=');
      fields.emplace_back(percentDecode(item.substr(0, eq)),
                          eq == std::string::npos ? std::string() : percentDecode(item.substr(eq + 1)));
    }
    start = end + 1;
  }
  return fields;
}

// An empty item in the middle is kept, one at the end is not: "a;;b" gives three items, "a;b;"
// two, and an empty text none.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, separator)) out.push_back(item);
  return out;
}

// Bytes with the high bit set count as letters, so a UTF-8 word such as "Straße" is not cut in
// two. "Pariser Platz 1, Berlin" gives pariser, platz, 1 and berlin.
std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80)) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      out.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

double round2(double x) { return std::round(x * 100.0) / 100.0; }

// "lon,lat;lon,lat" of OSRM paths; throws for anything else.
Json pointsOfPath(const std::string& text) {
  // The pairs keep the order lon, lat of the path, which is also the order fakeRoadDistance reads.
  Json points = Json::array();
  for (const std::string& pair : split(text, ';')) {
    const auto parts = split(pair, ',');
    if (parts.size() != 2) throw std::invalid_argument("a coordinate is not lon,lat");
    std::size_t used0 = 0, used1 = 0;
    const double lon = std::stod(parts[0], &used0), lat = std::stod(parts[1], &used1);
    // std::stod stops at the first character that does not fit: "13.4x" would pass as 13.4 with 4
    // of 5 characters used. Comparing the lengths refuses it.
    if (used0 != parts[0].size() || used1 != parts[1].size()) throw std::invalid_argument("not a number");
    points.push_back(Json::array({lon, lat}));
  }
  return points;
}

// Turns the sources or destinations of an OSRM query into indices. An absent parameter arrives
// here as an empty text and means every point, as "all" does. With count 3, "0;2" gives 0 and 2,
// while "0;3" throws; the caller turns the exception into a 400.
std::vector<std::size_t> indicesOf(const std::string& text, std::size_t count) {
  std::vector<std::size_t> out;
  if (text.empty() || text == "all") {
    for (std::size_t i = 0; i < count; ++i) out.push_back(i);
    return out;
  }
  for (const std::string& item : split(text, ';')) {
    const std::size_t index = std::stoul(item);
    if (index >= count) throw std::out_of_range("index out of range");
    out.push_back(index);
  }
  return out;
}

// Cells of a table: rows of the sources, one cell per destination.
std::pair<Json, Json> tableOf(const Json& points, const std::vector<std::size_t>& sources,
                              const std::vector<std::size_t>& destinations, const std::set<std::pair<int, int>>& empty,
                              bool rounded) {
  // The pairs in `empty` hold indices into points, not rows and columns of this table. With
  // sources {2}, destinations {0, 1} and the empty pair (2, 1), the only row is a number followed
  // by null. `rounded` picks two decimals, otherwise there is one.
  Json distances = Json::array(), durations = Json::array();
  for (std::size_t s : sources) {
    Json d = Json::array(), t = Json::array();
    for (std::size_t e : destinations) {
      if (empty.count({static_cast<int>(s), static_cast<int>(e)}) != 0) {
        d.push_back(nullptr);
        t.push_back(nullptr);
        continue;
      }
      const double metres = fakeRoadDistance(points.at(s), points.at(e));
      const double seconds = fakeRoadDuration(metres);
      d.push_back(rounded ? round2(metres) : std::round(metres * 10) / 10);
      t.push_back(rounded ? round2(seconds) : std::round(seconds * 10) / 10);
    }
    distances.push_back(std::move(d));
    durations.push_back(std::move(t));
  }
  return {distances, durations};
}

// A route geometry through the points, with `extra` points on each leg.
Json geometryOf(const Json& points, int extra, double bendBy = 0.00002) {
  // For n points the line gets n + (n - 1) * extra points: 3 points with 3 extra ones give 9. The
  // given points themselves are kept exactly, only the extra ones are bent.
  Json line = Json::array();
  for (std::size_t i = 0; i < points.size(); ++i) {
    line.push_back(points[i]);
    // The last point starts no leg; going on would read past the end.
    if (i + 1 == points.size()) break;
    const double lon0 = points[i][0], lat0 = points[i][1];
    const double lon1 = points[i + 1][0], lat1 = points[i + 1][1];
    for (int k = 1; k <= extra; ++k) {
      // Dividing by extra + 1 keeps the extra points off both ends of the leg: with 3 of them f is
      // 0.25, 0.5 and 0.75.
      const double f = static_cast<double>(k) / (extra + 1);
      // A little off the straight line, so that a simplification has something to keep.
      const double bend = (k % 2 == 0 ? 1 : -1) * bendBy;
      line.push_back(Json::array({lon0 + f * (lon1 - lon0) + bend, lat0 + f * (lat1 - lat0)}));
    }
  }
  return line;
}

// Adds up the legs between the points it is given. The route handlers pass the requested points,
// not the drawn line, so the bends and the number of extra points do not change the reported
// distance. Fewer than two points give 0.
double pathLength(const Json& points) {
  double metres = 0;
  for (std::size_t i = 1; i < points.size(); ++i) metres += fakeRoadDistance(points[i - 1], points[i]);
  return metres;
}

Json engineInfo() {
  return {{"version", "7.1.1"}, {"build_date", "2024-01-29T14:41:12Z"}, {"graph_date", "2024-02-18T15:44:36Z"}};
}

// The code is the service's own number inside the body; the HTTP status is passed to answerJson
// separately.
Json orsError(int code, const std::string& message) {
  return {{"error", {{"code", code}, {"message", message}}},
          {"info", {{"engine", engineInfo()}, {"timestamp", 1708445113000LL}}}};
}

// Writes seven decimals, so 52.5163 becomes "52.5163000". The error texts of the routes and the
// coordinates of the Nominatim answers use this form.
std::string coordText(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7f", value);
  return buf;
}

}  // namespace

// ---- RecordedRequest

bool RecordedRequest::hasHeader(const std::string& name) const {
  // Names of HTTP headers do not depend on case, so both sides are lowered before they are
  // compared.
  const std::string key = lowerAscii(name);
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return lowerAscii(h.first) == key; });
}

// Returns the first header of that name. A missing header and an empty one both give "", so use
// hasHeader to tell them apart.
std::string RecordedRequest::header(const std::string& name) const {
  const std::string key = lowerAscii(name);
  for (const auto& [k, v] : headers)
    if (lowerAscii(k) == key) return v;
  return "";
}

bool RecordedRequest::hasParam(const std::string& name) const {
  return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
}

// Unlike header names, the names of parameters are compared exactly. The first of several equal
// ones wins, and a missing one gives "", which hasParam can tell from an empty one.
std::string RecordedRequest::param(const std::string& name) const {
  for (const auto& [k, v] : params)
    if (k == name) return v;
  return "";
}

// Keeps the order of the query and names a repeated parameter as often as it came.
std::vector<std::string> RecordedRequest::paramNames() const {
  std::vector<std::string> names;
  for (const auto& p : params) names.push_back(p.first);
  return names;
}

// Parses the body anew on each call. The body comes from the client and need not be JSON, so the
// handlers call this inside a try block and answer 400 when it throws.
Json RecordedRequest::json() const { return base::parseJson(body); }

// ---- FakeServer

FakeServer::FakeServer() : server_(std::make_unique<httplib::Server>()) { server_->set_keep_alive_max_count(1); }

// The order matters: first wake the requests that sit in waitOrStop, then stop the server, then
// join. Without the wake-up a Silent request could hold the join for up to an hour.
FakeServer::~FakeServer() {
  {
    // Setting the flag under the mutex means that a waiter cannot check it, miss the notification
    // and then fall asleep.
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  stopping_.notify_all();
  server_->stop();
  // The thread is not joinable when start() never ran or threw before creating it.
  if (thread_.joinable()) thread_.join();
}

std::string FakeServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Returns a copy made under the lock, because the server thread may append while the caller reads.
std::vector<RecordedRequest> FakeServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Counts requests also while recording is off, so it can be larger than requests().size().
std::size_t FakeServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requestCount_;
}

// Throws as well when requests did arrive but recording was off, since it looks at the stored
// ones.
RecordedRequest FakeServer::lastRequest() const {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) throw std::logic_error("no request arrived");
  return requests_.back();
}

void FakeServer::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
  requestCount_ = 0;
}

// Switching it off keeps what is already stored and stops the list from growing, which matters for
// a server that lives through very many requests.
void FakeServer::setRecording(bool on) {
  std::lock_guard lock(mutex_);
  recording_ = on;
}

// Holds for requests that arrive from now on; one that is already in handle works with its own
// copy. The delay matters only for Behaviour::Slow.
void FakeServer::setBehaviour(Behaviour behaviour, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  behaviour_ = behaviour;
  delay_ = delay;
}

// Answers queue up behind the earlier ones. A positive count serves the answer that many times;
// with 0 or less it is never used up and hides those behind it until clearScript.
void FakeServer::script(ScriptedAnswer answer, int count) {
  std::lock_guard lock(mutex_);
  scripted_.emplace_back(std::move(answer), count);
}

// Takes no lock itself, since the overload it calls does.
void FakeServer::script(int status, const Json& body, int count) {
  script(ScriptedAnswer{status, base::writeProtocol(body)}, count);
}

// Drops answers that were not fetched, so that they do not leak into the next test on the same
// server.
void FakeServer::clearScript() {
  std::lock_guard lock(mutex_);
  scripted_.clear();
}

// Wraps the handler in handle, so recording, behaviours and scripts work for each route. The
// handler is captured by value because it outlives this call. Register routes before start().
void FakeServer::get(const std::string& pattern, Handler handler) {
  server_->Get(pattern,
               [this, handler](const httplib::Request& rq, httplib::Response& rs) { handle(rq, rs, handler); });
}

void FakeServer::post(const std::string& pattern, Handler handler) {
  server_->Post(pattern,
                [this, handler](const httplib::Request& rq, httplib::Response& rs) { handle(rq, rs, handler); });
}

void FakeServer::start() {
  // Binding here, on the caller's thread, makes the port known when start() returns and lets a
  // failure throw to the caller instead of being lost in the thread.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the fake server cannot bind to 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop before the server runs would be lost: wait until it serves.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void FakeServer::answerJson(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  response.set_content(base::writeProtocol(body), "application/json");
}

// Returns true when the whole delay has passed and false when the server is being destroyed. The
// wait releases the mutex, so other requests and the test can go on meanwhile; the predicate
// covers spurious wake-ups and a stop that came earlier.
bool FakeServer::waitOrStop(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  return !stopping_.wait_for(lock, delay, [this] { return stopped_; });
}

// A Slow server still gives its scripted or normal answer after the delay, while Silent and Broken
// never reach them. An answer is taken from the script before the behaviour is looked at, so
// Silent and Broken requests use up scripted answers too.
void FakeServer::handle(const httplib::Request& request, httplib::Response& response, const Handler& handler) {
  RecordedRequest recorded;
  recorded.method = request.method;
  recorded.path = request.path;
  // The target still has the undecoded query, so a test can check the exact encoding as well as
  // the decoded params.
  const auto q = request.target.find('?');
  recorded.query = q == std::string::npos ? std::string() : request.target.substr(q + 1);
  recorded.params = decodeQuery(recorded.query);
  for (const auto& [name, value] : request.headers) recorded.headers.emplace_back(name, value);
  recorded.body = request.body;

  Behaviour behaviour;
  std::chrono::milliseconds delay;
  std::optional<ScriptedAnswer> scripted;
  {
    // The block copies what the request needs and then frees the mutex. waitOrStop locks the same
    // mutex later, and other threads must be able to get at it while this request waits.
    std::lock_guard lock(mutex_);
    ++requestCount_;
    if (recording_) requests_.push_back(recorded);
    behaviour = behaviour_;
    delay = delay_;
    if (!scripted_.empty()) {
      // Copied before the pop below, which destroys the queued one.
      scripted = scripted_.front().first;
      // With count 2 the first request lowers it to 1 and the second to 0, which removes the
      // entry. A count of 0 fails the first test and stays in place.
      if (scripted_.front().second > 0 && --scripted_.front().second == 0) scripted_.pop_front();
    }
  }
  if (behaviour == Behaviour::Silent) {
    // The hour is only an upper bound: normally the client gives up first or the destructor ends
    // the wait.
    waitOrStop(std::chrono::hours(1));
    response.status = 503;
    return;
  }
  if (behaviour == Behaviour::Slow && !waitOrStop(delay)) {
    response.status = 503;
    return;
  }
  if (behaviour == Behaviour::Broken) {
    // Status 200 with an HTML page: a client that looks at the status alone would take it for a
    // good answer.
    response.status = 200;
    response.set_content("<html><head><title>502 Bad Gateway</title></head><body>Bad Gateway</body></html>",
                         "text/html");
    return;
  }
  if (scripted) {
    response.status = scripted->status;
    response.set_content(scripted->body, scripted->contentType.c_str());
    return;
  }
  handler(recorded, response);
}

// ---- distances of the table fakes

double fakeRoadDistance(const Json& from, const Json& to) {
  // Great-circle distance in metres by the haversine formula, times 1.3 as the detour of a road.
  // Both points are [lon, lat]; swapped values would give another distance. One degree of latitude
  // gives about 111195 * 1.3 = 144553 metres. Callers that need the straight line divide by 1.3
  // again.
  const double lon1 = from.at(0), lat1 = from.at(1), lon2 = to.at(0), lat2 = to.at(1);
  const double rad = M_PI / 180.0;
  const double dlat = (lat2 - lat1) * rad, dlon = (lon2 - lon1) * rad;
  const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dlon / 2) * std::sin(dlon / 2);
  return 1.3 * 6371000.0 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// Seconds at a steady 50 km/h, which is 13.89 m/s: 1000 metres take 72 seconds.
double fakeRoadDuration(double distance) { return distance / (50.0 / 3.6); }

// ---- openrouteservice

FakeOrs::FakeOrs() {
  post(R"(/ors/v2/matrix/[^/]+)", [this](const RecordedRequest& rq, httplib::Response& rs) { matrix(rq, rs); });
  post(R"(/ors/v2/directions/[^/]+/geojson)",
       [this](const RecordedRequest& rq, httplib::Response& rs) { directions(rq, rs); });
  get("/ors/v2/status", [](const RecordedRequest&, httplib::Response& rs) {
    Json profiles = Json::object();
    for (const char* profile : {"driving-car", "foot-walking", "wheelchair"})
      profiles[profile] = {{"storages", {{"WayCategory", Json::object()}}},
                           {"profiles", profile},
                           {"creation_date", ""},
                           {"graph_build_date", "2024-02-18T15:44:36Z"},
                           {"osm_date", "2024-02-12T20:21:43Z"},
                           {"limits", {{"maximum_distance", 6000000}, {"maximum_waypoints", 50}}}};
    answerJson(rs, 200,
               Json{{"languages", Json::array({"de", "en"})},
                    {"engine", engineInfo()},
                    {"profiles", profiles},
                    {"services", Json::array({"routing", "isochrones", "matrix", "snap"})}});
  });
  // Comes last, because the server thread reads the routes as soon as it runs.
  start();
}

// The URL ends before the profile, which the route pattern expects as one more path segment.
// Without a key the entry has no api_key field at all, rather than an empty one.
Json FakeOrs::matrixEntry(const std::optional<std::string>& apiKey) const {
  Json entry = {{"type", "ors"}, {"url", baseUrl() + "/ors/v2/matrix"}};
  if (apiKey) entry["api_key"] = *apiKey;
  return entry;
}

Json FakeOrs::routingEntry(const std::optional<std::string>& apiKey) const {
  Json entry = {{"type", "ors"}, {"url", baseUrl() + "/ors/v2/directions"}};
  if (apiKey) entry["api_key"] = *apiKey;
  return entry;
}

void FakeOrs::requireApiKey(std::string key) {
  std::lock_guard lock(settings_);
  apiKey_ = std::move(key);
}
void FakeOrs::setMaxCells(std::size_t cells) {
  std::lock_guard lock(settings_);
  maxCells_ = cells;
}
void FakeOrs::setMaxWaypoints(std::size_t waypoints) {
  std::lock_guard lock(settings_);
  maxWaypoints_ = waypoints;
}
// Takes lat before lon, the reverse of the JSON points. Each call adds a place; a route with a
// point within 3 metres of one of them is answered with 404.
void FakeOrs::block(double lat, double lon) {
  std::lock_guard lock(settings_);
  blocked_.emplace_back(lat, lon);
}
// Replaces the earlier set. A pair is (source, destination) as indices into the locations of a
// single request, so it hits the same positions in each request of a table that is loaded in
// parts.
void FakeOrs::setEmptyCells(std::set<std::pair<int, int>> cells) {
  std::lock_guard lock(settings_);
  emptyCells_ = std::move(cells);
}
void FakeOrs::setPointsPerLeg(int points, double bend) {
  std::lock_guard lock(settings_);
  pointsPerLeg_ = points;
  bend_ = bend;
}

// Returning true means that the 403 is already written and the caller must return at once. Without
// a required key no request is refused. It locks settings_ itself, so the handlers call it before
// they take that lock.
bool FakeOrs::refusedKey(const RecordedRequest& request, httplib::Response& response) const {
  std::lock_guard lock(settings_);
  if (!apiKey_ || request.header("Authorization") == *apiKey_) return false;
  answerJson(response, 403, Json{{"error", "Access to this API has been disallowed"}});
  return true;
}

void FakeOrs::matrix(const RecordedRequest& request, httplib::Response& response) {
  if (refusedKey(request, response)) return;
  Json body;
  try {
    body = request.json();
  } catch (const std::exception&) {
    answerJson(response, 400, orsError(6000, "Unable to parse JSON request."));
    return;
  }
  const Json locations = body.value("locations", Json::array());
  std::vector<std::size_t> sources, destinations;
  try {
    // A missing list stands for all locations, whereas a list that is present but empty stays
    // empty. Hence the test is for the key and not for the size.
    for (std::size_t i = 0; i < locations.size(); ++i) {
      if (!body.contains("sources")) sources.push_back(i);
      if (!body.contains("destinations")) destinations.push_back(i);
    }
    for (const Json& s : body.value("sources", Json::array())) sources.push_back(s.get<std::size_t>());
    for (const Json& d : body.value("destinations", Json::array())) destinations.push_back(d.get<std::size_t>());
    // Checked before tableOf, which reads the points by these indices; a bad index must become a
    // 400 here.
    for (std::size_t i : sources)
      if (i >= locations.size()) throw std::out_of_range("source");
    for (std::size_t i : destinations)
      if (i >= locations.size()) throw std::out_of_range("destination");
  } catch (const std::exception&) {
    answerJson(response, 400, orsError(6003, "Parameter 'sources' or 'destinations' has incorrect value or format."));
    return;
  }
  std::set<std::pair<int, int>> empty;
  {
    std::lock_guard lock(settings_);
    // The limit counts cells, not locations: with a limit of 2500, 50 x 50 passes and 50 x 51 is
    // refused.
    if (sources.size() * destinations.size() > maxCells_) {
      answerJson(response, 400,
                 orsError(6004, "Request parameters exceed the server configuration limits. Only a total of " +
                                    std::to_string(maxCells_) + " routes are allowed."));
      return;
    }
    // A copy, so that the table is computed without holding the lock.
    empty = emptyCells_;
  }
  // Only the durations are sent when the request names no metrics; a client that wants distances
  // must ask for them.
  const Json metrics = body.value("metrics", Json::array({"duration"}));
  auto [distances, durations] = tableOf(locations, sources, destinations, empty, true);
  Json answer = Json::object();
  if (std::find(metrics.begin(), metrics.end(), "distance") != metrics.end()) answer["distances"] = distances;
  if (std::find(metrics.begin(), metrics.end(), "duration") != metrics.end()) answer["durations"] = durations;
  auto snapped = [&](const std::vector<std::size_t>& indices) {
    Json out = Json::array();
    for (std::size_t i : indices) out.push_back({{"location", locations[i]}, {"snapped_distance", 0.0}});
    return out;
  };
  answer["destinations"] = snapped(destinations);
  answer["sources"] = snapped(sources);
  answer["metadata"] = {{"attribution", "openrouteservice.org | OpenStreetMap contributors"},
                        {"service", "matrix"},
                        {"timestamp", 1708445113000LL},
                        {"query", body},
                        {"engine", engineInfo()}};
  answerJson(response, 200, answer);
}

void FakeOrs::directions(const RecordedRequest& request, httplib::Response& response) {
  if (refusedKey(request, response)) return;
  Json body;
  try {
    body = request.json();
  } catch (const std::exception&) {
    answerJson(response, 400, orsError(2000, "Unable to parse JSON request."));
    return;
  }
  const Json points = body.value("coordinates", Json::array());
  std::vector<std::pair<double, double>> blocked;
  int perLeg = 0;
  double bend = 0;
  {
    std::lock_guard lock(settings_);
    // The upper limit is checked before the lower one, and both before the blocked places, so a
    // request with several faults gets the error of the first check.
    if (points.size() > maxWaypoints_) {
      answerJson(response, 400,
                 orsError(2004,
                          "Request parameters exceed the server configuration limits. The specified number "
                          "of waypoints must not be greater than " +
                              std::to_string(maxWaypoints_) + "."));
      return;
    }
    blocked = blocked_;
    perLeg = pointsPerLeg_;
    bend = bend_;
  }
  // The code below relies on two points: the message for a blocked first point reads points[1],
  // and way_points needs a last index.
  if (points.size() < 2) {
    answerJson(response, 400, orsError(2003, "Parameter 'coordinates' has incorrect value or format."));
    return;
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Json& p = points[i];
    for (const auto& [lat, lon] : blocked) {
      // The division by 1.3 undoes the road factor, so the 3 metres are a straight-line distance.
      // The pair is turned round because the points are lon, lat.
      if (fakeRoadDistance(p, Json::array({lon, lat})) / 1.3 > 3.0) continue;
      // Names the leg that leads to the blocked point, or for the first point the leg that leaves
      // it. The text counts from 1: i = 0 gives points 1 and 2, i = 3 gives points 3 and 4.
      const std::size_t a = i == 0 ? 0 : i - 1, b = i == 0 ? 1 : i;
      const std::string message = "Route could not be found - Unable to find a route between points " +
                                  std::to_string(a + 1) + " (" + coordText(points[a][0]) + " " +
                                  coordText(points[a][1]) + ") and " + std::to_string(b + 1) + " (" +
                                  coordText(points[b][0]) + " " + coordText(points[b][1]) + ").";
      answerJson(response, 404, orsError(2009, message));
      return;
    }
  }
  const Json line = geometryOf(points, perLeg, bend);
  // Measured along the requested points, so setPointsPerLeg changes the geometry but not the
  // distance or the duration.
  const double metres = pathLength(points);
  Json feature = {{"bbox", Json::array()},
                  {"type", "Feature"},
                  {"properties",
                   {{"summary", {{"distance", round2(metres)}, {"duration", round2(fakeRoadDuration(metres))}}},
                    {"way_points", Json::array({0, line.size() - 1})}}},
                  {"geometry", {{"coordinates", line}, {"type", "LineString"}}}};
  answerJson(response, 200,
             Json{{"type", "FeatureCollection"},
                  {"bbox", Json::array()},
                  {"features", Json::array({feature})},
                  {"metadata",
                   {{"attribution", "openrouteservice.org | OpenStreetMap contributors"},
                    {"service", "routing"},
                    {"query", body},
                    {"engine", engineInfo()}}}});
}

// ---- OSRM

FakeOsrm::FakeOsrm() {
  get(R"(/osrm/table/v1/driving/[^/]+)", [this](const RecordedRequest& rq, httplib::Response& rs) { table(rq, rs); });
  get(R"(/osrm/route/v1/driving/[^/]+)", [this](const RecordedRequest& rq, httplib::Response& rs) { route(rq, rs); });
  start();
}

// The URL stops before "driving", which the client has to add together with the coordinates.
Json FakeOsrm::matrixEntry() const { return {{"type", "osrm"}, {"url", baseUrl() + "/osrm/table/v1"}}; }
Json FakeOsrm::routingEntry() const { return {{"type", "osrm"}, {"url", baseUrl() + "/osrm/route/v1"}}; }

// Counts the coordinates in the path, whether or not they are used as source or destination,
// unlike the cell limit of FakeOrs.
void FakeOsrm::setMaxTableLocations(std::size_t locations) {
  std::lock_guard lock(settings_);
  maxTableLocations_ = locations;
}
void FakeOsrm::setEmptyCells(std::set<std::pair<int, int>> cells) {
  std::lock_guard lock(settings_);
  emptyCells_ = std::move(cells);
}

void FakeOsrm::table(const RecordedRequest& request, httplib::Response& response) {
  Json points;
  std::vector<std::size_t> sources, destinations;
  try {
    // The coordinates are the last path segment: for
    // /osrm/table/v1/driving/13.38,52.52;13.41,52.52 the text after the last '/' holds two points.
    points = pointsOfPath(request.path.substr(request.path.rfind('/') + 1));
    sources = indicesOf(request.param("sources"), points.size());
    destinations = indicesOf(request.param("destinations"), points.size());
  } catch (const std::exception&) {
    answerJson(response, 400,
               Json{{"code", "InvalidQuery"}, {"message", "Query string malformed close to position 0"}});
    return;
  }
  std::set<std::pair<int, int>> empty;
  {
    std::lock_guard lock(settings_);
    if (points.size() > maxTableLocations_) {
      answerJson(response, 400, Json{{"code", "TooBig"}, {"message", "Too many table coordinates"}});
      return;
    }
    empty = emptyCells_;
  }
  auto [distances, durations] = tableOf(points, sources, destinations, empty, false);
  auto waypoints = [&](const std::vector<std::size_t>& indices) {
    Json out = Json::array();
    for (std::size_t i : indices)
      out.push_back({{"hint", ""}, {"distance", 0.0}, {"name", ""}, {"location", points[i]}});
    return out;
  };
  Json answer = {{"code", "Ok"}};
  // As with the matrix of FakeOrs, durations alone are the default. The value may list both names,
  // as in "duration,distance", so each is searched for within the text.
  const std::string annotations = request.hasParam("annotations") ? request.param("annotations") : "duration";
  if (annotations.find("duration") != std::string::npos) answer["durations"] = durations;
  if (annotations.find("distance") != std::string::npos) answer["distances"] = distances;
  answer["sources"] = waypoints(sources);
  answer["destinations"] = waypoints(destinations);
  answerJson(response, 200, answer);
}

void FakeOsrm::route(const RecordedRequest& request, httplib::Response& response) {
  Json points;
  try {
    points = pointsOfPath(request.path.substr(request.path.rfind('/') + 1));
  } catch (const std::exception&) {
    answerJson(response, 400,
               Json{{"code", "InvalidQuery"}, {"message", "Query string malformed close to position 0"}});
    return;
  }
  if (points.size() > 500) {
    answerJson(response, 400,
               Json{{"code", "TooBig"},
                    {"message",
                     "Number of entries " + std::to_string(points.size()) + " is higher than current maximum (500)"}});
    return;
  }
  if (points.size() < 2) {
    answerJson(response, 400,
               Json{{"code", "InvalidValue"}, {"message", "Number of coordinates needs to be at least two."}});
    return;
  }
  // A full overview adds 3 points per leg, so 4 points give 4 + 3 * 3 = 13. Any other value, or
  // none, returns just the requested points.
  const bool full = request.param("overview") == "full";
  const Json line = geometryOf(points, full ? 3 : 0);
  const double metres = pathLength(points);
  Json waypoints = Json::array();
  for (const Json& p : points) waypoints.push_back({{"hint", ""}, {"distance", 0.0}, {"name", ""}, {"location", p}});
  answerJson(response, 200,
             Json{{"code", "Ok"},
                  {"routes", Json::array({{{"geometry", {{"coordinates", line}, {"type", "LineString"}}},
                                           {"legs", Json::array()},
                                           {"weight_name", "routability"},
                                           {"weight", round2(fakeRoadDuration(metres))},
                                           {"duration", round2(fakeRoadDuration(metres))},
                                           {"distance", round2(metres)}}})},
                  {"waypoints", waypoints}});
}

// ---- geocoders

void FakeGeocoder::setPlaces(std::vector<FakePlace> places) {
  std::lock_guard lock(settings_);
  places_ = std::move(places);
}

// One common word is enough for a hit: "Platz 5 Hamburg" finds a place in "Pariser Platz". Name,
// street, postcode and city are searched, but not village or country. Hits come in the order of
// setPlaces, and a limit of 0 gives none.
std::vector<FakePlace> FakeGeocoder::matching(const std::string& query, std::size_t limit) const {
  const auto queryWords = wordsOf(query);
  std::vector<FakePlace> out;
  std::lock_guard lock(settings_);
  for (const FakePlace& place : places_) {
    if (out.size() >= limit) break;
    const auto placeWords = wordsOf(place.name + " " + place.street + " " + place.postcode + " " + place.city);
    const bool hit = std::any_of(queryWords.begin(), queryWords.end(), [&](const std::string& w) {
      return std::find(placeWords.begin(), placeWords.end(), w) != placeWords.end();
    });
    if (hit) out.push_back(place);
  }
  return out;
}

// Compares straight-line distances. Of two equally near places the earlier one stays, and the
// result is empty when none is nearer than 1000 metres.
std::optional<FakePlace> FakeGeocoder::nearest(double lat, double lon) const {
  std::lock_guard lock(settings_);
  std::optional<FakePlace> best;
  double bestDistance = 1000.0;  // metres: nothing farther is found
  for (const FakePlace& place : places_) {
    const double d = fakeRoadDistance(Json::array({lon, lat}), Json::array({place.lon, place.lat})) / 1.3;
    if (d < bestDistance) {
      bestDistance = d;
      best = place;
    }
  }
  return best;
}

// The patterns are regular expressions: the '?' at the end of the search path makes its last slash
// optional, so both spellings reach the handler.
FakePhoton::FakePhoton() {
  get("/photon/api/?", [this](const RecordedRequest& rq, httplib::Response& rs) {
    if (!rq.hasParam("q") || rq.param("q").empty()) {
      answerJson(rs, 400, Json{{"message", "missing search term 'q': /?q=berlin"}});
      return;
    }
    std::size_t limit = 15;
    if (rq.hasParam("limit")) limit = std::stoul(rq.param("limit"));
    Json features = Json::array();
    for (const FakePlace& place : matching(rq.param("q"), limit)) features.push_back(feature(place));
    answerJson(rs, 200, Json{{"features", features}, {"type", "FeatureCollection"}});
  });
  get("/photon/reverse", [this](const RecordedRequest& rq, httplib::Response& rs) {
    if (!rq.hasParam("lat") || !rq.hasParam("lon")) {
      answerJson(rs, 400, Json{{"message", "missing search term 'lat' and/or 'lon': /?lat=51.5&lon=8.0"}});
      return;
    }
    Json features = Json::array();
    // With no place nearby the feature list stays empty and the status is still 200.
    if (auto place = nearest(std::stod(rq.param("lat")), std::stod(rq.param("lon"))))
      features.push_back(feature(*place));
    answerJson(rs, 200, Json{{"features", features}, {"type", "FeatureCollection"}});
  });
  start();
}

Json FakePhoton::entry() const { return {{"type", "photon"}, {"url", baseUrl() + "/photon"}}; }

// Empty fields are left out instead of sent as "", so a client has to cope with missing keys.
Json FakePhoton::feature(const FakePlace& place) {
  Json properties = {{"osm_type", "N"}, {"osm_id", 240109189}, {"osm_key", place.osmKey}, {"osm_value", "city"}};
  auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) properties[key] = value;
  };
  add("name", place.name);
  add("housenumber", place.housenumber);
  add("street", place.street);
  add("postcode", place.postcode);
  add("district", place.district);
  add("locality", place.locality);
  // A place without a city reports its village under the same key; FakeNominatim keeps the two
  // apart.
  add("city", place.city.empty() ? place.village : place.city);
  add("country", place.country);
  // Country codes are sent in capitals here and in small letters by FakeNominatim, whatever case
  // the place was given in.
  add("countrycode", upperAscii(place.countrycode));
  properties["type"] = place.addresstype;
  return {{"geometry", {{"coordinates", Json::array({place.lon, place.lat})}, {"type", "Point"}}},
          {"type", "Feature"},
          {"properties", properties}};
}

FakeNominatim::FakeNominatim() {
  get("/nominatim/search", [this](const RecordedRequest& rq, httplib::Response& rs) {
    if (!rq.hasParam("q") || rq.param("q").empty()) {
      answerJson(rs, 400, Json{{"error", {{"code", 400}, {"message", "Nothing to search for."}}}});
      return;
    }
    std::size_t limit = 10;
    if (rq.hasParam("limit")) limit = std::stoul(rq.param("limit"));
    std::vector<std::string> codes;
    // Both sides are lowered, so "DE" in the query finds a place with "de".
    if (rq.hasParam("countrycodes")) codes = split(lowerAscii(rq.param("countrycodes")), ',');
    Json places = Json::array();
    int id = 1;
    // Asks for many more hits than the limit because the country filter comes afterwards. With
    // limit 1, codes "de" and a first hit in "at", cutting early would leave nothing although a
    // German place follows.
    for (const FakePlace& p : matching(rq.param("q"), 1000)) {
      if (places.size() >= limit) break;
      if (!codes.empty() && std::find(codes.begin(), codes.end(), lowerAscii(p.countrycode)) == codes.end()) continue;
      places.push_back(place(p, id++));
    }
    answerJson(rs, 200, places);
  });
  get("/nominatim/reverse", [this](const RecordedRequest& rq, httplib::Response& rs) {
    if (!rq.hasParam("lat") || !rq.hasParam("lon")) {
      answerJson(rs, 400, Json{{"error", {{"code", 400}, {"message", "Need coordinates or OSM object to lookup."}}}});
      return;
    }
    // Finding nothing is also a 200, but with an error object in place of the address, so the
    // client must look into the body.
    if (auto p = nearest(std::stod(rq.param("lat")), std::stod(rq.param("lon"))))
      answerJson(rs, 200, place(*p, 1));
    else
      answerJson(rs, 200, Json{{"error", "Unable to geocode"}});
  });
  start();
}

Json FakeNominatim::entry() const { return {{"type", "nominatim"}, {"url", baseUrl() + "/nominatim"}}; }

// Latitude and longitude are sent as texts, not as numbers as in FakePhoton. The id only makes the
// results of one answer distinct: the first has place_id 100001.
Json FakeNominatim::place(const FakePlace& p, int id) {
  Json address = Json::object();
  auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) address[key] = value;
  };
  add("house_number", p.housenumber);
  add("road", p.street);
  add("suburb", p.district);
  add("village", p.village);
  add("city", p.city);
  add("postcode", p.postcode);
  add("country", p.country);
  add("country_code", lowerAscii(p.countrycode));
  return {{"place_id", 100000 + id},
          {"licence", "Data © OpenStreetMap contributors, ODbL 1.0. http://osm.org/copyright"},
          {"osm_type", "node"},
          {"osm_id", 240109189 + id},
          {"lat", coordText(p.lat)},
          {"lon", coordText(p.lon)},
          {"category", p.osmKey},
          {"type", p.addresstype},
          {"place_rank", 16},
          {"importance", 0.8},
          {"addresstype", p.addresstype},
          {"name", p.name},
          {"display_name", p.name + ", " + p.city + ", " + p.country},
          {"address", address},
          {"boundingbox", Json::array({coordText(p.lat - 0.1), coordText(p.lat + 0.1), coordText(p.lon - 0.1),
                                       coordText(p.lon + 0.1)})}};
}

// ---- main configuration

FakeMainConfig::FakeMainConfig() {
  get("/main.yml", [this](const RecordedRequest&, httplib::Response& rs) {
    // Read anew for each request, so a call of setDocument takes effect without a restart.
    std::lock_guard lock(settings_);
    rs.status = status_;
    rs.set_content(yaml_, "application/yaml");
  });
  start();
}

// Both values change under one lock, so no request sees the new status with the old text.
void FakeMainConfig::setDocument(int status, std::string yaml) {
  std::lock_guard lock(settings_);
  status_ = status;
  yaml_ = std::move(yaml);
}

// ---- helpers

std::string refusingUrl() {
  // Gives a URL whose connections are refused. It lets the system pick a free port, reads its
  // number and closes the socket again. The port is not reserved afterwards, so use the URL soon.
  // The socket is closed on the error path too.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system for any free port; getsockname then fills in the real one, in network
  // byte order.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot bind to 127.0.0.1");
  }
  const int port = ntohs(address.sin_port);
  ::close(fd);  // bound but never listening: nothing accepts on this port now
  return "http://127.0.0.1:" + std::to_string(port);
}

Json configurationOf(const std::vector<Json>& matrix, const std::vector<Json>& routing,
                     const std::vector<Json>& geocoding, const std::string& logFile, bool logging) {
  // Builds a configuration that points at the given servers, without main configuration or
  // proxies. The limits are defaults that a test may overwrite in the result, as they are plain
  // fields.
  Json conf = Json::object();
  conf["servers"] = {{"matrix", matrix},
                     {"routing", routing},
                     {"geocoding", geocoding},
                     {"maxTableSize", 2500},
                     {"maxNodesInRoute", 50}};
  conf["maxUrlTries"] = 5;
  conf["logging"] = logging;
  // An empty name leaves the field out, so the configuration has no logFile key rather than an
  // empty one.
  if (!logFile.empty()) conf["logFile"] = logFile;
  conf["proxies"] = Json::object();
  conf["isMainConfig"] = false;
  conf["isMainServer"] = {{"matrix", true}, {"routing", true}, {"geocoding", true}};
  return conf;
}

}  // namespace osm_data::testing
