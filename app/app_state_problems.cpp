// Adding, choosing, copying and deleting problems and data variants, and taking
// the results of a location problem back into the scenario.
#include "app/app_state_logic.h"
#include "app/modules/modules.h"
#include "base/text.h"

namespace app {

using namespace logic;

// The steps of choosing a problem, without the notification.
void AppState::applyProblemChoice(const std::string& name) {
  // Set before the steps below, because problemRoles() and keepSelectionVisible() must answer for
  // the new problem and not for the one being left.
  problemName = name;
  dropViews();
  // The status message is cleared only while the checks are shown; otherwise it outlives the
  // change of problem.
  if (checksShown) {
    checksShown = false;
    statusMessage.reset();
    lastStatus.reset();
  }
  highlightedFlow.reset();
  highlightedRoute.reset();
  highlightedNode.reset();
  solutionPart.reset();
  selectedEdge.reset();
  drawingEdge = false;
  // A missing filter, the empty filter and "@transit" hold for any problem. A role filter survives
  // only if the new problem has that role too.
  if (nodeFilter && !nodeFilter->empty() && *nodeFilter != "@transit" && !contains(problemRoles(), *nodeFilter))
    nodeFilter.reset();
  // Comes last, since it may replace the filter just settled so that the selected node still
  // passes it.
  keepSelectionVisible();
}

// An unknown kind is ignored without starting an edit.
void AppState::newProblem(const std::string& kind) {
  const ModuleSpec* m = moduleFor(kind);
  if (!m) return;
  edit([&](Scenario& s) {
    const Problem p = s.addProblem(kind, strings_.call(m->label()), m->defaultParameters());
    // The name is read back from the added problem, not taken from the label that was asked for.
    problemName = p.name();
    tab = DataTab::parameters;
  });
}

void AppState::chooseProblem(const std::string& name) {
  applyProblemChoice(name);
  notify();
}

void AppState::duplicateProblem(const std::string& name) {
  if (!scenario_.problem(name)) return;
  JsonObject args;
  args.set("name", name);
  const std::string wished = strings_.call("ui.problem.copyName", args);
  edit([&](Scenario& s) {
    // `wished` is only a request: the choice below uses the name that the copy carries.
    const Problem copy = s.duplicateProblem(name, wished);
    tab = DataTab::parameters;
    // Chooses through the steps without a notification, as this runs inside the edit.
    applyProblemChoice(copy.name());
  });
}

void AppState::deleteProblem(const std::string& name) {
  std::vector<std::string> names;
  for (const Problem& p : scenario_.problems()) names.push_back(p.name());
  const auto at = std::find(names.begin(), names.end(), name);
  // The last remaining problem is never deleted. With at least two names, one neighbour exists for
  // the choice below.
  if (names.size() <= 1 || at == names.end()) return;
  const bool current = problemName == name;
  // The following problem takes over, or the preceding one at the end of the list: of A, B, C,
  // deleting B leads to C and deleting C leads to B.
  const std::string next = at + 1 != names.end() ? *(at + 1) : *(at - 1);
  edit([&](Scenario& s) {
    s.removeProblem(name);
    // The stored solution is keyed by problem name, so it goes with the problem.
    solutions.erase(name);
    if (current) applyProblemChoice(next);
  });
}

void AppState::newVariant(const std::string& name) {
  edit([&](Scenario& s) {
    auto p = problem();
    if (!p) return;
    // The current problem's variant is handed over with the trimmed name, and the problem then
    // switches to the new id.
    const std::string id = s.addVariant(base::trimmed(name), p->variant());
    p->setVariant(id);
  });
}

void AppState::renameVariant(const std::string& id, const std::string& name) {
  edit([&](Scenario& s) {
    // Ids are compared as text, so a numeric id 3 in the document matches "3".
    for (JsonObject v : s.variants())
      if (textOf(v.get("id")) == id) v.set("name", base::trimmed(name));
  });
}

void AppState::chooseVariant(const std::optional<std::string>& id) {
  edit([&](Scenario&) {
    if (auto p = problem()) p->setVariant(id);
  });
}

void AppState::deleteVariant(const std::string& id) {
  edit([&](Scenario& s) { s.removeVariant(id); });
}

// Returns how many open entries were matched to a node, new or existing. Without a solution, or
// with results of another shape, `entries` is empty and the count is 0.
int AppState::openLocationsToSuppliers() {
  const SolutionState* s = shown();
  const Json results = s ? s->solution.get("results") : Json();
  const Json nodesEntry = results.isObject() ? results.asObject().get("nodes") : Json();
  const JsonObject entries = nodesEntry.isObject() ? nodesEntry.asObject() : JsonObject();
  // Names and positions first: the edit adds nodes.
  std::map<std::string, std::pair<GeoPoint, std::string>> found;
  for (const auto& [id, position] : foundLocations()) found.emplace(id, std::pair{position, nameOf(id)});
  int changed = 0;
  // An entry counts as open when its "open" is missing, null or the number 1; an entry that is no
  // object counts as open too. Any other value, such as 0 or true, closes it.
  const auto isOpen = [](const Json& entry) {
    const Json open = entry.isObject() ? entry.asObject().get("open") : Json();
    return open.isNull() || (open.isNumber() && open.asNumber() == 1);
  };
  edit([&](Scenario& sc) {
    // The open found locations become nodes in the order of the entries, with
    // their ids gathered once.
    std::vector<GeoPoint> positions;
    // Must pick the same entries, in the same order, as the main loop below, which takes the added
    // nodes by position. With A found and open, B found but closed and D found and open, the
    // positions are A, D, and the loop gives added[0] to A and added[1] to D.
    for (const auto& [id, entry] : entries)
      if (auto f = found.find(id); f != found.end() && isOpen(entry)) positions.push_back(f->second.first);
    const std::vector<Node> added = sc.addNodes(positions, {"supplier"});
    std::unordered_set<std::string> ahead;  // added for entries not reached yet: no node for the entries before
    for (const Node& n : added) ahead.insert(n.id());
    std::unordered_map<std::string, Node> byId;  // the first node of each id, as Scenario::node finds it
    for (const Node& n : sc.nodes()) byId.try_emplace(n.id(), n);
    const auto nodeOf = [&](const std::string& id) -> std::optional<Node> {
      const auto it = ahead.contains(id) ? byId.end() : byId.find(id);
      return it == byId.end() ? std::nullopt : std::optional<Node>(it->second);
    };
    std::size_t next = 0;
    for (const auto& [id, entry] : entries) {
      const JsonObject m = entry.isObject() ? entry.asObject() : JsonObject();
      if (!isOpen(entry)) continue;
      const Json load = m.get("load");
      std::optional<Node> target;
      if (auto f = found.find(id); f != found.end()) {
        // Advances only for found, open entries, in step with `positions`. From here on the node
        // is no longer ahead, so later entries may refer to it by id.
        target = added[next++];
        ahead.erase(target->id());
        JsonObject(target->data()).set("name", f->second.second);
      } else if (auto n = nodeOf(id)) {
        // The supplier role is appended, so a node keeps the roles it already has.
        std::vector<std::string> roles = n->roles();
        if (!contains(roles, "supplier")) {
          roles.push_back("supplier");
          n->setRoles(roles);
        }
        target = n;
      } else {
        continue;
      }
      // A supply that is already set is kept; the load only fills a gap.
      if ((*target)["supply"].isNull() && load.isNumber()) target->set("supply", load);
      ++changed;
    }
  });
  return changed;
}

// Takes over every found location, open or not, as a candidate. Names are collected before the
// edit, and node i receives the name of found entry i.
void AppState::adoptFoundLocations() {
  std::vector<std::tuple<std::string, GeoPoint, std::string>> found;
  for (const auto& [id, position] : foundLocations()) found.emplace_back(id, position, nameOf(id));
  edit([&](Scenario& s) {
    std::vector<GeoPoint> positions;
    for (const auto& [id, position, name] : found) positions.push_back(position);
    const std::vector<Node> added = s.addNodes(positions, {"candidate"});
    for (std::size_t i = 0; i < added.size(); ++i) JsonObject(added[i].data()).set("name", std::get<2>(found[i]));
  });
}

}  // namespace app
