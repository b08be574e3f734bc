/*
 * Describes the transportation module as data: the fields of its suppliers, customers and edges,
 * its parameters, its results and which result is the objective. build() puts the description
 * together once and tppSpec() hands the same object to each caller. The conditions in it are small
 * functions over the parameter object, so whether a field applies follows the switches and the
 * objective sense at the time of the call. objSense() reads that sense for both the conditions and
 * the choice of the objective, which keeps the two in step.
 */
#include "app/modules/tpp.h"

namespace app {

namespace {

// Gives an empty string when the parameter is missing or not a string. The readers then act as for
// "min": isMax() is false, notMaxflow() is true and the objective is totalCosts.
std::string objSense(const JsonObject& p) {
  const Json* v = p.find("objSense");
  return v && v->isString() ? v->asString() : std::string();
}
bool isMax(const JsonObject& p) { return objSense(p) == "max"; }
bool notMaxflow(const JsonObject& p) { return objSense(p) != "maxflow"; }
// The key is captured by copy, as the parameter ends with this call while the returned condition
// lives on in the spec.
Condition on(std::string key) {
  return [key](const JsonObject& p) { return isOn(p, key); };
}

// C++ wants designated initialisers in the order in which the struct declares its members, so a
// new entry goes where ModuleSpec or the field type has it, not at the end.
ModuleSpec build() {
  const std::vector<std::string> matrixModes{"distances", "times", "costs"};
  using K = FieldKind;
  // Two kinds of dependence meet here. With objSense "max" the conditions of unitCost and price
  // hold; with "maxflow" those of useFixedCosts and of the edges' fixedCost fail together, so the
  // switch and the field it governs go as a pair.
  return ModuleSpec{
      .id = "tpp",
      .group = ModuleGroup::transport,
      .roles =
          {
              {.key = "sources",
               .role = "supplier",
               .fields =
                   {
                       {.key = "supply", .kind = K::number, .required = true, .min = 0},
                       {.key = "minSupply",
                        .kind = K::number,
                        .placeholder = 0,
                        .min = 0,
                        .condition = on("useSupplyRanges")},
                       {.key = "maxSupply",
                        .kind = K::unlimited,
                        .hint = "hint.likeSupply",
                        .min = 0,
                        .condition = on("useSupplyRanges")},
                       {.key = "unitCost",
                        .kind = K::number,
                        .unit = "€",
                        .placeholder = 0,
                        .min = 0,
                        .condition = isMax},
                   }},
              {.key = "destinations",
               .role = "customer",
               .fields =
                   {
                       {.key = "demand", .kind = K::number, .required = true, .min = 0},
                       {.key = "minDemand",
                        .kind = K::number,
                        .placeholder = 0,
                        .min = 0,
                        .condition = on("useDemandRanges")},
                       {.key = "maxDemand",
                        .kind = K::unlimited,
                        .hint = "hint.likeDemand",
                        .min = 0,
                        .condition = on("useDemandRanges")},
                       {.key = "costFactor", .kind = K::number, .defaultValue = 1.0, .min = 0},
                       {.key = "price", .kind = K::number, .unit = "€", .placeholder = 0, .min = 0, .condition = isMax},
                   }},
          },
      .parameters =
          {
              {.key = "objSense",
               .kind = K::choice,
               .defaultValue = "min",
               .choices = {"min", "max", "maxflow", "minimax"}},
              {.key = "matrixMode", .kind = K::choice, .choices = matrixModes},
              {.key = "isSingleSource", .kind = K::boolean, .defaultValue = false},
              {.key = "minBlock", .kind = K::number, .hint = "hint.noLimit", .min = 0},
              {.key = "maxBlock", .kind = K::unlimited, .min = 0},
              {.key = "useSupplyRanges", .kind = K::boolean, .defaultValue = false},
              {.key = "useDemandRanges", .kind = K::boolean, .defaultValue = false},
              {.key = "useCapacities", .kind = K::boolean, .defaultValue = false},
              {.key = "useFixedCosts", .kind = K::boolean, .defaultValue = false, .condition = notMaxflow},
              {.key = "maxSolvingTime", .kind = K::number, .unit = "s", .placeholder = 300, .min = 1},
              {.key = "mipGap", .kind = K::number, .placeholder = 0.001, .min = 0},
          },
      .networkUse = NetworkUse::optional,
      .edgeFields =
          {
              {.key = "capacity", .kind = K::unlimited, .min = 0, .switchKey = "useCapacities"},
              {.key = "fixedCost",
               .kind = K::number,
               .unit = "€",
               .min = 0,
               .condition = notMaxflow,
               .switchKey = "useFixedCosts"},
          },
      .withCosts = true,
      .results =
          {
              {.key = "netContribution", .unit = "€"},
              {.key = "totalContribution", .unit = "€"},
              {.key = "totalCosts", .unit = "€"},
              {.key = "totalVarCosts", .unit = "€"},
              {.key = "totalFixedCosts", .unit = "EUR"},  // the edges' fixed costs, in euros
              {.key = "totalFlow"},
              {.key = "minCostRate", .unit = "@rate"},
              {.key = "maxCostRate", .unit = "@rate"},
              {.key = "minContributionRate"},
              {.key = "maxContributionRate"},
          },
      .objective = [](const JsonObject& p) -> std::string {
        // Each name returned here is also a key in the results above; keep the two lists in step
        // when one is renamed. A sense without a line of its own, such as "min", falls through to
        // totalCosts.
        std::string sense = objSense(p);
        if (sense == "minimax") return "maxCostRate";
        if (sense == "maxflow") return "totalFlow";
        if (sense == "max") return "netContribution";
        return "totalCosts";
      },
  };
}

}  // namespace

const ModuleSpec& tppSpec() {
  // Built on the first call, once even when threads race for it, and kept to the program's end, so
  // callers may hold the reference.
  static const ModuleSpec spec = build();
  return spec;
}

}  // namespace app
