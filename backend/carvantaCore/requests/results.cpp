/*
 * Builds the record types that describe answers and links problem kinds to them. Small helpers
 * assemble value and field specs, and the `ResultTypes` constructor combines them into records
 * that refer to one another by address. `resultTypes` holds the one shared instance,
 * `RESULT_ITEMS` builds a table of pointers into it, and `resultRecords` reduces that table to
 * distinct records. Asking for the table or the list first builds whatever it depends on, so
 * callers need no set-up call.
 */
#include "carvantaCore/requests/results.h"

#include <algorithm>

namespace carvantaCore {

using base::field;
using base::Json;
using base::RecordType;
using base::requiredField;
using base::ValueSpec;

namespace {

using Extra = RecordType::Extra;

// An integer or a real, kept as given; a list of them; a list of such lists.
ValueSpec numberValue() { return base::number(); }
ValueSpec vector() { return base::listOf(base::number()); }
// Nothing ties the lengths of the rows together, so routes with different numbers of stops fit
// into one matrix, such as [[0, 2, 2], [0, 5]].
ValueSpec matrix() { return base::listOf(vector()); }
// A real such as 1.5 fails at its own index, whereas negative numbers pass: the tests accept the
// assignment -1.
ValueSpec integers() { return base::listOf(base::integer()); }
// The form is chosen for the list as a whole. [3, 0, 2] fits the first and [[1, 2], [0, 0]] the
// second, but [[1], "x"] fits neither, because [1] is no number and "x" is no list; the error then
// names the field without an index inside it.
ValueSpec vectorOrMatrix() { return base::anyOf({vector(), matrix()}, "a list of numbers or a list of such lists"); }

// A field that may be null and is null when absent.
base::FieldSpec optionalField(std::string name, ValueSpec value) {
  // Both halves are needed: `orNull` accepts an explicit null, and the default fills the field in
  // when the key is missing. A dumped record has the key in either case.
  return field(std::move(name), value.orNull(), nullptr);
}

// The parent's fields come before the record's own. The pointer has to lead to a record built
// earlier, so a parent must be declared above its children in `ResultTypes`.
RecordType::Options results(const char* name, const RecordType* parent, std::string description,
                            std::vector<base::FieldSpec> fields) {
  // No `extra` is given here; the rejection of unknown fields comes down from `ResultFields`, even
  // over two levels, as the tests check on `MultiModalResults`.
  return {.name = name, .description = std::move(description), .bases = {parent}, .fields = std::move(fields)};
}

}  // namespace

// Members are initialised in the order of their declaration in the header, whatever the order of
// this list. `MatrixInfo` has to come before `ResultFields`, which embeds it, and `ResultFields`
// and `NodeFlowResults` before the records that extend them. Field order counts too, since dumps
// follow it. `ProblemAnswer` stands apart: it has no parent, ignores unknown members and takes
// `results` as a free map, so an answer that passes there has not been checked against the record
// of its problem family.
ResultTypes::ResultTypes()
    : MatrixInfo(
          {.name = "MatrixInfo",
           .description = "origin of the matrices calculated from coordinates (matrixService)",
           .extra = Extra::Forbid,
           .fields =
               {
                   requiredField("source", base::text().choices({"osm", "cache", "beeline"})),
                   requiredField("status", base::text().choices({"exact", "unexact", "beeline"})),
                   requiredField("travelmode", base::text()),
                   requiredField("matrices", base::listOf(base::text().choices({"distances", "times", "costs"}))),
                   optionalField("fillFactors", base::mapOf()),
                   optionalField("osmDate", base::text()),
                   optionalField("detourFactor", base::real()),
                   optionalField("averageSpeed", base::real()),
                   optionalField("timeFactor", base::real()),
                   optionalField("costPerKm", base::real()),
                   optionalField("costPerHour", base::real()),
               }}),
      ResultFields(
          {.name = "ResultFields",
           .description = "fields of all results - unknown fields are rejected, so that a test notices new fields",
           .extra = Extra::Forbid,
           .fields =
               {
                   requiredField("objVal", numberValue()),
                   requiredField("solvingTime", base::real()),
                   optionalField("matrixInfo", base::recordOf(MatrixInfo)),
               }}),
      TspResults(results("TspResults", &ResultFields, "", {requiredField("route", integers())})),
      CppResults(results("CppResults", &ResultFields, "",
                         {requiredField("eulerTour", integers()), requiredField("edgeUsages", integers())})),
      VrpResults(results("VrpResults", &ResultFields, "",
                         {
                             requiredField("routes", base::listOf(integers())),
                             requiredField("routeLoads", matrix()),
                             requiredField("routeDistances", matrix()),
                             optionalField("routeTimes", matrix()),
                             optionalField("routeArrivals", matrix()),
                             optionalField("routeTravelTimes", matrix()),
                             optionalField("routeWaitingTimes", matrix()),
                             optionalField("routeServiceTimes", matrix()),
                             optionalField("distances", matrix()),
                             optionalField("times", matrix()),
                         })),
      TppResults(results("TppResults", &ResultFields, "",
                         {
                             requiredField("totalCosts", numberValue()),
                             requiredField("totalVarCosts", numberValue()),
                             requiredField("totalFixedCosts", numberValue()),
                             requiredField("totalFlow", numberValue()),
                             requiredField("flows", matrix()),
                             requiredField("sourceFlows", vector()),
                             requiredField("destinationFlows", vector()),
                             requiredField("minCostRate", numberValue()),
                             requiredField("maxCostRate", numberValue()),
                             optionalField("varCosts", matrix()),
                         })),
      // The location handlers also answer `shares` (each destination's share of
      // its demand per source), so the record declares it.
      LocationResults(results("LocationResults", &ResultFields, "wlp, pmedian, pcentre",
                              {
                                  requiredField("activeSources", integers()),
                                  requiredField("assignments", integers()),
                                  optionalField("varCosts", matrix()),
                                  optionalField("shares", matrix()),
                              })),
      CoveringResults(results("CoveringResults", &ResultFields, "scp, mcp",
                              {
                                  requiredField("activeSources", integers()),
                                  requiredField("coveringSources", base::listOf(integers())),
                                  requiredField("assignments", integers()),
                                  optionalField("distances", matrix()),
                              })),
      ContLocationResults(results("ContLocationResults", &ResultFields, "contpmedian, contpcentre",
                                  {
                                      requiredField("locations", base::listOf(base::listOf(base::real()))),
                                      requiredField("assignments", integers()),
                                      requiredField("customerDistances", base::listOf(base::real())),
                                      optionalField("flows", matrix()),
                                  })),
      NodeFlowResults(
          results("NodeFlowResults", &ResultFields,
                  "flows through the nodes (with nodeMinCaps / nodeMaxCaps) and the balance (with balance auto)",
                  {
                      optionalField("nodeFlows", vectorOrMatrix()),
                      optionalField("unusedSupplies", vectorOrMatrix()),
                      optionalField("unmetDemands", vectorOrMatrix()),
                      optionalField("totalShortageCosts", numberValue()),
                  })),
      FlowResults(results("FlowResults", &NodeFlowResults,
                          "mincostflow, maxflow - objVal of maxflow is the maximal flow",
                          {
                              requiredField("flows", vector()),
                              optionalField("usages", integers()),
                              optionalField("totalVarCosts", numberValue()),
                              optionalField("totalFixedCosts", numberValue()),
                          })),
      MultiCommodityResults(results("MultiCommodityResults", &NodeFlowResults, "", {requiredField("flows", matrix())})),
      MultiModalResults(results("MultiModalResults", &NodeFlowResults, "",
                                {
                                    requiredField("flows", matrix()),
                                    requiredField("usages", base::listOf(integers())),
                                    requiredField("totalVarCosts", numberValue()),
                                    requiredField("totalFixedCosts", numberValue()),
                                })),
      MultiStageWlpResults(
          results("MultiStageWlpResults", &NodeFlowResults,
                  "objVal = totalVarCosts + totalFixedCosts + totalOpeningCosts (+ totalShortageCosts)",
                  {
                      requiredField("flows", vector()),
                      requiredField("usages", integers()),
                      requiredField("openNodes", base::listOf(base::integer().orNull())),
                      requiredField("totalVarCosts", numberValue()),
                      requiredField("totalFixedCosts", numberValue()),
                      requiredField("totalOpeningCosts", numberValue()),
                  })),
      ProblemAnswer({.name = "ProblemAnswer",
                     .description = "answer of /v1/results and of the stdio methods solve, status, result and cancel",
                     .extra = Extra::Ignore,
                     .fields = {
                         requiredField("id", base::text()),
                         requiredField("status", base::text().choices({"waiting", "running", "solution", "noSolution",
                                                                       "error", "cancelled"})),
                         requiredField("message", base::text()),
                         optionalField("results", base::mapOf()),
                     }}) {}

const ResultTypes& resultTypes() {
  // A function-local static is built by the first call while concurrent callers wait, and it keeps
  // its address until the program ends. The pointers in the table rely on that.
  static const ResultTypes types;
  return types;
}

const TypeTable& RESULT_ITEMS() {
  // The lambda runs once. It calls `resultTypes()` before the table is finished, so the types are
  // complete first and, as statics are destroyed in reverse order, outlive the table.
  static const TypeTable table = [] {
    const ResultTypes& r = resultTypes();
    // `NodeFlowResults` is absent because it serves only as a parent. A new family record has to
    // be added here as well as to `ResultTypes`. The table does not take its order from this list:
    // `TppResults` stands fourth here but second among the records the tests expect.
    return TypeTable::ofProblemKinds({&r.TspResults, &r.CppResults, &r.VrpResults, &r.TppResults, &r.LocationResults,
                                      &r.CoveringResults, &r.ContLocationResults, &r.FlowResults,
                                      &r.MultiCommodityResults, &r.MultiModalResults, &r.MultiStageWlpResults},
                                     &ProblemKind::results);
  }();
  return table;
}

std::vector<const RecordType*> resultRecords() {
  std::vector<const RecordType*> out;
  // Comparing pointers suffices because the types exist once. The linear search keeps the order of
  // the table, which a set of pointers would lose, and costs little with eleven records.
  for (const auto& entry : RESULT_ITEMS())
    if (std::find(out.begin(), out.end(), entry.second) == out.end()) out.push_back(entry.second);
  return out;
}

}  // namespace carvantaCore
