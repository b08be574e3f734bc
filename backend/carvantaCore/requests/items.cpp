/*
 * Checks the JSON parameters of solver jobs and geo services against record types and finds the
 * type for a kind or service name. itemTypes() builds the records once; the two tables and the
 * union only hold pointers into that object. A request gets its type from a table or from the
 * union, is validated, and passes through requireValid(), which hands over the record or throws.
 * The validate functions at the end return the checked record as JSON again. Ranges that depend on
 * the other data, such as a node number beyond the matrix, are not checked here.
 */
#include "carvantaCore/requests/items.h"

#include <algorithm>
#include <stdexcept>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/common/validationError.h"

namespace carvantaCore {

using base::field;
using base::Json;
using base::RecordType;
using base::requiredField;
using base::ValueSpec;

namespace {

using Extra = RecordType::Extra;

// A text limited to the given values; "Car" does not pass where "car" is listed. Null needs an
// extra orNull().
ValueSpec choice(std::vector<Json> values) { return base::text().choices(std::move(values)); }
// A list without a spec for its elements: what is inside is left to the handlers and models. Use
// points() or indexPairs() where the elements should be checked as well.
ValueSpec list() { return base::listOf(); }
// For optional lists. With null as the default, leaving the field out and sending null mean the
// same.
ValueSpec listOrNull() { return base::listOf().orNull(); }
// Has three states, not two: true, false and null. Most fields default to false or true, but
// isDemandWeighted of the continuous location problems defaults to null, so code that reads a flag
// must be ready for null.
ValueSpec flag() { return base::boolean().orNull(); }
ValueSpec intOrNull() { return base::integer().orNull(); }
ValueSpec realOrNull() { return base::real().orNull(); }
// A positive factor or rate; an infinite one would turn every distance, time or cost into an overflow.
ValueSpec positiveOrNull() { return base::real().gt(0).finite().orNull(); }
// Zero is allowed here, unlike for a factor, since a kilometre or an hour may cost nothing.
// Infinity is refused for the same reason as above.
ValueSpec priceOrNull() { return base::real().ge(0).finite().orNull(); }

// A solving time in seconds. One week is far beyond any solve the studio runs; the bound keeps the
// watchdog's limit (this time plus a grace) a sane number.
constexpr long long MAX_SOLVING_TIME = 7 * 24 * 3600;
// Accepts 0 to 604800 seconds, so 604801 is a field error, and so is a negative time. The default
// is set by the item and differs: 300 in SolverOptions, 60 in FlowOptions, 10 in VrpItem.
ValueSpec solvingTime() { return base::integer().ge(0).le(MAX_SOLVING_TIME).orNull(); }

// A point [lat, lon] in degrees. Items check their points so that a faulty one
// is a field error here rather than a failure deep inside a handler.
ValueSpec point() {
  // The prefix gives each position its own range, and the length refuses lists with fewer or more
  // than two numbers. [91.5, 8.2] fails at the latitude. The swapped pair [8.2, 91.5] passes, as
  // both numbers are in range, so an exchange of the two is noticed only when the first exceeds 90
  // degrees.
  return base::listOf().withPrefix({base::number().ge(-90).le(90), base::number().ge(-180).le(180)}).length(2, 2);
}
// A list of checked points; the empty list passes here.
ValueSpec points() { return base::listOf(point()); }
// A 0-based index of a node or point; ranges against the data are the handlers' checks.
ValueSpec index() { return base::integer().ge(0); }
// Pairs of indices such as edges: [[0, 1], [1, 2]] passes, while [[0, 1, 2]] fails by its length
// and [[-1, 0]] by its range. Whether a node of that number exists is not known at this place.
ValueSpec indexPairs() { return base::listOf(base::listOf(index()).length(2, 2)); }
ValueSpec texts() { return base::listOf(base::text()); }

// Shared by the matrix options and the routing item, so both accept the same modes.
ValueSpec travelmodes() { return choice({"car", "foot", "wheelchair"}); }

// The discriminator of a problem item: its kind as the only value and the default.
base::FieldSpec kind(const char* name) { return field("type", choice({name}), name); }

// Puts the arguments into the options of a record. It does not set the rule for unknown fields:
// that is stated once, in CarvItem, which every record below reaches through its bases. A new
// record without that base would lose the rule.
RecordType::Options item(const char* name, std::vector<const RecordType*> bases, std::string description,
                         std::vector<base::FieldSpec> fields) {
  // Designated initializers must follow the order in which the struct declares its members;
  // members left out, such as extra, keep their defaults.
  return {.name = name, .description = std::move(description), .bases = std::move(bases), .fields = std::move(fields)};
}

}  // namespace

// Builds every record in one object. Inside the constructor a name like CarvItem means the member,
// so the bases are pointers into this same object, and a copy would still point into the original.
// Members are initialized in the order of their declaration in the class, not in the order written
// here, so a base has to be declared before the records that use it. Shared fields sit in the
// option records: TppItem gets its coordinates through BipartiteGeoInput and its solver limits
// through SolverOptions. A base may be reached by two ways, as CarvItem is from GeoInput.
ItemTypes::ItemTypes()
    : CarvItem({.name = "CarvItem",
                .description = "base of all items - unknown fields are rejected ",
                .extra = Extra::Forbid}),
      MatrixOptions(item("MatrixOptions", {&CarvItem},
                         "options for calculating a matrix from coordinates [lat, lon] - see matrixService ",
                         {
                             field("travelmode", travelmodes().orNull(), "car"),
                             field("matrixSource", choice({"osm", "beeline"}).orNull(), "osm"),
                             field("detourFactor", positiveOrNull(), 1.0),
                             field("averageSpeed", positiveOrNull(), nullptr),
                             field("timeFactor", positiveOrNull(), 1.0),
                             field("noCache", flag(), false),
                         })),
      CostOptions(item("CostOptions", {&CarvItem}, "cost matrix: km x costPerKm + h x timeFactor x costPerHour ",
                       {
                           field("costPerKm", priceOrNull(), nullptr),
                           field("costPerHour", priceOrNull(), nullptr),
                       })),
      GeoInput(item("GeoInput", {&MatrixOptions, &CostOptions},
                    "matrix of a problem from coordinates: distances (m), times (s) or costs ",
                    {field("matrixMode", choice({"distances", "times", "costs"}).orNull(), "distances")})),
      SolverOptions(item("SolverOptions", {&CarvItem}, "options for MIP solvers ",
                         {
                             field("mipGap", realOrNull(), 0.001),
                             field("maxSolvingTime", solvingTime(), 300),
                         })),
      TspItem(item("TspItem", {&GeoInput}, "",
                   {
                       kind("tsp"),
                       field("startNode", index().orNull(), 0),
                       field("endNode", index().orNull(), 0),
                       field("openRoute", flag(), false),
                       field("distances", listOrNull(), nullptr),
                       field("edges", indexPairs().orNull(), nullptr),
                       field("coordinates", points().orNull(), nullptr),
                   })),
      BipartiteGeoInput(
          item("BipartiteGeoInput", {&GeoInput},
               "cost or distance matrix [sources x destinations] from the coordinates of the sources and destinations ",
               {
                   field("sourceCoordinates", points().orNull(), nullptr),
                   field("destinationCoordinates", points().orNull(), nullptr),
               })),
      TppItem(item(
          "TppItem", {&BipartiteGeoInput, &SolverOptions}, "",
          {
              kind("tpp"),
              requiredField("supplies", list()),
              requiredField("demands", list()),
              field("varCosts", listOrNull(), nullptr),
              field("fixedCosts", listOrNull(), nullptr),
              field("capacities", listOrNull(), nullptr),
              field("minSupplies", listOrNull(), nullptr),
              field("maxSupplies", listOrNull(), nullptr),
              field("minDemands", listOrNull(), nullptr),
              field("maxDemands", listOrNull(), nullptr),
              field("objSense", choice({"min", "max", "minimax"}).orNull(), "min"),
              field("isSingleSource", flag(), false),
              field("minBlock", base::number().orNull(), nullptr),
              field("maxBlock", base::anyOf({base::number(), base::text()}, "a number or a text").orNull(), nullptr),
              field("sourceNames", listOrNull(), nullptr),
              field("destinationNames", listOrNull(), nullptr),
          })),
      WlpItem(item("WlpItem", {&BipartiteGeoInput, &SolverOptions}, "warehouse location problem",
                   {
                       kind("wlp"),
                       field("varCosts", listOrNull(), nullptr),
                       requiredField("fixedCosts", list()),
                       requiredField("demands", list()),
                       field("supplies", listOrNull(), nullptr),
                       field("isCapacitated", flag(), false),
                       field("isSingleSource", flag(), true),
                   })),
      PLocationFields(item("PLocationFields", {&BipartiteGeoInput, &SolverOptions},
                           "fields of the p-median and the p-centre problem",
                           {
                               requiredField("p", base::integer()),
                               field("varCosts", listOrNull(), nullptr),
                               field("demands", listOrNull(), nullptr),
                               field("supplies", listOrNull(), nullptr),
                               field("isCapacitated", flag(), false),
                               field("isDemandWeighted", flag(), false),
                               field("isSingleSource", flag(), true),
                           })),
      PMedianItem(item("PMedianItem", {&PLocationFields}, "", {kind("pmedian")})),
      PCentreItem(item("PCentreItem", {&PLocationFields}, "", {kind("pcentre")})),
      ContLocationFields(item(
          "ContLocationFields", {&SolverOptions},
          "fields of the continuous p-median and p-centre problem - facilities anywhere, great-circle distances in km",
          {
              requiredField("p", base::integer()),
              // Any list: the model refuses a faulty pair with its own message, which
              // names the pair ("Wrong coordinate <[91.5, 8.2]> - ...").
              requiredField("coordinates", list()),
              field("demands", listOrNull(), nullptr),
              field("capacities", base::anyOf({base::number(), list()}, "a number or a list").orNull(), nullptr),
              field("isSingleSource", flag(), true),
              field("nrOfStarts", intOrNull(), 20),
              field("costFactors", listOrNull(), nullptr),
              field("isDemandWeighted", flag(), nullptr),
          })),
      ContPMedianItem(item("ContPMedianItem", {&ContLocationFields}, "", {kind("contpmedian")})),
      ContPCentreItem(item("ContPCentreItem", {&ContLocationFields}, "", {kind("contpcentre")})),
      ScpItem(item("ScpItem", {&BipartiteGeoInput, &SolverOptions},
                   "set covering problem - every destination within radius of an open source",
                   {
                       kind("scp"),
                       field("distances", listOrNull(), nullptr),
                       requiredField("radius", base::number()),
                       field("fixedCosts", listOrNull(), nullptr),
                   })),
      McpItem(item("McpItem", {&BipartiteGeoInput, &SolverOptions},
                   "maximal covering problem - maximal demand within radius of the open sources",
                   {
                       kind("mcp"),
                       field("distances", listOrNull(), nullptr),
                       requiredField("radius", base::number()),
                       requiredField("demands", list()),
                       requiredField("maxSrcCost", base::number()),
                       field("fixedCosts", listOrNull(), nullptr),
                   })),
      CppItem(item("CppItem", {&SolverOptions}, "chinese postman problem",
                   {
                       kind("cpp"),
                       requiredField("edges", indexPairs()),
                       requiredField("edgeWeights", list()),
                       field("edgeTypes", listOrNull(), nullptr),
                       requiredField("startNode", index()),
                   })),
      VrpItem(item("VrpItem", {&MatrixOptions}, "vehicle routing problem - integer values, numbers are rounded ",
                   {
                       kind("vrp"),
                       field("distances", listOrNull(), nullptr),
                       field("times", listOrNull(), nullptr),
                       field("coordinates", points().orNull(), nullptr),
                       requiredField("demands", list()),
                       requiredField("capacities", list()),
                       field("depot", index().orNull(), 0),
                       field("timeWindows", listOrNull(), nullptr),
                       field("serviceTimes", listOrNull(), nullptr),
                       field("handlingTimes", listOrNull(), nullptr),
                       field("locations", listOrNull(), nullptr),
                       field("maxTime", intOrNull(), nullptr),
                       field("maxDist", intOrNull(), nullptr),
                       field("maxWaitingTime", intOrNull(), nullptr),
                       field("maxSolvingTime", solvingTime(), 10),
                       field("vehicleFixedCost", intOrNull(), nullptr),
                       field("fixedStart", flag(), false),
                       field("pickupsDeliveries", indexPairs().orNull(), nullptr),
                       field("maxRideTimes", listOrNull(), nullptr),
                   })),
      FlowOptions(item("FlowOptions", {&CarvItem},
                       "network flow problems - nodes are 0-based indices, capacities null or \"M\" mean unlimited ",
                       {
                           requiredField("edges", indexPairs()),
                           field("maxSolvingTime", solvingTime(), 60),
                           field("nodeMinCaps", listOrNull(), nullptr),
                           field("nodeMaxCaps", listOrNull(), nullptr),
                       })),
      BalanceOptions(item("BalanceOptions", {&CarvItem}, "unequal totals of supply and demand ",
                          {
                              field("balance", choice({"exact", "auto"}).orNull(), "auto"),
                              field("shortageCosts", listOrNull(), nullptr),
                          })),
      MinCostFlowItem(item("MinCostFlowItem", {&FlowOptions, &BalanceOptions}, "",
                           {
                               kind("mincostflow"),
                               requiredField("costs", list()),
                               requiredField("supplies", list()),
                               field("demands", listOrNull(), nullptr),
                               field("minCaps", listOrNull(), nullptr),
                               field("maxCaps", listOrNull(), nullptr),
                               field("fixedCosts", listOrNull(), nullptr),
                               field("mipGap", realOrNull(), 0.001),
                           })),
      MaxFlowItem(item("MaxFlowItem", {&FlowOptions}, "",
                       {
                           kind("maxflow"),
                           requiredField("source", index()),
                           requiredField("sink", index()),
                           requiredField("maxCaps", list()),
                           field("minCaps", listOrNull(), nullptr),
                           field("nrOfNodes", intOrNull(), nullptr),
                       })),
      MultiCommodityItem(item("MultiCommodityItem", {&FlowOptions, &BalanceOptions}, "",
                              {
                                  kind("multicommodity"),
                                  requiredField("costs", list()),
                                  requiredField("supplies", list()),
                                  field("demands", listOrNull(), nullptr),
                                  field("minCaps", listOrNull(), nullptr),
                                  field("maxCaps", listOrNull(), nullptr),
                                  field("capacityFactors", listOrNull(), nullptr),
                                  field("nodeCapacityFactors", listOrNull(), nullptr),
                                  field("isInteger", flag(), false),
                                  field("mipGap", realOrNull(), 0.001),
                              })),
      MultiModalItem(item("MultiModalItem", {&FlowOptions, &BalanceOptions}, "",
                          {
                              kind("multimodal"),
                              requiredField("costs", list()),
                              requiredField("supplies", list()),
                              field("demands", listOrNull(), nullptr),
                              field("fixedCosts", listOrNull(), nullptr),
                              field("minCaps", listOrNull(), nullptr),
                              field("maxCaps", listOrNull(), nullptr),
                              field("mipGap", realOrNull(), 0.001),
                          })),
      MultiStageWlpItem(
          item("MultiStageWlpItem", {&FlowOptions, &BalanceOptions},
               "multi-stage warehouse location problem - sources -> warehouses (one or more stages) -> customers;\n"
               "a warehouse is a node with opening costs and a capacity, nodeMaxCaps / nodeMinCaps of FlowOptions ",
               {
                   kind("multistagewlp"),
                   requiredField("costs", list()),
                   requiredField("supplies", list()),
                   field("demands", listOrNull(), nullptr),
                   field("nodeFixedCosts", listOrNull(), nullptr),
                   field("minCaps", listOrNull(), nullptr),
                   field("maxCaps", listOrNull(), nullptr),
                   field("fixedCosts", listOrNull(), nullptr),
                   field("isSingleSource", flag(), false),
                   field("maxSolvingTime", solvingTime(), 60),
                   field("mipGap", realOrNull(), 0.001),
               })),
      ResultItem(item("ResultItem", {&CarvItem}, "", {requiredField("id", base::text())})),
      MatrixItem(item(
          "MatrixItem", {&MatrixOptions, &CostOptions},
          "both: distances and durations, all: distances, durations and costs ",
          {
              requiredField("coordinates", points()),
              field("matrixMode", choice({"distances", "durations", "costs", "both", "all"}).orNull(), "distances"),
              field("sources", base::listOf(index()).orNull(), nullptr),
              field("destinations", base::listOf(index()).orNull(), nullptr),
              field("rounded", flag(), false),
          })),
      RouteItem(item("RouteItem", {&CarvItem}, "",
                     {
                         requiredField("coordinates", points()),
                         field("travelmode", travelmodes().orNull(), "car"),
                         field("details", choice({"simplified", "full"}).orNull(), "simplified"),
                     })),
      SearchCoordinatesItem(
          item("SearchCoordinatesItem", {&CarvItem},
               "coordinates of addresses - coordinates: first hit or null, hits: up to limit hits per address ",
               {
                   requiredField("adresses", texts()),
                   field("limit", base::integer().ge(1).le(10).orNull(), 1),
                   field("countrycodes", texts().orNull(), nullptr),
                   field("near", point().orNull(), nullptr),
               })),
      SearchItem(item("SearchItem", {&CarvItem}, "", {requiredField("adress", base::text())})),
      ReverseItem(item("ReverseItem", {&CarvItem}, "", {requiredField("coordinate", point())})) {}

const ItemTypes& itemTypes() {
  // Built at the first call, which the language makes safe for several threads at once, and kept
  // until the program ends. Pointers to the records can therefore be stored in the tables without
  // any ownership.
  static const ItemTypes types;
  return types;
}

// Keeps the entries in the given order, which names() and the union also follow. Names are not
// checked for duplicates here.
TypeTable::TypeTable(std::vector<Entry> entries) : entries_(std::move(entries)) {}

// Compares the whole name, case included, and returns the first match. The result is null for an
// unknown name, so every caller has to test it before use; the record still belongs to
// itemTypes().
const base::RecordType* TypeTable::find(std::string_view name) const {
  for (const Entry& e : entries_)
    if (e.first == name) return e.second;
  return nullptr;
}

// Joins the list of problem kinds with the records by the records' names. The pointer to member
// chooses which text of a kind holds the record's name, so the same join can serve other sets of
// records. For example, a kind "tsp" whose chosen member reads "TspItem" gets the entry "tsp" with
// the record of that name.
TypeTable TypeTable::ofProblemKinds(const std::vector<const RecordType*>& records,
                                    std::string_view ProblemKind::*recordName) {
  std::vector<Entry> entries;
  // The kinds lead the loop, so they set the order of the table. A record that no kind names is
  // left out without a message.
  for (const ProblemKind& kind : PROBLEM_KINDS) {
    // The name given to item() in the constructor must match the kind's text exactly; a misspelt
    // one ends in the exception below.
    const auto named = [&](const RecordType* type) { return type->name() == kind.*recordName; };
    const auto found = std::find_if(records.begin(), records.end(), named);
    // A kind without a record is a mistake in the program, not in a request, so it is a
    // logic_error. It appears at the first use of the table and again at each later use, because a
    // static whose initialization throws is tried again.
    if (found == records.end())
      throw std::logic_error("no record " + std::string(kind.*recordName) + " for kind " + std::string(kind.name));
    // The entry owns a copy of the name but only borrows the record.
    entries.emplace_back(std::string(kind.name), *found);
  }
  return TypeTable(std::move(entries));
}

// Returns copies in table order, so the caller may change or keep them.
std::vector<std::string> TypeTable::names() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.first);
  return out;
}

// The table of problem kinds. A new kind needs its record in this list as well as its entry in
// PROBLEM_KINDS: without the record the join throws, without the entry the record cannot be found.
const TypeTable& PROBLEM_ITEMS() {
  static const TypeTable table = [] {
    // Called while the table is being built, so the records are complete before it and, as statics
    // are destroyed in reverse order, also outlive it.
    const ItemTypes& t = itemTypes();
    return TypeTable::ofProblemKinds(
        {&t.TspItem, &t.TppItem, &t.WlpItem, &t.PMedianItem, &t.PCentreItem, &t.ContPMedianItem, &t.ContPCentreItem,
         &t.ScpItem, &t.McpItem, &t.CppItem, &t.VrpItem, &t.MinCostFlowItem, &t.MaxFlowItem, &t.MultiCommodityItem,
         &t.MultiModalItem, &t.MultiStageWlpItem},
        &ProblemKind::item);
  }();
  return table;
}

// The table of geo services. There is no separate list of services to join with, so the names are
// written here directly; "coordinates" looks up many addresses and "search" a single one.
const TypeTable& GEO_ITEMS() {
  static const TypeTable table = [] {
    const ItemTypes& t = itemTypes();
    return TypeTable({
        {"matrix", &t.MatrixItem},
        {"routing", &t.RouteItem},
        {"coordinates", &t.SearchCoordinatesItem},
        {"search", &t.SearchItem},
        {"reverse", &t.ReverseItem},
    });
  }();
  return table;
}

// One type for a problem of any kind, used when the kind is not known beforehand. Each member has
// a field "type" with a single allowed value, which keeps the kinds apart.
const base::UnionType& ProblemItem() {
  static const base::UnionType problems("ProblemItem", [] {
    std::vector<const RecordType*> members;
    // Taken from the table and not listed again, so the union and the lookup by kind cannot
    // differ.
    for (const auto& entry : PROBLEM_ITEMS()) members.push_back(entry.second);
    return members;
  }());
  return problems;
}

// Turns the result of a validation into a record or an exception, so the callers below need no
// error handling of their own. It takes the result by value because either the errors or the
// record are moved out of it.
base::Record requireValid(base::Validated result, std::string_view title) {
  if (!result.ok()) {
    // The text is made in a statement of its own because the errors are moved away in the next
    // one, and the order in which arguments are evaluated is not something to rely on.
    std::string message = base::errorsText(title, result.errors);
    throw ValidationError(message, std::move(result.errors));
  }
  // Reached only when ok() was true, so there is a record to take.
  return std::move(*result.record);
}

// For parameters that state their kind themselves. The title in an error text is the name of the
// union.
base::Record problemItem(const Json& params) {
  return requireValid(ProblemItem().validate(params), ProblemItem().name());
}

// For a kind the caller already knows. The parameters may leave "type" out, as it defaults to the
// record's own kind; a contradicting one is refused, for example "wlp" in a request for "tpp". The
// title in an error text is the name of the single record.
base::Record problemItem(const Json& params, std::string_view kind) {
  const RecordType* type = PROBLEM_ITEMS().find(kind);
  // An unknown kind is the client's mistake and gets status 400. The test comes before the pointer
  // is used and differs from a field error, which is thrown as a ValidationError.
  if (type == nullptr) throw CarvCoreException("wrong type " + std::string(kind), 400);
  return requireValid(type->validate(params), type->name());
}

// Works like the lookup by kind, but with the table of services. The records of the services have
// no "type" field, so the service name has to come from the caller.
base::Record geoItem(std::string_view service, const Json& params) {
  const RecordType* type = GEO_ITEMS().find(service);
  if (type == nullptr) throw CarvCoreException("unknown service " + std::string(service), 400);
  return requireValid(type->validate(params), type->name());
}

// Returns the checked record as JSON and not the parameters as they came in. Faulty input leaves
// as an exception, so a returned value has always passed the check.
Json validateProblem(const Json& params) { return problemItem(params).dump(); }
// Throws for an unknown kind before it looks at the parameters.
Json validateProblem(const Json& params, std::string_view kind) { return problemItem(params, kind).dump(); }
Json validateGeo(std::string_view service, const Json& params) { return geoItem(service, params).dump(); }

}  // namespace carvantaCore
