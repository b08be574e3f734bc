/*
 * Turns the record descriptors into JSON Schema documents and finds a descriptor by its name. The
 * list from describedTypes() feeds both schema(), which hands its entries to one SchemaBuilder,
 * and describedType(), which walks on from them into nested records; scenarioSchema() starts from
 * the Scenario record alone. No state is kept between calls.
 */
#include "carvantaCore/requests/schema.h"

#include <algorithm>

#include "carvantaCore/requests/items.h"
#include "carvantaCore/requests/results.h"
#include "carvantaCore/scenario/scenarioRecords.h"

namespace carvantaCore {

using base::Json;
using base::RecordType;
using base::ValueSpec;

namespace {

void collect(const RecordType& type, std::vector<const RecordType*>& out);

// Follows the places where a value can hold a record: the value itself, the members of a union,
// and, by recursion, its element, prefix and options.
void collect(const ValueSpec& spec, std::vector<const RecordType*>& out) {
  if (spec.record != nullptr) collect(*spec.record, out);
  if (spec.unionType != nullptr)
    for (const RecordType* m : spec.unionType->members()) collect(*m, out);
  if (spec.element) collect(*spec.element, out);
  for (const ValueSpec& p : spec.prefix) collect(p, out);
  for (const ValueSpec& o : spec.options) collect(o, out);
}

void collect(const RecordType& type, std::vector<const RecordType*>& out) {
  // Types are compared by address. A type is entered before its fields are walked, so one that
  // contains itself, directly or through others, ends here instead of recursing forever.
  if (std::find(out.begin(), out.end(), &type) != out.end()) return;
  out.push_back(&type);
  for (const base::FieldSpec& f : type.fields()) collect(f.value, out);
}

}  // namespace

std::vector<const RecordType*> describedTypes() {
  std::vector<const RecordType*> out;
  for (const auto& entry : PROBLEM_ITEMS()) out.push_back(entry.second);
  for (const auto& entry : GEO_ITEMS()) out.push_back(entry.second);
  out.push_back(&itemTypes().ResultItem);
  out.push_back(&resultTypes().ProblemAnswer);
  for (const RecordType* r : resultRecords()) out.push_back(r);
  out.push_back(&scenarioTypes().Scenario);
  return out;
}

Json schema() {
  base::SchemaBuilder builder;
  for (const RecordType* type : describedTypes()) builder.reference(*type);
  Json doc = Json::object();
  doc["$defs"] = builder.definitions();
  doc["title"] = "Carvanta";
  return doc;
}

Json scenarioSchema() {
  Json doc = Json::object();
  doc["$schema"] = "https://json-schema.org/draft/2020-12/schema";
  Json own = base::recordSchema(scenarioTypes().Scenario);
  // Appended after $schema, which therefore stays the first member; own is a local, so its values
  // can be moved out.
  for (auto it = own.begin(); it != own.end(); ++it) doc[it.key()] = std::move(it.value());
  return doc;
}

const RecordType* describedType(std::string_view name) {
  std::vector<const RecordType*> all;
  for (const RecordType* type : describedTypes()) collect(*type, all);
  for (const RecordType* type : all)
    if (type->name() == name) return type;
  return nullptr;
}

}  // namespace carvantaCore
