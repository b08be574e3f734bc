#pragma once
// The open scenario: the raw object of its .crva document, read and edited in
// place through thin views.
//
// The views (Scenario, Node, Edge, Network, Problem, Values) hold handles to parts
// of the document and copy nothing: every read goes to the document and every
// write changes it at once. Keys the app does not know are never touched, so a
// document written back is the read one with the edits. Views are made anew on
// every access; one taken before a structural change still works on its object,
// which may no longer be part of the document.
//
// Scenario::parse checks the types that the views read, so that no read of a
// freshly opened document throws; values of other types written later make the
// typed reads throw JsonTypeError.
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/json_text.h"
#include "app/base/json_value.h"
#include "app/model/geo_point.h"

namespace app {

// The node and edge keys whose value a data variant can change.
inline constexpr std::array<std::string_view, 21> nodeVariantKeys{
    "supply",    "minSupply",  "maxSupply", "demand",       "minDemand",  "maxDemand",   "capacity",
    "fixedCost", "costFactor", "price",     "unitCost",     "timeWindow", "serviceTime", "serviceTimePerUnit",
    "amount",    "minCap",     "maxCap",    "shortageCost", "supplies",   "demands",     "capacityFactors"};
inline constexpr std::array<std::string_view, 5> edgeVariantKeys{"capacity", "minFlow", "fixedCost", "modes",
                                                                 "commodities"};

// The seven node roles in their stored order.
inline constexpr std::array<std::string_view, 7> roleOrder{"supplier", "customer", "candidate", "depot",
                                                           "transit",  "pickup",   "delivery"};

using VariantId = std::optional<std::string>;

// Variant-aware access to the values of one node or edge. With an active variant
// V, a key of the kind's variant set reads and writes the override object
// data["variants"][V]; every other access goes to the base values.
class Values {
 public:
  Values(JsonObject data, const VariantId& variant, std::span<const std::string_view> keys);
  Json get(std::string_view key) const;
  void set(std::string_view key, Json value);
  bool differs(std::string_view key) const;
  void reset(std::string_view key);

 private:
  bool inVariant_(std::string_view key) const;
  std::optional<JsonObject> own_() const;

  JsonObject data_;
  VariantId variant_;
  std::span<const std::string_view> keys_;
};

class Node {
 public:
  Node(JsonObject data, const VariantId& variant) : data_(std::move(data)), variant_(variant) {}
  const JsonObject& data() const { return data_; }
  const VariantId& variant() const { return variant_; }

  Json operator[](std::string_view key) const { return values_().get(key); }
  void set(std::string_view key, Json value) { values_().set(key, std::move(value)); }
  void reset(std::string_view key) { values_().reset(key); }
  bool differs(std::string_view key) const { return values_().differs(key); }

  std::string id() const;
  std::string name() const;  // "name", else the id
  std::vector<std::string> roles() const;
  // Whether "roles" lists the role (entries that are no text are passed over).
  bool hasRole(std::string_view role) const;
  // Stores the known roles among the given ones in roleOrder, each once.
  void setRoles(const std::vector<std::string>& roles);
  GeoPoint position() const;
  // Writes a new [lat, lon], each rounded to 6 decimals (halves away from zero).
  void setPosition(GeoPoint position);
  std::optional<std::string> address() const;
  void setAddress(std::string_view address);  // the empty text removes it
  bool active() const;
  void setActive(bool active);  // true removes the key

 private:
  Values values_() const { return Values(data_, variant_, nodeVariantKeys); }
  JsonObject data_;
  VariantId variant_;
};

class Network;

class Edge {
 public:
  Edge(JsonObject data, const VariantId& variant) : data_(std::move(data)), variant_(variant) {}
  const JsonObject& data() const { return data_; }

  std::string from() const;
  std::string to() const;
  void setFrom(std::string_view id) { data_.set("from", id); }
  void setTo(std::string_view id) { data_.set("to", id); }
  Json operator[](std::string_view key) const { return values_().get(key); }
  void set(std::string_view key, Json value) { values_().set(key, std::move(value)); }
  void reset(std::string_view key) { values_().reset(key); }
  bool differs(std::string_view key) const { return values_().differs(key); }
  // The edge's own "directed" when present, else the network's.
  bool directedIn(const Network& network) const;
  std::string arrowIn(const Network& network) const;  // "→" or "↔"

 private:
  Values values_() const { return Values(data_, variant_, edgeVariantKeys); }
  JsonObject data_;
  VariantId variant_;
};

class Network {
 public:
  Network(std::string name, JsonObject data, const VariantId& variant)
      : name_(std::move(name)), data_(std::move(data)), variant_(variant) {}
  const std::string& name() const { return name_; }
  const JsonObject& data() const { return data_; }
  std::vector<Edge> edges() const;
  Edge addEdge(std::string_view from, std::string_view to);
  // An edge from -> to, or an edge to -> from that is not directed here.
  bool hasEdge(std::string_view from, std::string_view to) const;
  void removeEdgeAt(std::size_t index);  // throws std::out_of_range
  bool directed() const;
  void setDirected(bool directed) { data_.set("directed", directed); }

 private:
  std::string name_;
  JsonObject data_;
  VariantId variant_;
};

class Problem {
 public:
  explicit Problem(JsonObject data) : data_(std::move(data)) {}
  const JsonObject& data() const { return data_; }
  std::string name() const;
  void setName(std::string_view name) { data_.set("name", name); }
  std::string type() const;
  JsonObject parameters() const;  // created when absent
  std::optional<std::string> network() const;
  void setNetwork(const std::optional<std::string>& network);  // none removes it
  std::optional<std::string> variant() const;
  void setVariant(const std::optional<std::string>& variant);  // none removes it

 private:
  JsonObject data_;
};

// A place that refers to a node, as a translation key and its arguments.
struct Usage {
  std::string key;
  JsonObject args;
};

class Scenario {
 public:
  using ActiveVariant = std::function<VariantId()>;

  explicit Scenario(JsonObject data, ActiveVariant activeVariant = {})
      : data_(std::move(data)), activeVariant_(std::move(activeVariant)) {}

  // The new empty document (format, version, id, name, units, matrix, nodes, problems).
  static Scenario empty();
  // Reads a document; a text that is no JSON, no Carvanta scenario or holds a value
  // of a type the views cannot read fails with JsonFormatError naming the place.
  static Scenario parse(std::string_view text);
  // The document as JSON in stored key order with a final line break.
  std::string toText() const;

  const JsonObject& data() const { return data_; }
  void setActiveVariant(ActiveVariant activeVariant) { activeVariant_ = std::move(activeVariant); }
  VariantId activeVariant() const { return activeVariant_ ? activeVariant_() : std::nullopt; }

  std::string id() const;  // "scenario" when absent
  // Created when absent, with the units of a document that names none: km and h.
  JsonObject units() const;
  // The units of the document's distances and times, read without creating the
  // units. A document that names none is in km and hours, as the backend reads
  // it; only new documents of the app are written in minutes.
  std::string distanceUnit() const { return unit_("distance", "km"); }
  std::string timeUnit() const { return unit_("time", "h"); }
  JsonObject matrix() const;  // created empty when absent
  bool usesRoads() const;     // matrixSource "osm" (the default)
  std::string travelmode() const;
  std::vector<Node> nodes() const;
  std::optional<Node> node(std::string_view id) const;
  std::vector<Network> networks() const;  // in document order
  std::optional<Network> network(std::string_view name) const;
  std::vector<Problem> problems() const;
  std::optional<Problem> problem(std::string_view name) const;
  JsonArray vehicles() const { return records_("vehicles"); }
  JsonArray commodities() const { return records_("commodities"); }
  JsonArray modes() const { return records_("modes"); }
  std::vector<JsonObject> variants() const;  // nothing is created

  // Structure edits.
  Node addNode(GeoPoint position, const std::vector<std::string>& roles);
  // Nodes at the positions with the ids that as many calls of addNode(position,
  // roles) in turn would give them, the ids gathered once.
  std::vector<Node> addNodes(const std::vector<GeoPoint>& positions, const std::vector<std::string>& roles);
  // The same with the given id instead of a fresh one (no search over the ids);
  // the caller makes sure that no node has it.
  Node addNode(std::string_view id, GeoPoint position, const std::vector<std::string>& roles);
  Network addNetwork(std::string_view name, bool directed);
  Problem addProblem(std::string_view type, std::string_view name, JsonObject parameters);
  void removeNode(std::string_view id);
  std::vector<Usage> usages(std::string_view id) const;
  // The caller makes sure that newId is not empty and no node has it.
  void renameNode(std::string_view oldId, std::string_view newId);
  void removeProblem(std::string_view name);
  // A deep copy of the first problem of that name, inserted right after it.
  Problem duplicateProblem(std::string_view name, std::string_view baseName);
  std::string addVariant(std::string_view name, const VariantId& copyFrom);
  void removeVariant(std::string_view id);
  std::string variantName(std::string_view id) const;
  // "name" when it is a non-empty text, else "id" as text.
  static std::string recordName(const JsonObject& record);

 private:
  // One unit ("distance", "time") read without creating the units; the fallback
  // when it is absent or not a text.
  std::string unit_(std::string_view key, const char* fallback) const;
  JsonArray records_(std::string_view key) const;
  std::string freeName_(std::string_view base) const;
  std::vector<std::pair<Problem, std::string>> paramRefs_(std::string_view id) const;
  std::vector<JsonObject> variantItems_() const;

  JsonObject data_;
  ActiveVariant activeVariant_;
};

// Refuses a document whose values the views cannot read, naming the place
// ("node N3: coordinates [lat, lon] expected"). Used by Scenario::parse.
void checkScenarioTypes(const JsonObject& document);

}  // namespace app
