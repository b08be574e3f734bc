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
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/backend/backend.h"
#include "app/base/assets.h"
#include "app/i18n/strings.h"
#include "app/model/clock.h"
#include "app/model/scenario.h"
#include "app/model/solution_analysis.h"
#include "app/modules/module_spec.h"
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
  // Runs the close sequence of the backend; for the app's end. From then on no
  // backend starts: work still scheduled (a covering radius, a road geometry)
  // fails as a stopped solver would.
  Task<void> quit();
  bool hasBackend() const { return backend_ != nullptr; }
  // How clients are made from settings (createBackend unless a test says otherwise).
  using BackendFactory = std::function<BackendPtr(const BackendSettings&, const Timings&)>;
  void setBackendFactory(BackendFactory factory) { backendFactory_ = std::move(factory); }

  // Solving.
  Task<void> solve();
  Task<void> cancel();
  std::optional<SolutionState> solution();
  // The results of the shown solution, without copying the solution's record.
  std::optional<JsonObject> shownResults();
  bool solutionIsStale();
  const std::pair<std::string, std::set<std::string>>& structure();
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

  // ---- Pre-solve checks (app_state_checks.cpp)
  // The findings about the chosen problem's data, in the order of the checks.
  std::vector<std::string> nodeProblems();

  // ---- Derived views of nodes, roles and fields (app_state_views.cpp)
  const ModuleSpec* spec() const;
  JsonObject parameters() const;  // the chosen problem's; an unstored empty map when it has none
  std::optional<Network> network() const;
  std::vector<std::string> problemRoles() const;
  bool combinedRoles() const;
  std::vector<std::string> assignableRoles() const;
  bool playsRole(const Node& node, std::string_view role) const;  // one of its stored role texts
  bool isRelevant(const Node& node) const;
  bool isTransit(const Node& node) const;
  std::vector<std::string> symbolRoles(const Node& node) const;
  std::vector<std::string> transitCandidates() const;
  std::vector<Node> nodesOf(const std::optional<std::string>& filter) const;
  std::size_t countOf(const std::optional<std::string>& filter) const;  // nodesOf(filter).size()
  std::vector<Node> filteredNodes() const;
  double totalDemand() const;
  std::optional<std::int64_t> minCapacity() const;
  std::vector<std::pair<Node, double>> deliveries(const Node& node) const;
  std::vector<std::pair<const FieldSpec*, std::string>> nodeData(const Node& node) const;
  std::optional<std::string> nodeFieldText(const Node& node, const FieldSpec& field) const;
  std::optional<std::string> fieldText(const Json& value) const;
  // A value of the shown solution's unit, or of `unit`.
  std::string valueText(double value, const std::optional<std::string>& unit = std::nullopt);
  std::string nameOf(const std::string& id);
  // The scenario's node of that id (Scenario::node), found through the views' index.
  std::optional<Node> nodeById(const std::string& id) const;
  std::string via(const JsonObject& record) const;
  std::vector<JsonObject> connections();

  // ---- Derived views of solutions (app_state_solutions.cpp)
  bool solutionHidden();
  JsonObject solutionParameters();
  bool isRoute();
  bool isTransport() const;
  bool valuesAreTimes();
  bool ratesAreContributions();
  std::pair<std::string, std::string> rateLabels();
  bool objectiveWeighted();
  std::vector<JsonObject> solutionParts() const;
  std::vector<std::pair<std::string, GeoPoint>> foundLocations();
  std::vector<std::pair<std::string, bool>> openNodes();
  std::optional<bool> customerServed(const std::string& id);
  std::vector<std::string> networkNodeIds() const;
  std::optional<SolutionAnalysis> analysis();
  std::string split(const JsonObject& record) const;
  std::string rates(const JsonObject& record);
  bool wideData() const;

  // ---- Selection, tabs and map tools (app_state_selection.cpp)
  void setTab(DataTab tab);
  void selectNode(const std::optional<std::string>& id, bool keepTab = false);
  void highlightNode(const std::optional<std::string>& id);
  void selectFlow(std::optional<int> index, bool showTab = false);
  void selectEdge(std::optional<int> index, bool showTab = false);
  void selectRoute(std::optional<int> index);
  void clearHighlights();
  void setSolutionPart(const std::optional<std::string>& part);
  void setNodeFilter(const std::optional<std::string>& filter);
  void moveSelection(int delta);
  void setAddingNodes(bool on);
  void setPlacing(bool on);
  void setDrawingEdge(bool on);
  // A tap on a node symbol; the translation key of a note to show, or none.
  std::optional<std::string> tapNode(const std::string& id);
  void tapMap(GeoPoint position);
  void toggleWideData();
  bool passes(const Node& node, const std::optional<std::string>& filter) const;

  // ---- Editing nodes, edges and networks (app_state_edits.cpp)
  std::optional<Node> node() const;
  std::optional<Edge> edge() const;
  void addNode(GeoPoint position);
  bool addEdge(const std::string& from, const std::string& to);
  std::optional<std::string> edgeProblem(const std::string& from, const std::string& to) const;
  bool edgeAllowed(const std::string& from, const std::string& to) const;
  std::optional<int> stageOf(const std::string& nodeId) const;
  void deleteNode();
  void deleteEdge();
  void deleteRecord(const std::string& kind, const JsonObject& record);
  int addAllEdges();
  void chooseNetwork(const std::optional<std::string>& name);
  void newNetwork(const std::string& name, bool directed);
  std::vector<GeoPoint> edgePoints(GeoPoint from, GeoPoint to);
  static std::string routeKey(const std::string& travelmode, GeoPoint from, GeoPoint to);

  // ---- Editing problems and variants; adopting results (app_state_problems.cpp)
  void newProblem(const std::string& kind);
  void chooseProblem(const std::string& name);
  void duplicateProblem(const std::string& name);
  void deleteProblem(const std::string& name);
  void newVariant(const std::string& name);
  void renameVariant(const std::string& id, const std::string& name);
  void chooseVariant(const std::optional<std::string>& id);
  void deleteVariant(const std::string& id);
  int openLocationsToSuppliers();  // the number of locations made suppliers
  void adoptFoundLocations();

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
  // True while changed() tells only of a solve's progress (solveStatus, jobId,
  // statusMessage, lastStatus, checksShown): views that show none of these
  // need not follow.
  bool progressOnly() const { return progressOnly_; }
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
  // A notification of a solve's progress only: its stage, job id or status
  // message, which the header and the status bar show and no other view reads.
  void notifyProgress();

  bool progressOnly_ = false;
  std::unique_ptr<QSettings> ownedPreferences_;  // set up by create()
  std::unique_ptr<SecretStore> ownedSecrets_;
  // State logic: checks, views, selection and edits.
  void keepSelectionVisible();
  void applyProblemChoice(const std::string& name);
  std::string coordinatesText() const;
  int connectAll(Network& network);
  void markDirected(Edge& edge, const Network& network) const;
  const SolutionState* shown();
  struct ViewCache;
  const ViewCache& views() const;
  void dropViews() {
    viewsKey_.first = -1;
    answers_.reset();
  }
  // The answers to the screens' repeated questions, valid while the edit count,
  // problem, node filter, solution part, language and stored solution stay.
  struct Answers;
  std::shared_ptr<Answers> answers() const;
  std::vector<std::string> checkNodes();
  std::optional<SolutionAnalysis> analyse();
  // The views in use, and the ones before them, which a caller may still be reading.
  mutable std::shared_ptr<ViewCache> views_, retiredViews_;
  // Each cache is valid for one edit count and chosen problem.
  using CacheKey = std::pair<int, std::optional<std::string>>;
  mutable CacheKey viewsKey_;
  std::optional<CacheKey> shownKey_;
  std::optional<JsonObject> shownSolution_;
  const SolutionState* shown_ = nullptr;
  mutable std::shared_ptr<Answers> answers_;
  int radiusRevision_ = 0;  // counts covering radii that arrived
  std::optional<JsonObject> servedResults_;
  std::optional<std::string> servedPart_;
  std::unordered_set<std::string> servedNodes_;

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
  bool quitting_ = false;
  std::optional<Completer<void>> cancelWait_;
  std::optional<std::string> structureKey_;
  std::pair<std::string, std::set<std::string>> structureCache_;
  std::vector<std::string> structureIds_;  // the active ids of structureCache_, in scenario order
  std::optional<JsonObject> radius_;
  std::optional<std::string> radiusRequest_;
  std::pair<std::string, std::string> radiusKeyCache_;  // (edit count and problem, key)
  QTimer* radiusTimer_ = nullptr;
  std::set<std::string> routesPending_;
  std::vector<std::tuple<std::string, GeoPoint, GeoPoint, std::string>> routeQueue_;
  std::map<std::string, std::tuple<GeoPoint, GeoPoint, std::string>> routeRequests_;
  bool routesRunning_ = false;
  // The route keys edgePoints made, by the bits of both ends, for routeKeysMode_.
  struct RouteEnds {
    std::array<std::uint64_t, 4> bits;
    bool operator==(const RouteEnds&) const = default;
  };
  struct RouteEndsHash {
    std::size_t operator()(const RouteEnds& e) const {
      std::size_t h = 0;
      for (std::uint64_t b : e.bits) h = (h ^ std::hash<std::uint64_t>()(b)) * 1099511628211ull;
      return h;
    }
  };
  std::unordered_map<RouteEnds, std::string, RouteEndsHash> routeKeys_;
  std::string routeKeysMode_;
};

}  // namespace app
