#pragma once
// The app's one contract with the computation backend: the client interface, its
// exception, the settings that choose a client, and the answer records that both
// clients share.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/base/async.h"
#include "app/base/json_value.h"
#include "app/base/timings.h"
#include "app/model/geo_point.h"
#include "base/errors.h"

namespace app {

// Every failure of a backend operation. `outdated`: the backend does not know
// the operation (it is older than the app).
class BackendException : public base::StatusError {
 public:
  BackendException(int httpStatus, const std::string& message, bool outdated = false)
      : base::StatusError(message, httpStatus), outdated_(outdated) {}
  bool outdated() const { return outdated_; }
  std::string message() const { return what(); }

 private:
  bool outdated_;
};

struct BackendSettings {
  bool remote = false;
  std::string executable;
  std::vector<std::string> arguments;
  std::string workingDirectory;
  std::string url;
  std::string apiKey;

  struct Changes {
    std::optional<bool> remote = std::nullopt;
    std::optional<std::string> executable = std::nullopt;
    std::optional<std::vector<std::string>> arguments = std::nullopt;
    std::optional<std::string> workingDirectory = std::nullopt;
    std::optional<std::string> url = std::nullopt;
    std::optional<std::string> apiKey = std::nullopt;
  };
  BackendSettings copyWith(const Changes& changes) const;
  bool operator==(const BackendSettings&) const = default;
};

struct ProblemAnswer {
  std::string id;
  std::string status;
  std::string message;
  std::optional<JsonObject> solution;

  static ProblemAnswer fromJson(const JsonObject& map);
  bool isFinal() const;
};

// "solution", "noSolution", "error", "cancelled".
bool isFinalStatus(const std::string& status);

struct GeoHit {
  GeoPoint position;
  JsonObject properties;

  static GeoHit fromJson(const JsonObject& map);
  static std::optional<GeoHit> fromReverse(const JsonObject& answer);
  static std::vector<GeoHit> fromAnswer(const JsonObject& answer);
  static JsonObject request(const std::string& text, std::optional<GeoPoint> near);

  std::string label() const;
  std::string address() const;
  JsonObject addressDetails() const;
};

using StatusFunction = std::function<void(const ProblemAnswer&)>;

// The client. Operations fail with BackendException, except where a client
// names a plain TimeoutError.
class Backend : public QObject {
 public:
  ~Backend() override = default;
  virtual Task<void> start() = 0;
  virtual Task<void> close() = 0;
  virtual Task<ProblemAnswer> solveScenario(JsonObject scenario, std::string problem, StatusFunction onStatus) = 0;
  virtual Task<void> cancel(std::string id) = 0;
  virtual Task<std::vector<GeoPoint>> route(std::vector<GeoPoint> points, std::string travelmode) = 0;
  virtual Task<std::pair<JsonObject, std::string>> convert(std::string fileName, std::string content) = 0;
  virtual Task<JsonObject> coveringRadius(JsonObject scenario, std::string problem) = 0;
  virtual Task<std::optional<GeoHit>> reverse(GeoPoint position) = 0;
  virtual Task<std::vector<GeoHit>> geocode(std::string text, std::optional<GeoPoint> near) = 0;
  // True once the client can no longer serve (a local backend whose process has
  // ended); every later call fails at once.
  virtual bool hasStopped() const { return false; }
};

// Clients are QObjects deleted from the event loop, so that one of their own
// coroutines or signal handlers may drop the last reference.
using BackendPtr = std::shared_ptr<Backend>;

// The default base address of the remote server.
inline constexpr const char* kDefaultBackendUrl = "http://127.0.0.1:8000/v1/";

BackendSettings defaultBackendSettings();
// <program folder>/carvantaStdio/bin/carvantaStdio when that file exists.
std::optional<std::string> bundledStdio();
BackendPtr createBackend(const BackendSettings& settings, const Timings& timings = {});
BackendPtr createLocalBackend(const BackendSettings& settings, const Timings& timings = {});
// The suffix of the key of a note that the bundled backend program does not fit
// this computer ("ui.cpu." + suffix), or none. The bundled program is built for
// the machine it ships with, so there is never one.
Task<std::optional<std::string>> bundledSolverMismatch(BackendSettings settings);

// Positions in protocol messages: [lat, lon].
Json positionJson(GeoPoint p);
GeoPoint positionFrom(const Json& pair);

}  // namespace app
