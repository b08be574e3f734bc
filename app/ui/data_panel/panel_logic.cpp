/*
 * Computes layout slots, unused names and reference counts from the values passed in; the
 * functions share no state and leave their arguments unchanged. The naming functions look
 * candidates up in a set of taken names and count up until one is free. Counting references goes
 * through the helpers at the top: one fetches a list of the scenario, one spreads an item into
 * itself and its variants, and one tests a single map for the id.
 */
#include "app/ui/data_panel/panel_logic.h"

#include <QRegularExpression>
#include <QString>

namespace app::panel {

namespace {

// The objects that hold a node's or an edge's values: the record and its overrides.
std::vector<JsonObject> valueHolders(const JsonObject& item) {
  // The item itself is a holder even without variants; a variant that isn't an object is skipped.
  std::vector<JsonObject> out{item};
  const Json* variants = item.find("variants");
  if (variants && variants->isObject())
    for (const auto& [id, own] : variants->asObject())
      if (own.isObject()) out.push_back(own.asObject());
  return out;
}

// Gives 1 or 0 so that callers can add it up. Only the key matters: an entry whose value is 0 or
// an empty object still counts.
int keysNamed(const JsonObject& holder, std::string_view member, std::string_view id) {
  const Json* map = holder.find(member);
  return map && map->isObject() && map->asObject().contains(id) ? 1 : 0;
}

// A missing key or a value that isn't an array gives an empty list, so callers can loop without a
// check.
JsonArray listOf(const Scenario& scenario, std::string_view key) {
  const Json* v = scenario.data().find(key);
  return v && v->isArray() ? v->asArray() : JsonArray();
}

}  // namespace

std::vector<std::optional<std::size_t>> pairedSlots(const std::vector<FieldKind>& kinds) {
  std::vector<std::optional<std::size_t>> out;
  int p = 1;  // the problem name holds the first cell
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // p counts the cells used so far, so an odd p means that the right cell is next. With two
    // nodes directly after the name, the spacer raises p from 1 to 2 and the nodes share the
    // second row.
    if (kinds[i] == FieldKind::node && i + 1 < kinds.size() && kinds[i + 1] == FieldKind::node && p % 2 == 1) {
      out.emplace_back(std::nullopt);
      ++p;
    }
    out.emplace_back(i);
    const bool wide =
        kinds[i] == FieldKind::boolean || kinds[i] == FieldKind::commodities || kinds[i] == FieldKind::modes;
    // A wide field takes a whole row. From an odd p it also passes over the free right cell (1 + 3
    // = 4), so p ends even either way; that passed cell gets no entry in the result.
    p += wide ? (p % 2 == 1 ? 3 : 2) : 1;
  }
  return out;
}

std::string nextRecordId(const JsonArray& records, std::string_view prefix) {
  std::set<std::string> taken;
  for (const Json& r : records)
    if (r.isObject()) {
      const Json id = r.asObject().get("id");
      // Ids that aren't strings are kept as text, so they can block a candidate too.
      taken.insert(id.isString() ? id.asString() : plainText(id));
    }
  // Numbers below this start are not tried: a lone "V2" starts at 2, which is taken, and gives
  // "V3", not "V1".
  auto n = records.size() + 1;
  while (taken.contains(std::string(prefix) + std::to_string(n))) ++n;
  return std::string(prefix) + std::to_string(n);
}

std::string variantDefaultName(const Strings& strings, const std::vector<JsonObject>& variants) {
  std::set<std::string> names;
  for (const JsonObject& v : variants) {
    const Json name = v.get("name");
    if (name.isString()) names.insert(name.asString());
  }
  auto n = static_cast<std::int64_t>(variants.size()) + 1;
  // The search relies on the translated text changing with n; otherwise a taken name would stay
  // taken for every k.
  const auto nameFor = [&](std::int64_t k) {
    JsonObject args;
    args.set("n", k);
    return strings.call("ui.variant.defaultName", args);
  };
  while (names.contains(nameFor(n))) ++n;
  return nameFor(n);
}

std::string proposedNetworkName(const std::string& problemName, const std::set<std::string>& taken) {
  std::string name = problemName;
  for (int k = 2; taken.contains(name); ++k) name = problemName + " " + std::to_string(k);
  return name;
}

bool isDefaultProblemName(const std::string& name, const std::string& moduleName) {
  // Escaping keeps characters such as the parentheses in a module name literal instead of forming
  // a group.
  const QRegularExpression rule(
      QStringLiteral("^%1( [0-9]+)?$").arg(QRegularExpression::escape(QString::fromStdString(moduleName))));
  return rule.match(QString::fromStdString(name)).hasMatch();
}

int recordReferences(const Scenario& scenario, std::string_view listKey, std::string_view id) {
  // A key without a branch below, such as "vehicles", leaves this at 0.
  int n = 0;
  if (listKey == "commodities") {
    for (const Json& node : listOf(scenario, "nodes")) {
      if (!node.isObject()) continue;
      // Holders and maps count separately: an id in a node's supplies and in one variant's demands
      // adds 2.
      for (const JsonObject& h : valueHolders(node.asObject()))
        for (const char* member : {"supplies", "demands", "capacityFactors"}) n += keysNamed(h, member, id);
    }
    for (const Network& net : scenario.networks())
      for (const Edge& e : net.edges())
        for (const JsonObject& h : valueHolders(e.data())) n += keysNamed(h, "commodities", id);
    for (const Json& p : listOf(scenario, "problems")) {
      if (!p.isObject()) continue;
      const Json* params = p.asObject().find("parameters");
      if (!params || !params->isObject()) continue;
      const Json list = params->asObject().get("commodities");
      if (!list.isArray()) continue;
      // An id listed twice in one problem counts twice.
      for (const Json& c : list.asArray())
        if (c.isString() && c.asString() == id) ++n;
    }
  } else if (listKey == "modes") {
    for (const Network& net : scenario.networks())
      for (const Edge& e : net.edges())
        for (const JsonObject& h : valueHolders(e.data())) n += keysNamed(h, "modes", id);
  }
  return n;
}

}  // namespace app::panel
