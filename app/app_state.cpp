#include "app/app_state.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/app_state_logic.h"
#include "app/base/json_text.h"
#include "app/model/core_texts.h"
#include "app/model/geo.h"
#include "app/modules/modules.h"

namespace app {
namespace {

constexpr const char* kApiKey = "backend.apiKey";

// The result of `task`, or none once `cancel` is done (whichever comes first).
template <class T>
Task<std::optional<T>> unlessCancelled(const Task<T>& task, const Task<void>& cancel) {
  auto state = std::make_shared<detail::State<std::optional<T>>>();
  task.state()->then([state](const detail::State<T>& s) {
    if (s.error)
      state->setError(s.error);
    else
      state->setValue(std::optional<T>(*s.value));
  });
  cancel.then([state] { state->setValue(std::nullopt); });
  return Task<std::optional<T>>(state);
}

struct Cancelled {};

std::optional<std::string> firstPostcode(const GeoHit& hit) {
  const Json pc = hit.properties.get("postcode");
  if (!pc.isString()) return std::nullopt;
  std::string s = pc.asString();
  s = s.substr(0, s.find_first_of(";,"));
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string settingText(QSettings& p, const char* key, const std::string& fallback) {
  const QVariant v = p.value(QLatin1String(key));
  return v.isValid() ? v.toString().toStdString() : fallback;
}

// A stored real, or `fallback` when there is none or it is no number.
double settingReal(QSettings& p, const char* key, double fallback) {
  bool ok = false;
  const double v = p.value(QLatin1String(key)).toDouble(&ok);
  return ok && std::isfinite(v) ? v : fallback;
}

// A stored share of a split view, or `fallback` when it is none: a value that
// leaves no room to one of the two panes (an edited or damaged preference file)
// would hide that pane for good.
double settingShare(QSettings& p, const char* key, double fallback) {
  const double v = settingReal(p, key, fallback);
  return v > 0 && v < 1 ? v : fallback;
}

}  // namespace

std::string SolutionState::status() const {
  const Json s = solution.get("status");
  return s.isString() ? s.asString() : "error";
}

std::optional<JsonObject> SolutionState::results() const {
  const Json r = solution.get("results");
  return r.isObject() ? std::optional<JsonObject>(r.asObject()) : std::nullopt;
}

AppState::AppState(Strings strings, QSettings& preferences, SecretStore& secrets, Timings timings)
    : strings_(std::move(strings)),
      preferences_(preferences),
      secrets_(secrets),
      timings_(timings),
      scenario_(Scenario::empty()) {
  takeScenario(Scenario::empty());
  backendSettings_ = loadBackendSettings();
  splitRatio = settingShare(preferences_, "splitRatio", 0.6);
  listRatio = settingShare(preferences_, "listRatio", 0.5);
}

AppState::~AppState() = default;

void AppState::notifyProgress() {
  progressOnly_ = true;
  emit changed();
  progressOnly_ = false;
}

std::optional<Problem> AppState::problem() const {
  if (!problemName) return std::nullopt;
  return scenario_.problem(*problemName);
}

void AppState::takeScenario(Scenario scenario) {
  scenario_ = std::move(scenario);
  dropViews();
  // The variant in force follows the chosen problem.
  scenario_.setActiveVariant([this]() -> VariantId {
    auto p = problem();
    return p ? p->variant() : std::nullopt;
  });
}

void AppState::setScenario(Scenario scenario) { takeScenario(std::move(scenario)); }

// ---- backend ----

BackendSettings AppState::loadBackendSettings() {
  const BackendSettings defaults = defaultBackendSettings();
  BackendSettings s;
  s.executable = settingText(preferences_, "backend.executable", "");
  const QVariant remote = preferences_.value(QStringLiteral("backend.remote"));
  s.remote = remote.isValid() ? remote.toBool() : defaults.remote;
  if (s.executable.empty()) {
    s.executable = defaults.executable;
    s.arguments = defaults.arguments;
    s.workingDirectory = defaults.workingDirectory;
  } else {
    const QVariant args = preferences_.value(QStringLiteral("backend.arguments"));
    if (args.isValid()) {
      try {
        for (const Json& a : readJson(args.toString().toStdString()).asArray()) s.arguments.push_back(a.asString());
      } catch (const std::exception&) {
        s.arguments = defaults.arguments;
      }
    } else {
      s.arguments = defaults.arguments;
    }
    s.workingDirectory = settingText(preferences_, "backend.workingDirectory", "");
  }
  s.url = settingText(preferences_, "backend.url", defaults.url);
  s.apiKey = defaults.apiKey;  // read from the credential store when it is needed
  return s;
}

Task<void> AppState::loadApiKey() {
  if (apiKeyLoaded_) co_return;
  std::optional<std::string> key = sessionKey_;
  bool unread = false;
  if (!key && secrets_.available()) {
    try {
      key = co_await secrets_.read(kApiKey);
    } catch (const std::exception&) {
      unread = true;
    }
  }
  // Settings given while the store was read hold the key in force.
  if (apiKeyLoaded_) co_return;
  const QVariant plain = preferences_.value(QLatin1String(kApiKey));
  if (!key && plain.isValid()) {
    key = plain.toString().toStdString();
    // A key found in the readable preferences moves to the credential store;
    // without a working store it stays where it was.
    if (secrets_.available()) {
      try {
        co_await secrets_.write(kApiKey, *key);
        preferences_.remove(QLatin1String(kApiKey));
        preferences_.sync();
      } catch (const std::exception&) {
      }
    }
  }
  if (apiKeyLoaded_) co_return;
  if (key) backendSettings_.apiKey = *key;
  // A store that refused the read is asked again at the next need, and settings
  // saved meanwhile do not take its silence for an empty key.
  apiKeyLoaded_ = !unread || key.has_value();
}

Task<void> AppState::setBackendSettings(BackendSettings settings) {
  // The stored key is read on first need only: settings taken from the state
  // before that hold no key because none was read, not because the user
  // removed it, and saving them must not wipe the stored one.
  if (!apiKeyLoaded_ && settings.apiKey.empty()) {
    co_await loadApiKey();
    settings.apiKey = backendSettings_.apiKey;
  }
  backendSettings_ = settings;
  apiKeyLoaded_ = true;
  const BackendSettings defaults = defaultBackendSettings();
  const bool followDefaults = settings.executable == defaults.executable &&
                              settings.workingDirectory == defaults.workingDirectory &&
                              settings.arguments == defaults.arguments;
  JsonArray args;
  if (!followDefaults)
    for (const auto& a : settings.arguments) args.push(a);
  preferences_.setValue(QStringLiteral("backend.remote"), settings.remote);
  preferences_.setValue(QStringLiteral("backend.executable"),
                        QString::fromStdString(followDefaults ? "" : settings.executable));
  preferences_.setValue(QStringLiteral("backend.arguments"), QString::fromStdString(writeJsonLine(args)));
  preferences_.setValue(QStringLiteral("backend.workingDirectory"),
                        QString::fromStdString(followDefaults ? "" : settings.workingDirectory));
  preferences_.setValue(QStringLiteral("backend.url"), QString::fromStdString(settings.url));
  // The key never goes to the readable preferences: to the credential store, or,
  // without one, into memory for this run.
  preferences_.remove(QLatin1String(kApiKey));
  preferences_.sync();
  bool stored = false;
  if (secrets_.available()) {
    try {
      co_await secrets_.write(kApiKey, settings.apiKey);
      stored = true;
    } catch (const std::exception&) {
    }
  }
  sessionKey_ = stored ? std::nullopt : std::optional<std::string>(settings.apiKey);
  co_await closeBackend();
  routeFailures.clear();
  notify();
}

Task<BackendPtr> AppState::getBackend() {
  // A backend started behind the close sequence would outlive the app.
  if (quitting_) throw BackendException(499, "the solver has been stopped");
  if (backend_ && backend_->hasStopped()) {
    // Its process has ended (the calls it had were failed with its last words);
    // the next need starts another instead of failing for the rest of the run.
    co_await closeBackend();
    if (quitting_) throw BackendException(499, "the solver has been stopped");
  }
  if (backend_) co_return backend_;
  if (backendStart_) co_return co_await *backendStart_;
  auto task = startBackend();
  if (!task.isDone()) backendStart_ = task;
  co_return co_await task;
}

Task<BackendPtr> AppState::startBackend() {
  const int serial = ++startSerial_;
  BackendPtr client;
  std::exception_ptr failure;
  try {
    // The key is read from the store only now, when remote settings need it.
    if (backendSettings_.remote && !apiKeyLoaded_) co_await loadApiKey();
    if (serial == startSerial_) {
      client = backendFactory_(backendSettings_, timings_);
      startingBackend_ = client;
      co_await client->start();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Every way out of a current start forgets it, so that the next need starts
  // again (also when the settings could not make a client).
  const bool current = serial == startSerial_;
  if (current) {
    startingBackend_.reset();
    backendStart_.reset();
  }
  if (failure) std::rethrow_exception(failure);
  if (!current) {
    if (client) co_await client->close();
    throw BackendException(499, "the solver has been stopped");
  }
  backend_ = client;
  co_return client;
}

Task<void> AppState::closeBackend() {
  BackendPtr b = std::move(backend_);
  backend_.reset();
  if (b) co_await b->close();
}

Task<void> AppState::resetBackend(bool force) {
  if (solveStatus && !force) co_return;
  ++startSerial_;  // a start in flight is superseded
  BackendPtr starting = std::move(startingBackend_);
  startingBackend_.reset();
  backendStart_.reset();
  co_await closeBackend();
  if (starting) co_await starting->close();
}

Task<void> AppState::quit() {
  quitting_ = true;
  co_await resetBackend(true);
}

// ---- solving ----

const std::pair<std::string, std::set<std::string>>& AppState::structure() {
  const std::string key = std::to_string(editCount) + "|" + problemName.value_or("");
  if (structureKey_ == key) return structureCache_;
  std::string edges;
  if (auto p = problem(); p && p->network())
    if (auto net = scenario_.network(*p->network())) {
      for (const Edge& e : net->edges()) {
        if (!edges.empty()) edges += ";";
        edges += e.from() + ">" + e.to() + ":" + (e.directedIn(*net) ? "true" : "false");
      }
    }
  // The set of active ids is built again only when the list of them changed.
  std::vector<std::string> ids;
  for (const Node& n : views().nodes)
    if (n.active()) ids.push_back(n.id());
  if (!structureKey_ || ids != structureIds_) {
    structureCache_.second = std::set<std::string>(ids.begin(), ids.end());
    structureIds_ = std::move(ids);
  }
  structureKey_ = key;
  structureCache_.first = std::move(edges);
  return structureCache_;
}

std::vector<std::string> AppState::checks(const Problem& p) {
  std::vector<std::string> out;
  const ModuleSpec* spec = moduleFor(p.type());
  if (!spec) return out;
  if (spec->networkUse == NetworkUse::required && !p.network()) out.push_back(strings_.call("ui.net.required"));
  for (const Message& m : spec->validateParameters(p.parameters())) out.push_back(strings_.message(m));
  for (std::string& finding : nodeProblems()) out.push_back(std::move(finding));
  return out;
}

Task<void> AppState::solve() {
  const auto p = problem();
  if (!p || solveStatus) co_return;
  const std::string name = p->name();
  const JsonObject solved = p->data();
  const int startCount = editCount;
  const auto [edges, nodes] = structure();
  const auto refused = checks(*p);
  if (!refused.empty()) {
    std::string text;
    for (const auto& c : refused) text += (text.empty() ? "" : "\n") + c;
    statusMessage = text;
    lastStatus = "error";
    checksShown = true;
    notifyProgress();
    co_return;
  }
  checksShown = false;
  const JsonObject copy = Json(scenario_.data()).deepCopy().asObject();
  statusMessage.reset();
  lastStatus.reset();
  solveStatus = "starting";
  Completer<void> cancelWait;
  cancelWait_ = cancelWait;
  // The backend's answers tell this solve's stage only while it runs: a first
  // answer that comes after a cancel (a backend answers while it shuts down)
  // would show a running solve that nothing ends any more.
  auto running = std::make_shared<bool>(true);
  notifyProgress();
  try {
    const auto backend = co_await unlessCancelled(getBackend(), cancelWait.task());
    if (!backend) throw Cancelled{};
    solveStatus = "waiting";
    notifyProgress();
    QPointer<AppState> self(this);
    StatusFunction onStatus = [self, running](const ProblemAnswer& a) {
      if (!self || !*running) return;
      self->jobId = a.id;
      if (!a.isFinal()) self->solveStatus = a.status;
      self->notifyProgress();
    };
    const auto answer = co_await unlessCancelled((*backend)->solveScenario(copy, name, onStatus), cancelWait.task());
    if (!answer) throw Cancelled{};
    lastStatus = answer->status;
    if (answer->status != "cancelled") {
      // The solution belongs to the problem record that was sent, under the name
      // it has now: renamed during the solve, the problem keeps its solution;
      // another document opened, or the problem deleted (and a new one of its
      // name added), it is stored for none, as it would show other data.
      std::optional<std::string> solvedName;
      for (const Problem& now : scenario_.problems())
        if (now.data().sameAs(solved)) solvedName = now.name();
      if (answer->solution && solvedName) {
        solutions[*solvedName] = SolutionState{*answer->solution, startCount, edges, nodes};
        selectedEdge.reset();
        highlightedFlow.reset();
        highlightedRoute.reset();
        highlightedNode.reset();
        if (problemName == solvedName) tab = DataTab::solution;
      }
      if (answer->status == "solution")
        statusMessage.reset();
      else
        statusMessage = strings_.call("ui.status." + answer->status) + ": " + coreMessage(strings_, answer->message);
    }
  } catch (const Cancelled&) {
    lastStatus = "cancelled";
  } catch (const BackendException& e) {
    if (cancelWait.isCompleted()) {
      lastStatus = "cancelled";
    } else if (e.httpStatus() == 401 && backendSettings_.remote) {
      lastStatus = "apiKey";
      statusMessage = strings_.call("ui.apiKey.refused") + ": " + e.message();
    } else if (e.message() == "wrongProcessor") {
      lastStatus = "error";
      statusMessage = strings_.call("ui.cpu.wrongProcessor");
    } else {
      lastStatus = "error";
      statusMessage =
          e.outdated() ? strings_.call("ui.error.outdated") : strings_.call("ui.status.error") + ": " + e.message();
    }
  } catch (const std::exception& e) {
    lastStatus = "error";
    statusMessage = strings_.call("ui.status.error") + ": " + e.what();
  }
  *running = false;
  solveStatus.reset();
  jobId.reset();
  cancelWait_.reset();
  notify();
}

Task<void> AppState::cancel() {
  // The cancel belongs to the solve that runs when it is asked for: when the
  // backend fails to confirm it only after that solve has ended (a server slow
  // to answer), a solve started meanwhile runs on.
  if (!cancelWait_) co_return;
  Completer<void> solveWait = *cancelWait_;
  if (jobId && backend_) {
    try {
      co_await withTimeout(backend_->cancel(*jobId), timings_.cancel);
      co_return;
    } catch (...) {
    }
  }
  const bool sameSolve = cancelWait_ && cancelWait_->task().state() == solveWait.task().state();
  if (sameSolve && !solveWait.isCompleted()) {
    solveWait.complete();
    co_await resetBackend(true);
  }
}

std::optional<SolutionState> AppState::solution() {
  const SolutionState* s = shown();
  return s ? std::optional<SolutionState>(*s) : std::nullopt;
}

std::optional<JsonObject> AppState::shownResults() {
  const SolutionState* s = shown();
  return s ? s->results() : std::nullopt;
}

// The stored solution of the chosen problem while it fits the scenario's structure;
// decided once per edit count, problem and stored solution.
const SolutionState* AppState::shown() {
  if (!problemName) return nullptr;
  const auto found = solutions.find(*problemName);
  if (found == solutions.end()) return nullptr;
  if (shownKey_ && shownKey_->first == editCount && shownKey_->second == problemName && shownSolution_ &&
      shownSolution_->sameAs(found->second.solution))
    return shown_ ? &found->second : nullptr;
  structure();
  // Both node sets are sorted: one pass tells whether every solved node is still active.
  const bool fits = found->second.edges == structureCache_.first &&
                    std::includes(structureCache_.second.begin(), structureCache_.second.end(),
                                  found->second.nodes.begin(), found->second.nodes.end());
  shownKey_ = CacheKey{editCount, problemName};
  shownSolution_ = found->second.solution;
  shown_ = fits ? &found->second : nullptr;
  return shown_;
}

bool AppState::solutionIsStale() {
  const auto s = solution();
  return s && s->editCount != editCount;
}

std::string AppState::radiusKey(const Problem& p) {
  JsonArray key;
  key.push(p.name());
  key.push(scenario_.data().get("nodes"));
  key.push(scenario_.data().get("networks"));
  key.push(scenario_.data().get("matrix"));
  JsonObject params;
  for (const auto& [k, v] : p.parameters())
    if (k != "radius" && k != "maxSrcCost" && k != "useFixedCosts") params.set(k, v);
  key.push(params);
  return writeJsonLine(key);
}

std::optional<JsonObject> AppState::coveringRadius() {
  const auto p = problem();
  if (!p || (p->type() != "scp" && p->type() != "mcp")) return std::nullopt;
  // The key is computed once per edit count and problem.
  const std::string cacheKey = std::to_string(editCount) + "|" + p->name();
  std::string key;
  if (radiusKeyCache_.first == cacheKey) {
    key = radiusKeyCache_.second;
  } else {
    key = radiusKey(*p);
    radiusKeyCache_ = {cacheKey, key};
  }
  if (radiusRequest_ == key) return radius_;
  radiusRequest_ = key;
  radius_.reset();
  delete radiusTimer_;
  radiusTimer_ = new QTimer(this);
  radiusTimer_->setSingleShot(true);
  connect(radiusTimer_, &QTimer::timeout, this, [this, name = p->name(), key] { loadRadius(name, key); });
  radiusTimer_->start(timings_.radiusQuiet);
  return std::nullopt;
}

Task<void> AppState::loadRadius(std::string problemName, std::string key) {
  try {
    const BackendPtr b = co_await getBackend();
    const JsonObject answer = co_await b->coveringRadius(Json(scenario_.data()).deepCopy().asObject(), problemName);
    if (radiusRequest_ == key) {
      radius_ = answer;
      ++radiusRevision_;
      notify();
    }
  } catch (...) {
    // The radius stays unknown until the key changes.
  }
}

std::optional<Json> AppState::minRadiusOf(const Json& radius) {
  if (!radius.isNumber()) return std::nullopt;
  const double r = std::ceil(radius.asNumber() * 100 - 1e-9) / 100;
  if (r == std::floor(r) && std::fabs(r) < 9e15) return Json(static_cast<std::int64_t>(r));
  return Json(r);
}

std::optional<Json> AppState::minRadius() {
  const auto r = coveringRadius();
  if (!r) return std::nullopt;
  return minRadiusOf(r->get("radius"));
}

// ---- road geometries ----

void AppState::queueRoute(const std::string& key, GeoPoint from, GeoPoint to, const std::string& travelmode) {
  if (routesPending_.contains(key)) return;
  routesPending_.insert(key);
  routeRequests_[key] = {from, to, travelmode};
  routeQueue_.emplace_back(key, from, to, travelmode);
  runRoutes();
}

Task<void> AppState::runRoutes() {
  if (routesRunning_) co_return;
  routesRunning_ = true;
  while (!routeQueue_.empty()) {
    const auto [key, from, to, travelmode] = routeQueue_.front();
    routeQueue_.erase(routeQueue_.begin());
    bool ok = false;
    try {
      const BackendPtr b = co_await getBackend();
      std::vector<GeoPoint> leg;
      leg.push_back(from);
      leg.push_back(to);
      std::vector<GeoPoint> points = co_await withTimeout(b->route(leg, travelmode), timings_.route);
      if (points.size() < 4) points = leg;
      routeGeometries[key] = points;
      routeFailures.erase(key);
      routesPending_.erase(key);
      ok = true;
    } catch (...) {
    }
    if (!ok) {
      const int count = ++routeFailures[key];
      if (count > 3) {
        routesPending_.erase(key);
      } else {
        QTimer::singleShot(timings_.routeRetry[static_cast<std::size_t>(count - 1)], this, [this, retryKey = key] {
          routesPending_.erase(retryKey);
          const auto& [f, t, mode] = routeRequests_[retryKey];
          queueRoute(retryKey, f, t, mode);
        });
      }
    }
    notify();
  }
  routesRunning_ = false;
}

void AppState::retryRoutes() {
  std::vector<std::string> keys;
  for (const auto& [key, count] : routeFailures)
    if (count > 3) keys.push_back(key);
  for (const auto& key : keys) {
    routeFailures.erase(key);
    const auto [f, t, mode] = routeRequests_[key];
    queueRoute(key, f, t, mode);
  }
  notify();
}

std::vector<std::string> AppState::routeNames() {
  std::vector<std::string> names;
  const auto state = solution();
  const auto results = state ? state->results() : std::nullopt;
  const Json routes = results ? results->get("routes") : Json();
  if (!routes.isArray()) return names;
  for (const Json& route : routes.asArray()) {
    std::string name = strings_.call("ui.sol.tour", makeObject("n", static_cast<std::int64_t>(names.size() + 1)));
    const Json vehicle = route.isObject() ? route.asObject().get("vehicle") : Json();
    if (!vehicle.isNull()) name += " \u00B7 " + plainText(vehicle);
    names.push_back(std::move(name));
  }
  return names;
}

int AppState::routesMissing() const {
  int n = 0;
  for (const auto& [key, count] : routeFailures) n += count > 3 ? 1 : 0;
  return n;
}

// ---- geocoding ----

std::optional<GeoPoint> AppState::geocodeBias(const std::vector<GeoPoint>& positions) {
  if (positions.empty()) return std::nullopt;
  GeoPoint centre;
  for (const auto& p : positions) {
    centre.lat += p.lat;
    centre.lon += p.lon;
  }
  centre.lat /= static_cast<double>(positions.size());
  centre.lon /= static_cast<double>(positions.size());
  long long farthest = 0;
  for (const auto& p : positions) farthest = std::max(farthest, wholeKilometres(centre, p));
  if (farthest <= 100) return centre;
  return std::nullopt;
}

Task<std::vector<GeoHit>> AppState::geocode(std::string text, std::optional<std::string> exceptNode) {
  std::vector<GeoPoint> positions;
  for (const Node& n : scenario_.nodes())
    if (!exceptNode || n.id() != *exceptNode) positions.push_back(n.position());
  const auto near = geocodeBias(positions);
  const BackendPtr b = co_await getBackend();
  co_return co_await b->geocode(text, near);
}

Task<void> AppState::addressOf(std::string nodeId, GeoPoint position) {
  try {
    const BackendPtr b = co_await getBackend();
    const auto hit = co_await b->reverse(position);
    if (!hit || hit->address().empty()) co_return;
    auto node = scenario_.node(nodeId);
    if (!node || node->address().value_or("") != "") co_return;
    if (wholeMetres(node->position(), position) > 1) co_return;  // moved meanwhile
    edit([&](Scenario& s) {
      auto n = s.node(nodeId);
      n->setAddress(hit->address());
      JsonObject data = n->data();  // a handle of the node's shared object
      data.set("addressDetails", hit->addressDetails());
    });
  } catch (...) {
    // A missing address is no error.
  }
}

Task<std::optional<std::pair<GeoPoint, std::optional<std::string>>>> AppState::placeOf(std::string text,
                                                                                       std::optional<GeoPoint> near) {
  const BackendPtr b = co_await getBackend();
  const auto hits = co_await withTimeout(b->geocode(text, near), timings_.lookUp);
  if (hits.empty()) co_return std::nullopt;
  std::optional<std::string> postcode = firstPostcode(hits.front());
  if (!postcode) {
    try {
      postcode = co_await postcodeAt(hits.front().position);
    } catch (...) {
    }
  }
  co_return std::pair{hits.front().position, postcode};
}

Task<std::optional<std::string>> AppState::postcodeAt(GeoPoint position) {
  const BackendPtr b = co_await getBackend();
  const auto hit = co_await withTimeout(b->reverse(position), timings_.lookUp);
  if (!hit) co_return std::nullopt;
  co_return firstPostcode(*hit);
}

}  // namespace app
