/*
 * Checks how field, role and module specs validate values, decide what is shown and work out
 * roles, mostly on small specs built inside the tests. JSON text is parsed, handed to a spec, and
 * the outcome is compared as text, so both the key and the arguments of a message are pinned.
 * twoRoles() returns a fresh module for the tests that need roles, parameters and extra node
 * fields together. The last two tests also read the registry, so a change to a registered module
 * can fail them too.
 */
#include "app/modules/module_spec.h"

#include <gtest/gtest.h>

#include "app/base/json_text.h"
#include "app/modules/modules.h"

namespace app {
namespace {

// The literal must hold a JSON object, since asObject() is applied to whatever was parsed.
// Returning by value lets the result outlive the parsed temporary.
JsonObject P(std::string_view json) { return readJson(json).asObject(); }

// Maps an empty optional to "ok", so one string column in a table can hold both passing and
// failing outcomes.
std::string shown(const std::optional<Message>& m) { return m ? m->toString() : "ok"; }

TEST(FieldSpec, ValidationRulesInTheirOrder) {
  // The bound is written as 1 but appears in messages as 1.0, so the expected texts need the
  // decimal.
  FieldSpec integer{.key = "p", .kind = FieldKind::integer, .min = 1};
  FieldSpec number{.key = "x", .kind = FieldKind::number, .required = true};
  // The labelKey replaces the label derived from the key: messages for this field say
  // field.capacity, not field.cap.
  FieldSpec unlimited{.key = "cap", .kind = FieldKind::unlimited, .labelKey = "field.capacity", .min = 0};
  FieldSpec tw{.key = "timeWindow", .kind = FieldKind::timeWindow};
  FieldSpec choice{.key = "objSense", .kind = FieldKind::choice, .choices = {"min", "max"}};
  FieldSpec node{.key = "startNode", .kind = FieldKind::node};
  FieldSpec boolean{.key = "flag", .kind = FieldKind::boolean};
  FieldSpec commodities{.key = "supplies", .kind = FieldKind::commodities};
  struct Case {
    // Points at one of the specs declared above, so those must stay alive while the loop runs.
    const FieldSpec* field;
    // This is JSON text, not a plain value: null is the JSON null, while a string needs its own
    // escaped quotes.
    const char* value;
    const char* expected;
  } cases[] = {
      {&integer, "2.0", "ok"},
      {&integer, "2.5", R"(error.integer {label: field.p})"},
      {&integer, "0", R"(error.min {label: field.p, min: 1.0})"},
      {&integer, "0.5", R"(error.integer {label: field.p})"},  // the fraction is found before the minimum
      {&integer, "null", "ok"},
      {&integer, "\"\"", "ok"},
      {&number, "null", R"(error.required {label: field.x})"},
      {&number, "\"\"", R"(error.required {label: field.x})"},
      {&number, "\"M\"", R"(error.number {label: field.x})"},
      {&number, "true", R"(error.number {label: field.x})"},
      {&unlimited, "\"M\"", "ok"},
      {&unlimited, "-1", R"(error.min {label: field.capacity, min: 0.0})"},
      {&unlimited, "\"m\"", R"(error.number {label: field.capacity})"},
      {&tw, "[null, 600]", "ok"},
      {&tw, "[480, 420]", R"(error.timeWindow {label: field.timeWindow})"},
      {&tw, "[480]", R"(error.number {label: field.timeWindow})"},
      {&tw, "[480, \"x\"]", R"(error.number {label: field.timeWindow})"},
      {&tw, "480", R"(error.number {label: field.timeWindow})"},
      {&choice, "\"max\"", "ok"},
      {&choice, "\"avg\"", R"(error.choice {label: field.objSense, value: avg})"},
      {&node, "\"N1\"", "ok"},
      {&node, "3", R"(error.text {label: field.startNode})"},
      {&boolean, "\"true\"", R"(error.boolean {label: field.flag})"},
      {&commodities, "{\"c1\": 3}", "ok"},
      {&commodities, "[3]", R"(error.text {label: field.supplies})"},
  };
  // The key and the value are streamed because one expectation serves all rows; without them a
  // failure would not tell which row broke.
  for (const auto& c : cases)
    EXPECT_EQ(shown(c.field->validate(readJson(c.value))), c.expected) << c.field->key << " " << c.value;
}

TEST(FieldSpec, VisibilityLabelsAndHelp) {
  // A switchKey shows the field only when that parameter is the JSON value true. The text "true"
  // and the number 1 both leave it hidden.
  FieldSpec capacity{.key = "capacity", .kind = FieldKind::unlimited, .switchKey = "useCapacities"};
  EXPECT_FALSE(capacity.isVisible(P("{}")));
  EXPECT_FALSE(capacity.isVisible(P(R"({"useCapacities": "true"})")));
  EXPECT_FALSE(capacity.isVisible(P(R"({"useCapacities": 1})")));
  EXPECT_TRUE(capacity.isVisible(P(R"({"useCapacities": true})")));
  // A condition may return no answer at all, and the field then stays visible.
  FieldSpec undecided{.key = "x", .condition = [](const JsonObject&) -> std::optional<bool> { return std::nullopt; }};
  EXPECT_TRUE(undecided.isVisible(P("{}")));
  EXPECT_EQ(capacity.label(), "field.capacity");
  EXPECT_EQ(capacity.help(), "field.capacity.help");
  // The help key is the label key plus ".help", so a labelKey changes both: fixedCost yields
  // field.openingCost.help.
  FieldSpec labelled{.key = "fixedCost", .labelKey = "field.openingCost"};
  EXPECT_EQ(labelled.help(), "field.openingCost.help");
}

// Both roles have a field keyed supply, which lets a test see duplicates merged. Among the
// parameters, need is required without a default, and limit has a default of -1 below its own min
// of 0, so validating an empty object yields one message for each.
ModuleSpec twoRoles() {
  return ModuleSpec{
      .id = "test",
      .roles = {{.key = "sources", .role = "supplier", .fields = {{.key = "supply", .required = true}}},
                {.key = "destinations",
                 .role = "customer",
                 .fields = {{.key = "demand"}, {.key = "supply"}},
                 .condition = [](const JsonObject& p) -> std::optional<bool> {
                   // Without "off" the condition gives no answer and the role stays. With "off"
                   // present the role is dropped, whatever the value, because only its presence is
                   // tested.
                   if (!p.contains("off")) return std::nullopt;
                   return false;
                 }}},
      .parameters = {{.key = "need", .kind = FieldKind::number, .required = true},
                     {.key = "limit", .kind = FieldKind::number, .defaultValue = -1, .min = 0}},
      .extraNodeFields = {{.key = "minCap", .exceptRoles = {"sources", "destinations"}}},
      .objective = [](const JsonObject&) -> std::string { return "objVal"; },
  };
}

// The roles parameter maps a role key to the role name to use. Mapping both keys to depot gives
// that name once, and a value that is not text, such as 4, is ignored in favour of the spec's own
// role.
TEST(ModuleSpecOps, RolesAndTheirNodes) {
  ModuleSpec m = twoRoles();
  EXPECT_EQ(m.problemRoles(P("{}")), (std::vector<std::string>{"supplier", "customer"}));
  EXPECT_EQ(m.problemRoles(P(R"({"off": 1})")), (std::vector<std::string>{"supplier"}));
  EXPECT_EQ(m.problemRoles(P(R"({"roles": {"sources": "depot", "destinations": "depot"}})")),
            (std::vector<std::string>{"depot"}));
  EXPECT_EQ(m.problemRoles(P(R"({"roles": {"sources": 4}})")), (std::vector<std::string>{"supplier", "customer"}));
  EXPECT_EQ(m.roles[0].mainField()->key, "supply");  // the first required field
  // This role sets no mainKey and has no required field, so callers must be ready for nullptr.
  EXPECT_EQ(m.roles[1].mainField(), nullptr);

  // Joins the keys in the order returned, so each expectation pins the order as well as the set.
  auto keys = [&](std::vector<std::string> roles, std::string_view node) {
    std::string out;
    for (const FieldSpec* f : m.nodeFieldsFor(roles, P("{}"), P(node))) out += f->key + " ";
    return out;
  };
  EXPECT_EQ(keys({"supplier", "customer"}, "{}"), "supply demand ");  // keys once, the first wins
  // exceptRoles holds role keys such as sources, while the caller passes role names such as
  // supplier. A transit node matches neither exception and gets the extra field.
  EXPECT_EQ(keys({"transit"}, "{}"), "minCap ");
  EXPECT_EQ(keys({"supplier"}, "{}"), "supply ");
  // A value already on the node brings the excepted field back; a null does not count as a value.
  EXPECT_EQ(keys({"supplier"}, R"({"minCap": 3})"), "supply minCap ");
  EXPECT_EQ(keys({"supplier"}, R"({"minCap": null})"), "supply ");
}

TEST(ModuleSpecOps, ParametersDefaultsAndValidation) {
  ModuleSpec m = twoRoles();
  // Only parameters with a default appear, so need is left out rather than written as null.
  EXPECT_EQ(writeJson(m.defaultParameters()), writeJson(P(R"({"limit": -1})")));
  std::vector<std::string> messages;
  for (const Message& msg : m.validateParameters(P("{}"))) messages.push_back(msg.toString());
  // an absent parameter is checked as its default
  EXPECT_EQ(messages, (std::vector<std::string>{"error.required {label: field.need}",
                                                "error.min {label: field.limit, min: 0.0}"}));
  ModuleSpec none{.id = "none", .parameters = {{.key = "a"}}};
  EXPECT_TRUE(none.defaultParameters().empty());
}

// A boolean in the parameters decides. If it is missing or null, the module's own default counts,
// which is true for contpmedian and false for pmedian; a module without such a parameter gives
// false. Text throws instead of falling back.
TEST(ModuleSpecOps, DemandWeighting) {
  ModuleSpec plain = twoRoles();
  EXPECT_FALSE(isDemandWeighted(plain, P("{}")));
  EXPECT_TRUE(isDemandWeighted(plain, P(R"({"isDemandWeighted": true})")));
  const ModuleSpec& contpmedian = *moduleFor("contpmedian");
  EXPECT_TRUE(isDemandWeighted(contpmedian, P("{}")));
  EXPECT_TRUE(isDemandWeighted(contpmedian, P(R"({"isDemandWeighted": null})")));
  EXPECT_FALSE(isDemandWeighted(contpmedian, P(R"({"isDemandWeighted": false})")));
  EXPECT_FALSE(isDemandWeighted(*moduleFor("pmedian"), P("{}")));
  EXPECT_THROW(isDemandWeighted(contpmedian, P(R"({"isDemandWeighted": "yes"})")), JsonTypeError);
}

TEST(Registry, EighteenKindsInTheirOrder) {
  std::string ids;
  for (const ModuleSpec* m : modules()) ids += m->id + " ";
  EXPECT_EQ(ids,
            "tpp wlp pmedian pcentre scp mcp contpmedian contpcentre mincostflow maxflow multicommodity multimodal "
            "multistagewlp shortestpath tsp cpp vrp pdp ");
  EXPECT_EQ(moduleFor("vrp")->label(), "module.vrp");
  EXPECT_EQ(moduleFor("facility"), nullptr);
  // Every main key names a field of its role, and every kind has an objective
  // that names one of its result columns.
  for (const ModuleSpec* m : modules()) {
    for (const RoleSpec& r : m->roles) {
      // Roles without a mainKey are skipped because a null main field is legitimate for them.
      if (r.mainKey) {
        EXPECT_NE(r.mainField(), nullptr) << m->id << " " << r.key;
      }
    }
    // The objective depends on the parameters, so this loop covers just the column chosen under
    // each module's defaults.
    std::string objective = m->objective(m->defaultParameters());
    bool found = false;
    for (const ResultColumn& c : m->results) found = found || c.key == objective;
    EXPECT_TRUE(found) << m->id;
  }
}

}  // namespace
}  // namespace app
