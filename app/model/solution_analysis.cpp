/*
 * Turns a results map into one flat connection list and, with the scenario's nodes, into one entry
 * per node and role that holds its target, actual amount and partners. Both analyses call
 * connectionsOf first, index its list by each end, then walk the nodes and gather the connections
 * that meet them. One puts suppliers first, then receivers, then the remaining network nodes; the
 * other puts open locations before customers. The results are untyped JSON, so most values of an
 * unexpected type count as absent or zero. Look-ups by node id afterwards use a map that is built
 * on demand.
 */
#include "app/model/solution_analysis.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "app/base/json_text.h"

namespace app {

namespace {

std::string idText(const Json& v) { return v.isString() ? v.asString() : plainText(v); }

// Strict on type: a text such as "6" is not parsed but counts as no number.
std::optional<double> number(const Json& v) {
  return v.isNumber() ? std::optional<double>(v.asNumber()) : std::nullopt;
}

// A missing key or a value that is no object gives an empty map, so a get chained onto the result
// needs no check of its own.
JsonObject objectOr(const JsonObject& o, std::string_view key) {
  const Json* v = o.find(key);
  return v && v->isObject() ? v->asObject() : JsonObject();
}

// The flow of a connection; an entry without a numeric flow moves nothing.
double flowOf(const JsonObject& c) { return number(c.get("flow")).value_or(0); }

// Connections by the id at one end, each list in connection order. The keys
// view the ids inside the connection maps, which outlive the index.
class EndIndex {
 public:
  // Chains connections of one id through next_, so no list per id is allocated. With ends A, B, A,
  // ends_ holds A: (0, 2) and B: (1, 1), and next_ is {2, kNone, kNone}.
  EndIndex(const std::vector<JsonObject>& connections, std::string_view end) : next_(connections.size(), kNone) {
    ends_.reserve(connections.size());
    for (std::size_t i = 0; i < connections.size(); ++i) {
      const Json* v = connections[i].find(end);
      std::string_view id;
      if (v && v->isString()) {
        id = v->asString();
      } else {
        // Only a string can be viewed in place; the text of another kind of id has to be stored. A
        // connection without this end is filed under the text of null.
        owned_.push_back(v ? plainText(*v) : plainText(Json()));
        id = owned_.back();
      }
      auto [it, added] = ends_.try_emplace(id, std::pair{i, i});
      if (!added) {
        // The former last connection now points to this one, which becomes the last; appending at
        // the tail is what keeps connection order.
        next_[it->second.second] = i;
        it->second.second = i;
      }
    }
  }
  // Calls f with the index of each connection at this id, in order.
  template <class F>
  void each(std::string_view id, F f) const {
    const auto it = ends_.find(id);
    if (it == ends_.end()) return;
    for (std::size_t i = it->second.first; i != kNone; i = next_[i]) f(i);
  }
  std::vector<std::size_t> at(std::string_view id) const {
    std::vector<std::size_t> out;
    each(id, [&](std::size_t i) { out.push_back(i); });
    return out;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> ends_;  // first, last
  std::vector<std::size_t> next_;
  // A deque because push_back leaves its earlier elements where they are; in a growing vector the
  // strings would move and the views in ends_ would dangle. For the same reason a copied index
  // would still view the strings of its source.
  std::deque<std::string> owned_;
};

EndIndex indexBy(const std::vector<JsonObject>& connections, std::string_view end) {
  return EndIndex(connections, end);
}

std::vector<std::size_t> at(const EndIndex& index, std::string_view id) { return index.at(id); }

// The scenario's nodes with the given ids.
std::unordered_map<std::string, const Node*> nodesWith(const std::vector<Node>& nodes,
                                                       const std::unordered_set<std::string>& ids) {
  // The pointers lead into `nodes`, so that vector must outlive the map and stay unchanged. If two
  // nodes share an id, emplace keeps the first.
  std::unordered_map<std::string, const Node*> out;
  for (const Node& n : nodes) {
    const Json* id = n.data().find("id");
    if (id && id->isString() && ids.contains(id->asString())) out.emplace(id->asString(), &n);
  }
  return out;
}

// Reads node values for the chosen commodity (all of them when none is chosen).
struct Reader {
  // A reference, so a Reader must not outlive the optional it was made from.
  const std::optional<std::string>& commodity;

  // For {"c1": 4, "c2": 2}, commodity c1 gives 4, c3 gives 0 and no commodity gives 6. A plain
  // number is taken whole even when a commodity is chosen.
  std::optional<double> q(const Json& x) const {
    if (!commodity) return SolutionAnalysis::total(x);
    if (x.isObject()) return number(x.asObject().get(*commodity)).value_or(0);
    return number(x);
  }

  // Tells "none of this commodity" from "unknown": if the node has an overall utilization but no
  // number for the commodity, the answer is 0; without an overall one there is no answer.
  std::optional<double> utilization(const JsonObject& m) const {
    if (!commodity) return number(m.get("utilization"));
    if (auto u = number(objectOr(m, "utilizations").get(*commodity))) return u;
    if (!m.get("utilization").isNull()) return 0.0;
    return std::nullopt;
  }
};

// Works in two steps: first the usage count of each node pair is read from the edges, then the
// legs are copied, numbered and matched with those counts.
std::vector<JsonObject> routeLegs(const JsonObject& results) {
  std::unordered_map<std::string, std::int64_t> count;
  if (const Json* edges = results.find("edges"); edges && edges->isArray())
    for (const Json& e : edges->asArray()) {
      if (!e.isObject()) continue;
      const JsonObject edge = e.asObject();
      const Json usages = edge.get("usages");
      if (!usages.isNumber()) continue;
      // A count from the answer, held within what 64 bits hold (1e308 would not fit).
      const double u = std::trunc(usages.asNumber());
      // NaN would pass through clamp unchanged, and casting it to an integer is undefined. The
      // bound of 9e18 lies just below 2^63, so the cast after it always fits.
      if (std::isnan(u)) continue;
      const auto n = static_cast<std::int64_t>(std::clamp(u, -9e18, 9e18));
      const std::string from = idText(edge.get("from")), to = idText(edge.get("to"));
      // Stored under both directions, so a leg finds the count whichever way it is driven. Where
      // several edges join the same pair the largest count wins: A-B with 2 and B-A with 3 give 3
      // for both.
      for (const std::string& key : {from + "|" + to, to + "|" + from}) count[key] = std::max(count[key], n);
    }
  // Lives outside the route loop, so passes over a pair are numbered on across routes.
  std::unordered_map<std::string, std::int64_t> passes;
  std::vector<JsonObject> out;
  std::int64_t r = 0;
  for (const Json& route : results.get("routes").asArray()) {
    if (route.isObject()) {
      const JsonObject routeMap = route.asObject();
      const Json vehicle = routeMap.get("vehicle");
      const Json legs = routeMap.get("legs");
      std::int64_t k = 0;
      for (const Json& l : legs.isArray() ? legs.asArray() : JsonArray()) {
        if (!l.isObject()) continue;
        JsonObject leg;
        for (const auto& [key, value] : l.asObject()) leg.set(key, value);
        // Counted from 1 in each route; entries that are no objects take no number.
        leg.set("leg", k + 1);
        leg.set("route", r);
        if (!vehicle.isNull()) leg.set("vehicle", vehicle);
        const std::string from = idText(leg.get("from")), to = idText(leg.get("to"));
        const auto found = count.find(from + "|" + to);
        if (found != count.end() && found->second > 1) {
          // The smaller id goes first so that both directions share one counter: A to B is pass 1
          // of "A|B", and B to A afterwards is pass 2.
          const std::string pair = from < to ? from + "|" + to : to + "|" + from;
          leg.set("passes", found->second);
          leg.set("pass", ++passes[pair]);
        }
        out.push_back(leg);
        ++k;
      }
    }
    // Counts entries that are no objects too, so the zero-based route number stays the position in
    // the results' array.
    ++r;
  }
  return out;
}

}  // namespace

// ---- NodeUse

bool NodeUse::full() const { return utilization && *utilization >= 0.999999; }
// Not the opposite of full(): this compares amounts, full() looks at utilization, and both can
// hold at once. Without a target it is false.
bool NodeUse::notFull() const { return target && actual < *target - 0.000001; }
bool NodeUse::unused() const { return actual <= 0.000001; }
// No share for a zero target, which also avoids dividing by it. More than the target is cut to 1:
// 12 of 10 gives 1.
std::optional<double> NodeUse::share() const {
  if (!target || *target <= 0) return std::nullopt;
  return std::clamp(actual / *target, 0.0, 1.0);
}
// A surplus does not count as negative, so it cannot offset another node's shortage in a sum over
// a role.
double NodeUse::missing() const { return target ? std::max(0.0, *target - actual) : 0.0; }
bool NodeUse::multipleReceiver() const { return !supplying && !through && partners.size() >= 2; }

// ---- SolutionAnalysis

std::optional<double> SolutionAnalysis::total(const Json& value) {
  if (value.isNumber()) return value.asNumber();
  if (!value.isObject()) return std::nullopt;
  // A map that is empty or holds no numbers gives 0, which is a present value, unlike the nullopt
  // above.
  double sum = 0;
  for (const auto& [key, v] : value.asObject())
    if (v.isNumber()) sum += v.asNumber();
  return sum;
}

std::vector<JsonObject> SolutionAnalysis::connectionsOf(const std::optional<JsonObject>& results,
                                                        const std::optional<std::string>& commodity) {
  std::vector<JsonObject> out;
  if (!results) return out;
  // Routes take precedence over the other lists, and the commodity plays no part for them.
  if (const Json* routes = results->find("routes"); routes && routes->isArray()) return routeLegs(*results);
  Json list = results->get("assignments");
  // Decided by the key alone: assignments that are present but null give an empty list, not the
  // edges.
  if (!results->contains("assignments")) list = results->get("edges");
  if (!list.isArray()) return out;
  for (const Json& entry : list.asArray()) {
    if (!entry.isObject()) continue;
    const JsonObject e = entry.asObject();
    if (!commodity) {
      out.push_back(e);
      continue;
    }
    const Json* parts = e.find("flows");
    // Modes are read only when flows are absent or null; flows of any other wrong type drop the
    // entry.
    if (!parts || parts->isNull()) parts = e.find("modes");
    if (!parts || !parts->isObject()) continue;
    const auto f = number(parts->asObject().get(*commodity));
    // Drops parts that are zero, negative or mere rounding residue: 5e-10 is left out.
    if (!f || *f <= 1e-9) continue;
    JsonObject c;
    for (const auto& [key, value] : e)
      if (key != "flows" && key != "modes") c.set(key, value);
    c.set("flow", *f);
    // Replaces the overall utilization with the commodity's own, so the key is there but null when
    // it has none.
    c.set("utilization", objectOr(e, "utilizations").get(*commodity));
    if (const auto rate = number(objectOr(e, "rates").get(*commodity))) {
      c.set("rate", *rate);
      // Costs are worked out for this part alone: flow 3 at rate 2 gives 6.
      c.set("costs", *f * *rate);
    }
    out.push_back(c);
  }
  return out;
}

std::optional<SolutionAnalysis> SolutionAnalysis::of(const Scenario& scenario, const ModuleSpec* spec,
                                                     const JsonObject& parameters,
                                                     const std::optional<JsonObject>& results,
                                                     const std::vector<std::string>& networkNodeIds,
                                                     const std::optional<std::string>& commodity) {
  if (!spec || !results || results->contains("routes")) return std::nullopt;
  const Json* nodesEntry = results->find("nodes");
  const JsonObject resultNodes = nodesEntry && nodesEntry->isObject() ? nodesEntry->asObject() : JsonObject();
  // Without node entries only a network can still be analysed, since its flows can be summed from
  // the connections.
  if ((!nodesEntry || nodesEntry->isNull()) && networkNodeIds.empty()) return std::nullopt;
  const auto active = spec->activeRoles(parameters);
  if (active.size() < 2 && networkNodeIds.empty()) return std::nullopt;

  const Reader read{commodity};
  const std::vector<JsonObject> connections = connectionsOf(results, commodity);
  // Both indexes view ids inside `connections`, so that vector must stay unchanged while they are
  // in use.
  const EndIndex byFrom = indexBy(connections, "from"), byTo = indexBy(connections, "to");
  const auto resultOf = [&](const std::string& id) { return objectOr(resultNodes, id); };

  SolutionAnalysis analysis;
  const std::vector<Node> nodes = scenario.nodes();
  // Room for the most there can be: a node gives at most one use per side, or a single one as a
  // network node.
  analysis.uses.reserve(2 * nodes.size());
  std::unordered_set<std::string> analysed;
  if (active.size() >= 2) {
    // Only the first and last active roles make the two sides; a role between them can still name
    // a network node further down.
    const RoleSpec* pair[2] = {active.front(), active.back()};
    // Both names are added before the loop below takes a reference to one, as a later push_back
    // could move them.
    for (const RoleSpec* r : pair) analysis.roles.push_back(spec->nodeRole(*r, parameters));
    for (int i = 0; i < 2; ++i) {
      const bool supplying = i == 0;
      const std::string& roleName = analysis.roles[static_cast<std::size_t>(i)];
      const FieldSpec* main = pair[i]->mainField();
      for (const Node& node : nodes) {
        if (!node.active() || !node.hasRole(roleName)) continue;
        const std::string id = node.id();
        NodeUse use{.node = node, .role = roleName, .supplying = supplying};
        if (main) use.target = read.q(node[main->key]);
        const JsonObject m = resultOf(id);
        const auto u = read.q(m.get(supplying ? "unusedSupply" : "unmetDemand"));
        const auto a = read.q(m.get("flow"));
        // The unused or unmet amount takes precedence over the flow: a supply of 5 with 1 unused
        // gives 4. In a network, a node with neither value counts as meeting its target in full,
        // so a supply of 8 gives 8. Otherwise the flow counts, or 0.
        if (use.target && (u || (!a && !networkNodeIds.empty())))
          use.actual = *use.target - u.value_or(0);
        else
          use.actual = a.value_or(0);
        (supplying ? byFrom : byTo).each(id, [&](std::size_t c) {
          use.partners.emplace_back(idText(connections[c].get(supplying ? "to" : "from")), flowOf(connections[c]));
        });
        use.capacity = number(m.get("capacity"));
        use.utilization = read.utilization(m);
        // Keeps the network pass from adding this node again. It is not tested in this loop, so a
        // node with both roles gets two uses, the supplying one first.
        analysed.insert(id);
        analysis.uses.push_back(std::move(use));
      }
    }
  }

  std::set<std::string> roleNames;
  for (const RoleSpec* r : active) roleNames.insert(spec->nodeRole(*r, parameters));
  const auto byId = nodesWith(nodes, std::unordered_set<std::string>(networkNodeIds.begin(), networkNodeIds.end()));
  for (const std::string& id : networkNodeIds) {
    if (analysed.contains(id)) continue;
    const auto found = byId.find(id);
    // A network id that the scenario lacks, or whose node is inactive, gives no use.
    if (found == byId.end() || !found->second->active()) continue;
    const Node& node = *found->second;
    analysed.insert(id);
    NodeUse use{.node = node, .role = "transit", .through = true};
    // The first of the node's roles that is active here replaces "transit"; roles the module does
    // not use are passed over.
    for (const std::string& role : node.roles())
      if (roleNames.contains(role)) {
        use.role = role;
        break;
      }
    const JsonObject m = resultOf(id);
    const auto a = read.q(m.get("flow"));
    if (a) {
      use.actual = *a;
    } else {
      // Sums arrivals only, since adding departures would count what passes through twice: 5 in
      // and 5 out are 5.
      for (std::size_t c : at(byTo, id)) use.actual += flowOf(connections[c]);
    }
    // Partners in connection order, whichever end the node is.
    std::vector<std::size_t> mine = at(byFrom, id);
    const auto& incoming = at(byTo, id);
    mine.insert(mine.end(), incoming.begin(), incoming.end());
    // Sorting the joined indices restores connection order and brings equal ones together for
    // unique. An index occurs twice when a connection starts and ends at this node.
    std::sort(mine.begin(), mine.end());
    mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
    for (std::size_t c : mine) {
      const std::string from = idText(connections[c].get("from"));
      use.partners.emplace_back(from == id ? idText(connections[c].get("to")) : from, flowOf(connections[c]));
    }
    use.capacity = number(m.get("capacity"));
    use.utilization = read.utilization(m);
    analysis.uses.push_back(std::move(use));
  }
  return analysis;
}

std::optional<SolutionAnalysis> SolutionAnalysis::ofLocations(const Scenario& scenario, const ModuleSpec* spec,
                                                              const JsonObject& parameters,
                                                              const std::optional<JsonObject>& results,
                                                              const std::map<std::string, Node>& foundNodes) {
  if (!spec || spec->roles.empty() || !results) return std::nullopt;
  const Json* nodesEntry = results->find("nodes");
  const Json* assignments = results->find("assignments");
  if (!nodesEntry || !nodesEntry->isObject() || !assignments || assignments->isNull()) return std::nullopt;

  SolutionAnalysis analysis;
  const std::string supplyingRole =
      spec->roles.size() >= 2 ? spec->nodeRole(spec->roles.front(), parameters) : std::string("candidate");
  const std::string receivingRole = spec->nodeRole(spec->roles.back(), parameters);
  analysis.roles = {supplyingRole, receivingRole};
  const std::vector<JsonObject> connections = connectionsOf(results);
  const EndIndex byFrom = indexBy(connections, "from"), byTo = indexBy(connections, "to");

  const std::vector<Node> nodes = scenario.nodes();
  std::unordered_set<std::string> resultIds;
  for (const auto& [id, entry] : nodesEntry->asObject()) resultIds.insert(id);
  const auto byId = nodesWith(nodes, resultIds);
  analysis.uses.reserve(resultIds.size() + nodes.size());

  for (const auto& [id, entry] : nodesEntry->asObject()) {
    const Node* node = nullptr;
    // For an id found in both, the scenario's node wins over the found location.
    if (auto it = byId.find(id); it != byId.end())
      node = it->second;
    else if (auto found = foundNodes.find(id); found != foundNodes.end())
      node = &found->second;
    if (!node) continue;
    const JsonObject m = entry.isObject() ? entry.asObject() : JsonObject();
    const Json open = m.get("open");
    // An absent or null "open" counts as open; otherwise only the number 1 does.
    if (!open.isNull() && !(open.isNumber() && open.asNumber() == 1)) continue;
    NodeUse use{.node = *node, .role = supplyingRole, .supplying = true};
    // A location's target is its capacity, so one without a capacity has no target and never
    // counts as missing anything.
    use.target = number(m.get("capacity"));
    use.actual = number(m.get("load")).value_or(0);
    byFrom.each(id, [&](std::size_t c) {
      use.partners.emplace_back(idText(connections[c].get("to")), flowOf(connections[c]));
    });
    use.capacity = use.target;
    use.utilization = number(m.get("utilization"));
    analysis.uses.push_back(std::move(use));
  }

  for (const Node& node : nodes) {
    if (!node.active() || !node.hasRole(receivingRole)) continue;
    NodeUse use{.node = node, .role = receivingRole};
    byTo.each(node.id(), [&](std::size_t c) {
      use.partners.emplace_back(idText(connections[c].get("from")), flowOf(connections[c]));
      // The results' own entry for a customer is not read here: what it receives is the sum of its
      // connections, and one without a flow adds 0.
      use.actual += use.partners.back().second;
    });
    // Without a usable demand a customer counts as wanting 1; a demand of 0 stays 0.
    use.target = total(node["demand"]).value_or(1.0);
    analysis.uses.push_back(std::move(use));
  }
  return analysis;
}

// The pointers lead into `uses` and become invalid when that vector grows or is replaced.
std::vector<const NodeUse*> SolutionAnalysis::ofRole(const std::string& role) const {
  std::vector<const NodeUse*> out;
  for (const NodeUse& u : uses)
    if (u.role == role) out.push_back(&u);
  return out;
}

const NodeUse* SolutionAnalysis::use(const std::string& nodeId) const {
  // Only the size is compared, so swapping entries without changing their number goes unnoticed.
  // Being const, this still writes mutable members: look-ups on one object from several threads
  // need a lock.
  if (indexed_ != uses.size()) {
    firstUse_.clear();
    firstUse_.reserve(uses.size());
    // emplace ignores an id it already holds, which is what makes the first use win. Indices are
    // stored rather than pointers, so a copied analysis answers from its own `uses`.
    for (std::size_t i = 0; i < uses.size(); ++i) firstUse_.emplace(uses[i].node.id(), i);
    indexed_ = uses.size();
  }
  const auto found = firstUse_.find(nodeId);
  return found == firstUse_.end() ? nullptr : &uses[found->second];
}

// Uses without a target add 0. Suppliers with 9 of 10 and 4 of 5 give 2.
double SolutionAnalysis::missing(const std::string& role) const {
  double sum = 0;
  for (const NodeUse* u : ofRole(role)) sum += u->missing();
  return sum;
}

std::vector<const NodeUse*> SolutionAnalysis::through() const {
  std::vector<const NodeUse*> out;
  for (const NodeUse& u : uses)
    if (u.through) out.push_back(&u);
  return out;
}

int SolutionAnalysis::multipleReceivers() const {
  int n = 0;
  for (const NodeUse& u : uses) n += u.multipleReceiver() ? 1 : 0;
  return n;
}

}  // namespace app
