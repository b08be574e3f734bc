// Network matrices of the scenario solver: values of all pairs, of the pairs an
// edge of the problem's network joins, or of the shortest ways through it.
#include <map>
#include <set>
#include <unordered_set>

#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

using base::Json;

namespace {

using Pair = std::pair<std::string, std::string>;

// An edge is undirected when its own `directed`, or else its network's, is false.
bool isUndirected(const base::Record& edge, const base::Record& net) {
  const Json& own = edge["directed"];
  const Json& effective = own.is_boolean() ? own : net["directed"];
  // When neither the edge nor the network holds a truth value, the edge counts as directed.
  return effective.is_boolean() && !effective.get<bool>();
}

std::string idOf(const base::Record& node) { return node["id"].get<std::string>(); }

}  // namespace

// Returns the scenario's own record, not a copy. A name that is no text equals no key and ends in
// the failure.
const base::Record& ScenarioSolver::network_() const {
  const Json& name = (*problem)["network"];
  for (const auto& [key, net] : s->record().recordMap("networks"))
    if (name == key) return *net;
  throw ScenarioException(failurePrefix() + "unknown network " + base::textOf(name));
}

// Cell [i][j] is the value from rows[i] to cols[j], or "M" where the network offers no connection.
Json ScenarioSolver::matrix_(const NodeList& rows, const NodeList& cols, const std::string& kind) {
  // A node that is both row and column counts once: rows A, B and columns B, C make 3. The limit
  // is checked before a request is sent.
  std::unordered_set<std::string> distinct;
  for (const Node* node : rows) distinct.insert(idOf(*node));
  for (const Node* node : cols) distinct.insert(idOf(*node));
  checkNodeLimit(distinct.size());

  const Json& network = (*problem)["network"];
  const bool hasNetwork = network.is_string() && !network.get_ref<const std::string&>().empty();
  Json matrix = Json::array();

  if (!hasNetwork || networkMode_() == "edges") {
    // Ordered pairs, so an undirected edge has to enter both directions.
    std::set<Pair> allowed;
    if (hasNetwork) {
      const base::Record& net = network_();
      for (const base::Record* edge : net.records("edges")) {
        const std::string from = (*edge)["from_"].get<std::string>(), to = (*edge)["to"].get<std::string>();
        allowed.emplace(from, to);
        if (isUndirected(*edge, net)) allowed.emplace(to, from);
      }
    }
    // Asks for all rows and columns at once; the pairs without an edge are dropped only below.
    const auto [d, t] = rawMatrix_(rows, cols);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      Json row = Json::array();
      for (std::size_t j = 0; j < cols.size(); ++j) {
        // The diagonal is no exception: A to A is "M" unless an edge joins A to itself, while the
        // shortest ways below give 0.
        if (hasNetwork && allowed.count({idOf(*rows[i]), idOf(*cols[j])}) == 0)
          row.push_back("M");
        else
          row.push_back(value_(kind, d[i][j].get<double>(), t[i][j].get<double>()));
      }
      matrix.push_back(std::move(row));
    }
    return matrix;
  }

  // Kept in the member because path_ reads it later. Each further call that gets here replaces it.
  paths = shortestPaths_(network_(), kind);
  for (const Node* r : rows) {
    Json row = Json::array();
    for (const Node* c : cols) {
      const std::string a = idOf(*r), b = idOf(*c);
      if (a == b) {
        // Tested before the look-up, so a node that no edge touches still has 0 to itself.
        row.push_back(0);
      } else if (const auto length = paths->distance(a, b)) {
        row.push_back(*length);
      } else {
        row.push_back("M");
      }
    }
    matrix.push_back(std::move(row));
  }
  return matrix;
}

// Gives one arc per direction of an edge, in the order in which the edges first name them.
std::vector<Arc> ScenarioSolver::edgeValues_(const base::Record& net, const std::string& kind) {
  const std::vector<const base::Record*> edges = net.records("edges");
  std::set<std::string> ids;  // text order
  for (const base::Record* edge : edges) {
    ids.insert((*edge)["from_"].get<std::string>());
    ids.insert((*edge)["to"].get<std::string>());
  }
  // A network without edges has no arcs: there is no point to ask the matrix service about,
  // and every pair of distinct nodes stays without a way.
  if (ids.empty()) return {};
  NodeList ends;
  std::map<std::string, std::size_t> position;
  for (const std::string& id : ids) {
    // ends.size() is the index the node takes in the next step, so position leads from an id to
    // its row and column in d and t.
    position.emplace(id, ends.size());
    // Throws for an unknown or inactive edge end, before the request is made.
    ends.push_back(&node_(id, "node of the network"));
  }
  const auto [d, t] = rawMatrix_(ends, ends);

  std::vector<Arc> arcs;
  std::map<Pair, std::size_t> slot;
  auto enter = [&](const std::string& tail, const std::string& head, double value) {
    // A repeated pair keeps its first place and takes the latest value, so two equal undirected
    // edges A-B still give just A>B and B>A.
    auto [it, fresh] = slot.emplace(Pair{tail, head}, arcs.size());
    if (fresh)
      arcs.push_back({tail, head, value});
    else
      arcs[it->second].value = value;
  };
  for (const base::Record* edge : edges) {
    const std::string from = (*edge)["from_"].get<std::string>(), to = (*edge)["to"].get<std::string>();
    const std::size_t i = position.at(from), j = position.at(to);
    enter(from, to, value_(kind, d[i][j].get<double>(), t[i][j].get<double>()));
    // The reverse direction has the service's own value, which may differ.
    if (isUndirected(*edge, net)) enter(to, from, value_(kind, d[j][i].get<double>(), t[j][i].get<double>()));
  }
  return arcs;
}

std::shared_ptr<const ShortestPaths> ScenarioSolver::shortestPaths_(const base::Record& net, const std::string& kind) {
  const std::vector<Arc> arcs = edgeValues_(net, kind);
  // Heads are sources too, so a node with incoming arcs only can also be asked for its ways. The
  // set makes them distinct and sorted.
  std::set<std::string> sources;
  for (const Arc& arc : arcs) {
    sources.insert(arc.tail);
    sources.insert(arc.head);
  }
  return std::make_shared<const ShortestPaths>(arcs, std::vector<std::string>(sources.begin(), sources.end()));
}

// Reads the ways of the latest shortest-ways matrix. Before there is one, only the way from a node
// to itself is known; an empty list means no way.
std::vector<std::string> ScenarioSolver::path_(const std::string& a, const std::string& b) const {
  if (!paths) return a == b ? std::vector<std::string>{a} : std::vector<std::string>{};
  return paths->path(a, b);
}

}  // namespace carvantaCore
