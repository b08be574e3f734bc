#pragma once
// The one state object of a window: preferences, the open document and its
// files, the backend client and its start, solving with progress and cancel,
// stored solutions, the covering radius, road geometries and geocoding. Every
// operation notifies once through changed(); a refused one does not.
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/backend/backend.h"
#include "app/base/assets.h"
#include "app/i18n/strings.h"
#include "app/model/clock.h"
#include "app/model/scenario.h"
#include "app/secret_store.h"

namespace app {

// One stored solution and the scenario's fingerprint when its solve began.
struct SolutionState {
  JsonObject solution;
  int editCount = 0;
  std::string edges;
  std::set<std::string> nodes;
  std::string status() const;
  std::optional<JsonObject> results() const;
};

// The tabs of the data panel, in their order.
enum class DataTab { parameters, nodes, network, solution };

// What AppState::create sets up; by default the user's own preference store,
// the desktop's credential store and the assets built into the program.
struct AppSetup {
  std::optional<QString> preferencesFile = std::nullopt;  // an INI file instead of the user's store
  std::unique_ptr<SecretStore> secrets = nullptr;
  AssetReader assets = resourceAssets();
  Timings timings = {};
};

class AppState : public QObject {
  Q_OBJECT

 public:
  // `preferences` and `secrets` outlive the state.
  AppState(Strings strings, QSettings& preferences, SecretStore& secrets, Timings timings = {});
  ~AppState() override;

  // The state of a new window: the preference store, the language stored in it
  // (else the system's) and its translations. The state owns what it set up.
  static std::unique_ptr<AppState> create(AppSetup setup = {});

  const Strings& strings() const { return strings_; }
  const Timings& timings() const { return timings_; }

  // Preferences.
  void setLanguage(const std::string& language);
  void setSplitRatio(double ratio, bool save = false);
  void setListRatio(double ratio, bool save = false);
  std::vector<std::string> recentFiles() const;
  void removeRecent(const std::string& path);
  void clearRecent();

  // Document and files.
  Scenario& scenario() { return scenario_; }
  void setScenario(Scenario scenario);  // bound to the chosen problem's variant; no notification
  void openScenario(Scenario scenario, std::optional<std::string> name = std::nullopt,
                    std::optional<std::string> path = std::nullopt);
  void openImported(JsonObject document, std::string name);
  void openGenerated(Scenario scenario);
  Task<std::pair<JsonObject, std::string>> convertOld(std::string fileName, std::string content);
  static bool isOldFile(const std::string& path);
  void saved(std::string name, std::string path);
  Clock clock() const;  // in the scenario's time unit
  // The one entry for changes of the scenario: runs `change`, then the bookkeeping.
  void edit(const std::function<void(Scenario&)>& change);
  std::optional<Problem> problem() const;

  // Backend.
  const BackendSettings& backendSettings() const { return backendSettings_; }
  Task<void> loadApiKey();  // reads the key from the store when remote settings need it
  Task<void> setBackendSettings(BackendSettings settings);
  Task<BackendPtr> getBackend();
  Task<void> closeBackend();
  Task<void> resetBackend(bool force = false);
  // Runs the close sequence of the backend; for the app's end.
  Task<void> quit();
  bool hasBackend() const { return backend_ != nullptr; }
  // How clients are made from settings (createBackend unless a test says otherwise).
  using BackendFactory = std::function<BackendPtr(const BackendSettings&, const Timings&)>;
  void setBackendFactory(BackendFactory factory) { backendFactory_ = std::move(factory); }

  // Solving.
  Task<void> solve();
  Task<void> cancel();
  std::optional<SolutionState> solution();
  bool solutionIsStale();
  std::pair<std::string, std::set<std::string>> structure();
  std::optional<JsonObject> coveringRadius();
  std::optional<Json> minRadius();
  static std::optional<Json> minRadiusOf(const Json& radius);

  // Road geometries.
  void queueRoute(const std::string& key, GeoPoint from, GeoPoint to, const std::string& travelmode);
  void retryRoutes();
  int routesMissing() const;
  int routesLoading() const { return static_cast<int>(routesPending_.size()); }
  std::vector<std::string> routeNames();

  // Geocoding.
  Task<std::vector<GeoHit>> geocode(std::string text, std::optional<std::string> exceptNode = std::nullopt);
  static std::optional<GeoPoint> geocodeBias(const std::vector<GeoPoint>& positions);
  Task<void> addressOf(std::string nodeId, GeoPoint position);
  Task<std::optional<std::pair<GeoPoint, std::optional<std::string>>>> placeOf(std::string text,
                                                                               std::optional<GeoPoint> near);
  Task<std::optional<std::string>> postcodeAt(GeoPoint position);

  // Fields the screens read.
  double splitRatio = 0.6;
  double listRatio = 0.5;
  std::optional<double> ratioBeforeWide;
  int coordinatesRevision = 0;
  int tapRevision = -1;
  std::optional<std::string> fileName, filePath;
  bool unsaved = false;
  int editCount = 0;
  std::optional<std::string> problemName, selectedNode;
  DataTab tab = DataTab::parameters;
  bool placing = false;
  bool addingNodes = false;
  std::optional<std::string> solutionPart;
  std::optional<std::pair<GeoPoint, GeoPoint>> visibleArea;  // south-west, north-east
  std::optional<int> highlightedFlow, highlightedRoute;
  std::optional<std::string> highlightedNode;
  std::optional<int> selectedEdge;
  bool drawingEdge = false;
  std::optional<std::string> edgeStart;
  std::optional<std::string> nodeFilter;
  std::map<std::string, SolutionState> solutions;
  std::optional<std::string> solveStatus, jobId, statusMessage, lastStatus;
  bool checksShown = false;
  std::map<std::string, std::vector<GeoPoint>> routeGeometries;
  std::map<std::string, int> routeFailures;

 signals:
  void changed();

 private:
  void takeScenario(Scenario scenario);
  void open(Scenario scenario, std::optional<std::string> name, std::optional<std::string> path);
  void addRecent(const std::string& path);
  BackendSettings loadBackendSettings();
  Task<BackendPtr> startBackend();
  std::vector<std::string> checks(const Problem& problem);
  std::string radiusKey(const Problem& problem);
  Task<void> loadRadius(std::string problemName, std::string key);
  Task<void> runRoutes();
  void notify() { emit changed(); }

  std::unique_ptr<QSettings> ownedPreferences_;  // set up by create()
  std::unique_ptr<SecretStore> ownedSecrets_;
  Strings strings_;
  QSettings& preferences_;
  SecretStore& secrets_;
  Timings timings_;
  AssetReader assets_ = resourceAssets();
  Scenario scenario_;
  BackendSettings backendSettings_;
  bool apiKeyLoaded_ = false;
  std::optional<std::string> sessionKey_;  // a key kept for this run only (no credential store)
  BackendFactory backendFactory_ = [](const BackendSettings& s, const Timings& t) { return createBackend(s, t); };
  BackendPtr backend_;
  std::optional<Task<BackendPtr>> backendStart_;
  BackendPtr startingBackend_;
  int startSerial_ = 0;  // a start whose serial is no longer current was superseded
  std::optional<Completer<void>> cancelWait_;
  std::optional<std::string> structureKey_;
  std::pair<std::string, std::set<std::string>> structureCache_;
  std::optional<JsonObject> radius_;
  std::optional<std::string> radiusRequest_;
  std::pair<std::string, std::string> radiusKeyCache_;  // (edit count and problem, key)
  QTimer* radiusTimer_ = nullptr;
  std::set<std::string> routesPending_;
  std::vector<std::tuple<std::string, GeoPoint, GeoPoint, std::string>> routeQueue_;
  std::map<std::string, std::tuple<GeoPoint, GeoPoint, std::string>> routeRequests_;
  bool routesRunning_ = false;
};

}  // namespace app
