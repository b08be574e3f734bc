/*
 * Describes seven location and covering problems as constant records. Small builders make the node
 * roles and parameter fields that several problems share, and locationModule() joins them with the
 * result columns and the rule that names the objective figure. Each accessor keeps its record in a
 * function-local static, built on the first call and returned by reference, so pointers to it stay
 * valid while the program runs. The conditions stored in fields run later against a problem's
 * parameters and have to cope with absent keys themselves.
 */
#include "app/modules/location.h"

namespace app {

namespace {

using K = FieldKind;

// An absent switch counts as off, in agreement with the false default of the isCapacitated fields
// below; changing only that default would leave the capacity fields hidden for a problem that
// omits the key.
bool capacitated(const JsonObject& p) { return isOn(p, "isCapacitated"); }

// "useFixedCosts" when it holds a truth value, else the fallback.
bool fixedCosts(const JsonObject& p, bool fallback) {
  const Json* v = p.find("useFixedCosts");
  // The fallback has to equal the default of the module's useFixedCosts field: false for scp, true
  // for mcp. Text or a number under the key also yields the fallback.
  return v && v->isBool() ? v->asBool() : fallback;
}

// Default objective rule; scp and mcp pass their own. The returned key matches one of the module's
// result columns.
std::string objVal(const JsonObject&) { return "objVal"; }

const std::vector<std::string> kMatrixModes{"distances", "times", "costs"};

// An empty withFixedCosts leaves the opening cost visible whatever the parameters, as in wlp,
// pmedian and pcentre; scp and mcp pass a condition.
RoleSpec candidates(bool withCapacity, Condition withFixedCosts) {
  RoleSpec role{.key = "sources", .role = "candidate"};
  role.fields.push_back({.key = "fixedCost",
                         .kind = K::number,
                         .labelKey = "field.openingCost",
                         .unit = "€",
                         .placeholder = 0,
                         .min = 0,
                         .condition = std::move(withFixedCosts)});
  if (withCapacity) {
    // Accepts the text M as well as numbers from 0 up, and shows only while isCapacitated is true.
    role.fields.push_back({.key = "capacity",
                           .kind = K::unlimited,
                           .labelKey = "field.candidateSupply",
                           .min = 0,
                           .condition = capacitated});
    role.mainKey = "capacity";
  } else {
    role.mainKey = "fixedCost";
  }
  return role;
}

RoleSpec customers(bool withCostFactor) {
  RoleSpec role{.key = "destinations", .role = "customer", .mainKey = "demand"};
  role.fields.push_back({.key = "demand", .kind = K::number, .hint = "hint.one", .min = 0});
  if (withCostFactor) role.fields.push_back({.key = "costFactor", .kind = K::number, .defaultValue = 1.0, .min = 0});
  return role;
}

// defaultParameters() writes the default true even while the field is hidden, so an uncapacitated
// problem can carry isSingleSource too.
FieldSpec singleSource() {
  return {.key = "isSingleSource",
          .kind = K::boolean,
          .labelKey = "field.isSingleSourceLocation",
          .defaultValue = true,
          .condition = capacitated};
}
FieldSpec maxSolvingTime() {
  // The 300 is a placeholder, not a default: the key stays absent from defaultParameters(), and a
  // blank value passes because the field is not required.
  return {.key = "maxSolvingTime", .kind = K::number, .unit = "s", .placeholder = 300, .min = 1};
}
FieldSpec mipGap() { return {.key = "mipGap", .kind = K::number, .placeholder = 0.001, .min = 0}; }
FieldSpec locationMatrixMode() {
  return {.key = "matrixMode",
          .kind = K::choice,
          .labelKey = "field.matrixModeLocation",
          .defaultValue = "distances",
          .choices = kMatrixModes};
}

// The parameters of pmedian and pcentre.
std::vector<FieldSpec> medianParameters() {
  // p has no default and is required: a missing p gives error.required, 2.5 gives error.integer
  // and 0 gives error.min.
  return {
      {.key = "p", .kind = K::integer, .required = true, .min = 1},
      locationMatrixMode(),
      {.key = "isDemandWeighted", .kind = K::boolean, .defaultValue = false},
      {.key = "isCapacitated", .kind = K::boolean, .defaultValue = false},
      singleSource(),
      maxSolvingTime(),
      mipGap(),
  };
}

std::vector<FieldSpec> continuousParameters(bool demandWeighted) {
  // demandWeighted sets only the default of isDemandWeighted. The required capacities is demanded
  // only while isCapacitated is true, because hidden parameters are not validated.
  return {
      {.key = "p", .kind = K::integer, .required = true, .min = 1},
      {.key = "isDemandWeighted", .kind = K::boolean, .defaultValue = demandWeighted},
      {.key = "isCapacitated", .kind = K::boolean, .defaultValue = false},
      {.key = "capacities",
       .kind = K::number,
       .labelKey = "field.capacityPerLocation",
       .required = true,
       .min = 0,
       .condition = capacitated},
      singleSource(),
      {.key = "nrOfStarts", .kind = K::integer, .hint = "hint.autoStarts", .min = 1},
      maxSolvingTime(),
  };
}

ModuleSpec locationModule(std::string id, std::vector<RoleSpec> roles, std::vector<FieldSpec> parameters,
                          std::vector<ResultColumn> results,
                          std::function<std::string(const JsonObject&)> objective = objVal) {
  // Members not named here keep their defaults, so these modules have no edge fields and no extra
  // node fields.
  return ModuleSpec{.id = std::move(id),
                    .group = ModuleGroup::location,
                    .roles = std::move(roles),
                    .parameters = std::move(parameters),
                    .networkUse = NetworkUse::none,
                    .withCosts = true,
                    .results = std::move(results),
                    .objective = std::move(objective)};
}

}  // namespace

const ModuleSpec& wlpSpec() {
  // matrixMode is built without a default here, unlike locationMatrixMode(), so
  // defaultParameters() omits it and a blank value passes.
  static const ModuleSpec spec =
      locationModule("wlp", {candidates(true, {}), customers(true)},
                     {
                         {.key = "matrixMode", .kind = K::choice, .choices = kMatrixModes},
                         {.key = "isCapacitated", .kind = K::boolean, .defaultValue = false},
                         singleSource(),
                         maxSolvingTime(),
                         mipGap(),
                     },
                     {
                         {.key = "objVal", .unit = "€", .labelKey = "result.totalCosts"},
                         {.key = "totalFixedCosts", .unit = "EUR", .labelKey = "result.totalOpeningCosts"},
                         {.key = "totalVarCosts", .unit = "€"},
                         {.key = "nrOfOpen", .labelKey = "result.nrOfLocations"},
                         {.key = "longestAssignment", .unit = "€"},
                     });
  return spec;
}

const ModuleSpec& pMedianSpec() {
  static const ModuleSpec spec = locationModule("pmedian", {candidates(true, {}), customers(true)}, medianParameters(),
                                                {
                                                    {.key = "objVal",
                                                     .unit = "€",
                                                     .labelKey = "result.sumOfAssignments",
                                                     .weightedLabelKey = "result.sumOfAssignments.weighted"},
                                                    {.key = "nrOfOpen", .labelKey = "result.nrOfLocations"},
                                                    {.key = "longestAssignment", .unit = "€"},
                                                });
  return spec;
}

const ModuleSpec& pCentreSpec() {
  // Customers have no costFactor here, unlike in pmedian, and objVal is itself labelled as the
  // longest assignment, so there is no separate column for it.
  static const ModuleSpec spec = locationModule("pcentre", {candidates(true, {}), customers(false)}, medianParameters(),
                                                {
                                                    {.key = "objVal",
                                                     .unit = "€",
                                                     .labelKey = "result.longestAssignment",
                                                     .weightedLabelKey = "result.longestAssignment.weighted"},
                                                    {.key = "nrOfOpen", .labelKey = "result.nrOfLocations"},
                                                });
  return spec;
}

const ModuleSpec& scpSpec() {
  // The useFixedCosts switch drives both the candidates' fixedCost field and the objective. With
  // the key absent or false the field is hidden and the objective is nrOfOpen; with true the field
  // shows and the objective is totalFixedCosts.
  static const ModuleSpec spec = locationModule(
      "scp", {candidates(false, [](const JsonObject& p) { return fixedCosts(p, false); }), customers(false)},
      {
          {.key = "radius", .kind = K::number, .unit = "@measure", .required = true, .min = 0},
          locationMatrixMode(),
          {.key = "useFixedCosts", .kind = K::boolean, .labelKey = "field.useOpeningCosts", .defaultValue = false},
          maxSolvingTime(),
          mipGap(),
      },
      {
          {.key = "nrOfOpen", .labelKey = "result.nrOfLocations"},
          {.key = "totalFixedCosts", .unit = "EUR", .labelKey = "result.totalOpeningCosts"},
          {.key = "longestAssignment", .unit = "€"},
      },
      [](const JsonObject& p) -> std::string { return fixedCosts(p, false) ? "totalFixedCosts" : "nrOfOpen"; });
  return spec;
}

const ModuleSpec& mcpSpec() {
  auto budget = [](const JsonObject& p) { return fixedCosts(p, true); };
  // Two fields share the key maxSrcCost, and their conditions are exact opposites, so one of them
  // is visible at a time and only that one validates the stored value. For example, 2500.5 passes
  // as a budget, but once useFixedCosts is false the same value gives error.integer. Keep the
  // conditions complementary, or both rules or neither would apply.
  static const ModuleSpec spec = locationModule(
      "mcp", {candidates(false, budget), customers(false)},
      {
          {.key = "radius", .kind = K::number, .unit = "@measure", .required = true, .min = 0},
          {.key = "maxSrcCost",
           .kind = K::number,
           .labelKey = "field.budget",
           .unit = "€",
           .required = true,
           .min = 0,
           .condition = budget},
          {.key = "maxSrcCost",
           .kind = K::integer,
           .labelKey = "field.maxLocations",
           .required = true,
           .min = 1,
           .condition = [](const JsonObject& p) { return !fixedCosts(p, true); }},
          locationMatrixMode(),
          {.key = "useFixedCosts", .kind = K::boolean, .labelKey = "field.useOpeningCosts", .defaultValue = true},
          maxSolvingTime(),
          mipGap(),
      },
      {
          {.key = "coveredDemand"},
          {.key = "coverage", .unit = "%"},
          {.key = "nrOfUncovered"},
          {.key = "nrOfOpen", .labelKey = "result.nrOfLocations"},
          {.key = "totalFixedCosts", .unit = "EUR", .labelKey = "result.totalOpeningCosts"},
      },
      [](const JsonObject&) -> std::string { return "coveredDemand"; });
  return spec;
}

const ModuleSpec& contPMedianSpec() {
  // There is no candidate role, so customers are the only nodes that take part. sameAs lets
  // totalDistance be left out when it equals objVal: 120 beside 120 is dropped, 150 beside 120
  // stays.
  static const ModuleSpec spec = locationModule(
      "contpmedian", {customers(true)}, continuousParameters(true),
      {
          {.key = "objVal",
           .unit = "€",
           .labelKey = "result.sumOfDistances",
           .weightedLabelKey = "result.sumOfDistances.weighted"},
          {.key = "totalDistance", .unit = "€", .labelKey = "result.sumOfPlainDistances", .sameAs = "objVal"},
          {.key = "longestAssignment", .unit = "€"},
          {.key = "nrOfOpen", .labelKey = "result.nrOfLocations"},
      });
  return spec;
}

const ModuleSpec& contPCentreSpec() {
  // totalDistance has no sameAs here, so isSameAs() returns false for it whatever the values.
  static const ModuleSpec spec =
      locationModule("contpcentre", {customers(false)}, continuousParameters(false),
                     {
                         {.key = "objVal",
                          .unit = "€",
                          .labelKey = "result.longestDistance",
                          .weightedLabelKey = "result.longestDistance.weighted"},
                         {.key = "longestAssignment", .unit = "€"},
                         {.key = "totalDistance", .unit = "€", .labelKey = "result.sumOfDistances"},
                         {.key = "nrOfOpen", .labelKey = "result.nrOfLocations"},
                     });
  return spec;
}

const std::vector<const ModuleSpec*>& locationSpecs() {
  // The first call builds all seven records through their accessors; the list stores pointers to
  // those statics and owns nothing.
  static const std::vector<const ModuleSpec*> list{&wlpSpec(), &pMedianSpec(),     &pCentreSpec(),    &scpSpec(),
                                                   &mcpSpec(), &contPMedianSpec(), &contPCentreSpec()};
  return list;
}

}  // namespace app
