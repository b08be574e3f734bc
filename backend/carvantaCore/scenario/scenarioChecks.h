#pragma once
// The rules of a scenario document that its field declarations cannot say:
//   noFacility     on the raw role list of a node, before the list is validated;
//   checkNode      on every node whose fields are all valid (its coordinates);
//   checkScenario  on the document once every field of it is valid: references
//                  point to existing records, node and variant ids are unique,
//                  variant values change only what a variant may change.
// Each returns its input unchanged or reports one finding; the document check
// runs its tests in a fixed order and stops at the first finding.
#include <optional>
#include <string>

#include "base/json.h"
#include "base/record.h"

namespace carvantaCore {

// The message of the retired role "facility" when the raw value is a list holding it.
std::optional<base::FieldError> noFacility(const base::Json& roles);

// The finding of the node check, none when the node passes.
std::optional<std::string> nodeFinding(const base::Record& node);
// The first finding of the document check, none when the document passes.
std::optional<std::string> scenarioFinding(const base::Record& scenario);

// The two as record checks: a finding becomes one error {type "value_error",
// msg "Value error, " + finding, ctx {"error": finding}} at the record's place.
// The input of a node's error is the node's dump; that of the document's error
// is null, not a dump of the whole document (gigabytes for a network of a
// million edges, and nobody reads it: scenario refusals are reported by their
// text).
void checkNode(const base::Record& node, base::ErrorList& errors);
void checkScenario(const base::Record& scenario, base::ErrorList& errors);

}  // namespace carvantaCore
