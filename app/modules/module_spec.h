#pragma once
// The problem-module records: each of the eighteen problem kinds described once,
// as data (its node roles and their values, parameters, edge values, record lists
// and solution figures). Forms, checks, node tables, the generator, the table
// import and the solution views read these records instead of code per kind.
//
// Every text a record names is a translation key: "module.<id>", "field.<key>"
// (its help text the label key and ".help"), "choice.<key>.<value>",
// "result.<key>", "hint.*", "error.*".
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/json_value.h"
#include "app/base/message.h"

namespace app {

enum class FieldKind { number, integer, unlimited, boolean, choice, text, node, timeWindow, commodities, modes };
enum class ModuleGroup { transport, location, network, routing };
enum class NetworkUse { none, optional, required };

std::string_view groupName(ModuleGroup group);  // "transport", ...

// A visibility condition over a problem's parameters: true, false or no answer
// (which counts as visible).
using Condition = std::function<std::optional<bool>(const JsonObject& parameters)>;

// True exactly when parameters.<key> is the value true.
bool isOn(const JsonObject& parameters, std::string_view key);

struct FieldSpec {
  std::string key{};
  FieldKind kind = FieldKind::number;
  std::optional<std::string> labelKey{};  // none: "field." + key
  std::optional<std::string> unit{};      // a unit token ("@time", "€", ...)
  std::optional<std::string> hint{};
  std::optional<double> placeholder{};  // the value of an empty input, never written
  Json defaultValue{};                  // null: none
  std::vector<std::string> choices{};
  bool required = false;
  std::optional<double> min{};
  Condition condition{};
  std::optional<std::string> switchKey{};  // a parameter that must be exactly true
  std::optional<std::string> targetRole{};
  bool derived = false;
  std::vector<std::string> exceptRoles{};  // role list keys whose nodes lack this extra field

  std::string label() const;
  std::string help() const { return label() + ".help"; }
  bool isVisible(const JsonObject& parameters) const;
  // The first rule the value breaks, or none.
  std::optional<Message> validate(const Json& value) const;
};

struct RoleSpec {
  std::string key{};   // the list key: "sources", "destinations", "depots", "warehouses"
  std::string role{};  // the node role that fills the list by default
  std::vector<FieldSpec> fields{};
  Condition condition{};  // the role takes part unless this yields false
  std::optional<std::string> mainKey{};

  // The field of mainKey, else the first required field, else none.
  const FieldSpec* mainField() const;
};

struct ResultColumn {
  std::string key{};  // "objVal" reads results.objVal, others results.summary.<key>
  std::optional<std::string> unit{};
  std::optional<std::string> labelKey{};  // none: "result." + key
  std::optional<std::string> weightedLabelKey{};
  std::optional<std::string> sameAs{};

  std::string label() const { return labelKey.value_or("result." + key); }
  // True when this figure is left out beside its sameAs column: both values are
  // numbers that differ by at most 0.000001 times the larger of 1 and |other|.
  bool isSameAs(const Json& value, const Json& other) const;
};

struct ModuleSpec {
  std::string id{};
  ModuleGroup group = ModuleGroup::transport;
  std::vector<RoleSpec> roles{};
  std::vector<FieldSpec> parameters{};
  NetworkUse networkUse = NetworkUse::none;
  std::vector<FieldSpec> edgeFields{};
  bool withCosts = true;
  std::vector<ResultColumn> results{};
  std::vector<FieldSpec> extraNodeFields{};
  bool usesCommodities = false;
  bool usesModes = false;
  bool usesAllNodes = false;
  bool edgeDirection = false;
  bool usesVehicles = false;
  std::vector<FieldSpec> networkParameters{};
  std::function<std::string(const JsonObject& parameters)> objective{};

  std::string label() const { return "module." + id; }
  // The node role that fills a role's list: parameters.roles.<key> when a text.
  std::string nodeRole(const RoleSpec& role, const JsonObject& parameters) const;
  std::vector<const RoleSpec*> activeRoles(const JsonObject& parameters) const;
  std::vector<std::string> problemRoles(const JsonObject& parameters) const;  // each once
  JsonObject defaultParameters() const;
  std::vector<const FieldSpec*> visibleParameters(const JsonObject& parameters) const;
  std::vector<const FieldSpec*> visibleEdgeFields(const JsonObject& parameters) const;
  // Every message of the visible parameters; an absent one counts as its default.
  std::vector<Message> validateParameters(const JsonObject& parameters) const;
  bool isForRoles(const FieldSpec& field, const std::vector<std::string>& nodeRoles,
                  const JsonObject& parameters) const;
  // The fields a node with these roles shows (keys unique, the first wins).
  std::vector<const FieldSpec*> nodeFieldsFor(const std::vector<std::string>& nodeRoles, const JsonObject& parameters,
                                              const JsonObject& nodeData) const;
};

// parameters.isDemandWeighted when set, else the default of the kind's field of
// that key, else false. A value that is neither a truth value nor null throws
// JsonTypeError.
bool isDemandWeighted(const ModuleSpec& spec, const JsonObject& parameters);

}  // namespace app
