#pragma once
// Helpers shared by the state's checks, views, selection and edits (not part of
// the state's interface).
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/app_state.h"

namespace app {

// What the views ask per node, computed once per edit count and problem.
struct AppState::ViewCache {
  const ModuleSpec* spec = nullptr;
  JsonObject parameters;  // the problem's parameters (an unstored empty map when it has none)
  std::vector<std::string> problemRoles;
  std::string demandRole;                      // the node role of the module's last role
  std::unordered_set<std::string> networkIds;  // ends of the problem network's edges
  std::vector<Node> nodes;
  // Node id -> index into `nodes`, made at the first question by id.
  const std::unordered_map<std::string, std::size_t>& nodeIndex() const {
    if (!nodeIndex_) {
      nodeIndex_.emplace();
      nodeIndex_->reserve(nodes.size());
      for (std::size_t i = 0; i < nodes.size(); ++i) nodeIndex_->emplace(nodes[i].id(), i);
    }
    return *nodeIndex_;
  }
  mutable std::optional<std::unordered_map<std::string, std::size_t>> nodeIndex_;
  // Delivery node id -> the indices into `nodes` of the active pickups that name
  // it as their "deliveryTo", in scenario order; made at the first question.
  const std::unordered_map<std::string, std::vector<std::size_t>>& pickupsByDelivery() const;
  mutable std::optional<std::unordered_map<std::string, std::vector<std::size_t>>> pickupsByDelivery_;

  // What the screens ask of each node of `nodes`, answered once per cache. A
  // node whose roles are not all known role texts, or whose data could not be
  // read, has none (`known` false): its questions are answered from its data
  // each time, as they were before there was a cache.
  struct Facts {
    bool known = false;
    bool problemRole = false;  // plays one of the problem's roles
    bool transit = false, relevant = false;
    std::uint8_t roles = 0;               // its role entries, as indices into roleOrder
    std::array<std::uint8_t, 8> order{};  // in their stored order
    std::uint8_t roleMask = 0;            // bit i: roleOrder[i]
  };
  std::vector<Facts> facts;
  std::uint8_t problemMask = 0;  // the problem's roles among roleOrder
  // Node data identity -> index, by open addressing: a power-of-two table
  // with identity 0 for a free slot.
  std::vector<std::pair<std::uintptr_t, std::size_t>> byIdentity;

  static std::size_t slotOf(std::uintptr_t identity) {
    std::uint64_t h = identity >> 4;
    h ^= h >> 17;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
  std::optional<std::size_t> indexOf(const Node& node) const {
    if (byIdentity.empty()) return std::nullopt;
    const std::uintptr_t key = node.data().identity();
    const std::size_t mask = byIdentity.size() - 1;
    for (std::size_t i = slotOf(key) & mask;; i = (i + 1) & mask) {
      if (byIdentity[i].first == key) return byIdentity[i].second;
      if (byIdentity[i].first == 0) return std::nullopt;
    }
  }
  const Facts* factsOf(const Node& node) const {
    const auto i = indexOf(node);
    return i && facts[*i].known ? &facts[*i] : nullptr;
  }
  bool playsAt(const Facts& f, std::string_view role) const;
  // Whether the node at `index` passes a node filter.
  bool passesAt(std::size_t index, const std::optional<std::string>& filter) const;
  // The answers from the node's data.
  bool passesOf(const Node& node, const std::optional<std::string>& filter) const;
  bool transitOf(const Node& node) const;
  bool relevantOf(const Node& node) const;
  std::vector<std::string> symbolRolesOf(const Node& node) const;
  void readFacts();
};

// The screens' repeated questions, each answered once per key.
struct AppState::Answers {
  int editCount = 0;
  std::optional<std::string> problem, filter, part;
  std::string language;
  std::optional<JsonObject> solution;  // the stored solution of the problem, by identity
  int radiusRevision = 0;

  std::optional<std::vector<std::string>> nodeProblems;
  std::optional<std::vector<Node>> filteredNodes;
  std::optional<std::optional<SolutionAnalysis>> analysis;
  // Per node of the views' list: 0 not of the demand role, 1 not served, 2 served;
  // empty while the question does not apply.
  std::optional<std::vector<signed char>> served;
};

namespace logic {

// The problem's parameters without creating the member.
inline JsonObject parametersOf(const Problem& problem) {
  const Json* v = problem.data().find("parameters");
  return v && v->isObject() ? v->asObject() : JsonObject();
}

// A scenario's record list without creating it.
inline JsonArray recordsOf(const Scenario& scenario, std::string_view key) {
  const Json* v = scenario.data().find(key);
  return v && v->isArray() ? v->asArray() : JsonArray();
}

inline bool hasAny(const Node& node, const std::vector<std::string>& roles) {
  return std::any_of(roles.begin(), roles.end(), [&](const std::string& r) { return node.hasRole(r); });
}

inline bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// A value's text as ids and parameters are compared ("N1", 3 -> "3").
inline std::string textOf(const Json& v) { return v.isString() ? v.asString() : plainText(v); }

// A parameter that is an integer (2 or 2.0).
inline std::optional<std::int64_t> integerOf(const Json& v) {
  if (v.isInt()) return v.asInt();
  if (v.isReal() && v.asNumber() == static_cast<double>(static_cast<std::int64_t>(v.asNumber())))
    return static_cast<std::int64_t>(v.asNumber());
  return std::nullopt;
}

}  // namespace logic
}  // namespace app
