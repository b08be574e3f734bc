/*
 * Chooses and builds the backend client and translates between protocol JSON and the records
 * callers use. Settings come from defaultBackendSettings, may be varied with copyWith, and go to
 * createBackend, which only constructs a local or remote client; the caller still has to start it.
 * For place searches, GeoHit::request shapes the question, fromAnswer or fromReverse reads the
 * reply, and label, address and addressDetails read the properties kept in each hit. No state is
 * held between calls.
 */
#include "app/backend/backend.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "app/backend/backend_local_io.h"
#include "app/backend/backend_remote.h"

namespace app {
namespace {

// A missing key, a value that is not a string and blank text all give "", so callers need only
// test for empty.
std::string textOf(const JsonObject& map, std::string_view key) {
  const Json* v = map.find(key);
  if (!v || !v->isString()) return "";
  const std::string& s = v->asString();
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += ", ";
    out += p;
  }
  return out;
}

std::string postcodeCity(const JsonObject& props) {
  std::string pc = textOf(props, "postcode");
  std::string city = textOf(props, "city");
  // The blank is added even when one half is missing and trimmed afterwards: "" and "Berlin" make
  // " Berlin", then "Berlin".
  std::string both = pc + " " + city;
  const auto first = both.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return both.substr(first, both.find_last_not_of(' ') - first + 1);
}

const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : nullptr;
}

// Dropping the last reference only schedules the deletion: the destructor, which for the local
// client kills a child still running, waits for the event loop.
BackendPtr managed(Backend* backend) {
  return BackendPtr(backend, [](Backend* b) { b->deleteLater(); });
}

}  // namespace

// An unset change keeps the old value, while one set to an empty string clears the field.
BackendSettings BackendSettings::copyWith(const Changes& c) const {
  BackendSettings s = *this;
  if (c.remote) s.remote = *c.remote;
  if (c.executable) s.executable = *c.executable;
  if (c.arguments) s.arguments = *c.arguments;
  if (c.workingDirectory) s.workingDirectory = *c.workingDirectory;
  if (c.url) s.url = *c.url;
  if (c.apiKey) s.apiKey = *c.apiKey;
  return s;
}

// LocalBackend::solveScenario waits until one of these arrives, so a status not listed here counts
// as still running.
bool isFinalStatus(const std::string& s) {
  return s == "solution" || s == "noSolution" || s == "error" || s == "cancelled";
}

bool ProblemAnswer::isFinal() const { return isFinalStatus(status); }

ProblemAnswer ProblemAnswer::fromJson(const JsonObject& map) {
  ProblemAnswer a;
  const Json* id = map.find("id");
  a.id = id ? id->asString() : "";
  const Json* status = map.find("status");
  // A missing status becomes "error", which is final, so such an answer ends a job instead of
  // leaving it open.
  a.status = status ? status->asString() : "error";
  const Json* message = map.find("message");
  a.message = message ? message->asString() : "";
  const Json* solution = map.find("solution");
  if (solution && solution->isObject()) a.solution = solution->asObject();
  return a;
}

GeoHit GeoHit::fromJson(const JsonObject& map) {
  const JsonArray c = map.get("coordinates").asArray();
  // The whole object is kept as the properties, since name, street and city are later read from
  // beside the coordinates.
  return GeoHit{{c[0].asNumber(), c[1].asNumber()}, map};
}

std::optional<GeoHit> GeoHit::fromReverse(const JsonObject& answer) {
  const Json results = answer.get("results");
  if (!results.isArray() || results.asArray().empty() || !results.asArray()[0].isObject()) return std::nullopt;
  return fromJson(results.asArray()[0].asObject());
}

std::vector<GeoHit> GeoHit::fromAnswer(const JsonObject& answer) {
  std::vector<GeoHit> hits;
  const Json all = answer.get("hits");
  // Hits are a list of lists. As request() sends one address, only the first inner list is read,
  // and null there means nothing was found.
  if (!all.isArray() || all.asArray().empty() || all.asArray()[0].isNull()) return hits;
  for (const Json& hit : all.asArray()[0].asArray())
    if (hit.isObject()) hits.push_back(fromJson(hit.asObject()));
  return hits;
}

JsonObject GeoHit::request(const std::string& text, std::optional<GeoPoint> near) {
  JsonObject r;
  JsonArray addresses;
  addresses.push(text);
  r.set("adresses", addresses);  // sic: the backend's key has one d
  r.set("limit", 5);
  if (near) r.set("near", positionJson(*near));
  return r;
}

std::string GeoHit::label() const {
  std::vector<std::string> parts;
  // Repeated parts are dropped: name "Berlin", city "Berlin" without a postcode and country
  // "Germany" give "Berlin, Germany".
  for (std::string p : {textOf(properties, "name"), textOf(properties, "street"), postcodeCity(properties),
                        textOf(properties, "country")})
    if (!p.empty() && std::find(parts.begin(), parts.end(), p) == parts.end()) parts.push_back(p);
  return joined(parts);
}

std::string GeoHit::address() const { return joined({textOf(properties, "street"), postcodeCity(properties)}); }

JsonObject GeoHit::addressDetails() const {
  JsonObject d;
  for (const char* key : {"street", "postcode", "city"})
    if (auto v = textOf(properties, key); !v.empty()) d.set(key, v);
  std::string country = textOf(properties, "countrycode");
  // The unsigned char parameter matters: std::toupper is undefined for negative values, which
  // bytes outside ASCII can be.
  std::transform(country.begin(), country.end(), country.begin(), [](unsigned char c) { return std::toupper(c); });
  if (!country.empty()) d.set("country", country);
  return d;
}

Json positionJson(GeoPoint p) {
  JsonArray a;
  a.push(p.lat);
  a.push(p.lon);
  return a;
}

GeoPoint positionFrom(const Json& pair) {
  const JsonArray a = pair.asArray();
  return {a[0].asNumber(), a[1].asNumber()};
}

std::optional<std::string> bundledStdio() {
  // applicationDirPath() resolves the links to the running program.
  if (!QCoreApplication::instance()) return std::nullopt;
  const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/carvantaStdio/bin/carvantaStdio");
  if (!QFileInfo(path).isFile()) return std::nullopt;
  return path.toStdString();
}

BackendSettings defaultBackendSettings() {
  BackendSettings s;
  s.url = kDefaultBackendUrl;
  const char* stdio = env("CARV_STDIO");
  // A non-empty CARV_STDIO replaces the bundled program; the other two variables are read only in
  // that case.
  if (stdio && *stdio) {
    s.executable = stdio;
    if (const char* args = env("CARV_STDIO_ARGS")) {
      std::istringstream words{std::string(args)};
      // Splits at whitespace and knows no quoting, so an argument cannot contain a blank.
      for (std::string w; words >> w;) s.arguments.push_back(w);
    }
    if (const char* dir = env("CARV_STDIO_DIR")) s.workingDirectory = dir;
    return s;
  }
  // An empty path is no failure here; LocalBackend::start reports it.
  s.executable = bundledStdio().value_or("");
  return s;
}

Task<std::optional<std::string>> bundledSolverMismatch(BackendSettings settings) {
  if (!settings.remote) bundledStdio();
  return ready(std::optional<std::string>());
}

BackendPtr createLocalBackend(const BackendSettings& s, const Timings& timings) {
  std::optional<std::string> dir;
  if (!s.workingDirectory.empty()) dir = s.workingDirectory;
  return managed(new LocalBackend(s.executable, s.arguments, dir, timings));
}

BackendPtr createBackend(const BackendSettings& s, const Timings& timings) {
  if (!s.remote) return createLocalBackend(s, timings);
  std::string url = s.url;
  // Both ".../v1" and ".../v1/" give the same base. An empty address becomes "/", which the check
  // below rejects for lack of a scheme.
  if (url.empty() || url.back() != '/') url += '/';
  const QUrl base(QString::fromStdString(url), QUrl::StrictMode);
  // QUrl can hold valid addresses that name no server: "localhost:8000/" parses as scheme
  // "localhost" without a host. The exception leaves createBackend directly, not through a task.
  if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty())
    throw BackendException(500, "invalid server address " + url + ": " + base.errorString().toStdString());
  return managed(new RemoteBackend(base, s.apiKey, timings));
}

}  // namespace app
