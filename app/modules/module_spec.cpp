/*
 * Evaluates the module records against a problem's parameters: which roles and fields apply, which
 * defaults hold and which values break a rule. Visibility comes first, since parameter validation
 * and the node and edge field lists pass over hidden fields. Node roles are resolved through
 * nodeRole(), so a problem's own role names take effect wherever roles are compared. The lists of
 * fields and roles hold pointers into the record, which must outlive them and keep its vectors
 * unchanged.
 */
#include "app/modules/module_spec.h"

#include <algorithm>
#include <cmath>

namespace app {

std::string_view groupName(ModuleGroup group) {
  switch (group) {
    case ModuleGroup::transport: return "transport";
    case ModuleGroup::location: return "location";
    case ModuleGroup::network: return "network";
    case ModuleGroup::routing: return "routing";
  }
  return "";
}

bool isOn(const JsonObject& parameters, std::string_view key) {
  const Json* v = parameters.find(key);
  // A strict test: the number 1 or the text "true" counts as off, as does an absent key.
  return v && v->isBool() && v->asBool();
}

std::string FieldSpec::label() const { return labelKey.value_or("field." + key); }

bool FieldSpec::isVisible(const JsonObject& parameters) const {
  // Both tests must pass: a switch that is off hides the field before its condition is asked.
  if (switchKey && !isOn(parameters, *switchKey)) return false;
  if (condition) return condition(parameters).value_or(true);
  return true;
}

namespace {
Message message(std::string key, const std::string& label) {
  Message m{std::move(key), JsonObject()};
  m.args.set("label", label);
  return m;
}
}  // namespace

std::optional<Message> FieldSpec::validate(const Json& value) const {
  // Null and empty text both mean blank, whatever the kind, so the checks below see only filled
  // values.
  if (value.isNull() || (value.isString() && value.asString().empty())) {
    if (required) return message("error.required", label());
    return std::nullopt;
  }
  switch (kind) {
    case FieldKind::number:
    case FieldKind::integer:
    case FieldKind::unlimited: {
      if (kind == FieldKind::unlimited && value.isString() && value.asString() == "M") return std::nullopt;
      if (!value.isNumber()) return message("error.number", label());
      double x = value.asNumber();
      if (kind == FieldKind::integer && x != std::trunc(x)) return message("error.integer", label());
      // The bound is inclusive: with min 1, the value 1 passes and 0.5 is refused.
      if (min && *min > x) {
        Message m = message("error.min", label());
        m.args.set("min", *min);
        return m;
      }
      return std::nullopt;
    }
    case FieldKind::boolean:
      if (value.isBool()) return std::nullopt;
      return message("error.boolean", label());
    case FieldKind::choice:
      if (value.isString() && std::find(choices.begin(), choices.end(), value.asString()) != choices.end())
        return std::nullopt;
      {
        Message m = message("error.choice", label());
        m.args.set("value", value);
        return m;
      }
    case FieldKind::text:
    case FieldKind::node:
      if (value.isString()) return std::nullopt;
      return message("error.text", label());
    case FieldKind::commodities:
    case FieldKind::modes:
      if (value.isObject()) return std::nullopt;
      return message("error.text", label());
    // Either end may be null for an open side, so order is checked only when both are numbers. [8,
    // 8] and [null, 5] pass, while [9, 8] gives error.timeWindow.
    case FieldKind::timeWindow: {
      if (!value.isArray() || value.asArray().size() != 2) return message("error.number", label());
      JsonArray tw = value.asArray();
      for (const Json& end : tw)
        if (!end.isNull() && !end.isNumber()) return message("error.number", label());
      if (tw[0].isNumber() && tw[1].isNumber() && tw[0].asNumber() > tw[1].asNumber())
        return message("error.timeWindow", label());
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool ResultColumn::isSameAs(const Json& value, const Json& other) const {
  if (!sameAs || !value.isNumber() || !other.isNumber()) return false;
  double o = other.asNumber();
  // The tolerance is relative for large figures and absolute for small ones: 0.001 beside 1000,
  // but 0.000001 beside 0.2.
  return std::fabs(value.asNumber() - o) <= 0.000001 * std::max(1.0, std::fabs(o));
}

const FieldSpec* RoleSpec::mainField() const {
  if (mainKey) {
    for (const FieldSpec& f : fields)
      if (f.key == *mainKey) return &f;
    // A mainKey that matches no field yields none; the search for a required field runs only when
    // no mainKey is set.
    return nullptr;
  }
  for (const FieldSpec& f : fields)
    if (f.required) return &f;
  return nullptr;
}

std::string ModuleSpec::nodeRole(const RoleSpec& role, const JsonObject& parameters) const {
  const Json* roles = parameters.find("roles");
  if (roles && roles->isObject()) {
    // With roles {"sources": "plant"}, the sources list is filled by nodes of role plant; a value
    // that is not text is ignored.
    const Json* named = roles->asObject().find(role.key);
    if (named && named->isString()) return named->asString();
  }
  return role.role;
}

std::vector<const RoleSpec*> ModuleSpec::activeRoles(const JsonObject& parameters) const {
  std::vector<const RoleSpec*> out;
  for (const RoleSpec& r : roles)
    if (!r.condition || r.condition(parameters).value_or(true)) out.push_back(&r);
  return out;
}

std::vector<std::string> ModuleSpec::problemRoles(const JsonObject& parameters) const {
  std::vector<std::string> out;
  for (const RoleSpec* r : activeRoles(parameters)) {
    std::string role = nodeRole(*r, parameters);
    // Two lists may be mapped to the same node role; it is kept once, at its first position.
    if (std::find(out.begin(), out.end(), role) == out.end()) out.push_back(role);
  }
  return out;
}

JsonObject ModuleSpec::defaultParameters() const {
  JsonObject out;
  // Visibility is not consulted, so hidden fields contribute defaults too. The deep copy keeps
  // later edits of the result away from the shared record.
  for (const FieldSpec& f : parameters)
    if (!f.defaultValue.isNull()) out.set(f.key, f.defaultValue.deepCopy());
  return out;
}

namespace {
std::vector<const FieldSpec*> visible(const std::vector<FieldSpec>& fields, const JsonObject& parameters) {
  std::vector<const FieldSpec*> out;
  for (const FieldSpec& f : fields)
    if (f.isVisible(parameters)) out.push_back(&f);
  return out;
}
}  // namespace

std::vector<const FieldSpec*> ModuleSpec::visibleParameters(const JsonObject& parameters) const {
  return visible(this->parameters, parameters);
}

std::vector<const FieldSpec*> ModuleSpec::visibleEdgeFields(const JsonObject& parameters) const {
  return visible(edgeFields, parameters);
}

std::vector<Message> ModuleSpec::validateParameters(const JsonObject& parameters) const {
  std::vector<Message> out;
  for (const FieldSpec* f : visibleParameters(parameters)) {
    const Json* given = parameters.find(f->key);
    // Only an absent key takes the default. An explicit null is validated as blank, so it gives
    // error.required on a required field even if that field has a default.
    if (auto m = f->validate(given ? *given : f->defaultValue)) out.push_back(std::move(*m));
  }
  return out;
}

// One excepted role is enough to refuse the field, even if the node also has roles that are not
// excepted. exceptRoles holds list keys such as "depots", so each is translated to the node role
// now filling that list before comparing.
bool ModuleSpec::isForRoles(const FieldSpec& field, const std::vector<std::string>& nodeRoles,
                            const JsonObject& parameters) const {
  for (const RoleSpec* r : activeRoles(parameters)) {
    bool excepted = std::find(field.exceptRoles.begin(), field.exceptRoles.end(), r->key) != field.exceptRoles.end();
    std::string role = nodeRole(*r, parameters);
    if (excepted && std::find(nodeRoles.begin(), nodeRoles.end(), role) != nodeRoles.end()) return false;
  }
  return true;
}

std::vector<const FieldSpec*> ModuleSpec::nodeFieldsFor(const std::vector<std::string>& nodeRoles,
                                                        const JsonObject& parameters,
                                                        const JsonObject& nodeData) const {
  std::vector<const FieldSpec*> out;
  // Keys stay unique because roles can share a field key; the earlier role's version wins, and
  // role fields come before extra ones.
  auto add = [&](const FieldSpec& f) {
    for (const FieldSpec* seen : out)
      if (seen->key == f.key) return;
    out.push_back(&f);
  };
  for (const RoleSpec* r : activeRoles(parameters)) {
    std::string role = nodeRole(*r, parameters);
    if (std::find(nodeRoles.begin(), nodeRoles.end(), role) == nodeRoles.end()) continue;
    for (const FieldSpec& f : r->fields)
      if (f.isVisible(parameters)) add(f);
  }
  for (const FieldSpec& f : extraNodeFields) {
    if (!f.isVisible(parameters)) continue;
    const Json* own = nodeData.find(f.key);
    // A value already stored on the node keeps the field shown even where its roles are excepted,
    // so that value remains reachable.
    if (isForRoles(f, nodeRoles, parameters) || (own && !own->isNull())) add(f);
  }
  return out;
}

bool isDemandWeighted(const ModuleSpec& spec, const JsonObject& parameters) {
  const Json* given = parameters.find("isDemandWeighted");
  // An explicit null falls through to the module's default, just as an absent key does; for
  // contpmedian that gives true.
  if (given && !given->isNull()) return given->asBool();
  for (const FieldSpec& f : spec.parameters)
    if (f.key == "isDemandWeighted" && !f.defaultValue.isNull()) return f.defaultValue.asBool();
  return false;
}

}  // namespace app
