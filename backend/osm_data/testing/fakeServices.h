#pragma once
// Fakes of the web services for tests: openrouteservice, OSRM, Photon, Nominatim
// and a server of the main configuration. Each is a small HTTP server on
// 127.0.0.1 with a port of its own (port 0), answering with the real services'
// answer shapes, recording every request, and able to be slow, silent (accept
// and never answer) or broken (200 with an HTML page), or to answer scripted
// bodies. The table fakes answer great-circle distance x 1.3 at 50 km/h.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/json.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace osm_data::testing {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
  std::string method;
  std::string path;   // decoded path, without the query
  std::string query;  // the raw query text ("" without one)
  Fields params;      // the decoded query, in order
  Fields headers;     // in the order received
  std::string body;

  bool hasHeader(const std::string& name) const;      // case-insensitive
  std::string header(const std::string& name) const;  // "" when absent
  bool hasParam(const std::string& name) const;
  std::string param(const std::string& name) const;  // "" when absent
  std::vector<std::string> paramNames() const;
  base::Json json() const;  // the body read as JSON
};

enum class Behaviour {
  Normal,
  Slow,    // waits `delay` before it answers
  Silent,  // accepts the request and never answers (until the server stops)
  Broken,  // answers 200 with an HTML page
};

struct ScriptedAnswer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
};

class FakeServer {
 public:
  FakeServer();
  virtual ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // "http://127.0.0.1:<port>"
  std::string baseUrl() const;
  int port() const { return port_; }

  std::vector<RecordedRequest> requests() const;
  std::size_t requestCount() const;
  RecordedRequest lastRequest() const;
  void clearRequests();
  // Off: requests are only counted (for long runs such as benchmarks).
  void setRecording(bool on);

  void setBehaviour(Behaviour behaviour, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  // The next `count` requests (all of them for count 0) get this answer instead.
  void script(ScriptedAnswer answer, int count = 1);
  void script(int status, const base::Json& body, int count = 1);
  // Drops the scripted answers not given yet.
  void clearScript();

 protected:
  using Handler = std::function<void(const RecordedRequest&, httplib::Response&)>;
  void get(const std::string& pattern, Handler handler);
  void post(const std::string& pattern, Handler handler);
  // Binds and starts serving; subclasses call it at the end of their constructor.
  void start();
  static void answerJson(httplib::Response& response, int status, const base::Json& body);

 private:
  void handle(const httplib::Request& request, httplib::Response& response, const Handler& handler);
  bool waitOrStop(std::chrono::milliseconds delay);  // false when the server stops

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopped_ = false;
  std::vector<RecordedRequest> requests_;
  std::size_t requestCount_ = 0;
  bool recording_ = true;
  Behaviour behaviour_ = Behaviour::Normal;
  std::chrono::milliseconds delay_{0};
  std::deque<std::pair<ScriptedAnswer, int>> scripted_;  // answer, remaining (0: for ever)
};

// Distances and durations of the table fakes between [lon, lat] points:
// great-circle distance (radius 6371 km) x 1.3, at 50 km/h.
double fakeRoadDistance(const base::Json& from, const base::Json& to);
double fakeRoadDuration(double distance);

class FakeOrs : public FakeServer {
 public:
  FakeOrs();
  // Server entries for the configuration lists.
  base::Json matrixEntry(const std::optional<std::string>& apiKey = std::nullopt) const;
  base::Json routingEntry(const std::optional<std::string>& apiKey = std::nullopt) const;

  // Requests with another Authorization header are refused with 403 (as the public API does).
  void requireApiKey(std::string key);
  // Matrix requests of more cells are refused (error 6004); 3500 like the public API.
  void setMaxCells(std::size_t cells);
  // Direction requests of more waypoints are refused (error 2004); 50 like the public API.
  void setMaxWaypoints(std::size_t waypoints);
  // A route to or from a point within 3 m of a blocked place is refused with error 2009.
  void block(double lat, double lon);
  // Table cells (point index pairs) that the service leaves empty (null).
  void setEmptyCells(std::set<std::pair<int, int>> cells);
  // Points added between two waypoints of a route geometry, each `bend` degrees
  // of longitude off the straight line (alternating sides).
  void setPointsPerLeg(int points, double bend = 0.00002);

 private:
  void matrix(const RecordedRequest& request, httplib::Response& response);
  void directions(const RecordedRequest& request, httplib::Response& response);
  bool refusedKey(const RecordedRequest& request, httplib::Response& response) const;

  mutable std::mutex settings_;
  std::optional<std::string> apiKey_;
  std::size_t maxCells_ = 3500;
  std::size_t maxWaypoints_ = 50;
  std::vector<std::pair<double, double>> blocked_;  // lat, lon
  std::set<std::pair<int, int>> emptyCells_;
  int pointsPerLeg_ = 2;
  double bend_ = 0.00002;
};

class FakeOsrm : public FakeServer {
 public:
  FakeOsrm();
  base::Json matrixEntry() const;   // url .../table/v1
  base::Json routingEntry() const;  // url .../route/v1
  // Table requests of more locations are refused with TooBig (100 like osrm-routed).
  void setMaxTableLocations(std::size_t locations);
  void setEmptyCells(std::set<std::pair<int, int>> cells);

 private:
  void table(const RecordedRequest& request, httplib::Response& response);
  void route(const RecordedRequest& request, httplib::Response& response);

  mutable std::mutex settings_;
  std::size_t maxTableLocations_ = 100;
  std::set<std::pair<int, int>> emptyCells_;
};

// A place that the geocoder fakes know (empty fields are left out of answers).
struct FakePlace {
  double lat = 0, lon = 0;
  std::string name, street, housenumber, postcode, city, village, district, locality, country, countrycode;
  std::string osmKey = "place";
  std::string addresstype = "city";
};

// The places of the geocoder fakes: a place matches a query that shares a word
// with its name, street, postcode or city; answers keep the order of the list.
class FakeGeocoder : public FakeServer {
 public:
  void setPlaces(std::vector<FakePlace> places);

 protected:
  std::vector<FakePlace> matching(const std::string& query, std::size_t limit) const;
  std::optional<FakePlace> nearest(double lat, double lon) const;

 private:
  mutable std::mutex settings_;
  std::vector<FakePlace> places_;
};

class FakePhoton : public FakeGeocoder {
 public:
  FakePhoton();
  base::Json entry() const;
  static base::Json feature(const FakePlace& place);
};

class FakeNominatim : public FakeGeocoder {
 public:
  FakeNominatim();
  base::Json entry() const;
  static base::Json place(const FakePlace& place, int id);
};

// Serves one YAML document at /main.yml with a status of the test's choice.
class FakeMainConfig : public FakeServer {
 public:
  FakeMainConfig();
  std::string url() const { return baseUrl() + "/main.yml"; }
  void setDocument(int status, std::string yaml);

 private:
  mutable std::mutex settings_;
  int status_ = 200;
  std::string yaml_;
};

// An address on 127.0.0.1 where nothing listens (connections are refused).
std::string refusingUrl();

// A web-service configuration naming these servers (the first of each list is the
// main server; all main-server flags set), with the request log in logFile.
base::Json configurationOf(const std::vector<base::Json>& matrix, const std::vector<base::Json>& routing,
                           const std::vector<base::Json>& geocoding, const std::string& logFile = "",
                           bool logging = true);

}  // namespace osm_data::testing
