/*
 * Declares the record types that a scenario document is validated against, with the allowed
 * values, defaults, document names and checks of their fields. The types are built together in one
 * ScenarioTypes object on the first call of scenarioTypes(), small records first, since larger
 * ones embed them or take them as a base, up to Scenario at the end. Two further sets name the
 * node and edge fields open to data variants. The node set is computed from the finished Node
 * type, while the edge set is a fixed list.
 */
#include "carvantaCore/scenario/scenarioRecords.h"

#include <stdexcept>
#include <vector>

#include "carvantaCore/requests/items.h"
#include "carvantaCore/scenario/scenarioChecks.h"

namespace carvantaCore {

using base::field;
using base::Json;
using base::RecordType;
using base::requiredField;
using base::ValueSpec;

namespace {

using Extra = RecordType::Extra;

// Accepts exactly the words of a fixed array, whose length is deduced. PROBLEM_TYPES and
// NODE_ROLES pass through here, so a word added to either array is accepted in documents without a
// change in this code.
template <std::size_t N>
ValueSpec choice(const std::array<std::string_view, N>& words) {
  std::vector<Json> values;
  // Each word is copied into a string of its own, so the rule does not depend on the storage
  // behind the view.
  for (std::string_view w : words) values.emplace_back(std::string(w));
  return base::text().choices(std::move(values));
}

// For optional texts, whose default is null: a document may leave the field out or write null.
ValueSpec textOrNull() { return base::text().orNull(); }
// Used where null has a meaning apart from 0. Fields declared with plain base::real(), such as
// serviceTime, have a number as default and refuse null.
ValueSpec realOrNull() { return base::real().orNull(); }

// A quantity or bound that may be unlimited: a number, "M" (unlimited) or null (not given).
ValueSpec unlimited() { return base::anyOf({base::real(), base::text().choices({"M"})}, "a number or 'M'").orNull(); }

// Values per commodity, mode or variant: mappings keyed by their ids.
ValueSpec perCommodity() { return base::mapOf(base::real()).orNull(); }
// Variant id -> field name -> value; the values are validated when a variant is merged.
ValueSpec variantValues() { return base::mapOf(base::mapOf(base::anyValue())).orNull(); }

// Options for the common case of one base and no check of the whole record. Node and Scenario have
// such a check and therefore spell their options out. The base is handed on by address, so it must
// be a type that is already built and stays in place.
RecordType::Options record(const char* name, std::vector<base::FieldSpec> fields, const RecordType* base) {
  return {.name = name, .bases = {base}, .fields = std::move(fields)};
}

// The record that a document without the field gets: every field at its default.
Json defaultsOf(const RecordType& type) {
  // An empty object gives no field a value, so validation fills in each default. For Units the
  // result is distance km and time h.
  base::Validated v = type.validate(Json::object());
  // Guards against a mistake in the declarations, not in a document. Problem, for instance, could
  // not be used here, since name and type are required. The exception would leave the constructor
  // of ScenarioTypes and so the first call of scenarioTypes().
  if (!v.ok()) throw std::logic_error("record type " + type.name() + " has required fields");
  return v.record->dump();
}

}  // namespace

// Members are initialised in the order in which the class declares them, not in the order of this
// list, so the class must declare a type before those that use it: Mode before ModeDefinition and
// Edge, Edge before Network, Network before Scenario. The number type of a default matters,
// because defaults go into the hash text as they stand: minFlow of an edge has the integer 0 and
// is written as 0, costFactor has 1.0 and is written as 1.0. Changing 0 to 0.0 would change the
// data hash of documents that leave the field out.
ScenarioTypes::ScenarioTypes()
    : Item({.name = "Item", .extra = Extra::Forbid}),
      Units(record("Units",
                   {
                       field("distance", base::text().choices({"m", "km"}), "km"),
                       field("time", base::text().choices({"s", "min", "h"}), "h"),
                   },
                   &Item)),
      MatrixSettings({.name = "MatrixSettings", .bases = {&itemTypes().MatrixOptions, &itemTypes().CostOptions}}),
      Problem(record("Problem",
                     {
                         requiredField("name", base::text()),
                         requiredField("type", choice(PROBLEM_TYPES)),
                         field("parameters", base::mapOf(base::anyValue()), Json::object()),
                         field("network", textOrNull(), nullptr),
                         field("networkMode", base::text().choices({"edges", "shortestPaths"}).orNull(), nullptr),
                         field("variant", textOrNull(), nullptr),
                         field("matrix", base::recordOf(MatrixSettings).orNull(), nullptr),
                     },
                     &Item)),
      AddressDetails(record("AddressDetails",
                            {
                                field("street", textOrNull(), nullptr),
                                field("postcode", textOrNull(), nullptr),
                                field("city", textOrNull(), nullptr),
                                field("country", textOrNull(), nullptr),
                            },
                            &Item)),
      Node({.name = "Node",
            .bases = {&Item},
            .fields =
                {
                    requiredField("id", base::text()),
                    field("name", textOrNull(), nullptr),
                    requiredField("coordinates", base::listOf(base::real())),
                    field("address", textOrNull(), nullptr),
                    field("addressDetails", base::recordOf(AddressDetails).orNull(), nullptr),
                    field("roles", base::listOf(choice(NODE_ROLES)), Json::array()).withCheck(noFacility),
                    field("active", base::boolean(), true),
                    field("supply", unlimited(), nullptr),
                    field("minSupply", unlimited(), nullptr),
                    field("maxSupply", unlimited(), nullptr),
                    field("demand", unlimited(), nullptr),
                    field("minDemand", unlimited(), nullptr),
                    field("maxDemand", unlimited(), nullptr),
                    field("capacity", unlimited(), nullptr),
                    field("fixedCost", realOrNull(), nullptr),
                    field("fixed", base::boolean(), false),
                    field("assignedTo", textOrNull(), nullptr),
                    field("costFactor", base::real(), 1.0),
                    field("price", realOrNull(), nullptr),
                    field("unitCost", realOrNull(), nullptr),
                    field("timeWindow", base::listOf(realOrNull()).orNull(), nullptr),
                    field("serviceTime", base::real(), 0),
                    field("serviceTimePerUnit", base::real(), 0),
                    field("amount", realOrNull(), nullptr),
                    field("deliveryTo", textOrNull(), nullptr),
                    field("minCap", base::real(), 0),
                    field("maxCap", unlimited(), nullptr),
                    field("shortageCost", base::real(), 0),
                    field("supplies", perCommodity(), nullptr),
                    field("demands", perCommodity(), nullptr),
                    field("capacityFactors", perCommodity(), nullptr),
                    field("variants", variantValues(), nullptr),
                },
            .check = checkNode}),
      Mode(record("Mode",
                  {
                      field("costPerKm", realOrNull(), nullptr),
                      field("costPerHour", realOrNull(), nullptr),
                      field("fixedCost", realOrNull(), nullptr),
                      field("minFlow", realOrNull(), nullptr),
                      field("capacity", unlimited(), nullptr),
                  },
                  &Item)),
      ModeDefinition(record("ModeDefinition",
                            {
                                requiredField("id", base::text()),
                                field("name", textOrNull(), nullptr),
                            },
                            &Mode)),
      EdgeCommodity(record("EdgeCommodity",
                           {
                               field("costPerKm", realOrNull(), nullptr),
                               field("costPerHour", realOrNull(), nullptr),
                               field("capacityFactor", realOrNull(), nullptr),
                           },
                           &Item)),
      Commodity(record("Commodity",
                       {
                           requiredField("id", base::text()),
                           field("name", textOrNull(), nullptr),
                           field("costPerKm", realOrNull(), nullptr),
                           field("costPerHour", realOrNull(), nullptr),
                           field("capacityFactor", base::real(), 1.0),
                       },
                       &Item)),
      Edge(record("Edge",
                  {
                      requiredField("from_", base::text()).withAlias("from"),
                      requiredField("to", base::text()),
                      field("directed", base::boolean().orNull(), nullptr),
                      field("capacity", unlimited(), nullptr),
                      field("minFlow", base::real(), 0),
                      field("fixedCost", realOrNull(), nullptr),
                      field("modes", base::mapOf(base::recordOf(Mode)).orNull(), nullptr),
                      field("commodities", base::mapOf(base::recordOf(EdgeCommodity)).orNull(), nullptr),
                      field("variants", variantValues(), nullptr),
                  },
                  &Item)),
      Network(record("Network",
                     {
                         field("directed", base::boolean(), false),
                         requiredField("edges", base::listOf(base::recordOf(Edge))),
                     },
                     &Item)),
      Vehicle(record("Vehicle",
                     {
                         requiredField("id", base::text()),
                         field("name", textOrNull(), nullptr),
                         requiredField("capacity", base::real()),
                         field("count", base::integer().orNull(), nullptr),
                         field("depot", textOrNull(), nullptr),
                     },
                     &Item)),
      Variant(record("Variant",
                     {
                         requiredField("id", base::text()),
                         field("name", textOrNull(), nullptr),
                     },
                     &Item)),
      Scenario({.name = "Scenario",
                .bases = {&Item},
                .fields =
                    {
                        field("schema_", textOrNull(), nullptr).withAlias("$schema"),
                        field("format", base::text().choices({FORMAT}), FORMAT),
                        field("version", base::integer().choices({VERSION}), VERSION),
                        requiredField("id", base::text()),
                        field("name", textOrNull(), nullptr),
                        field("description", textOrNull(), nullptr),
                        field("source", textOrNull(), nullptr),
                        field("units", base::recordOf(Units), defaultsOf(Units)),
                        field("matrix", base::recordOf(MatrixSettings), defaultsOf(MatrixSettings)),
                        requiredField("nodes", base::listOf(base::recordOf(Node))),
                        field("networks", base::mapOf(base::recordOf(Network)), Json::object()),
                        field("vehicles", base::listOf(base::recordOf(Vehicle)), Json::array()),
                        field("commodities", base::listOf(base::recordOf(Commodity)), Json::array()),
                        field("modes", base::listOf(base::recordOf(ModeDefinition)), Json::array()),
                        field("variants", base::listOf(base::recordOf(Variant)), Json::array()),
                        field("problems", base::listOf(base::recordOf(Problem)), Json::array()),
                    },
                .check = checkScenario}) {}

const ScenarioTypes& scenarioTypes() {
  // Built on the first call, and the language makes concurrent first calls wait for it. The
  // constructor and whatever it calls must not call scenarioTypes() again, since re-entering the
  // initialisation of a local static is undefined. If the constructor throws, the next call tries
  // again.
  static const ScenarioTypes types;
  return types;
}

// The names of the Node fields that a data variant may set, found by leaving out the excluded
// ones. Node declares 32 fields and 11 are excluded, which leaves 21, among them demand, capacity
// and timeWindow. A field added to Node joins the set by itself unless it is also listed as
// excluded.
const std::set<std::string, std::less<>>& VARIANT_NODE_FIELDS() {
  // Filled once, from the finished types, so it must not be called while ScenarioTypes is still
  // being built. The comparator std::less<> allows a lookup by string_view without making a
  // string.
  static const std::set<std::string, std::less<>> fields = [] {
    // These names must match the declarations in Node letter for letter: after a renaming there,
    // the old name here would exclude nothing and the field would slip into the set.
    static const std::set<std::string, std::less<>> excluded = {
        "id",     "name",  "coordinates", "address",    "addressDetails", "roles",
        "active", "fixed", "assignedTo",  "deliveryTo", "variants"};
    std::set<std::string, std::less<>> out;
    for (const base::FieldSpec& f : scenarioTypes().Node.fields())
      if (excluded.count(f.name) == 0) out.insert(f.name);
    return out;
  }();
  // The set lives until the program ends, so callers may keep the reference.
  return fields;
}

// The counterpart for edges, written out by hand: a field added to Edge is not in the set until it
// is named here. Left out are from_, to, directed and variants, so a variant changes the values of
// an edge but not its ends or direction.
const std::set<std::string, std::less<>>& VARIANT_EDGE_FIELDS() {
  static const std::set<std::string, std::less<>> fields = {"capacity", "minFlow", "fixedCost", "modes", "commodities"};
  return fields;
}

}  // namespace carvantaCore
