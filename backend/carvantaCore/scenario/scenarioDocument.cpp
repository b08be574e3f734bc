/*
 * Builds scenarios from JSON documents and derives from them variant scenarios and a data hash. A
 * variant is merged into a JSON dump of the validated record, not into the record itself, and the
 * merged tree then passes the same validation as a fresh document. The hash is taken of canonical
 * text with the defaults filled in, so the order in which a document writes its members does not
 * affect it.
 */
#include "carvantaCore/scenario/scenarioDocument.h"

#include <stdexcept>

#include "base/sha256.h"
#include "carvantaCore/requests/items.h"
#include "carvantaCore/scenario/scenarioRecords.h"

namespace carvantaCore {

using base::Json;

namespace {

// Takes the variant values out of one node or edge of a document tree and puts
// the entry of `variant` in their place: each named member is replaced whole, and
// a null restores the field's declared default.
void merge(Json& item, const base::RecordType& type, std::string_view variant) {
  auto found = item.find("variants");
  if (found == item.end()) return;
  Json values = std::move(*found);
  // Erased before the entry is looked up, so that a node or edge that the variant does not name
  // loses its variant values too.
  item.erase(found);
  if (!values.is_object()) return;
  auto entry = values.find(variant);
  if (entry == values.end() || !entry->is_object()) return;
  for (auto member = entry->begin(); member != entry->end(); ++member) {
    // A member that no field declares keeps its own name and is left to the validation in
    // withVariant.
    const base::FieldSpec* f = type.field(member.key());
    const std::string key = f != nullptr ? f->key() : member.key();
    if (!member->is_null())
      item[key] = std::move(member.value());
    else
      item[key] = f != nullptr && f->defaultValue ? *f->defaultValue : Json(nullptr);
  }
}

}  // namespace

base::Validated Scenario::validate(const Json& document) { return scenarioTypes().Scenario.validate(document); }

Scenario::Ptr Scenario::make(base::Record record) { return Ptr(new Scenario(std::move(record))); }

Scenario::Ptr Scenario::read(const Json& document) {
  return make(requireValid(validate(document), scenarioTypes().Scenario.name()));
}

const std::string& Scenario::id() const { return record_["id"].get_ref<const std::string&>(); }

std::vector<const base::Record*> Scenario::problems() const { return record_.records("problems"); }

Scenario::Ptr Scenario::withVariant(std::string_view variant) const {
  if (variant.empty()) return shared_from_this();
  const ScenarioTypes& types = scenarioTypes();
  // Only given fields are dumped, so that an absent field stays absent in the new scenario. That
  // is why networks may be missing below, while nodes is a required field.
  Json tree = record_.dump({.byAlias = true, .onlyGiven = true});
  for (Json& node : tree["nodes"]) merge(node, types.Node, variant);
  if (auto networks = tree.find("networks"); networks != tree.end()) {
    for (auto network = networks->begin(); network != networks->end(); ++network)
      for (Json& edge : network.value()["edges"]) merge(edge, types.Edge, variant);
  }
  base::Validated merged = validate(tree);
  if (!merged.ok())
    throw ScenarioException("variant " + std::string(variant) + ": " +
                            base::errorsText(types.Scenario.name(), merged.errors));
  return make(std::move(*merged.record));
}

std::string Scenario::dataText() const {
  return record_.canonicalText(
      {.byAlias = true, .onlyGiven = false, .exclude = {"schema_", "name", "description", "source", "problems"}});
}

std::string Scenario::dataHash() const { return "sha256:" + base::sha256Hex(dataText()); }

}  // namespace carvantaCore
