#pragma once
// The rules of the data panel that need no window: where node fields pair up in
// the parameters grid, the ids of new records, the names proposed for variants
// and networks, the problem names that count as default names and the places
// that refer to a record.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/json_value.h"
#include "app/i18n/strings.h"
#include "app/model/scenario.h"
#include "app/modules/module_spec.h"

namespace app::panel {

// The cells of the two-column parameters grid after the problem name: the index
// of each field in order, with none for an empty spacer that moves a node field
// into the left column so that it shares a row with the node field after it.
std::vector<std::optional<std::size_t>> pairedSlots(const std::vector<FieldKind>& kinds);

// The id of a new record: the prefix and the first free number from the count of
// records plus one ("G1", "G3" give "G4").
std::string nextRecordId(const JsonArray& records, std::string_view prefix);

// The default name of a new variant: "ui.variant.defaultName" with the first n
// from the count of variants plus one that no variant is named by.
std::string variantDefaultName(const Strings& strings, const std::vector<JsonObject>& variants);

// The name proposed for a new network: the problem's name, else that name, a
// blank and the first free k from 2 ("North 3" beside North and North 2).
std::string proposedNetworkName(const std::string& problemName, const std::set<std::string>& taken);

// True for the translated module name itself, or it, one blank and digits.
bool isDefaultProblemName(const std::string& name, const std::string& moduleName);

// The number of values in nodes, edges and problems that name the record `id`
// of the list "commodities", "vehicles" or "modes".
int recordReferences(const Scenario& scenario, std::string_view listKey, std::string_view id);

}  // namespace app::panel
