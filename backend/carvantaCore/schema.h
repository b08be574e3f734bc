#pragma once
// JSON Schema (draft 2020-12) of the requests and answers, built from the same
// descriptor tables that validate them.
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/record.h"

namespace carvantaCore {

// The record types that schema() describes, in this order: the problem items of
// PROBLEM_ITEMS, the geo items of GEO_ITEMS, ResultItem, ProblemAnswer and the
// distinct results records of RESULT_ITEMS.
std::vector<const base::RecordType*> describedTypes();

// {"$defs": every described type and every record type used inside one, sorted
// by name, "title": "Carvanta"}; no "$schema" member. A new document per call.
base::Json schema();

// A described type, or a record type used inside one, by its name; nullptr when none.
const base::RecordType* describedType(std::string_view name);

}  // namespace carvantaCore
