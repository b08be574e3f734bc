/*
 * Describes six network problems as data: the roles of their nodes, their parameters, the fields
 * of edges and nodes, and their results. Each public function builds its ModuleSpec on the first
 * call, in a static local variable, and returns a reference to that one object from then on. Small
 * functions supply the fields that several kinds share, and flowModule sets what is common to all.
 * Roles, switches and objectives are tied together by key strings alone, so a renamed key has to
 * be changed wherever it is repeated.
 */
#include "app/modules/flows.h"

namespace app {

namespace {

using K = FieldKind;

// maxflow names its ends by roles (every supplier a source, every customer a sink).
bool fromRoles(const JsonObject& p) {
  // A missing value or one that is not a string counts as not "roles", so maxflow then asks for
  // its two nodes.
  const Json* v = p.find("endpoints");
  return v && v->isString() && v->asString() == "roles";
}

// The objective of the kinds that set none: the key of a result, whatever the parameters hold.
std::string objVal(const JsonObject&) { return "objVal"; }

// These two lists are built during static initialization and read when a spec is first built, so
// no spec may be requested from a static initializer in another source file.
const std::vector<std::string> kMatrixModes{"distances", "times", "costs"};
// The same strings as the keys of the supplier and customer roles below; the two must be changed
// together.
const std::vector<std::string> kTransitOnly{"sources", "destinations"};

// Designated initializers have to follow the order in which the struct declares its members, so a
// new one cannot simply go at the end. Numbers here carry a placeholder; the choices and switches
// with a preset use defaultValue instead.
FieldSpec maxSolvingTime() {
  return {.key = "maxSolvingTime", .kind = K::number, .unit = "s", .placeholder = 60, .min = 1};
}
FieldSpec mipGap() { return {.key = "mipGap", .kind = K::number, .placeholder = 0.001, .min = 0}; }
// The default must be one of the choices.
FieldSpec balance() {
  return {.key = "balance", .kind = K::choice, .defaultValue = "auto", .choices = {"auto", "exact"}};
}
FieldSpec minFlow() { return {.key = "minFlow", .kind = K::number, .placeholder = 0, .min = 0}; }
// Of the kind unlimited and without a placeholder, unlike minFlow, which is a number with
// placeholder 0.
FieldSpec edgeCapacity() { return {.key = "capacity", .kind = K::unlimited, .min = 0}; }
FieldSpec minCap() {
  return {.key = "minCap", .kind = K::number, .placeholder = 0, .min = 0, .exceptRoles = kTransitOnly};
}
FieldSpec maxCap() { return {.key = "maxCap", .kind = K::unlimited, .min = 0, .exceptRoles = kTransitOnly}; }
FieldSpec shortageCost() { return {.key = "shortageCost", .kind = K::number, .unit = "€", .placeholder = 0, .min = 0}; }

// Shared by mincostflow and multimodal, so a change reaches both. Both amounts are required, and
// only customers have a shortage cost.
std::vector<RoleSpec> suppliersAndCustomers() {
  return {
      {.key = "sources",
       .role = "supplier",
       .fields = {{.key = "supply", .kind = K::number, .required = true, .min = 0}}},
      {.key = "destinations",
       .role = "customer",
       .fields = {{.key = "demand", .kind = K::number, .required = true, .min = 0}, shortageCost()}},
  };
}

// Group and network use are overwritten whatever the given spec says. The objective is filled in
// only when it is empty, which lets shortestpath keep its own.
ModuleSpec flowModule(ModuleSpec spec) {
  spec.group = ModuleGroup::network;
  spec.networkUse = NetworkUse::required;
  if (!spec.objective) spec.objective = objVal;
  return spec;
}

}  // namespace

// The fixed cost of an edge depends on a parameter: its switchKey repeats the key "useFixedCosts",
// and the two strings must stay equal. matrixMode has no default here, unlike in shortestpath.
const ModuleSpec& minCostFlowSpec() {
  static const ModuleSpec spec = flowModule({
      .id = "mincostflow",
      .roles = suppliersAndCustomers(),
      .parameters =
          {
              {.key = "matrixMode", .kind = K::choice, .choices = kMatrixModes},
              {.key = "useFixedCosts", .kind = K::boolean, .defaultValue = false},
              balance(),
              maxSolvingTime(),
              mipGap(),
          },
      .edgeFields =
          {
              minFlow(),
              edgeCapacity(),
              {.key = "fixedCost",
               .kind = K::number,
               .unit = "€",
               .placeholder = 0,
               .min = 0,
               .switchKey = "useFixedCosts"},
          },
      // Fixed, opening and shortage costs are sums of the records' money
      // amounts: in euros, whatever the matrix (distances, times) the rates are in.
      .results =
          {
              {.key = "objVal", .unit = "€", .labelKey = "result.objVal"},
              {.key = "totalVarCosts", .unit = "€"},
              {.key = "totalFixedCosts", .unit = "EUR"},
              {.key = "totalShortageCosts", .unit = "EUR"},
          },
      .extraNodeFields = {minCap(), maxCap()},
  });
  return spec;
}

// The ends are given in one of two ways, chosen by "endpoints". With "nodes" the conditions of
// source and sink hold and those of the two roles fail; with "roles" it is the other way round. As
// one condition is the negation of the other, exactly one pair applies for any parameters. Supply
// and demand are unlimited in kind and not required here, so the shared roles do not fit.
const ModuleSpec& maxFlowSpec() {
  // Each mainKey repeats the key of the only field in its role. The kind is marked as having no
  // costs, and its objective carries no unit.
  static const ModuleSpec spec = flowModule({
      .id = "maxflow",
      .roles =
          {
              {.key = "sources",
               .role = "supplier",
               .fields = {{.key = "supply", .kind = K::unlimited, .labelKey = "field.maxSupply", .min = 0}},
               .condition = fromRoles,
               .mainKey = "supply"},
              {.key = "destinations",
               .role = "customer",
               .fields = {{.key = "demand", .kind = K::unlimited, .labelKey = "field.maxDemand", .min = 0}},
               .condition = fromRoles,
               .mainKey = "demand"},
          },
      .parameters =
          {
              {.key = "endpoints", .kind = K::choice, .defaultValue = "nodes", .choices = {"nodes", "roles"}},
              {.key = "source",
               .kind = K::node,
               .required = true,
               .condition = [](const JsonObject& p) { return !fromRoles(p); }},
              {.key = "sink",
               .kind = K::node,
               .required = true,
               .condition = [](const JsonObject& p) { return !fromRoles(p); }},
              maxSolvingTime(),
          },
      .edgeFields = {minFlow(), edgeCapacity()},
      .withCosts = false,
      .results = {{.key = "objVal", .labelKey = "result.maxFlow"}},
      .extraNodeFields = {minCap(), maxCap()},
  });
  return spec;
}

// Supplies and demands are of the kind commodities and have plural keys, so this kind writes out
// its roles instead of taking the shared ones; the shortage cost is still the common field.
const ModuleSpec& multiCommoditySpec() {
  // The capacity factors leave out the same roles as minCap and maxCap, through the same list.
  static const ModuleSpec spec = flowModule({
      .id = "multicommodity",
      .roles =
          {
              {.key = "sources",
               .role = "supplier",
               .fields = {{.key = "supplies", .kind = K::commodities, .required = true}}},
              {.key = "destinations",
               .role = "customer",
               .fields = {{.key = "demands", .kind = K::commodities, .required = true}, shortageCost()}},
          },
      .parameters =
          {
              {.key = "isInteger", .kind = K::boolean, .defaultValue = false},
              balance(),
              maxSolvingTime(),
              mipGap(),
          },
      .edgeFields = {minFlow(), edgeCapacity()},
      .results =
          {
              {.key = "objVal", .unit = "€", .labelKey = "result.objVal"},
              {.key = "totalShortageCosts", .unit = "EUR"},
          },
      .extraNodeFields = {minCap(),
                          maxCap(),
                          {.key = "capacityFactors", .kind = K::commodities, .exceptRoles = kTransitOnly}},
      .usesCommodities = true,
  });
  return spec;
}

// Takes the roles of mincostflow, but an edge has "modes" as its single field, in place of a
// minimum flow and a capacity.
const ModuleSpec& multimodalSpec() {
  static const ModuleSpec spec = flowModule({
      .id = "multimodal",
      .roles = suppliersAndCustomers(),
      .parameters = {balance(), maxSolvingTime(), mipGap()},
      .edgeFields = {{.key = "modes", .kind = K::modes}},
      .results =
          {
              {.key = "objVal", .unit = "€", .labelKey = "result.objVal"},
              {.key = "totalVarCosts", .unit = "€"},
              {.key = "totalFixedCosts", .unit = "EUR"},
              {.key = "totalShortageCosts", .unit = "EUR"},
          },
      .extraNodeFields = {minCap(), maxCap()},
      .usesModes = true,
  });
  return spec;
}

// Adds a third role, the warehouses, between suppliers and customers. The key "fixedCost" occurs
// twice: in the warehouse role, labelled as an opening cost, and on the edges, where it has no
// switchKey, unlike in mincostflow. The results keep the two apart as totalOpeningCosts and
// totalFixedCosts.
const ModuleSpec& multiStageWlpSpec() {
  // The exceptRoles list does not name the warehouses, so minCap is not withheld from them.
  static const ModuleSpec spec = flowModule({
      .id = "multistagewlp",
      .roles =
          {
              {.key = "sources",
               .role = "supplier",
               .fields = {{.key = "supply", .kind = K::number, .required = true, .min = 0}}},
              {.key = "warehouses",
               .role = "candidate",
               .fields =
                   {
                       {.key = "fixedCost",
                        .kind = K::number,
                        .labelKey = "field.openingCost",
                        .unit = "€",
                        .placeholder = 0,
                        .min = 0},
                       {.key = "capacity", .kind = K::unlimited, .min = 0},
                   }},
              {.key = "destinations",
               .role = "customer",
               .fields = {{.key = "demand", .kind = K::number, .required = true, .min = 0}, shortageCost()}},
          },
      .parameters =
          {
              {.key = "matrixMode", .kind = K::choice, .choices = kMatrixModes},
              {.key = "isSingleSource",
               .kind = K::boolean,
               .labelKey = "field.isSingleSourceWlp",
               .defaultValue = false},
              balance(),
              maxSolvingTime(),
              mipGap(),
          },
      .edgeFields =
          {
              minFlow(),
              edgeCapacity(),
              {.key = "fixedCost", .kind = K::number, .unit = "€", .placeholder = 0, .min = 0},
          },
      .results =
          {
              {.key = "objVal", .unit = "€", .labelKey = "result.objVal"},
              {.key = "totalOpeningCosts", .unit = "EUR"},
              {.key = "nrOfOpen"},
              {.key = "totalVarCosts", .unit = "€"},
              {.key = "totalFixedCosts", .unit = "EUR"},
              {.key = "totalShortageCosts", .unit = "EUR"},
          },
      // No value for an empty input here, unlike minCap of the other kinds.
      .extraNodeFields = {{.key = "minCap", .kind = K::number, .min = 0, .exceptRoles = kTransitOnly}},
  });
  return spec;
}

// Has no roles: both ends are required node parameters. It sets its own objective, "pathLength",
// which flowModule leaves alone and which must match the key of the first result.
const ModuleSpec& shortestPathSpec() {
  static const ModuleSpec spec = flowModule({
      .id = "shortestpath",
      .parameters =
          {
              {.key = "startNode", .kind = K::node, .required = true},
              {.key = "endNode", .kind = K::node, .required = true},
              {.key = "matrixMode", .kind = K::choice, .defaultValue = "distances", .choices = kMatrixModes},
          },
      .results = {{.key = "pathLength", .unit = "€"}, {.key = "nrOfLegs"}},
      .edgeDirection = true,
      .objective = [](const JsonObject&) -> std::string { return "pathLength"; },
  });
  return spec;
}

// The first call builds every spec that does not exist yet. The pointers lead to static objects
// and stay valid until the program ends. A new kind appears in this list only when its function is
// added here.
const std::vector<const ModuleSpec*>& flowSpecs() {
  static const std::vector<const ModuleSpec*> list{&minCostFlowSpec(), &maxFlowSpec(),       &multiCommoditySpec(),
                                                   &multimodalSpec(),  &multiStageWlpSpec(), &shortestPathSpec()};
  return list;
}

}  // namespace app
