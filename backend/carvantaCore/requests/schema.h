#pragma once
// JSON Schema (draft 2020-12) of the requests and answers, built from the same
// descriptor tables that validate them.
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/record.h"

namespace carvantaCore {

// The record types that schema() describes, in this order: the problem items of
// PROBLEM_ITEMS, the geo items of GEO_ITEMS, ResultItem, ProblemAnswer, the
// distinct results records of RESULT_ITEMS and the scenario document (Scenario).
std::vector<const base::RecordType*> describedTypes();

// {"$defs": every described type and every record type used inside one, sorted
// by name, "title": "Carvanta"}; no "$schema" member. A new document per call.
base::Json schema();

// The standalone schema of the scenario format (.crva files): "$schema" with the
// draft 2020-12 meta-schema, then the members of the Scenario record's schema in
// key order ("$defs" with every record used inside a scenario). A new document per call.
base::Json scenarioSchema();

// A described type, or a record type used inside one, by its name; nullptr when none.
const base::RecordType* describedType(std::string_view name);

}  // namespace carvantaCore
