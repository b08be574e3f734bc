#pragma once
// What the table and workbook code reads of the application state: the chosen
// problem's module, parameters, roles and network, the shown node list, display
// names and the scenario's clock. Reads only; nothing here creates a member of
// the document.
#include <optional>
#include <string>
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
// The scenario's time unit ("min" when absent) as a clock.
Clock clock(AppState& state);
std::string timeUnit(AppState& state);
// True when the user's language writes one and a half with a comma.
bool decimalComma(const AppState& state);

}  // namespace app::reads
