// The edge cases of the eighteen module records.
#include "app/modules/modules.h"

#include <gtest/gtest.h>

#include "app/base/json_text.h"

namespace app {
namespace {

JsonObject P(std::string_view json) { return readJson(json).asObject(); }
// An unknown id makes moduleFor() return nullptr, which is dereferenced here unchecked, so the
// tables below may name registered kinds only.
const ModuleSpec& M(std::string_view id) { return *moduleFor(id); }

// Visible parameters as "key" or "key:label" where a label key is set.
std::string parameters(std::string_view kind, std::string_view params) {
  std::string out;
  // The label suffix matters where one key changes its meaning: maxSrcCost in mcp reads
  // field.budget or field.maxLocations depending on useFixedCosts.
  for (const FieldSpec* f : M(kind).visibleParameters(P(params)))
    out += f->key + (f->labelKey ? ":" + *f->labelKey : "") + " ";
  return out;
}

// The node defaults to an empty object, so the roles and parameters alone decide. Pass a node to
// see fields that appear because it already has a value.
std::string nodeFields(std::string_view kind, std::string_view params, std::vector<std::string> roles,
                       std::string_view node = "{}") {
  std::string out;
  for (const FieldSpec* f : M(kind).nodeFieldsFor(roles, P(params), P(node))) out += f->key + " ";
  return out;
}

// Edge fields depend on the parameters alone, so no roles or node are needed here.
std::string edgeFields(std::string_view kind, std::string_view params) {
  std::string out;
  for (const FieldSpec* f : M(kind).visibleEdgeFields(P(params))) out += f->key + " ";
  return out;
}

// Each message ends in "; ", including the last one. An empty string therefore means the
// parameters passed.
std::string messages(std::string_view kind, std::string_view params) {
  std::string out;
  for (const Message& m : M(kind).validateParameters(P(params))) out += m.toString() + "; ";
  return out;
}

// Each row asks which node fields a kind shows for the given roles. Two roles give the union in
// role order: supplier and customer in tpp with objSense max list supply and unitCost before
// demand, costFactor and price. The vrp depot row shows timeWindow regardless of useTimeWindows,
// because the depot's field has no condition, while a customer's window needs the switch.
TEST(ModuleRecords, FieldsShownForRolesAndParameters) {
  struct Case {
    const char* kind;
    const char* params;
    // These are role names such as supplier, not the role keys such as sources.
    std::vector<std::string> roles;
    // Keys are separated and ended by a space, so a list of one still needs the trailing space and
    // no fields means an empty string.
    const char* expected;
  } cases[] = {
      {"tpp", R"({"objSense": "min"})", {"supplier"}, "supply "},
      {"tpp", R"({"objSense": "min"})", {"customer"}, "demand costFactor "},
      {"tpp", R"({"objSense": "max"})", {"supplier", "customer"}, "supply unitCost demand costFactor price "},
      {"tpp", R"({"useSupplyRanges": true})", {"supplier"}, "supply minSupply maxSupply "},
      {"tpp", R"({"useDemandRanges": true})", {"customer"}, "demand minDemand maxDemand costFactor "},
      {"wlp", "{}", {"candidate"}, "fixedCost "},
      {"wlp", R"({"isCapacitated": true})", {"candidate"}, "fixedCost capacity "},
      {"pcentre", R"({"isCapacitated": false})", {"candidate", "customer"}, "fixedCost demand "},
      {"scp", "{}", {"candidate"}, ""},
      {"scp", R"({"useFixedCosts": true})", {"candidate"}, "fixedCost "},
      {"mcp", "{}", {"candidate"}, "fixedCost "},
      {"mcp", R"({"useFixedCosts": false})", {"candidate"}, ""},
      {"mcp", R"({"useFixedCosts": "no"})", {"candidate"}, "fixedCost "},  // not a truth value: the fallback
      {"contpmedian", "{}", {"customer", "candidate"}, "demand costFactor "},
      {"maxflow", R"({"endpoints": "nodes"})", {"supplier"}, "minCap maxCap "},
      {"maxflow", R"({"endpoints": "roles"})", {"supplier"}, "supply "},
      {"maxflow", R"({"endpoints": "roles"})", {"customer"}, "demand "},
      {"maxflow", "{}", {"transit"}, "minCap maxCap "},
      {"mincostflow", "{}", {"transit"}, "minCap maxCap "},
      {"mincostflow", "{}", {"customer"}, "demand shortageCost "},
      {"multicommodity", "{}", {"transit"}, "minCap maxCap capacityFactors "},
      {"multicommodity", "{}", {"supplier"}, "supplies "},
      {"multistagewlp", "{}", {"candidate"}, "fixedCost capacity minCap "},
      {"multimodal", "{}", {"supplier"}, "supply "},
      {"vrp", "{}", {"customer"}, "demand serviceTime "},
      {"vrp", R"({"useTimeWindows": true})", {"customer"}, "demand serviceTime timeWindow "},
      {"vrp", R"({"useTimeWindows": 1})", {"depot"}, "timeWindow "},
      {"pdp", "{}", {"pickup"}, "amount deliveryTo serviceTime "},
      {"pdp", R"({"useTimeWindows": true})", {"delivery"}, "delivered serviceTime serviceTimePerUnit timeWindow "},
      {"tsp", "{}", {"customer"}, ""},
  };
  // Kind and parameters are streamed to identify the failing row. Roles are not, so rows that
  // differ just in roles have to be told apart by the expected text.
  for (const auto& c : cases) EXPECT_EQ(nodeFields(c.kind, c.params, c.roles), c.expected) << c.kind << c.params;
  // An extra node field comes back for a role that lacks it once the node has a value.
  EXPECT_EQ(nodeFields("maxflow", R"({"endpoints": "roles"})", {"supplier"}, R"({"minCap": 2})"), "supply minCap ");
}

// Pins the order and the labels of the parameters on view. In tsp a missing tourType behaves like
// round: startNode shows and endNode does not, since only path and openStart ask for an end, while
// openStart and free drop the start. In tpp, objSense maxflow hides useFixedCosts even when that
// switch is true. The pdp row also pins that maxRideTime and maxDetour come before maxSolvingTime.
TEST(ModuleRecords, VisibleParameters) {
  struct Case {
    const char* kind;
    const char* params;
    const char* expected;
  } cases[] = {
      {"tpp", "{}",
       "objSense matrixMode isSingleSource minBlock maxBlock useSupplyRanges useDemandRanges useCapacities "
       "useFixedCosts maxSolvingTime mipGap "},
      {"tpp", R"({"objSense": "maxflow", "useFixedCosts": true})",
       "objSense matrixMode isSingleSource minBlock maxBlock useSupplyRanges useDemandRanges useCapacities "
       "maxSolvingTime mipGap "},
      {"wlp", "{}", "matrixMode isCapacitated maxSolvingTime mipGap "},
      {"wlp", R"({"isCapacitated": true})",
       "matrixMode isCapacitated isSingleSource:field.isSingleSourceLocation maxSolvingTime mipGap "},
      {"pmedian", "{}", "p matrixMode:field.matrixModeLocation isDemandWeighted isCapacitated maxSolvingTime mipGap "},
      {"mcp", "{}",
       "radius maxSrcCost:field.budget matrixMode:field.matrixModeLocation useFixedCosts:field.useOpeningCosts "
       "maxSolvingTime mipGap "},
      {"mcp", R"({"useFixedCosts": false})",
       "radius maxSrcCost:field.maxLocations matrixMode:field.matrixModeLocation "
       "useFixedCosts:field.useOpeningCosts maxSolvingTime mipGap "},
      {"contpcentre", R"({"isCapacitated": true})",
       "p isDemandWeighted isCapacitated capacities:field.capacityPerLocation "
       "isSingleSource:field.isSingleSourceLocation nrOfStarts maxSolvingTime "},
      {"maxflow", "{}", "endpoints source sink maxSolvingTime "},
      {"maxflow", R"({"endpoints": "roles"})", "endpoints maxSolvingTime "},
      {"tsp", "{}", "tourType startNode matrixMode "},
      {"tsp", R"({"tourType": "round"})", "tourType startNode matrixMode "},
      {"tsp", R"({"tourType": "open"})", "tourType startNode matrixMode "},
      {"tsp", R"({"tourType": "path"})", "tourType startNode endNode matrixMode "},
      {"tsp", R"({"tourType": "openStart"})", "tourType endNode matrixMode "},
      {"tsp", R"({"tourType": "free"})", "tourType matrixMode "},
      {"pdp", "{}", "useTimeWindows fixedStart maxTime maxDist maxRideTime maxDetour maxSolvingTime "},
      {"shortestpath", "{}", "startNode endNode matrixMode "},
  };
  for (const auto& c : cases) EXPECT_EQ(parameters(c.kind, c.params), c.expected) << c.kind << c.params;
  // networkMode belongs to the network parameters, shown only with a network.
  ASSERT_EQ(M("tsp").networkParameters.size(), 1u);
  // The size assertion has to come first: it ends the test if the list does not hold exactly one
  // entry, before element 0 is read.
  EXPECT_EQ(M("tsp").networkParameters[0].key, "networkMode");
  EXPECT_EQ(M("tsp").networkParameters[0].defaultValue.asString(), "shortestPaths");
}

// In tpp each edge field waits for its own switch, and objSense maxflow keeps fixedCost hidden
// although useFixedCosts is true. In mincostflow only fixedCost depends on a switch, while
// multistagewlp shows it without any parameter.
TEST(ModuleRecords, EdgeFields) {
  EXPECT_EQ(edgeFields("tpp", "{}"), "");
  EXPECT_EQ(edgeFields("tpp", R"({"useCapacities": true, "useFixedCosts": true})"), "capacity fixedCost ");
  EXPECT_EQ(edgeFields("tpp", R"({"objSense": "maxflow", "useCapacities": true, "useFixedCosts": true})"), "capacity ");
  EXPECT_EQ(edgeFields("mincostflow", R"({"useFixedCosts": false})"), "minFlow capacity ");
  EXPECT_EQ(edgeFields("mincostflow", R"({"useFixedCosts": true})"), "minFlow capacity fixedCost ");
  EXPECT_EQ(edgeFields("multistagewlp", "{}"), "minFlow capacity fixedCost ");
  EXPECT_EQ(edgeFields("multimodal", "{}"), "modes ");
  EXPECT_EQ(M("tpp").edgeFields[0].kind, FieldKind::unlimited);  // an empty capacity is no limit
}

// Only fields on view are checked. That is why tsp with tourType free passes without a start or
// end node, and maxflow with endpoints set to roles passes without source and sink. An empty
// string counts as missing for a required field such as p, but is accepted for maxDetour, which is
// not required. The two mcp rows differ in one switch: 2.5 is a valid budget, yet fails as a
// number of locations, which must be whole.
TEST(ModuleRecords, Validation) {
  struct Case {
    const char* kind;
    const char* params;
    const char* expected;
  } cases[] = {
      {"tpp", R"({"maxSolvingTime": 0})", "error.min {label: field.maxSolvingTime, min: 1.0}; "},
      {"tpp", R"({"minBlock": -1})", "error.min {label: field.minBlock, min: 0.0}; "},
      {"tpp", R"({"objSense": "min"})", ""},
      {"mcp", R"({"radius": 5, "maxSrcCost": 2.5, "useFixedCosts": false})",
       "error.integer {label: field.maxLocations}; "},
      {"mcp", R"({"radius": 5, "maxSrcCost": 2.5})", ""},
      {"pmedian", R"({"p": 0})", "error.min {label: field.p, min: 1.0}; "},
      {"pmedian", R"({"p": ""})", "error.required {label: field.p}; "},
      {"pmedian", "{}", "error.required {label: field.p}; "},
      {"maxflow", "{}", "error.required {label: field.source}; error.required {label: field.sink}; "},
      {"maxflow", R"({"endpoints": "roles"})", ""},
      {"tsp", R"({"tourType": "free"})", ""},
      {"tsp", R"({"tourType": "path", "startNode": "N1"})", "error.required {label: field.endNode}; "},
      {"pdp", R"({"maxDetour": 0.5})", "error.min {label: field.maxDetour, min: 1.0}; "},
      {"pdp", R"({"maxDetour": ""})", ""},
      {"shortestpath", "{}", "error.required {label: field.startNode}; error.required {label: field.endNode}; "},
      {"scp", R"({"radius": "far"})", "error.number {label: field.radius}; "},
  };
  for (const auto& c : cases) EXPECT_EQ(messages(c.kind, c.params), c.expected) << c.kind << c.params;

  // Node values through their role fields.
  const RoleSpec& suppliers = M("multicommodity").roles[0];
  // The arrow reads the optional without testing it, so these checks rely on validate() returning
  // a message. An empty Json counts as missing, whereas the number 3 is present but of the wrong
  // shape.
  EXPECT_EQ(suppliers.fields[0].validate(Json())->key, "error.required");
  EXPECT_EQ(suppliers.fields[0].validate(Json(3))->key, "error.text");
  const RoleSpec& customers = M("wlp").roles[1];
  EXPECT_FALSE(customers.fields[0].validate(Json("")).has_value());  // demand may stay empty
  EXPECT_EQ(customers.fields[0].hint, "hint.one");
  // Roles and fields are picked by position. In pdp role 0 is the depots, 1 the pickups and 2 the
  // deliveries, and a pickup's field 1 is deliveryTo, so reordering the record makes these lines
  // test something else.
  const RoleSpec& pickups = M("pdp").roles[1];
  EXPECT_EQ(pickups.fields[1].validate(Json())->key, "error.required");
  EXPECT_EQ(pickups.fields[1].targetRole, "delivery");
  // The delivered amount is marked as derived, unlike the pickup's amount, which is a required
  // entry.
  EXPECT_TRUE(M("pdp").roles[2].fields[0].derived);
  const RoleSpec& maxflowSources = M("maxflow").roles[0];
  // A plain number field rejects the text M with error.number. Its acceptance here shows that a
  // source's supply may be unlimited.
  EXPECT_FALSE(maxflowSources.fields[0].validate(Json("M")).has_value());
  // The key stays supply, but the label comes from a separate label key.
  EXPECT_EQ(maxflowSources.fields[0].label(), "field.maxSupply");
}

// Covers three things read from each record: the result column used as objective, the defaults and
// the placeholders. A placeholder is only a hint, so it never turns up in the defaults:
// maxSolvingTime has one in vrp, yet is absent from that row.
TEST(ModuleRecords, ObjectivesDefaultsAndPlaceholders) {
  struct Objective {
    const char* kind;
    const char* params;
    const char* expected;
  } objectives[] = {
      {"tpp", "{}", "totalCosts"},
      {"tpp", R"({"objSense": "max"})", "netContribution"},
      {"tpp", R"({"objSense": "maxflow"})", "totalFlow"},
      {"tpp", R"({"objSense": "minimax"})", "maxCostRate"},
      {"scp", "{}", "nrOfOpen"},
      {"scp", R"({"useFixedCosts": true})", "totalFixedCosts"},
      {"mcp", "{}", "coveredDemand"},
      {"wlp", "{}", "objVal"},
      {"contpcentre", "{}", "objVal"},
      {"maxflow", "{}", "objVal"},
      {"shortestpath", "{}", "pathLength"},
      {"tsp", "{}", "tourLength"},
      {"cpp", "{}", "tourLength"},
      {"vrp", "{}", "totalDistance"},
      {"pdp", "{}", "totalDistance"},
  };
  // The objective is a function of the parameters, so tpp needs one row per objSense; with none
  // given it falls back to totalCosts.
  for (const auto& o : objectives) EXPECT_EQ(M(o.kind).objective(P(o.params)), o.expected) << o.kind << o.params;

  // Lists the parameters that have a default, whether or not they are visible: wlp contains
  // isSingleSource although that field is shown only when isCapacitated is true. Required entries
  // without a default, such as p in pmedian or startNode in tsp, are absent.
  struct Defaults {
    const char* kind;
    const char* expected;
  } defaults[] = {
      {"tpp", R"({"objSense": "min", "isSingleSource": false, "useSupplyRanges": false, "useDemandRanges": false,
                  "useCapacities": false, "useFixedCosts": false})"},
      {"wlp", R"({"isCapacitated": false, "isSingleSource": true})"},
      {"pmedian",
       R"({"matrixMode": "distances", "isDemandWeighted": false, "isCapacitated": false, "isSingleSource": true})"},
      {"scp", R"({"matrixMode": "distances", "useFixedCosts": false})"},
      {"mcp", R"({"matrixMode": "distances", "useFixedCosts": true})"},
      {"contpmedian", R"({"isDemandWeighted": true, "isCapacitated": false, "isSingleSource": true})"},
      {"contpcentre", R"({"isDemandWeighted": false, "isCapacitated": false, "isSingleSource": true})"},
      {"mincostflow", R"({"useFixedCosts": false, "balance": "auto"})"},
      {"maxflow", R"({"endpoints": "nodes"})"},
      {"multicommodity", R"({"isInteger": false, "balance": "auto"})"},
      {"multimodal", R"({"balance": "auto"})"},
      {"multistagewlp", R"({"isSingleSource": false, "balance": "auto"})"},
      {"shortestpath", R"({"matrixMode": "distances"})"},
      {"tsp", R"({"tourType": "round", "matrixMode": "distances"})"},
      {"cpp", R"({"matrixMode": "distances"})"},
      {"vrp", R"({"useTimeWindows": false, "fixedStart": false})"},
      {"pdp", R"({"useTimeWindows": false, "fixedStart": false})"},
  };
  // Both sides pass through writeJson(), so line breaks and spaces in the raw literals do not
  // affect the comparison.
  for (const auto& d : defaults)
    EXPECT_EQ(writeJson(M(d.kind).defaultParameters()), writeJson(readJson(d.expected))) << d.kind;

  // Returns -1 for a field without a placeholder and -2 for a key that does not exist, so a
  // failure shows which of the two happened.
  auto placeholder = [](std::string_view kind, std::string_view key) {
    for (const FieldSpec& f : M(kind).parameters)
      if (f.key == key) return f.placeholder.value_or(-1);
    // The lambda's return type is deduced from both returns, so this has to be a double like the
    // result of value_or(); an integer literal would not compile.
    return -2.0;
  };
  EXPECT_EQ(placeholder("vrp", "maxSolvingTime"), 10);
  // pdp does not set this itself: it copies the parameters of vrp, so a change there must show up
  // in both lines.
  EXPECT_EQ(placeholder("pdp", "maxSolvingTime"), 10);
  EXPECT_EQ(placeholder("cpp", "maxSolvingTime"), 300);
  EXPECT_EQ(placeholder("mincostflow", "maxSolvingTime"), 60);
  // The index counts hidden fields too. With no parameters a customer shows just demand and
  // costFactor, yet costFactor is at 3 because minDemand and maxDemand come between them.
  EXPECT_EQ(M("tpp").roles[1].fields[3].defaultValue.asNumber(), 1.0);  // a customer's costFactor
  EXPECT_FALSE(M("multistagewlp").extraNodeFields[0].placeholder.has_value());
  const RoleSpec& suppliers = M("tpp").roles[0];
  EXPECT_EQ(suppliers.fields[1].placeholder, 0);  // an empty minSupply shows 0
  EXPECT_EQ(suppliers.fields[2].hint, "hint.likeSupply");
  EXPECT_EQ(M("tpp").roles[1].fields[2].hint, "hint.likeDemand");
  EXPECT_EQ(M("mincostflow").extraNodeFields[0].placeholder, 0);
}

// Renders the traits of each module into one line of text, so an unintended change to any of them
// shows up as a difference in the string.
TEST(ModuleRecords, FlagsResultsAndMainFields) {
  std::string flags;
  for (const ModuleSpec* m : modules()) {
    // networkUse is printed as its enumerator's number: 0 for none, 1 for optional and 2 for
    // required, as vrp, tsp and cpp show. Reordering the enum would change this text. The cost
    // flag is inverted: it prints only when a module has no costs.
    flags += m->id + ":" + std::string(groupName(m->group)) + "/" + std::to_string(static_cast<int>(m->networkUse)) +
             (m->withCosts ? "" : " nocost") + (m->usesCommodities ? " commodities" : "") +
             (m->usesModes ? " modes" : "") + (m->usesAllNodes ? " allNodes" : "") +
             (m->edgeDirection ? " direction" : "") + (m->usesVehicles ? " vehicles" : "") + "; ";
  }
  EXPECT_EQ(flags,
            "tpp:transport/1; wlp:location/0; pmedian:location/0; pcentre:location/0; scp:location/0; mcp:location/0; "
            "contpmedian:location/0; contpcentre:location/0; mincostflow:network/2; maxflow:network/2 nocost; "
            "multicommodity:network/2 commodities; multimodal:network/2 modes; multistagewlp:network/2; "
            "shortestpath:network/2 direction; tsp:routing/1 allNodes direction; cpp:routing/2 direction; "
            "vrp:routing/0 vehicles; pdp:routing/0 vehicles; ");

  // The first eight columns are those of vrp in the same order; the last two are added by pdp.
  std::string pdp;
  for (const ResultColumn& c : M("pdp").results) pdp += c.key + " ";
  EXPECT_EQ(pdp,
            "totalDistance nrOfRoutes nrOfVehicles totalLoad utilization longestRoute longestDuration "
            "totalWaitingTime longestRide maxDetour ");
  // sameAs names the column this one may duplicate, and isSameAs() decides whether two values
  // agree closely enough to count as equal.
  const ResultColumn& totalDistance = M("contpmedian").results[1];
  EXPECT_EQ(totalDistance.sameAs, "objVal");
  EXPECT_TRUE(totalDistance.isSameAs(Json(1000.0005), Json(1000)));  // within 0.000001 × 1000
  // At 1000 the tolerance is 0.001, so a gap of 0.002 is a real difference, while the 0.0005 above
  // is not.
  EXPECT_FALSE(totalDistance.isSameAs(Json(1000.002), Json(1000)));
  EXPECT_TRUE(totalDistance.isSameAs(Json(0.0000005), Json(0)));  // within 0.000001 of zero
  // Text does not match a number, and the comparison yields false instead of throwing.
  EXPECT_FALSE(totalDistance.isSameAs(Json("x"), Json(1)));
  EXPECT_FALSE(M("contpmedian").results[0].isSameAs(Json(1), Json(1)));  // objVal has no sameAs
  EXPECT_EQ(M("pmedian").results[0].weightedLabelKey, "result.sumOfAssignments.weighted");
  EXPECT_EQ(M("wlp").results[1].unit, "EUR");

  // The main field comes from mainKey if the role has one, otherwise from the first required
  // field. Visibility plays no part: capacity is the main field of wlp's candidates even though it
  // is hidden until isCapacitated is true.
  struct Main {
    const char* kind;
    std::size_t role;
    const char* expected;
  } mains[] = {{"tpp", 0, "supply"},
               {"tpp", 1, "demand"},
               {"wlp", 0, "capacity"},
               {"scp", 0, "fixedCost"},
               {"mcp", 1, "demand"},
               {"maxflow", 0, "supply"},
               {"multicommodity", 1, "demands"},
               {"multistagewlp", 0, "supply"},
               {"vrp", 0, "timeWindow"},
               {"vrp", 1, "demand"},
               {"pdp", 2, "delivered"}};
  // The pointer is dereferenced directly, so a role without a main field cannot go in this table
  // and needs a separate check like the one below.
  for (const auto& m : mains) EXPECT_EQ(M(m.kind).roles[m.role].mainField()->key, m.expected) << m.kind;
  EXPECT_EQ(M("multistagewlp").roles[1].mainField(), nullptr);
}

}  // namespace
}  // namespace app
