/*
 * Works out from a module's specification what a generator can fill in: groups of nodes with their
 * numeric fields, the edge fields, and default counts and means. GeneratorPlan::of does this once,
 * and the other methods answer from the stored groups and the module. Means are keyed by group and
 * field, or by "edge" and field, and GeneratorSettings::mean looks them up under the same keys.
 */
#include "app/model/generator/generator_plan.h"

#include <algorithm>

namespace app {
namespace {

// A field qualifies if it is numeric or per commodity, visible, and has neither a derivation nor a
// default value of its own.
bool generatable(const FieldSpec& field, const JsonObject& visibility) {
  if (field.derived || !field.defaultValue.isNull()) return false;
  switch (field.kind) {
    case FieldKind::number:
    case FieldKind::integer:
    case FieldKind::unlimited:
    case FieldKind::commodities: return field.isVisible(visibility);
    default: return false;
  }
}

bool hasParameter(const ModuleSpec& module, std::string_view key) {
  return std::any_of(module.parameters.begin(), module.parameters.end(),
                     [&](const FieldSpec& f) { return f.key == key; });
}

}  // namespace

GeneratorPlan GeneratorPlan::of(const ModuleSpec& module) {
  GeneratorPlan plan;
  // Only the address is kept, so the specification must outlive the plan.
  plan.module_ = &module;
  plan.parameters_ = module.defaultParameters();
  // Capacity values that depend on the capacity switch are offered too.
  JsonObject visibility = Json(plan.parameters_).deepCopy().asObject();
  // The switch is set on a deep copy. It affects which fields are visible, while the roles below
  // still follow the module's default parameters.
  if (hasParameter(module, "isCapacitated")) visibility.set("isCapacitated", true);

  const std::vector<const RoleSpec*> roles = module.activeRoles(plan.parameters_);
  for (const RoleSpec* role : roles) {
    GeneratorGroup group{role->key, module.nodeRole(*role, plan.parameters_), {}};
    for (const FieldSpec& f : role->fields)
      if (generatable(f, visibility)) group.fields.push_back(f);
    plan.groups_.push_back(std::move(group));
  }
  // A module without active roles gets one plain group. One with roles that needs a network also
  // gets transit nodes, which carry no generated fields.
  if (roles.empty())
    plan.groups_.push_back({"nodes", std::nullopt, {}});
  else if (module.networkUse == NetworkUse::required)
    plan.groups_.push_back({"transit", "transit", {}});

  for (const FieldSpec& f : module.edgeFields)
    if (f.kind != FieldKind::modes && generatable(f, visibility)) plan.edgeFields_.push_back(f);
  return plan;
}

// Tells whether the module has the switch at all, not whether it is on.
bool GeneratorPlan::capacitated() const { return hasParameter(*module_, "isCapacitated"); }
bool GeneratorPlan::withCosts() const { return module_->withCosts && module_->group != ModuleGroup::routing; }
bool GeneratorPlan::withNetwork() const { return module_->networkUse == NetworkUse::required; }
bool GeneratorPlan::directed() const { return module_->group == ModuleGroup::network && module_->id != "shortestpath"; }

// Keys are gathered over all groups, because supply and demand usually sit in different ones, such
// as sources and destinations.
bool GeneratorPlan::canCover() const {
  std::set<std::string> keys;
  for (const GeneratorGroup& g : groups_)
    for (const FieldSpec& f : g.fields) keys.insert(f.key);
  auto has = [&](const char* key) { return keys.count(key) > 0; };
  return (has("supply") && has("demand")) || (has("supplies") && has("demands")) ||
         (capacitated() && has("capacity") && has("demand"));
}

// The size of "sources" depends on the role: 6 candidates, 4 pickups, otherwise 3. Groups not
// named here get 8.
int GeneratorPlan::defaultCount(const GeneratorGroup& group) const {
  if (group.key == "depots") return 1;
  if (group.key == "sources") {
    if (group.role == "candidate") return 6;
    if (group.role == "pickup") return 4;
    return 3;
  }
  if (group.key == "warehouses") return 4;
  if (group.key == "transit") return 4;
  if (group.key == "nodes") return module_->id == "shortestpath" ? 12 : 10;
  return 8;
}

// Fields without a default mean are entered too, with an empty value, so the map lists each field
// on offer.
std::map<std::string, std::optional<double>> GeneratorPlan::defaultMeans() const {
  std::map<std::string, std::optional<double>> out;
  for (const GeneratorGroup& g : groups_)
    for (const FieldSpec& f : g.fields) out[g.key + "." + f.key] = defaultMean(f);
  for (const FieldSpec& f : edgeFields_) out["edge." + f.key] = defaultMean(f);
  return out;
}

std::optional<double> GeneratorPlan::defaultMean(const FieldSpec& field) const {
  const std::string& key = field.key;
  const bool maxflow = module_->id == "maxflow";
  // The cast gives both branches a common type; nullopt and a bare 100 have none.
  if (key == "supply" || key == "supplies") return maxflow ? std::nullopt : std::optional<double>(100);
  if (key == "demand" || key == "demands") {
    if (maxflow) return std::nullopt;
    return module_->usesVehicles ? 20 : 30;
  }
  if (key == "amount") return 10;
  if (key == "fixedCost") return 10000;
  if (key == "capacity") {
    if (maxflow) return 100;
    if (module_->id == "multistagewlp") return 150;
    return std::nullopt;
  }
  return std::nullopt;
}

// An unknown key and a known key without a mean both give nullopt, so callers can't tell them
// apart.
std::optional<double> GeneratorSettings::mean(const std::string& key) const {
  auto it = means.find(key);
  if (it == means.end()) return std::nullopt;
  return it->second;
}

}  // namespace app
