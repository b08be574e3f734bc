#pragma once
// What the table and workbook code reads of the application state: the chosen
// problem's module, parameters, roles and network, the shown node list, display
// names and the scenario's clock. Reads only; nothing here creates a member of
// the document.
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/model/clock.h"
#include "app/modules/module_spec.h"

namespace app::reads {

const ModuleSpec* spec(AppState& state);
// The chosen problem's parameters; an empty map without a problem.
JsonObject parameters(AppState& state);
// The module's roles for the parameters (each once), the seven roles without a module.
std::vector<std::string> problemRoles(AppState& state);
// problemRoles, plus "transit" for a module on a network that has roles.
std::vector<std::string> assignableRoles(AppState& state);
std::optional<Network> network(AppState& state);
// The nodes of the node list, in document order.
std::vector<Node> shownNodes(AppState& state);
// A node's name (else its id), a found location's title, else the id itself.
std::string nameOf(AppState& state, const std::string& id);
// nameOf for many ids at once: the scenario's node names looked up in a map.
class Names {
 public:
  explicit Names(AppState& state);
  std::string operator()(const std::string& id) const;

 private:
  AppState& state_;
  std::unordered_map<std::string, std::string> names_;
};

// The scenario's time unit ("min" when absent) as a clock.
Clock clock(AppState& state);
std::string timeUnit(AppState& state);
// True when the user's language writes one and a half with a comma.
bool decimalComma(const AppState& state);

}  // namespace app::reads

namespace app::reads {

// The parameters the shown solution was computed with (else the problem's).
JsonObject solutionParameters(AppState& state);
bool objectiveWeighted(AppState& state);
// (rate label, sum label) in the user's language.
std::pair<std::string, std::string> rateLabels(AppState& state);
// Found locations of a continuous problem: id -> position.
std::vector<std::pair<std::string, GeoPoint>> foundLocations(AppState& state);
// Locations of the results with an "open" entry: (id, open), in order.
std::vector<std::pair<std::string, bool>> openNodes(AppState& state);
// Tour names of the shown solution's routes.
std::vector<std::string> routeNames(AppState& state);
// Route legs (numbered, with passes over edges used more than once), else the
// assignments or edges of the results.
std::vector<JsonObject> connections(const std::optional<JsonObject>& results);
// "via B, C" for a leg through inner nodes, else empty.
std::string via(AppState& state, const JsonObject& record);
// The text of a node's first time window for the chosen problem, or empty.
std::string timeWindowText(AppState& state, const std::string& nodeId);

}  // namespace app::reads
