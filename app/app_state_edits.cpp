// Changes of nodes, edges, networks and records, all through edit(), which keeps
// the bookkeeping in one place; the transport rules of edge directions; the line
// drawn for a leg.
#include "app/app_state_logic.h"
#include "app/base/real_text.h"

namespace app {

using namespace logic;

namespace {

// A missing or malformed "edges" gives an empty array that is not part of the document, so callers
// can take its size without a check of their own.
JsonArray edgesOf(const Network& network) {
  const Json* v = network.data().find("edges");
  return v && v->isArray() ? v->asArray() : JsonArray();
}

// Removes `key` from the object member `member` of `item`, and the member once empty.
void removeFrom(JsonObject item, std::string_view member, const std::string& key, bool dropEmpty) {
  // The item comes by value, yet the removal reaches the document: copies of a JsonObject are
  // handles to the same data. A missing member or one that is no object is left alone.
  const Json* v = item.find(member);
  if (!v || !v->isObject()) return;
  JsonObject map = v->asObject();
  map.remove(key);
  if (dropEmpty && map.empty()) item.remove(member);
}

// The item and each of its variant overrides.
std::vector<JsonObject> withOverrides(const JsonObject& item) {
  // The item itself comes first, then its overrides. An entry of "variants" that is no object is
  // skipped.
  std::vector<JsonObject> out{item};
  const Json* v = item.find("variants");
  if (v && v->isObject())
    for (const auto& [id, own] : v->asObject())
      if (own.isObject()) out.push_back(own.asObject());
  return out;
}

// Removes `key` from the member `member` of an item and of each of its variant
// overrides; a member left empty goes, and so does an override left empty (and
// "variants" then). An override replaces the whole member, so one that held only
// `key` stays as an empty object while the item's own member still holds other
// keys: removed, it would hand the variant the item's values.
void removeFromAll(JsonObject item, std::string_view member, const std::string& key) {
  // The item goes first because baseHolds must be read after its own removal. With supplies {k1:
  // 5, k2: 1} and an override {k1: 3}, removing k1 leaves {k2: 1}, so the override stays as {}.
  // With {k1: 5} alone, both members go.
  removeFrom(item, member, key, true);
  const Json* own = item.find(member);
  const bool baseHolds = own && own->isObject() && !own->asObject().empty();
  const Json* v = item.find("variants");
  if (!v || !v->isObject()) return;
  JsonObject variants = v->asObject();
  // Ids are gathered here and removed after the loop, since removing an entry from the map being
  // walked would disturb the iteration.
  std::vector<std::string> emptied;
  for (const auto& [id, entry] : variants) {
    // An override without the member inherits the item's and has nothing to remove. Skipping it
    // also keeps an override that was already empty from being dropped.
    if (!entry.isObject() || !entry.asObject().contains(member)) continue;
    removeFrom(entry.asObject(), member, key, !baseHolds);
    if (entry.asObject().empty()) emptied.push_back(id);
  }
  for (const auto& id : emptied) variants.remove(id);
  if (variants.empty()) item.remove("variants");
}

}  // namespace

void AppState::edit(const std::function<void(Scenario&)>& change) {
  // Taken before the change and compared afterwards, so coordinatesRevision rises only when a
  // coordinate differs, not when a name or demand does.
  const std::string before = coordinatesText();
  change(scenario_);  // an exception leaves the bookkeeping undone
  // Has to come before the selection and the checks below, which would otherwise work from views
  // of the scenario as it was.
  dropViews();
  if (coordinatesText() != before) ++coordinatesRevision;
  unsaved = true;
  ++editCount;
  keepSelectionVisible();
  // While findings are on display, an edit runs the checks again and shows what remains, one per
  // line. Once none is left, or no problem is chosen, the message and the last status go too.
  if (checksShown) {
    const auto p = problem();
    const std::vector<std::string> refused = p ? checks(*p) : std::vector<std::string>();
    std::string text;
    for (const auto& c : refused) text += (text.empty() ? "" : "\n") + c;
    statusMessage = refused.empty() ? std::nullopt : std::optional<std::string>(text);
    if (refused.empty()) {
      checksShown = false;
      lastStatus.reset();
    }
  }
  notify();
}

// A fingerprint of every node's coordinates, equal exactly when their texts are:
// numbers by their type and bits (no formatting per edit), anything else by its text.
std::string AppState::coordinatesText() const {
  std::string out;
  const auto append = [&](const void* bytes, std::size_t n) { out.append(static_cast<const char*>(bytes), n); };
  const JsonArray nodes = recordsOf(scenario_, "nodes");
  // 2 + 2 * (1 + 8) = 20 bytes a node: room for the ';' and two tagged numbers of 9 bytes. Longer
  // texts just make the string grow.
  out.reserve(nodes.size() * (2 + 2 * (1 + sizeof(double))));
  for (const Json& n : nodes) {
    out += ';';
    const Json* c = nullptr;
    // Declared outside the condition because c points into this object, which must live as long as
    // c is read.
    std::optional<JsonObject> object;
    if (n.isObject()) c = object.emplace(n.asObject()).find("coordinates");
    // Missing coordinates are written like null ones, so setting an absent member to null does not
    // count as a change.
    if (!c || !c->isArray()) {
      out += plainText(c ? *c : Json());
      continue;
    }
    for (const Json& x : c->asArray()) {
      // The tag keeps an integer 52 apart from a real 52.0, whose eight bytes differ in meaning.
      if (x.isInt()) {
        const std::int64_t i = x.asInt();
        out += 'i';
        append(&i, sizeof i);
      } else if (x.isReal()) {
        const double d = x.asNumber();
        out += 'r';
        append(&d, sizeof d);
      } else {
        // Text varies in length, unlike the numbers, so a closing NUL keeps neighbours apart: "1",
        // "23" must not read like "12", "3".
        out += 't' + plainText(x) + '\0';
      }
    }
  }
  return out;
}

std::optional<Node> AppState::node() const {
  if (!selectedNode) return std::nullopt;
  return scenario_.node(*selectedNode);
}

std::optional<Edge> AppState::edge() const {
  const auto net = network();
  // The selection is a position in the edge list, not an id, so it can outlast its edge. A
  // position out of range gives no edge.
  if (!net || !selectedEdge || *selectedEdge < 0) return std::nullopt;
  const auto edges = net->edges();
  if (static_cast<std::size_t>(*selectedEdge) >= edges.size()) return std::nullopt;
  return edges[static_cast<std::size_t>(*selectedEdge)];
}

// The role follows the node filter first, then "customer" if there is no module spec, then the
// last of the problem's roles. If that list is empty, the node gets no role.
void AppState::addNode(GeoPoint position) {
  std::optional<std::string> role;
  if (nodeFilter == "@transit")
    role = "transit";
  else if (nodeFilter && !nodeFilter->empty())
    role = nodeFilter;
  else if (!spec())
    role = "customer";
  else if (const auto roles = problemRoles(); !roles.empty())
    role = roles.back();
  edit([&](Scenario& s) {
    const Node n = s.addNode(position, role ? std::vector<std::string>{*role} : std::vector<std::string>());
    // Set inside the change, so that edit() adjusts the selection and notifies with the new node
    // already selected.
    selectedNode = n.id();
    tab = DataTab::nodes;
  });
}

// 0 is the first stage, 2 the last and 1 anything between. No value means undecided: an unknown
// node, no spec, or a node holding both the first and the last role.
std::optional<int> AppState::stageOf(const std::string& nodeId) const {
  const ViewCache& v = views();
  const auto found = v.nodeIndex().find(nodeId);
  if (found == v.nodeIndex().end() || !v.spec) return std::nullopt;
  const auto active = v.spec->activeRoles(v.parameters);
  // With fewer than two active roles there are no stages to compare, so the "source" and "sink"
  // parameters decide. A node named by both counts as the source.
  if (active.size() < 2) {
    const auto is = [&](std::string_view key) {
      const Json p = v.parameters.get(key);
      return !p.isNull() && textOf(p) == nodeId;
    };
    return is("source") ? 0 : is("sink") ? 2 : 1;
  }
  const Node& n = v.nodes[found->second];
  const bool first = n.hasRole(v.spec->nodeRole(*active.front(), v.parameters));
  const bool last = n.hasRole(v.spec->nodeRole(*active.back(), v.parameters));
  if (first && last) return std::nullopt;
  return first ? 0 : last ? 2 : 1;
}

bool AppState::edgeAllowed(const std::string& from, const std::string& to) const {
  if (!isTransport()) return true;
  const auto s = stageOf(from), t = stageOf(to);
  const ModuleSpec* m = views().spec;
  // Here an edge must run straight from the first stage to the last, so 0 to 1 is refused; an
  // undecided end passes.
  if (m && m->id == "tpp") return (!s || *s == 0) && (!t || *t == 2);
  // Otherwise only leaving the last stage or entering the first is refused, and only if both
  // stages are known: 0 to 1 and 1 to 1 pass, 2 to 1 does not.
  return !(s && t && (*s == 2 || *t == 0));
}

// Gives the text key of the first obstacle, or nothing if the edge can be added. An edge from a
// node to itself gets the same key as an existing one.
std::optional<std::string> AppState::edgeProblem(const std::string& from, const std::string& to) const {
  const auto net = network();
  if (!net) return "ui.net.required";
  if (from == to || net->hasEdge(from, to)) return "ui.edge.exists";
  if (!edgeAllowed(from, to)) return "ui.edge.direction";
  return std::nullopt;
}

void AppState::markDirected(Edge& edge, const Network& network) const {
  // In an undirected network the edge has to carry its own flag, or its direction would be lost.
  // The temporary JsonObject is a handle, so the flag lands in the edge's data.
  if (isTransport() && !network.directed()) JsonObject(edge.data()).set("directed", true);
}

bool AppState::addEdge(const std::string& from, const std::string& to) {
  auto net = network();
  if (!net) return false;
  // An end that is no node any more (the first node of a drawn edge deleted or
  // renamed meanwhile) would leave an edge to nowhere in the document.
  const auto& index = views().nodeIndex();
  if (!index.contains(from) || !index.contains(to)) return false;
  std::string a = from, b = to;
  // An edge drawn backwards is turned round if only the reverse is allowed: sink to source becomes
  // source to sink. The check below must follow, so that it finds a duplicate of the turned edge.
  if (!edgeAllowed(a, b) && edgeAllowed(b, a)) std::swap(a, b);
  if (edgeProblem(a, b)) return false;
  edit([&](Scenario&) {
    Edge e = net->addEdge(a, b);
    markDirected(e, *net);
    // Counted after the insertion; this relies on the network appending new edges at the end.
    selectedEdge = static_cast<int>(edgesOf(*net).size()) - 1;
    tab = DataTab::network;
  });
  return true;
}

void AppState::deleteNode() {
  if (!selectedNode) return;
  const std::string id = *selectedNode;
  edit([&](Scenario& s) {
    // The position before the removal afterwards belongs to the next node. Of A, B, C, deleting B
    // (1) selects C, and deleting C (2) is clamped to 1, B. The empty list is handled apart
    // because clamp needs an upper bound not below 0.
    int position = -1;
    const auto before = s.nodes();
    for (std::size_t i = 0; i < before.size(); ++i)
      if (before[i].id() == id) position = static_cast<int>(i);
    s.removeNode(id);
    const auto after = s.nodes();
    if (after.empty())
      selectedNode.reset();
    else
      selectedNode = after[static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(after.size()) - 1))].id();
  });
}

void AppState::deleteEdge() {
  auto net = network();
  if (!net || !selectedEdge || *selectedEdge < 0 || static_cast<std::size_t>(*selectedEdge) >= edgesOf(*net).size())
    return;
  const int index = *selectedEdge;
  edit([&](Scenario&) {
    net->removeEdgeAt(static_cast<std::size_t>(index));
    const int left = static_cast<int>(edgesOf(*net).size());
    // The following edge moves into the gap; after the last of three (index 2), min(2, 1) selects
    // index 1.
    selectedEdge = left > 0 ? std::optional<int>(std::min(index, left - 1)) : std::nullopt;
  });
}

void AppState::deleteRecord(const std::string& kind, const JsonObject& record) {
  // Any kind other than "commodities" and "vehicles" is taken as a mode.
  const std::string listKey = kind == "commodities" || kind == "vehicles" ? kind : "modes";
  const std::string id = textOf(record.get("id"));
  edit([&](Scenario& s) {
    JsonArray list = recordsOf(s, listKey);
    // Runs backwards, so that an erasure shifts only entries already visited.
    for (std::size_t i = list.size(); i-- > 0;)
      if (list[i].isObject() && list[i].asObject().sameAs(record)) list.erase(i);
    // References by id go in the same edit as the record: node amounts and edge entries with their
    // variant overrides, then the problems' own lists.
    if (listKey == "commodities") {
      for (const Json& n : recordsOf(s, "nodes"))
        for (const char* member : {"supplies", "demands", "capacityFactors"}) removeFromAll(n.asObject(), member, id);
      for (const Network& net : s.networks())
        for (const Edge& e : net.edges()) removeFromAll(e.data(), "commodities", id);
      for (const Problem& p : s.problems()) {
        const Json list = parametersOf(p).get("commodities");
        if (!list.isArray()) continue;
        JsonArray ids = list.asArray();
        for (std::size_t i = 0; i < ids.size(); ++i)
          if (ids[i].isString() && ids[i].asString() == id) {
            ids.erase(i);
            break;
          }
      }
    } else if (listKey == "modes") {
      // Unlike the commodity members, a "modes" object emptied here stays in place, in the edge as
      // in its overrides.
      for (const Network& net : s.networks())
        for (const Edge& e : net.edges())
          for (const JsonObject& item : withOverrides(e.data())) removeFrom(item, "modes", id, false);
    }
    if (solutionPart == id) solutionPart.reset();
  });
}

int AppState::connectAll(Network& network) {
  std::vector<std::string> ids;
  for (const Node& n : scenario_.nodes())
    if (n.active()) ids.push_back(n.id());
  const bool directed = network.directed();
  // Undirected pairs are taken once, directed ones both ways: four active nodes without edges give
  // 6 or 12.
  std::vector<std::pair<std::string, std::string>> missing;
  for (std::size_t i = 0; i < ids.size(); ++i)
    for (std::size_t j = directed ? 0 : i + 1; j < ids.size(); ++j)
      if (i != j && !network.hasEdge(ids[i], ids[j])) missing.emplace_back(ids[i], ids[j]);
  // Returning before edit() keeps a call that adds nothing from marking the document unsaved or
  // raising editCount.
  if (missing.empty()) return 0;
  edit([&](Scenario&) {
    for (const auto& [a, b] : missing) network.addEdge(a, b);
  });
  return static_cast<int>(missing.size());
}

int AppState::addAllEdges() {
  auto net = network();
  if (!net) return 0;
  const ModuleSpec* m = spec();
  if (m && m->edgeDirection) return connectAll(*net);
  const auto problem = this->problem();
  if (!m || m->activeRoles(problem ? parametersOf(*problem) : JsonObject()).size() < 2) return 0;
  // Nodes of the middle stage or of no decided stage land in neither list.
  std::vector<std::string> sources, sinks;
  for (const Node& n : scenario_.nodes()) {
    if (!n.active()) continue;
    const auto stage = stageOf(n.id());
    if (stage == 0) sources.push_back(n.id());
    if (stage == 2) sinks.push_back(n.id());
  }
  // With transit nodes the edges run through them and no direct ones are planned: 2 sources, 3
  // transit nodes and 2 sinks give 6 + 6 edges, without them 4.
  const auto transit = transitCandidates();
  std::vector<std::pair<const std::vector<std::string>*, const std::vector<std::string>*>> groups;
  if (!transit.empty())
    groups = {{&sources, &transit}, {&transit, &sinks}};
  else
    groups = {{&sources, &sinks}};
  // Edges planned here count as present for the later pairs.
  Network planned(net->name(), JsonObject(), std::nullopt);
  // Takes on the directedness of the real network, so that a reversed pair is judged as it would
  // be there. The document itself stays untouched until edit().
  planned.setDirected(net->directed());
  std::vector<std::pair<std::string, std::string>> missing;
  for (const auto& [first, second] : groups)
    for (const std::string& a : *first)
      for (const std::string& b : *second) {
        if (a == b || net->hasEdge(a, b) || planned.hasEdge(a, b)) continue;
        Edge e = planned.addEdge(a, b);
        markDirected(e, *net);
        missing.emplace_back(a, b);
      }
  if (missing.empty()) return 0;
  edit([&](Scenario&) {
    for (const auto& [a, b] : missing) {
      Edge e = net->addEdge(a, b);
      markDirected(e, *net);
    }
  });
  return static_cast<int>(missing.size());
}

void AppState::chooseNetwork(const std::optional<std::string>& name) {
  edit([&](Scenario&) {
    if (auto p = problem()) p->setNetwork(name);
    // The index belonged to the former network's list and would point at an unrelated edge in the
    // new one.
    selectedEdge.reset();
  });
}

void AppState::newNetwork(const std::string& name, bool directed) {
  const auto first = name.find_first_not_of(" \t\r\n");
  // "  Rail " has its first letter at 2 and its last at 5, so 4 characters are kept. A blank name
  // must be caught first, as substr would throw on npos.
  const std::string trimmed =
      first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
  auto p = problem();
  if (!p || trimmed.empty() || scenario_.network(trimmed)) return;
  edit([&](Scenario& s) {
    s.addNetwork(trimmed, directed);
    p->setNetwork(trimmed);
    selectedEdge.reset();
    tab = DataTab::network;
  });
}

std::string AppState::routeKey(const std::string& travelmode, GeoPoint from, GeoPoint to) {
  // The order of the ends counts, so the way there and the way back have separate geometries.
  return travelmode + "|" + realText(from.lat) + "," + realText(from.lon) + "|" + realText(to.lat) + "," +
         realText(to.lon);
}

namespace {
// Limits the cached key texts, not the geometries. The size is tested before an insertion, so the
// map is emptied as a whole on the call after it exceeds this number.
constexpr std::size_t kRouteKeysKept = 200'000;
}  // namespace

std::vector<GeoPoint> AppState::edgePoints(GeoPoint from, GeoPoint to) {
  // Read without creating the matrix settings.
  const Json* matrix = scenario_.data().find("matrix");
  const JsonObject m = matrix && matrix->isObject() ? matrix->asObject() : JsonObject();
  const Json source = m.get("matrixSource");
  // A missing source counts as "osm"; with any other source the line stays straight and no route
  // is queued.
  if ((source.isString() ? source.asString() : std::string("osm")) != "osm") return {from, to};
  const Json mode = m.get("travelmode");
  const std::string travelmode = mode.isString() ? mode.asString() : std::string("car");
  // The key's text is made once per pair of ends: the map asks for every edge and leg at each rebuild.
  if (travelmode != routeKeysMode_ || routeKeys_.size() > kRouteKeysKept) {
    // RouteEnds holds no travel mode, so keys made for another mode must go before the lookup.
    routeKeys_.clear();
    routeKeysMode_ = travelmode;
  }
  // The raw bits make an exact key without formatting four numbers on each call.
  const RouteEnds ends{{std::bit_cast<std::uint64_t>(from.lat), std::bit_cast<std::uint64_t>(from.lon),
                        std::bit_cast<std::uint64_t>(to.lat), std::bit_cast<std::uint64_t>(to.lon)}};
  auto known = routeKeys_.find(ends);
  if (known == routeKeys_.end()) known = routeKeys_.emplace(ends, routeKey(travelmode, from, to)).first;
  const std::string& key = known->second;
  if (auto found = routeGeometries.find(key); found != routeGeometries.end()) return found->second;
  // The straight line serves until a later call finds the geometry; a route noted as failed is not
  // queued again from here.
  if (!routeFailures.contains(key)) queueRoute(key, from, to, travelmode);
  return {from, to};
}

}  // namespace app
