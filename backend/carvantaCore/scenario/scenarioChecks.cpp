/*
 * Tests the rules of a scenario that concern more than one field: coordinates of a node, the
 * retired role, and references across the whole document. DocumentCheck first gathers ids, network
 * names and edges into lookup sets and lists, then runs its steps in a fixed order until one
 * returns a finding. The steps rely on field validation having passed, since they read ids as text
 * without testing them. Findings are plain texts; report() turns one into an error entry.
 */
#include "carvantaCore/scenario/scenarioChecks.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "carvantaCore/scenario/scenarioRecords.h"

namespace carvantaCore {

using base::Json;
using base::Record;

namespace {

using Names = std::set<std::string, std::less<>>;

// A reference that is present and not the empty text; absent or empty ones are not tested.
bool isSet(const Json& value) { return value.is_string() && !value.get_ref<const std::string&>().empty(); }

// The value must hold a string, otherwise get_ref throws. The reference points into the Json value
// and is valid only as long as that value stays unchanged.
const std::string& textOf(const Json& value) { return value.get_ref<const std::string&>(); }

// The first key of a mapping that is not in `known`; none for an absent mapping.
std::optional<std::string> unknownKey(const Json& mapping, const std::unordered_set<std::string>& known) {
  if (!mapping.is_object()) return std::nullopt;
  for (const auto& [key, value] : mapping.items())
    if (known.count(key) == 0) return key;
  return std::nullopt;
}

// Whether a key of a mapping of records is not in `known`.
bool unknownName(const std::vector<std::pair<std::string, const Record*>>& mapping,
                 const std::unordered_set<std::string>& known) {
  // False for an empty mapping, so a record without entries passes.
  return std::any_of(mapping.begin(), mapping.end(), [&](const auto& entry) { return known.count(entry.first) == 0; });
}

// The working sets of one run of the document check; nothing is kept afterwards.
class DocumentCheck {
 public:
  // Gathers everything the steps look up, in one pass over each list. Ids of commodities and modes
  // go straight into sets, so repeated ones merge without a finding; nodes and variants also keep
  // a count or list, from which duplicates can be told.
  explicit DocumentCheck(const Record& scenario) : scenario_(scenario) {
    for (const Record* node : scenario.records("nodes")) {
      knownNodes_.insert(textOf((*node)["id"]));
      ++nodeCount_;
    }
    for (const Record* c : scenario.records("commodities")) commodities_.insert(textOf((*c)["id"]));
    for (const Record* m : scenario.records("modes")) modes_.insert(textOf((*m)["id"]));
    for (const Record* v : scenario.records("variants")) variantIds_.push_back(textOf((*v)["id"]));
    knownVariants_.insert(variantIds_.begin(), variantIds_.end());
    // Must be filled before the loop and left unchanged afterwards: networkNames_ holds views of
    // its keys and edges_ holds pointers to them.
    networks_ = scenario.recordMap("networks");
    for (const auto& [name, network] : networks_) {
      networkNames_.insert(name);
      for (const Record* edge : network->records("edges")) edges_.push_back({&name, edge});
    }
  }

  std::optional<std::string> run() {
    // The order decides which finding is reported when several rules are broken. With a duplicate
    // node id and an edge to an unknown node, the text is "node ids must be unique", because
    // uniqueNodes comes first.
    for (auto step : {&DocumentCheck::uniqueNodes, &DocumentCheck::edgeNodes, &DocumentCheck::nodeReferences,
                      &DocumentCheck::edgeReferences, &DocumentCheck::vehicleDepots, &DocumentCheck::problemNetworks,
                      &DocumentCheck::uniqueVariants, &DocumentCheck::nodeVariants, &DocumentCheck::edgeVariants,
                      &DocumentCheck::problemVariants}) {
      if (auto finding = (this->*step)()) return finding;
    }
    return std::nullopt;
  }

 private:
  // Owns nothing: `network` points to a key in networks_, `edge` to a record of the scenario.
  struct EdgeAt {
    const std::string* network;
    const Record* edge;
  };

  // Gives, for example, "network main: edge N1-N9". Parallel edges between the same two nodes get
  // the same text.
  static std::string edgeName(const EdgeAt& e) {
    return "network " + *e.network + ": edge " + textOf((*e.edge)["from_"]) + "-" + textOf((*e.edge)["to"]);
  }

  std::optional<std::string> uniqueNodes() {
    // The set merges equal ids while the counter does not: N1, N2, N1 gives 2 against 3. The
    // comparison is case-sensitive, so N1 and n1 are two nodes.
    if (knownNodes_.size() != nodeCount_) return "node ids must be unique";
    return std::nullopt;
  }

  // Both ends must be known nodes. A loop or a repeated edge is accepted.
  std::optional<std::string> edgeNodes() {
    for (const EdgeAt& e : edges_)
      if (!knownNodes_.count(textOf((*e.edge)["from_"])) || !knownNodes_.count(textOf((*e.edge)["to"])))
        return edgeName(e) + " with an unknown node";
    return std::nullopt;
  }

  // Finishes one node, links first and then mappings, before the next. So a bad deliveryTo of the
  // first node is reported ahead of a bad assignedTo of the second.
  std::optional<std::string> nodeReferences() {
    for (const Record* node : scenario_.records("nodes")) {
      // A function rather than a string, so the label is built only when there is a finding.
      auto what = [node] { return "node " + textOf((*node)["id"]); };
      for (const char* link : {"assignedTo", "deliveryTo"}) {
        const Json& target = (*node)[link];
        if (isSet(target) && !knownNodes_.count(textOf(target)))
          return what() + ": unknown " + link + " " + textOf(target);
      }
      // This order also decides the finding: an unknown key in supplies is named before one in
      // demands.
      for (const char* mapping : {"supplies", "demands", "capacityFactors"})
        if (auto key = unknownKey((*node)[mapping], commodities_)) return what() + ": unknown commodity " + *key;
    }
    return std::nullopt;
  }

  // Commodities come before modes at each edge; the finding names the edge but not the unknown
  // key.
  std::optional<std::string> edgeReferences() {
    for (const EdgeAt& e : edges_) {
      // The keys of the mappings, read from their records: the mappings themselves are not needed.
      if (unknownName(e.edge->recordMap("commodities"), commodities_))
        return edgeName(e) + " with an unknown commodity";
      if (unknownName(e.edge->recordMap("modes"), modes_)) return edgeName(e) + " with an unknown mode";
    }
    return std::nullopt;
  }

  // An absent or empty depot passes. Vehicle ids serve only for the text and may repeat.
  std::optional<std::string> vehicleDepots() {
    for (const Record* vehicle : scenario_.records("vehicles")) {
      const Json& depot = (*vehicle)["depot"];
      if (isSet(depot) && !knownNodes_.count(textOf(depot)))
        return "vehicle " + textOf((*vehicle)["id"]) + ": unknown depot " + textOf(depot);
    }
    return std::nullopt;
  }

  // An absent or empty network passes here, even in a document without networks.
  std::optional<std::string> problemNetworks() {
    for (const Record* problem : scenario_.records("problems")) {
      const Json& network = (*problem)["network"];
      if (isSet(network) && !networkNames_.count(textOf(network)))
        return "problem " + textOf((*problem)["name"]) + ": unknown network " + textOf(network);
    }
    return std::nullopt;
  }

  // V1, V2, V1 gives 2 distinct ids against a list of 3.
  std::optional<std::string> uniqueVariants() {
    if (knownVariants_.size() != variantIds_.size()) return "variant ids must be unique";
    return std::nullopt;
  }

  // Nodes and edges share checkVariants() and differ in the label and the set of fields a variant
  // may change.
  std::optional<std::string> nodeVariants() {
    for (const Record* node : scenario_.records("nodes"))
      if (auto finding = checkVariants([node] { return "node " + textOf((*node)["id"]); }, (*node)["variants"],
                                       VARIANT_NODE_FIELDS()))
        return finding;
    return std::nullopt;
  }

  std::optional<std::string> edgeVariants() {
    for (const EdgeAt& e : edges_)
      if (auto finding = checkVariants([&e] { return edgeName(e); }, (*e.edge)["variants"], VARIANT_EDGE_FIELDS()))
        return finding;
    return std::nullopt;
  }

  // Comes last, so a wrong variant entry at a node or an edge is reported before a wrong variant
  // of a problem.
  std::optional<std::string> problemVariants() {
    for (const Record* problem : scenario_.records("problems")) {
      const Json& variant = (*problem)["variant"];
      if (isSet(variant) && !knownVariants_.count(textOf(variant)))
        return "problem " + textOf((*problem)["name"]) + ": unknown variant " + textOf(variant);
    }
    return std::nullopt;
  }

  // Each entry of `values` names a known variant and changes only allowed fields;
  // `what` names the record in a finding.
  template <typename What>
  std::optional<std::string> checkVariants(const What& what, const Json& values, const Names& allowed) const {
    // Absent variants mean nothing to test.
    if (!values.is_object()) return std::nullopt;
    for (const auto& [variant, fields] : values.items()) {
      // Tested before the fields, so an unknown variant is reported even when its fields are not
      // allowed either, or when it has none.
      if (!knownVariants_.count(variant)) return what() + ": unknown variant " + variant;
      std::vector<std::string> refused;
      for (const auto& [name, value] : fields.items())
        if (!allowed.count(name)) refused.push_back(name);
      // An entry with only allowed fields, or with none, passes on to the next variant.
      if (refused.empty()) continue;
      // Makes the text independent of the order in the document: name, coordinates becomes
      // "coordinates, name".
      std::sort(refused.begin(), refused.end());
      std::string names;
      for (const std::string& name : refused) names += (names.empty() ? "" : ", ") + name;
      return what() + ": " + names + " cannot differ in variant " + variant;
    }
    return std::nullopt;
  }

  // A reference, as are the views and pointers taken from it: the scenario must outlive the check.
  const Record& scenario_;
  std::size_t nodeCount_ = 0;
  std::unordered_set<std::string_view> knownNodes_;  // the ids as the node records hold them
  std::unordered_set<std::string> commodities_, modes_;
  // Keeps repeated ids, which knownVariants_ merges; uniqueVariants() compares the two sizes.
  std::vector<std::string> variantIds_;
  std::unordered_set<std::string> knownVariants_;
  std::vector<std::pair<std::string, const Record*>> networks_;
  // Views of the keys in networks_.
  std::unordered_set<std::string_view> networkNames_;
  std::vector<EdgeAt> edges_;  // every edge of every network, in document order
};

// Does nothing without a finding. The bare finding goes into the context and the message carries
// it with a prefix, so callers can read either.
void report(const std::optional<std::string>& finding, const Json& input, base::ErrorList& errors) {
  if (finding) errors.add("value_error", "Value error, " + *finding, input, Json{{"error", *finding}});
}

}  // namespace

std::optional<base::FieldError> noFacility(const Json& roles) {
  // The raw value may be of another type, since it has not been validated yet; that is left to the
  // validation of the list. Elements are compared whole, so a nested list or "Facility" does not
  // match.
  if (!roles.is_array()) return std::nullopt;
  for (const Json& role : roles) {
    if (role == "facility") {
      const std::string message =
          "role facility is not used anymore - contpmedian and contpcentre get the number of facilities as "
          "parameter p and their capacities as parameter capacities";
      return base::FieldError{"value_error", "Value error, " + message, Json{{"error", message}}};
    }
  }
  return std::nullopt;
}

// The size is tested first, which keeps c[0] and c[1] from being read on a shorter list. The
// limits belong to the range: [-90, -180] passes, [90.5, 0] does not.
std::optional<std::string> nodeFinding(const Record& node) {
  const Json& c = node["coordinates"];
  // Every test below is false for NaN, so a coordinate that is not finite fails too.
  const bool ok = c.size() == 2 && std::fabs(c[0].get<double>()) <= 90 && std::fabs(c[1].get<double>()) <= 180;
  if (ok) return std::nullopt;
  return "node " + textOf(node["id"]) + ": coordinates [lat, lon] expected";
}

// The temporary check ends with this statement; the returned text is a string of its own and does
// not depend on it.
std::optional<std::string> scenarioFinding(const Record& scenario) { return DocumentCheck(scenario).run(); }

void checkNode(const Record& node, base::ErrorList& errors) {
  // The node is dumped only when there is a finding, so a valid node costs no copy.
  if (auto finding = nodeFinding(node)) report(finding, node.dump(), errors);
}

void checkScenario(const Record& scenario, base::ErrorList& errors) {
  report(scenarioFinding(scenario), nullptr, errors);
}

}  // namespace carvantaCore
