#pragma once
// The scenario solver: one problem of a scenario document becomes the request
// item of its problem kind, and the answer of the job becomes the solution
// document.
//
//   ScenarioSolver solver(scenario, backend, conf);
//   base::Json item = solver.prepare(problem, parameters);   // ScenarioException: not preparable
//   ... validate and queue the item; when the job has ended:
//   base::Json document = solver.finish(answer);             // never throws for a faulty answer
//
// One solver serves one scenario job and is used by one thread at a time; it
// takes no lock. prepare runs on the request thread of solveScenario and fetches
// its matrices synchronously there; finish runs later on the thread that fetches
// the result.
//
// The preparation of each problem kind is a member named after the kind with a
// trailing underscore (tsp_, tpp_, mincostflow_, ...). It reads the per-problem
// state that setup_ builds and uses the shared routines below: roles, checks and
// warnings; connection values and raw matrices; network matrices and shortest
// paths.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/record.h"
#include "carvantaCore/scenario/scenarioDocument.h"
#include "carvantaCore/solver/shortestPaths.h"

namespace carvantaCore {

// What the scenario solver needs of the backend.
class ScenarioBackend {
 public:
  virtual ~ScenarioBackend() = default;
  // The answer of the geo request `matrix` for `payload` ({message, distances,
  // durations, matrixInfo} for the matrix mode "both"); a failure is a
  // ScenarioException "matrix: " + the service's message.
  virtual base::Json matrix(const base::Json& payload) = 0;
  // Solves a request item synchronously and answers {status, message, results?}
  // like a finished job. This base refuses with CarvCoreException (501).
  virtual base::Json solve(const base::Json& item);
};

// True for null and for the unlimited marker "M".
bool unlimited(const base::Json& v);
// {capacity, utilization: load / capacity} for a finite capacity above 0, else {}.
base::Json utilization(const base::Json& load, const base::Json& capacity);
// A node's supply or demand as a flow item sends it: 0 when not given or unlimited.
base::Json flowQuantity(const base::Json& v);
// An edge capacity as a flow item sends it: "M" when not given or unlimited.
base::Json flowCapacity(const base::Json& capacity);

// One direction of an edge of a flow network: the edge record, its ends and the
// distance (m) and duration (s, time factor applied) from start to end.
struct FlowArc {
  const base::Record* edge = nullptr;
  std::string from;
  std::string to;
  double distance = 0;
  double duration = 0;
};

// The nodes that edges of a network touch (sorted by id as text), each node's
// index in that list, and the arcs in edge order (an undirected edge's reverse
// arc right behind its forward arc; edges between the same nodes are not merged).
struct FlowNetwork {
  std::vector<const base::Record*> nodes;
  std::unordered_map<std::string, std::size_t> pos;
  std::vector<FlowArc> arcs;
};

// The active nodes of a scenario by id, in the order of its node list.
class NodeIndex {
 public:
  using Node = base::Record;
  void assign(const Scenario& scenario);
  const Node* find(std::string_view id) const;
  const std::vector<const Node*>& list() const noexcept { return list_; }
  std::size_t size() const noexcept { return list_.size(); }
  std::vector<const Node*>::const_iterator begin() const noexcept { return list_.begin(); }
  std::vector<const Node*>::const_iterator end() const noexcept { return list_.end(); }

 private:
  std::vector<const Node*> list_;
  std::unordered_map<std::string, const Node*> byId_;
};

class ScenarioSolver {
 public:
  using Node = base::Record;
  using NodeList = std::vector<const Node*>;
  // Turns the job's native results into the mapped results of the kind; may raise
  // ScenarioException when the answer cannot be told in the scenario's terms.
  using ResultsMapper = std::function<base::Json(const base::Json& native)>;
  // What a kind's preparation gives: the item (first key `type`; a null field
  // takes the item's default) and its results mapper.
  struct Preparation {
    base::Json item;
    ResultsMapper mapResults;
  };

  // scenario: validated, without a data variant applied; its id and data hash go
  // into every solution document. backend must outlive the solver. conf: the core
  // configuration; the `maxNodes` of a kind's section refuses a problem before
  // its matrices are fetched (null: no limits).
  ScenarioSolver(Scenario::Ptr scenario, ScenarioBackend& backend, base::Json conf = nullptr);
  virtual ~ScenarioSolver();
  ScenarioSolver(const ScenarioSolver&) = delete;
  ScenarioSolver& operator=(const ScenarioSolver&) = delete;

  // The request item of the problem (a problem record of the scenario);
  // `parameters` override the problem's own (null: none). Null fields are left
  // out, except startNode and endNode of a tsp item. ScenarioException when the
  // problem cannot be prepared.
  base::Json prepare(const base::Record& problem, const base::Json& parameters = nullptr);

  // The solution document for the job's answer {status, message, results?}
  // (extra members such as `id` are ignored). A results mapping that fails gives
  // a document of status "error" with the failure's text; so does any other
  // failure of the mapping.
  base::Json finish(const base::Json& answer) const;

  // finish(backend.solve(prepare(problem, parameters))).
  base::Json solve(const base::Record& problem, const base::Json& parameters = nullptr);

  // The smallest radius within which some active candidate reaches every
  // customer, measured as solving the problem would measure it:
  // {radius, unit, customer} with the customer (name, else id) that sets it;
  // radius null and the first customer without any connection when one has none.
  // ScenarioException for a problem that cannot be measured.
  base::Json coveringRadius(const base::Record& problem, const base::Json& parameters = nullptr);

  // The values at which a node attribute counts as not used.
  static const base::Json& DEFAULTS();

  // A whole number of a parameter: an integer, or a finite real without a
  // fractional part (5 and 5.0 give 5); nullopt for a truth value, a text, a
  // fractional or non-finite real, or a value beyond the 64-bit range.
  static std::optional<long long> count_(const base::Json& v);

 protected:
  // The preparation of the kind `type` (a member of the kind table).
  virtual Preparation kindMethod(const std::string& type);

  // The per-problem state: problem, working scenario, nodes, merged parameters,
  // effective matrix settings, empty warnings, no matrix info and value unit.
  void setup_(const base::Record& problem, const base::Json& parameters);
  // The problem's own network mode, else "shortestPaths" for tsp and "edges" for
  // every other kind.
  std::string networkMode_() const;

  // Roles, checks and warnings. Their failures are ScenarioException texts that
  // begin "problem " + the problem's name + ": ".
  NodeList role_(const std::string& role, const std::string& defaultRole) const;
  void required_(const NodeList& nodes, const std::string& attr, const std::string& what) const;
  const Node& node_(const base::Json& id, const std::string& name) const;
  base::Json common_() const;
  base::Json costFactors_(const base::Json& matrix, const NodeList& cols, const std::string& kind) const;
  // values: the warning's named values in their order (a mapping).
  void warn_(const std::string& code, const std::string& text, const base::Json& values = base::Json::object());
  void warnIgnored_(const NodeList& nodes, const std::vector<std::string>& attributes);

  // Connection values and raw matrices.
  std::string kind_(const std::string& defaultKind = "");
  // (distances in m, durations in s) for rows x columns, from one request.
  std::pair<base::Json, base::Json> rawMatrix_(const NodeList& rows, const NodeList& cols);
  double value_(const std::string& kind, double d, double t) const;
  // Refuses a prepared problem of more nodes than its kind's `maxNodes`.
  void checkNodeLimit(std::size_t nrOfNodes) const;

  // Network matrices and shortest paths.
  base::Json matrix_(const NodeList& rows, const NodeList& cols, const std::string& kind);
  std::vector<Arc> edgeValues_(const base::Record& net, const std::string& kind);
  std::shared_ptr<const ShortestPaths> shortestPaths_(const base::Record& net, const std::string& kind);
  // The node ids of the shortest way from a to b of the latest matrix in mode
  // "shortestPaths"; [a] when a equals b; empty when b cannot be reached.
  std::vector<std::string> path_(const std::string& a, const std::string& b) const;
  // The network the problem names.
  const base::Record& network_() const;
  // Flow problems. network_(type): the problem's network as a flow network, with
  // one square matrix request over its nodes; `type` names the kind in failures.
  FlowNetwork network_(const std::string& type);
  // [suppliers, customers] among `list` after checking their quantities (the
  // per-commodity maps when perCommodity).
  std::pair<NodeList, NodeList> flowEnds_(const NodeList& list, bool perCommodity = false) const;
  // {nodeMinCaps, nodeMaxCaps, balance[, shortageCosts]} in the order of `list`.
  base::Json nodeOptions_(const NodeList& list) const;
  // The per-arc fields of a flow item, in arc order: ends as node indices, the
  // arc's rate of `kind`, the edge's minFlow, capacity and fixed cost (0 when none).
  struct ArcColumns {
    base::Json edges = base::Json::array(), costs = base::Json::array(), minCaps = base::Json::array(),
               maxCaps = base::Json::array(), fixedCosts = base::Json::array();
  };
  ArcColumns arcColumns(const FlowNetwork& net, const std::string& kind) const;
  // d / 1000 x costPerKm + t / 3600 x costPerHour, each rate from the first level
  // that has it, else from the matrix settings.
  double rate_(double d, double t, const std::vector<base::Json>& levels) const;
  using NodeValue = std::function<base::Json(const base::Json& entry)>;
  using NodeLoad = std::function<double(std::size_t index, const base::Json& entry)>;
  // The per-node results of a flow answer by node id (flow, unusedSupply,
  // unmetDemand, capacity, utilization); caps null: the nodes' maxCap.
  static base::Json nodeResults_(const NodeList& list, const base::Json& r, const NodeValue& values = {},
                                 const base::Json& caps = nullptr, const NodeLoad& load = {});
  // The cost totals of a flow answer.
  static base::Json summary_(const base::Json& r);
  Preparation flows_(const std::string& type);

  // The text that begins every failure of the problem: "problem <name>: ".
  std::string failurePrefix() const;

  // The preparations of the problem kinds.
  Preparation tpp_();
  Preparation wlp_();
  Preparation pmedian_();
  Preparation pcentre_();
  Preparation scp_();
  Preparation mcp_();
  // The five discrete kinds share one preparation (scenarioDiscrete.cpp).
  Preparation discrete_(const std::string& type);
  // The contribution per unit of every supplier-customer pair of a maximising
  // tpp: price - unit cost - transport costs ("M" without a connection); sets
  // the value unit "costs" and warns of missing prices or cost rates.
  base::Json contributions_(const NodeList& S, const NodeList& D);
  Preparation contpmedian_();
  Preparation contpcentre_();
  // The two continuous kinds share one preparation (scenarioContinuous.cpp).
  Preparation continuous_(const std::string& type);
  Preparation tsp_();
  Preparation cpp_();
  Preparation vrp_();
  Preparation pdp_();
  Preparation mincostflow_();
  Preparation maxflow_();
  Preparation multicommodity_();
  Preparation multimodal_();
  Preparation multistagewlp_();
  Preparation shortestpath_();

  Scenario::Ptr scenario;  // as given to the constructor
  Scenario::Ptr s;         // the working scenario: the problem's data variant applied
  ScenarioBackend& backend;
  NodeIndex nodes;                         // the active nodes of s
  std::optional<base::Record> problem;     // the problem being prepared
  base::Json par = base::Json::object();   // the effective parameters
  base::Json opts = base::Json::object();  // the effective matrix settings (field values)
  base::Json warnings = base::Json::array();
  base::Json warningCodes = base::Json::array();
  base::Json matrixInfo = nullptr;
  base::Json valueUnit = nullptr;
  ResultsMapper mapResults_;
  std::shared_ptr<const ShortestPaths> paths;  // of the latest matrix in mode "shortestPaths"

 private:
  base::Json problemEntry() const;
  base::Json resultsEntry(const base::Json& native) const;

  base::Json conf_;
  base::Json nodeLimit_ = nullptr;  // set by prepare for the problem's kind
};

}  // namespace carvantaCore
