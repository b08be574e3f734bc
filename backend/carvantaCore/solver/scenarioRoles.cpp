// Shared routines of the scenario solver: the nodes of a role, required node
// quantities, node look-up, solver options, cost factors and warnings.
#include <algorithm>

#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {

using base::Json;

namespace {

// A failure message names at most this many nodes and gives the rest as a number.
constexpr std::size_t kListedLabels = 5;

bool isNumber(const Json& v) { return v.is_number(); }  // truth values are no numbers

std::string textForm(const Json& v) { return v.is_string() ? v.get<std::string>() : base::textOf(v); }

}  // namespace

std::string nodeLabel(const base::Record& node);  // routingValues.h

// Only null and the exact text "M" count; 0 is a real limit and "m" is not recognised.
bool unlimited(const Json& v) { return v.is_null() || v == "M"; }
// The same two values turn into 0 as a quantity but into "M" as a capacity in flowCapacity.
Json flowQuantity(const Json& v) { return unlimited(v) ? Json(0) : v; }
Json flowCapacity(const Json& capacity) { return unlimited(capacity) ? Json("M") : capacity; }

// A load of 5 on a capacity of 20 gives 0.25. Without a positive numeric capacity there is no
// ratio, so the object stays empty and nothing is divided by 0.
Json utilization(const Json& load, const Json& capacity) {
  if (unlimited(capacity) || !isNumber(capacity) || capacity.get<double>() <= 0) return Json::object();
  return Json{{"capacity", capacity}, {"utilization", load.get<double>() / capacity.get<double>()}};
}

// The parameter roles may map a slot such as "sources" to another role; a missing or null entry
// leaves defaultRole. The result keeps the order of nodes.
ScenarioSolver::NodeList ScenarioSolver::role_(const std::string& role, const std::string& defaultRole) const {
  std::string resolved = defaultRole;
  if (auto roles = par.find("roles"); roles != par.end() && roles->is_object()) {
    if (auto entry = roles->find(role); entry != roles->end() && !entry->is_null()) resolved = textForm(*entry);
  }
  NodeList result;
  for (const Node* node : nodes) {
    const Json& roles = (*node)["roles"];
    if (std::find(roles.begin(), roles.end(), Json(resolved)) != roles.end()) result.push_back(node);
  }
  // Callers can count on at least one node. The message names the resolved role, not the slot.
  if (result.empty()) throw ScenarioException(failurePrefix() + "no active nodes with role " + resolved);
  return result;
}

// Null and "M" count as missing, 0 does not. attr is the field that is read, what is only the word
// for the message.
void ScenarioSolver::required_(const NodeList& list, const std::string& attr, const std::string& what) const {
  std::vector<std::string> missing;
  for (const Node* node : list)
    if (!isNumber((*node)[attr])) missing.push_back(nodeLabel(*node));
  if (missing.empty()) return;
  std::string text;
  for (std::size_t i = 0; i < missing.size() && i < kListedLabels; ++i) text += (i ? ", " : "") + missing[i];
  // Seven missing nodes give five labels and "and 2 more".
  if (missing.size() > kListedLabels) text += " and " + std::to_string(missing.size() - kListedLabels) + " more";
  throw ScenarioException(failurePrefix() + what + " missing at " + text);
}

// name serves the message only; the node's roles are not checked against it. The reference points
// to the solver's node, not to a copy.
const ScenarioSolver::Node& ScenarioSolver::node_(const Json& id, const std::string& name) const {
  if (id.is_string())
    if (const Node* node = nodes.find(id.get_ref<const std::string&>())) return *node;
  throw ScenarioException(failurePrefix() + "unknown or inactive " + name + " " + textForm(id));
}

// Both keys are present even when unset, then with null.
Json ScenarioSolver::common_() const {
  return Json{{"maxSolvingTime", par.value("maxSolvingTime", Json(nullptr))},
              {"mipGap", par.value("mipGap", Json(nullptr))}};
}

// Scales each column by the factor of its node: 5 in a column with factor 2 becomes 10.0. Times
// are returned as they are.
Json ScenarioSolver::costFactors_(const Json& matrix, const NodeList& cols, const std::string& kind) const {
  if (kind == "times") return matrix;
  // With all factors 1 the matrix goes back untouched, so whole numbers are not turned into reals.
  if (std::all_of(cols.begin(), cols.end(), [](const Node* n) { return (*n)["costFactor"] == 1; })) return matrix;
  Json out = Json::array();
  for (const Json& row : matrix) {
    Json scaled = Json::array();
    for (std::size_t j = 0; j < row.size(); ++j) {
      const Json& v = row[j];
      if (isNumber(v) && j < cols.size())
        scaled.push_back(v.get<double>() * (*cols[j])["costFactor"].get<double>());
      else
        scaled.push_back(v);  // "M" stays
    }
    out.push_back(std::move(scaled));
  }
  return out;
}

// Adds one entry to each list, so warnings[i] and warningCodes[i] belong together.
void ScenarioSolver::warn_(const std::string& code, const std::string& text, const Json& values) {
  warnings.push_back(text);
  Json warning = Json{{"code", code}};
  if (values.is_object())
    for (const auto& [name, value] : values.items()) warning[name] = value;
  warningCodes.push_back(std::move(warning));
}

void ScenarioSolver::warnIgnored_(const NodeList& list, const std::vector<std::string>& attributes) {
  const std::string type = (*problem)["type"].get<std::string>();
  for (const std::string& attribute : attributes) {
    const Json& unused = DEFAULTS().at(attribute);
    // A value equal to the default cannot be told from one never given and causes no warning.
    const bool used = std::any_of(list.begin(), list.end(), [&](const Node* n) { return (*n)[attribute] != unused; });
    if (used)
      warn_("ignored", attribute + " is not supported by " + type + " and is ignored",
            Json{{"attribute", attribute}, {"type", type}});
  }
}

}  // namespace carvantaCore
