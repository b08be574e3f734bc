/*
 * Every read here looks its key up in the raw document again, and most reads take an absent key
 * and a null alike as the default. Object and list handles share their storage with the document,
 * so a const method can copy a handle and write through the copy. Node and edge values go through
 * Values, which chooses between the base object and the overrides of the variant that the view was
 * given when it was made. Scenario builds lists of such views on request, while parse runs the
 * type checks before it hands out a scenario.
 */
#include "app/model/scenario.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The list under key, or an empty one (not stored) when absent.
JsonArray listOrEmpty(const JsonObject& object, std::string_view key) {
  const Json* v = object.find(key);
  // The list made here is detached, so a push to it would be lost. A list that is present comes
  // back as a handle, and erasing from it, as Network::removeEdgeAt does, changes the document.
  if (!v || v->isNull()) return JsonArray();
  return v->asArray();
}

// An empty text still counts as present; only an absent key or a null gives nullopt.
std::optional<std::string> optionalText(const JsonObject& object, std::string_view key) {
  const Json* v = object.find(key);
  if (!v || v->isNull()) return std::nullopt;
  return v->asString();
}

// For example 48.12345678 is scaled to 48123456.78, rounded to 48123457 and divided back to
// 48.123457.
double roundTo6(double x) { return std::round(x * 1000000.0) / 1000000.0; }

}  // namespace

// --- Values

Values::Values(JsonObject data, const VariantId& variant, std::span<const std::string_view> keys)
    : data_(std::move(data)), variant_(variant), keys_(keys) {}

bool Values::inVariant_(std::string_view key) const {
  return variant_ && std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

// A missing or null "variants", or a missing or null entry for the active variant, gives nullopt,
// so that get falls back to the base value and differs answers false.
std::optional<JsonObject> Values::own_() const {
  if (!variant_) return std::nullopt;
  const Json* variants = data_.find("variants");
  if (!variants || !variants->isObject()) return std::nullopt;
  const Json* own = variants->asObject().find(*variant_);
  if (!own || !own->isObject()) return std::nullopt;
  return own->asObject();
}

Json Values::get(std::string_view key) const {
  if (inVariant_(key)) {
    if (auto own = own_()) {
      // Presence decides, not the value: an override that holds null is returned as null and hides
      // the base value.
      if (const Json* v = own->find(key)) return *v;
    }
  }
  return data_.get(key);
}

void Values::set(std::string_view key, Json value) {
  if (!inVariant_(key)) {
    // On the base object a null means removal, so a cleared value leaves no key behind.
    if (value.isNull())
      data_.remove(key);
    else
      data_.set(key, std::move(value));
    return;
  }
  Json* variants = data_.find("variants");
  if (!variants || variants->isNull()) {
    data_.set("variants", JsonObject());
    // The pointer has to be looked up again, since the first lookup found nothing or a null.
    variants = data_.find("variants");
  }
  JsonObject all = variants->asObject();
  Json* entry = all.find(*variant_);
  if (!entry || entry->isNull()) {
    all.set(*variant_, JsonObject());
    entry = all.find(*variant_);
  }
  JsonObject own = entry->asObject();
  // An override equal to the base is dropped, not stored: with a base demand of 5 and an override
  // of 8, writing 5 removes the override. The comparison happens only on this write, so a later
  // change of the base leaves existing overrides as they are.
  if (deepEquals(value, data_.get(key)))
    own.remove(key);
  else
    own.set(key, std::move(value));
  // The emptied entry has to go first, as only then can the outer object turn out empty and be
  // removed too.
  if (own.empty()) all.remove(*variant_);
  if (all.empty()) data_.remove("variants");
}

bool Values::differs(std::string_view key) const {
  if (!inVariant_(key)) return false;
  auto own = own_();
  // Tells whether an override is stored, without comparing it with the base value.
  return own && own->contains(key);
}

void Values::reset(std::string_view key) {
  // Writing the base value takes the equal branch of set, which removes the override and any
  // containers it leaves empty. The differs test keeps a call without an active variant from
  // writing to the base object.
  if (differs(key)) set(key, data_.get(key));
}

// --- Node

std::string Node::id() const { return data_.get("id").asString(); }

std::string Node::name() const {
  const Json* v = data_.find("name");
  if (!v || v->isNull()) return id();
  return v->asString();
}

std::vector<std::string> Node::roles() const {
  std::vector<std::string> out;
  for (const Json& role : listOrEmpty(data_, "roles")) out.push_back(role.asString());
  return out;
}

bool Node::hasRole(std::string_view role) const {
  const Json* roles = data_.find("roles");
  if (!roles || !roles->isArray()) return false;
  for (const Json& r : roles->asArray())
    if (r.isString() && r.asString() == role) return true;
  return false;
}

void Node::setRoles(const std::vector<std::string>& roles) {
  JsonArray stored;
  // Walking roleOrder and not the argument gives the fixed order: depot, customer, depot is stored
  // as customer, depot.
  for (std::string_view role : roleOrder)
    if (std::find(roles.begin(), roles.end(), role) != roles.end()) stored.push(role);
  data_.set("roles", stored);
}

GeoPoint Node::position() const {
  JsonArray c = data_.get("coordinates").asArray();
  if (c.size() != 2) throw JsonTypeError("node " + id() + ": coordinates [lat, lon] expected");
  return GeoPoint{c[0].asNumber(), c[1].asNumber()};
}

void Node::setPosition(GeoPoint position) {
  JsonArray c;
  c.push(roundTo6(position.lat));
  c.push(roundTo6(position.lon));
  data_.set("coordinates", c);
}

std::optional<std::string> Node::address() const { return optionalText(data_, "address"); }

void Node::setAddress(std::string_view address) {
  if (address.empty())
    data_.remove("address");
  else
    data_.set("address", address);
}

bool Node::active() const {
  const Json* v = data_.find("active");
  // Only an explicit false switches a node off, which is why setActive(true) can simply drop the
  // key.
  return !v || v->isNull() || v->asBool();
}

void Node::setActive(bool active) {
  if (active)
    data_.remove("active");
  else
    data_.set("active", false);
}

// --- Edge, Network

std::string Edge::from() const { return data_.get("from").asString(); }
std::string Edge::to() const { return data_.get("to").asString(); }

bool Edge::directedIn(const Network& network) const {
  const Json* own = data_.find("directed");
  // An own false also counts, so a single edge can run both ways in a directed network.
  if (own && !own->isNull()) return own->asBool();
  return network.directed();
}

std::string Edge::arrowIn(const Network& network) const { return directedIn(network) ? "→" : "↔"; }

std::vector<Edge> Network::edges() const {
  std::vector<Edge> out;
  for (const Json& e : listOrEmpty(data_, "edges")) out.emplace_back(e.asObject(), variant_);
  return out;
}

Edge Network::addEdge(std::string_view from, std::string_view to) {
  const Json* list = data_.find("edges");
  // The list must be stored before the push below, because a detached one would not take the edge
  // into the document.
  if (!list || list->isNull()) data_.set("edges", JsonArray());
  JsonObject edge;
  edge.set("from", from);
  edge.set("to", to);
  data_.get("edges").asArray().push(edge);
  return Edge(edge, variant_);
}

bool Network::hasEdge(std::string_view from, std::string_view to) const {
  for (const Edge& e : edges()) {
    if (e.from() == from && e.to() == to) return true;
    // With an undirected edge A to B, asking for B to A gives true; if that edge is directed, only
    // A to B does.
    if (e.from() == to && e.to() == from && !e.directedIn(*this)) return true;
  }
  return false;
}

// The index counts in the order of edges(), and the edges behind the removed one move down by one.
void Network::removeEdgeAt(std::size_t index) { listOrEmpty(data_, "edges").erase(index); }

bool Network::directed() const {
  const Json* v = data_.find("directed");
  return v && !v->isNull() && v->asBool();
}

// --- Problem

std::string Problem::name() const { return data_.get("name").asString(); }
std::string Problem::type() const { return data_.get("type").asString(); }

JsonObject Problem::parameters() const {
  const Json* v = data_.find("parameters");
  if (!v || v->isNull()) {
    JsonObject created;
    // The new object is stored through a copied handle, so that what a caller sets in the returned
    // parameters reaches the document. Even a plain read can therefore add an empty "parameters".
    JsonObject(data_).set("parameters", created);
    return created;
  }
  return v->asObject();
}

std::optional<std::string> Problem::network() const { return optionalText(data_, "network"); }
void Problem::setNetwork(const std::optional<std::string>& network) {
  if (network)
    data_.set("network", *network);
  else
    data_.remove("network");
}
std::optional<std::string> Problem::variant() const { return optionalText(data_, "variant"); }
void Problem::setVariant(const std::optional<std::string>& variant) {
  if (variant)
    data_.set("variant", *variant);
  else
    data_.remove("variant");
}

// --- Scenario: reading

Scenario Scenario::empty() {
  JsonObject d;
  d.set("format", "carvanta");
  d.set("version", 1);
  d.set("id", "scenario");
  d.set("name", "");
  JsonObject units;
  units.set("distance", "km");
  // Written out because a document without a time unit is read as hours.
  units.set("time", "min");
  d.set("units", units);
  JsonObject matrix;
  matrix.set("matrixSource", "osm");
  matrix.set("travelmode", "car");
  d.set("matrix", matrix);
  d.set("nodes", JsonArray());
  d.set("problems", JsonArray());
  return Scenario(d);
}

Scenario Scenario::parse(std::string_view text) {
  Json value = readJson(text);
  if (!value.isObject()) throw JsonFormatError("no Carvanta scenario (format carvanta)");
  JsonObject document = value.asObject();
  const Json* format = document.find("format");
  // Tested before the types, so that JSON of another kind is refused as no scenario and not for
  // some detail in it.
  if (!format || !format->isString() || format->asString() != "carvanta")
    throw JsonFormatError("no Carvanta scenario (format carvanta)");
  checkScenarioTypes(document);
  // No variant source is set yet, so activeVariant() gives none and all views use base values
  // until setActiveVariant is called.
  return Scenario(document);
}

std::string Scenario::toText() const { return writeJson(data_) + "\n"; }

std::string Scenario::id() const {
  const Json* v = data_.find("id");
  return v && !v->isNull() ? v->asString() : "scenario";
}

JsonObject Scenario::units() const {
  const Json* v = data_.find("units");
  if (v && !v->isNull()) return v->asObject();
  JsonObject units;
  units.set("distance", "km");
  units.set("time", "h");
  JsonObject(data_).set("units", units);
  return units;
}

std::string Scenario::unit_(std::string_view key, const char* fallback) const {
  const Json* units = data_.find("units");
  if (!units || !units->isObject()) return fallback;
  const Json u = units->asObject().get(key);
  return u.isString() ? u.asString() : std::string(fallback);
}

JsonObject Scenario::matrix() const {
  const Json* v = data_.find("matrix");
  if (v && !v->isNull()) return v->asObject();
  JsonObject matrix;
  JsonObject(data_).set("matrix", matrix);
  return matrix;
}

bool Scenario::usesRoads() const {
  // Goes through matrix(), so the question stores an empty "matrix" in a document that has none.
  auto source = optionalText(matrix(), "matrixSource");
  return source.value_or("osm") == "osm";
}

std::string Scenario::travelmode() const { return optionalText(matrix(), "travelmode").value_or("car"); }

std::vector<Node> Scenario::nodes() const {
  // Asked once for the whole list; views already handed out keep this variant when the active one
  // changes later.
  VariantId variant = activeVariant();
  std::vector<Node> out;
  JsonArray list = listOrEmpty(data_, "nodes");
  out.reserve(list.size());
  for (const Json& n : list) out.emplace_back(n.asObject(), variant);
  return out;
}

std::optional<Node> Scenario::node(std::string_view id) const {
  for (const Json& n : listOrEmpty(data_, "nodes")) {
    JsonObject o = n.asObject();
    const Json* nid = o.find("id");
    if (nid && nid->isString() && nid->asString() == id) return Node(o, activeVariant());
  }
  return std::nullopt;
}

std::vector<Network> Scenario::networks() const {
  VariantId variant = activeVariant();
  std::vector<Network> out;
  const Json* v = data_.find("networks");
  if (!v || v->isNull()) return out;
  for (const auto& [name, net] : v->asObject()) out.emplace_back(name, net.asObject(), variant);
  return out;
}

std::optional<Network> Scenario::network(std::string_view name) const {
  const Json* v = data_.find("networks");
  if (!v || v->isNull()) return std::nullopt;
  const Json* net = v->asObject().find(name);
  if (!net) return std::nullopt;
  return Network(std::string(name), net->asObject(), activeVariant());
}

std::vector<Problem> Scenario::problems() const {
  std::vector<Problem> out;
  for (const Json& p : listOrEmpty(data_, "problems")) out.emplace_back(p.asObject());
  return out;
}

std::optional<Problem> Scenario::problem(std::string_view name) const {
  // Where several problems share a name, the first in document order is returned.
  for (const Problem& p : problems())
    if (p.name() == name) return p;
  return std::nullopt;
}

JsonArray Scenario::records_(std::string_view key) const {
  const Json* v = data_.find(key);
  if (v && !v->isNull()) return v->asArray();
  JsonArray created;
  // Stored so that records pushed by the caller land in the document, unlike in variants(), which
  // leaves an absent list absent.
  JsonObject(data_).set(key, created);
  return created;
}

std::vector<JsonObject> Scenario::variants() const {
  std::vector<JsonObject> out;
  for (const Json& v : listOrEmpty(data_, "variants")) out.push_back(v.asObject());
  return out;
}

}  // namespace app
