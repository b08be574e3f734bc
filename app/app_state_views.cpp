// What the screens read about nodes: the chosen problem's module, network and
// roles, relevance and transit nodes, node lists and the texts of node values.
#include <cmath>

#include "app/app_state_logic.h"
#include "app/model/clock.h"
#include "app/modules/modules.h"

namespace app {

using namespace logic;

// Rebuilds the derived node data when editCount or the problem name differs from the stored key. A
// change that moves neither isn't seen here, so edits have to raise editCount. The new cache is
// built in a local first, so an exception on the way leaves the old one in place.
const AppState::ViewCache& AppState::views() const {
  if (views_ && viewsKey_.first == editCount && viewsKey_.second == problemName) return *views_;
  auto v = std::make_shared<ViewCache>();
  if (auto p = problem()) {
    v->spec = moduleFor(p->type());
    v->parameters = parametersOf(*p);
  }
  if (v->spec) {
    v->problemRoles = v->spec->problemRoles(v->parameters);
  } else {
    // With no module to ask, every known role counts as a role of the problem.
    for (std::string_view r : roleOrder) v->problemRoles.emplace_back(r);
  }
  if (auto net = network())
    for (const Edge& e : net->edges()) {
      // Both ends of an edge are kept as text, the form in which node ids are looked up later.
      v->networkIds.insert(textOf(e.data().get("from")));
      v->networkIds.insert(textOf(e.data().get("to")));
    }
  if (v->spec && !v->spec->roles.empty()) v->demandRole = v->spec->nodeRole(v->spec->roles.back(), v->parameters);
  v->nodes = scenario_.nodes();
  // Has to come last: the facts are worked out from the module, problem roles, network ids and
  // nodes filled in above.
  v->readFacts();
  // Keeps the previous cache alive for one more rebuild, so a reference a caller took from views()
  // survives one rebuild. The second rebuild after it may free that cache.
  retiredViews_ = std::move(views_);
  views_ = v;
  viewsKey_ = {editCount, problemName};
  return *views_;
}

// Hands out the holder for results computed on demand, such as filteredNodes(). It is replaced by
// an empty one as soon as anything those results depend on differs: edits, problem, filter,
// solution part, language, radius revision or stored solution. A new input to a cached result must
// join this key. Callers share ownership, so a holder in use outlives its replacement.
std::shared_ptr<AppState::Answers> AppState::answers() const {
  std::optional<JsonObject> stored;
  if (problemName)
    if (const auto found = solutions.find(*problemName); found != solutions.end()) stored = found->second.solution;
  // Two absent solutions count as equal; one absent and one present do not.
  const auto same = [](const std::optional<JsonObject>& a, const std::optional<JsonObject>& b) {
    return a.has_value() == b.has_value() && (!a || a->sameAs(*b));
  };
  const Answers* a = answers_.get();
  if (a && a->editCount == editCount && a->problem == problemName && a->filter == nodeFilter &&
      a->part == solutionPart && a->language == strings_.language() && a->radiusRevision == radiusRevision_ &&
      same(a->solution, stored))
    return answers_;
  auto fresh = std::make_shared<Answers>();
  fresh->editCount = editCount;
  fresh->problem = problemName;
  fresh->filter = nodeFilter;
  fresh->part = solutionPart;
  fresh->language = strings_.language();
  fresh->solution = std::move(stored);
  fresh->radiusRevision = radiusRevision_;
  answers_ = fresh;
  return fresh;
}

const ModuleSpec* AppState::spec() const {
  auto p = problem();
  return p ? moduleFor(p->type()) : nullptr;
}

JsonObject AppState::parameters() const {
  auto p = problem();
  return p ? parametersOf(*p) : JsonObject();
}

// A problem whose "network" entry is absent or not a text has no network, and views() then leaves
// networkIds empty.
std::optional<Network> AppState::network() const {
  auto p = problem();
  if (!p) return std::nullopt;
  const Json* name = p->data().find("network");
  if (!name || !name->isString()) return std::nullopt;
  return scenario_.network(name->asString());
}

std::vector<std::string> AppState::problemRoles() const { return views().problemRoles; }

bool AppState::combinedRoles() const {
  const ModuleSpec* s = spec();
  return s && s->group == ModuleGroup::location;
}

// The problem's roles, plus "transit" when the module requires a network, has roles at all and
// doesn't already list it.
std::vector<std::string> AppState::assignableRoles() const {
  std::vector<std::string> roles = problemRoles();
  const ModuleSpec* s = views().spec;
  if (s && s->networkUse == NetworkUse::required && !roles.empty() && !contains(roles, "transit"))
    roles.push_back("transit");
  return roles;
}

// A problem role always wins over transit. Otherwise an end of a network edge is transit even
// without the role, but only in modules that require a network.
bool AppState::ViewCache::transitOf(const Node& node) const {
  if (!spec || spec->networkUse != NetworkUse::required || hasAny(node, problemRoles)) return false;
  if (networkIds.contains(node.id())) return true;
  // "transit" is assignable exactly when the module has roles and none of them is transit.
  return node.hasRole("transit") && !problemRoles.empty();
}

// Inactive nodes are never relevant, not even in a module that uses all nodes. Without a module
// only the problem roles decide.
bool AppState::ViewCache::relevantOf(const Node& node) const {
  if (!node.active()) return false;
  if (!spec) return hasAny(node, problemRoles);
  if (spec->usesAllNodes || hasAny(node, problemRoles)) return true;
  return spec->networkUse == NetworkUse::required && (networkIds.contains(node.id()) || transitOf(node));
}

namespace {
// The position in roleOrder doubles as the role's bit number in the masks, so the order must be
// the same for every mask of one cache.
std::optional<std::uint8_t> roleIndex(std::string_view role) {
  for (std::size_t i = 0; i < roleOrder.size(); ++i)
    if (roleOrder[i] == role) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}
}  // namespace

// Works out each node's role, transit and relevance answers once, and builds a hash table from the
// identity of a node's data to its place in `nodes`. A node the masks can't express keeps `known`
// false and is answered from its data instead.
void AppState::ViewCache::readFacts() {
  static_assert(roleOrder.size() <= 8, "a role mask has eight bits");
  problemMask = 0;
  for (const std::string& r : problemRoles)
    if (const auto i = roleIndex(r)) problemMask |= static_cast<std::uint8_t>(1u << *i);
  const bool networkRequired = spec && spec->networkUse == NetworkUse::required;
  const auto transitBit = roleIndex("transit");
  facts.assign(nodes.size(), Facts{});
  // The size is a power of two, so masking with size - 1 wraps an index, and at least twice the
  // node count, so a free slot always ends the probing. For 20 nodes it grows 16, 32, 64, as 32 is
  // still below 40.
  std::size_t tableSize = 16;
  while (tableSize < 2 * nodes.size()) tableSize *= 2;
  byIdentity.assign(tableSize, {0, 0});
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    const std::uintptr_t key = n.data().identity();
    // Linear probing: a taken slot moves the search on by one, wrapping at the end. A key of 0
    // marks a free slot.
    for (std::size_t at = slotOf(key) & (tableSize - 1);; at = (at + 1) & (tableSize - 1)) {
      if (byIdentity[at].first == key) break;  // the same data twice: the first place answers
      if (byIdentity[at].first == 0) {
        byIdentity[at] = {key, i};
        break;
      }
    }
    Facts& f = facts[i];
    try {
      bool known = true;
      if (const Json* roles = n.data().find("roles"); roles && roles->isArray())
        for (const Json& r : roles->asArray()) {
          const auto at = r.isString() ? roleIndex(r.asString()) : std::nullopt;
          // A role that isn't a text, isn't in roleOrder or no longer fits into `order` makes the
          // whole node unknown; a partial mask would give wrong answers.
          if (!at || f.roles == f.order.size()) {
            known = false;
            break;
          }
          f.order[f.roles++] = *at;
          f.roleMask |= static_cast<std::uint8_t>(1u << *at);
        }
      if (!known) {
        f = Facts{};
        continue;
      }
      // As transitOf and relevantOf answer from the data.
      f.problemRole = (f.roleMask & problemMask) != 0;
      const bool transitRole = transitBit && (f.roleMask & (1u << *transitBit));
      const bool networkEnd = networkRequired && !networkIds.empty() && networkIds.contains(n.id());
      f.transit = networkRequired && !f.problemRole && (networkEnd || (transitRole && !problemRoles.empty()));
      if (!n.active())
        f.relevant = false;
      else if (!spec)
        f.relevant = f.problemRole;
      else
        f.relevant = spec->usesAllNodes || f.problemRole || (networkRequired && (networkEnd || f.transit));
      // Set only once every answer is in place, so no half-filled entry passes for a known one.
      f.known = true;
    } catch (const std::exception&) {
      // A node whose data can't be read must not stop the cache from being built for the others.
      f = Facts{};
    }
  }
}

// A role outside roleOrder gives false, which is right for known facts: a node bearing such a role
// would have been left unknown.
bool AppState::ViewCache::playsAt(const Facts& f, std::string_view role) const {
  const auto at = roleIndex(role);
  return at && (f.roleMask & (1u << *at));
}

// No filter passes every node, "@transit" the transit nodes and any other text the nodes with that
// role. An empty text picks the rest: nodes with neither a problem role nor transit.
bool AppState::ViewCache::passesOf(const Node& node, const std::optional<std::string>& filter) const {
  if (!filter) return true;
  if (*filter == "@transit") return transitOf(node);
  if (!filter->empty()) return node.hasRole(*filter);
  return !hasAny(node, problemRoles) && !transitOf(node);
}

// Must test the filter in the same order as passesOf, since a list can mix nodes answered by
// either. `index` has to be a valid place in `nodes`.
bool AppState::ViewCache::passesAt(std::size_t index, const std::optional<std::string>& filter) const {
  if (!filter) return true;
  const Facts& f = facts[index];
  if (!f.known) return passesOf(nodes[index], filter);
  if (*filter == "@transit") return f.transit;
  if (!filter->empty()) return playsAt(f, *filter);
  return !f.problemRole && !f.transit;
}

// When the cache has no facts for this node, its own data answers; isTransit and isRelevant do
// likewise.
bool AppState::playsRole(const Node& node, std::string_view role) const {
  const ViewCache& v = views();
  if (const auto* f = v.factsOf(node)) return v.playsAt(*f, role);
  return node.hasRole(role);
}

bool AppState::isTransit(const Node& node) const {
  const ViewCache& v = views();
  if (const auto* f = v.factsOf(node)) return f->transit;
  return v.transitOf(node);
}

bool AppState::isRelevant(const Node& node) const {
  const ViewCache& v = views();
  if (const auto* f = v.factsOf(node)) return f->relevant;
  return v.relevantOf(node);
}

std::vector<std::string> AppState::symbolRoles(const Node& node) const {
  const ViewCache& v = views();
  const auto* f = v.factsOf(node);
  // In these modules the start and end parameters or the tour type choose the symbol, not the
  // node's roles, so the masks can't answer.
  const bool special = v.spec && (v.spec->usesAllNodes || v.spec->id == "cpp" || v.spec->id == "shortestpath");
  if (!f || special) return v.symbolRolesOf(node);
  // The node's problem roles in its order, each once.
  std::vector<std::string> out;
  std::uint8_t taken = 0;
  for (std::uint8_t k = 0; k < f->roles; ++k) {
    const auto bit = static_cast<std::uint8_t>(1u << f->order[k]);
    // Skips roles foreign to the problem and repeats. With problemMask binary 011 and order 1, 0,
    // 1, the first two steps add roles 1 and 0, and the third finds bit 1 already taken.
    if (!(v.problemMask & bit) || (taken & bit)) continue;
    taken |= bit;
    out.emplace_back(roleOrder[f->order[k]]);
  }
  return out;
}

std::vector<std::string> AppState::ViewCache::symbolRolesOf(const Node& node) const {
  const ViewCache& v = *this;
  const std::string id = node.id();
  // A JSON null counts as absent. Values are compared as text, and an absent one never equals an
  // id.
  const auto param = [&](std::string_view key) {
    const Json* value = v.parameters.find(key);
    return value && !value->isNull() ? std::optional<std::string>(textOf(*value)) : std::nullopt;
  };
  if (v.spec && v.spec->usesAllNodes) {
    const auto tour = param("tourType");
    // An absent tourType differs from both texts, so the start node is then marked.
    const bool withStart = tour != "openStart" && tour != "free";
    if (withStart && param("startNode") == id) return {"supplier"};
    return {"customer"};
  }
  if (v.spec && v.spec->id == "cpp") {
    if (param("startNode") == id) return {"supplier"};
    return {};
  }
  if (v.spec && v.spec->id == "shortestpath") {
    if (param("startNode") == id) return {"supplier"};
    if (param("endNode") == id) return {"customer"};
    return {};
  }
  std::vector<std::string> out;
  for (const std::string& r : node.roles())
    if (contains(v.problemRoles, r) && !contains(out, r)) out.push_back(r);
  return out;
}

// Only modules of the network group have these: active nodes with the transit or candidate role
// that stageOf places at stage 1.
std::vector<std::string> AppState::transitCandidates() const {
  std::vector<std::string> out;
  const ViewCache& v = views();
  if (!v.spec || v.spec->group != ModuleGroup::network) return out;
  for (const Node& n : v.nodes)
    if (n.active() && (n.hasRole("transit") || n.hasRole("candidate")) && stageOf(n.id()) == 1) out.push_back(n.id());
  return out;
}

std::vector<Node> AppState::filteredNodes() const {
  const auto a = answers();
  // nodeFilter is part of the holder's key, so a stored list can't belong to another filter.
  if (!a->filteredNodes) a->filteredNodes = nodesOf(nodeFilter);
  return *a->filteredNodes;
}

std::vector<Node> AppState::nodesOf(const std::optional<std::string>& filter) const {
  std::vector<Node> out;
  const ViewCache& v = views();
  for (std::size_t i = 0; i < v.nodes.size(); ++i)
    if (v.passesAt(i, filter)) out.push_back(v.nodes[i]);
  return out;
}

// Agrees with the size of nodesOf for the same filter but copies no nodes.
std::size_t AppState::countOf(const std::optional<std::string>& filter) const {
  const ViewCache& v = views();
  if (!filter) return v.nodes.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < v.nodes.size(); ++i)
    if (v.passesAt(i, filter)) ++count;
  return count;
}

double AppState::totalDemand() const {
  const ViewCache& v = views();
  if (!v.spec || v.spec->roles.empty()) return 0;
  // The last role in the module's list is the one whose nodes bear demand; parameters can change
  // which node role it maps to.
  const std::string role = v.spec->nodeRole(v.spec->roles.back(), v.parameters);
  double sum = 0;
  for (const Node& n : v.nodes) {
    if (!n.active() || !n.hasRole(role)) continue;
    // A demand that is no number (absent, or a text in an opened file) counts as 1.
    const Json d = n["demand"];
    sum += d.isNumber() ? d.asNumber() : 1.0;
  }
  return sum;
}

// The least whole capacity with which p equal sites cover the total demand. No value results
// outside the location group, when the first role is "candidate", or when p is missing or below 1,
// which also rules out a division by zero.
std::optional<std::int64_t> AppState::minCapacity() const {
  const ViewCache& v = views();
  if (!v.spec || v.spec->group != ModuleGroup::location || v.spec->roles.empty() ||
      v.spec->roles.front().role == "candidate")
    return std::nullopt;
  const auto p = integerOf(v.parameters.get("p"));
  if (!p || *p < 1) return std::nullopt;
  // Demand 10 with p = 3 gives 3.33, so 4. The small subtraction keeps rounding noise such as
  // 3.0000000000000004 from being raised to 4.
  return static_cast<std::int64_t>(std::ceil(totalDemand() / static_cast<double>(*p) - 1e-12));
}

// Built on first use and kept with the cache. It stores places in `nodes`, so they are valid only
// for this same cache. Inactive pickups and those without a target are left out.
const std::unordered_map<std::string, std::vector<std::size_t>>& AppState::ViewCache::pickupsByDelivery() const {
  if (!pickupsByDelivery_) {
    pickupsByDelivery_.emplace();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const Node& n = nodes[i];
      if (!n.active() || !n.hasRole("pickup")) continue;
      const Json to = n.data().get("deliveryTo");
      if (!to.isNull()) (*pickupsByDelivery_)[textOf(to)].push_back(i);
    }
  }
  return *pickupsByDelivery_;
}

std::vector<std::pair<Node, double>> AppState::deliveries(const Node& node) const {
  std::vector<std::pair<Node, double>> out;
  const ViewCache& v = views();
  const auto found = v.pickupsByDelivery().find(node.id());
  if (found == v.pickupsByDelivery().end()) return out;
  for (const std::size_t i : found->second) {
    const Node& n = v.nodes[i];
    const Json amount = n["amount"];
    // An amount that is no number adds 0 but still lists the pickup, unlike a missing demand,
    // which counts as 1.
    out.emplace_back(n, amount.isNumber() ? amount.asNumber() : 0.0);
  }
  return out;
}

// Collects the field texts for each active role the node plays, in the module's order. The
// returned field pointers are not owned by the caller.
std::vector<std::pair<const FieldSpec*, std::string>> AppState::nodeData(const Node& node) const {
  std::vector<std::pair<const FieldSpec*, std::string>> out;
  const ViewCache& v = views();
  if (!v.spec) return out;
  std::vector<std::string> taken;
  for (const RoleSpec* r : v.spec->activeRoles(v.parameters)) {
    if (!node.hasRole(v.spec->nodeRole(*r, v.parameters))) continue;
    for (const FieldSpec& f : r->fields) {
      if (f.kind == FieldKind::boolean || !f.isVisible(v.parameters) || contains(taken, f.key)) continue;
      // Marked as taken before the text is known, so a field shared by two roles is settled by the
      // first, even if that one shows nothing.
      taken.push_back(f.key);
      auto text = nodeFieldText(node, f);
      if (text && !text->empty()) out.emplace_back(&f, *text);
    }
  }
  return out;
}

namespace {
std::optional<double> numberOf(const Json& v) {
  return v.isNumber() ? std::optional<double>(v.asNumber()) : std::nullopt;
}
}  // namespace

std::optional<std::string> AppState::nodeFieldText(const Node& node, const FieldSpec& field) const {
  // This value isn't stored on the node but summed from the pickups that name it as their target;
  // with none of them there is no text.
  if (field.key == "delivered") {
    const auto list = deliveries(node);
    if (list.empty()) return std::nullopt;
    double sum = 0;
    for (const auto& d : list) sum += d.second;
    return strings_.number(sum);
  }
  Json value = node[field.key];
  // The default stands in before any formatting, so a default time window or node reference is
  // shown like a stored one.
  if (value.isNull()) value = field.defaultValue;
  if (field.kind == FieldKind::timeWindow && value.isArray()) {
    // An end that is missing or no number shows as an empty side.
    const Clock clock(scenario_.timeUnit());
    const JsonArray tw = value.asArray();
    const auto end = [&](std::size_t i) { return i < tw.size() ? numberOf(tw[i]) : std::nullopt; };
    return clock.format(end(0)) + " – " + clock.format(end(1));
  }
  if (field.kind == FieldKind::node) {
    if (value.isNull()) return std::nullopt;
    const std::string id = textOf(value);
    const auto& index = views().nodeIndex();
    auto found = index.find(id);
    // An id that matches no node is shown as it is.
    return found == index.end() ? id : views().nodes[found->second].name();
  }
  auto text = fieldText(value);
  if (!text || !field.unit) return text;
  std::string unit = *field.unit;
  // Units starting with "@" are placeholders filled from the scenario's settings.
  if (unit == "@time")
    unit = scenario_.timeUnit();
  else if (unit == "@distance")
    unit = scenario_.distanceUnit();
  if (unit == "€") return text;
  return *text + " " + unit;
}

// Turns a raw value into display text by its type: of an array only the first two entries are
// shown, as a range, and the text "M" stands for unlimited. Null gives no text.
std::optional<std::string> AppState::fieldText(const Json& value) const {
  if (value.isNull()) return std::nullopt;
  if (value.isArray()) {
    const JsonArray list = value.asArray();
    const auto side = [&](std::size_t i) {
      return i < list.size() && list[i].isNumber() ? strings_.number(list[i].asNumber()) : std::string();
    };
    return side(0) + " – " + side(1);
  }
  if (value.isString() && value.asString() == "M") return std::string("∞");
  if (value.isNumber()) return strings_.number(value.asNumber());
  if (value.isObject()) {
    const JsonObject map = value.asObject();
    // A map with any plain value is shown as a total, a map of nothing but objects as a list of
    // names. An empty map passes this test too and gives an empty text, which nodeData then drops.
    const bool allMaps = std::all_of(map.begin(), map.end(), [](const auto& m) { return m.second.isObject(); });
    if (!allMaps) return strings_.number(SolutionAnalysis::total(value).value_or(0));
    std::string out;
    for (const auto& [id, ignored] : map) {
      // Falls back to the id when no mode record matches.
      std::string name = id;
      for (const Json& mode : recordsOf(scenario_, "modes")) {
        if (!mode.isObject() || textOf(mode.asObject().get("id")) != id) continue;
        name = Scenario::recordName(mode.asObject());
        break;
      }
      out += (out.empty() ? "" : ", ") + name;
    }
    return out;
  }
  return textOf(value);
}

// The given unit wins, then the shown solution's valueUnit. Time units become a duration, other
// units follow the number, and "costs" or no unit at all gives an amount with two decimals.
std::string AppState::valueText(double value, const std::optional<std::string>& unit) {
  std::optional<std::string> u = unit;
  if (!u)
    if (const SolutionState* s = shown()) {
      const Json vu = s->solution.get("valueUnit");
      if (vu.isString()) u = vu.asString();
    }
  if (u && isTimeUnit(*u)) return Clock(*u).duration(value);
  if (u && *u != "costs") return strings_.number(value) + " " + *u;
  return strings_.fixed(value, 2) + " €";
}

std::string AppState::nameOf(const std::string& id) {
  const ViewCache& v = views();
  if (auto found = v.nodeIndex().find(id); found != v.nodeIndex().end()) return v.nodes[found->second].name();
  for (const auto& [foundId, position] : foundLocations())
    if (foundId == id) {
      std::string digits;
      // The location's number is made of the digits in its id, so "f12" gives 12.
      for (char c : id)
        if (c >= '0' && c <= '9') digits += c;
      JsonObject args;
      args.set("n", digits);
      return strings_.call("ui.sol.foundLocation", args);
    }
  return id;
}

// A node whose id is the number 7 is indexed under "7" as well; for such a hit the scenario's own
// lookup decides, so both ways of searching agree.
std::optional<Node> AppState::nodeById(const std::string& id) const {
  const ViewCache& v = views();
  const auto found = v.nodeIndex().find(id);
  if (found == v.nodeIndex().end()) return std::nullopt;
  // The index also holds ids that are not texts, which Scenario::node passes over.
  if (v.nodes[found->second].data().get("id").isString()) return v.nodes[found->second];
  return scenario_.node(id);
}

std::string AppState::via(const JsonObject& record) const {
  const Json path = record.get("path");
  // A path of fewer than three entries has no stop between its ends.
  if (!path.isArray() || path.asArray().size() < 3) return "";
  const JsonArray list = path.asArray();
  const ViewCache& v = views();
  std::string names;
  // Leaves out both ends: a path A, B, C, D names B and C.
  for (std::size_t i = 1; i + 1 < list.size(); ++i) {
    const std::string id = textOf(list[i]);
    auto found = v.nodeIndex().find(id);
    names += (names.empty() ? "" : ", ") + (found == v.nodeIndex().end() ? id : v.nodes[found->second].name());
  }
  JsonObject args;
  args.set("nodes", names);
  return strings_.call("ui.sol.via", args);
}

// Without a shown solution the analysis receives no results rather than an empty record.
std::vector<JsonObject> AppState::connections() {
  const SolutionState* s = shown();
  return SolutionAnalysis::connectionsOf(s ? s->results() : std::nullopt, solutionPart);
}

}  // namespace app
