// The field editor by kind, in a form that stores every value it is told and
// refreshes the editor with it, as the panels do; German, keys and clicks.
#include "app/ui/data_panel/spec_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/base/json_text.h"
#include "app/ui/data_panel/panel_testing.h"
#include "app/ui/inputs.h"

namespace app {
namespace {

// The gaps in the data are deliberate cases: B is inactive, and B, C, G2, M2 and M3 have no name
// and must show their id. G1 has no capacity factor and G2 has one. Times are in minutes, so 480
// is 08:00.
const char* kScenario = R"({"format": "carvanta", "version": 1, "units": {"distance": "km", "time": "min"},
  "nodes": [{"id": "A", "name": "Alpha", "coordinates": [0, 0], "roles": ["depot"]},
    {"id": "B", "coordinates": [0, 1], "roles": ["depot"], "active": false},
    {"id": "C", "coordinates": [1, 1], "roles": ["customer"]}],
  "commodities": [{"id": "G1", "name": "Holz"}, {"id": "G2", "capacityFactor": 2}],
  "modes": [{"id": "M1", "name": "Bahn"}, {"id": "M2"}, {"id": "M3"}]})";

// Plays the owner of the editor. The editor points to spec and strings and the callback holds this
// form, so a form must stay where it was built.
struct FieldForm {
  QWidget window;
  Strings strings = Strings::load(resourceAssets(), "de");
  Scenario scenario = Scenario::parse(kScenario);
  FieldSpec spec;
  Json stored;
  std::vector<Json> passed;
  SpecField* field;

  // spec and stored are set before the body runs, because values() reads both for the new editor.
  // The window is shown so that focus, keys and clicks reach the inputs.
  FieldForm(FieldSpec f, Json value) : spec(std::move(f)), stored(std::move(value)) {
    auto* column = new QVBoxLayout(&window);
    field = new SpecField(values(), &window);
    column->addWidget(field);
    window.resize(600, 300);
    window.show();
    testing::PanelTest::settle();
  }
  SpecFieldValues values() {
    return SpecFieldValues{.spec = &spec,
                           .value = stored,
                           .onChanged =
                               [this](Json v) {
                                 // The value is stored before the refresh, since values() reads it
                                 // from there. Every value is also recorded, including those
                                 // passed halfway through typing.
                                 passed.push_back(v);
                                 stored = v;
                                 field->setValues(values());
                               },
                           .strings = &strings,
                           .scenario = scenario};
  }
  // "(nothing)" means that the editor passed no value at all, while "null" means that it passed
  // none as the value.
  std::string last() const { return passed.empty() ? "(nothing)" : plainText(passed.back()); }
  QLineEdit* input(std::size_t i = 0) const { return field->numberFields().at(i)->input(); }
  std::string error(std::size_t i = 0) const { return field->numberFields().at(i)->errorLabel()->text().toStdString(); }
  std::string text(std::string_view key, JsonObject args = JsonObject()) const { return strings.call(key, args); }
};

// The label argument is the key of the label, such as "field.timeWindow", just as the editor's own
// messages carry it.
JsonObject labelArgs(const char* label) {
  JsonObject a;
  a.set("label", label);
  return a;
}

using K = FieldKind;

// Each row starts from a stored value, types a text and compares the last value passed and the
// error shown. An empty error key expects no error.
TEST(SpecFieldNumbers, TypedTextsByKind) {
  struct Case {
    FieldSpec spec;
    const char* stored;
    const char* typed;
    const char* passed;  // the last value passed, as JSON
    const char* errorKey;
  };
  // The rows differ in small ways that matter: the same 5 is passed as 5.0 by a number field and
  // as 5 by an integer field. For "2,5" the 2 was valid and already passed before the comma made
  // the text wrong, so it stays the last value.
  const std::vector<Case> cases{
      {{.key = "capacity", .kind = K::unlimited, .min = 0}, R"("M")", "", "(nothing)", ""},
      {{.key = "capacity", .kind = K::unlimited, .min = 0}, "4", "", "null", ""},
      {{.key = "demand", .kind = K::number, .required = true, .min = 0}, "3", "", "(nothing)", "error.required"},
      {{.key = "demand", .kind = K::number}, "3", "", "null", ""},
      {{.key = "demand", .kind = K::number}, "null", "5", "5.0", ""},
      {{.key = "count", .kind = K::integer, .min = 1}, "null", "5", "5", ""},
      {{.key = "count", .kind = K::integer, .min = 1}, "null", "2,5", "2", "error.integer"},
      {{.key = "count", .kind = K::integer, .min = 1}, "null", "0", "(nothing)", "error.min"},
      {{.key = "serviceTime", .kind = K::number, .unit = "@time"}, "null", "1:30", "90.0", ""},
  };
  for (const Case& c : cases) {
    FieldForm form(c.spec, readJson(c.stored));
    if (std::string(c.stored) == R"("M")") {
      // A stored "M" is no number: an empty input with the unlimited hint.
      EXPECT_EQ(form.input()->text(), "");
      EXPECT_EQ(form.field->numberFields()[0]->values().hint->toStdString(), form.text("hint.unlimited"));
      form.input()->setFocus();
      QTest::keyClicks(form.input(), "M");  // no letters get in
      EXPECT_EQ(form.input()->text(), "");
    }
    // An empty text clears the input. That passes null for an optional field, but nothing for a
    // required one, where empty is an error.
    testing::PanelTest::type(form.input(), c.typed);
    EXPECT_EQ(form.last(), c.passed) << c.spec.key << " typed " << c.typed;
    if (*c.errorKey) {
      JsonObject args = labelArgs(c.spec.label().c_str());
      // The one row that expects this error has a minimum of 1.
      if (std::string(c.errorKey) == "error.min") args.set("min", 1.0);
      EXPECT_EQ(form.error(), form.text(c.errorKey, args)) << c.spec.key << " typed " << c.typed;
    } else {
      EXPECT_EQ(form.error(), "") << c.spec.key << " typed " << c.typed;
    }
  }
}

TEST(SpecFieldChoices, ValuesNotOfferedShowAnEmptyDropDown) {
  FieldForm choice({.key = "matrixMode", .kind = K::choice, .choices = {"distances", "times"}}, Json("costs"));
  QComboBox* combo = choice.field->comboBox();
  // "costs" is not among the choices, so nothing is selected. The entry for none is not shown
  // either, as the value is not null.
  EXPECT_EQ(combo->currentIndex(), -1);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), "–");  // optional and without default: the entry for none
  EXPECT_EQ(combo->itemText(2).toStdString(), choice.text("choice.matrixMode.times"));
  // Keys are used because the editor listens to activated, which setting the index from code would
  // not send. End picks the last choice and Home the entry for none.
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_End);
  EXPECT_EQ(choice.last(), "times");
  QTest::keyClick(combo, Qt::Key_Home);
  EXPECT_EQ(choice.last(), "null");

  FieldForm required({.key = "matrixSource",
                      .kind = K::choice,
                      .defaultValue = "osm",
                      .choices = {"osm", "beeline"},
                      .required = true},
                     Json("osm"));
  // Required and with a default, so there is no entry for none and "osm" comes first.
  EXPECT_EQ(required.field->comboBox()->count(), 2);
  EXPECT_EQ(required.field->comboBox()->currentIndex(), 0);

  // A node field with a role offers active nodes of that role only; an unknown id shows nothing.
  FieldForm depot({.key = "depot", .kind = K::node, .targetRole = "depot"}, Json("Z"));
  // Alpha is the only node left: B has the role but is inactive, and C is a customer.
  ASSERT_EQ(depot.field->comboBox()->count(), 1);
  EXPECT_EQ(depot.field->comboBox()->itemText(0), "Alpha");
  EXPECT_EQ(depot.field->comboBox()->currentIndex(), -1);
  FieldForm any({.key = "startNode", .kind = K::node}, Json("C"));
  EXPECT_EQ(any.field->comboBox()->count(), 3);  // inactive nodes too
  // C has no name, so its id is the text shown.
  EXPECT_EQ(any.field->comboBox()->currentText(), "C");

  // A check box row: the whole row toggles.
  FieldForm flag({.key = "isInteger", .kind = K::boolean}, Json());
  EXPECT_FALSE(flag.field->checkBox()->isChecked());
  // The point lies near the right edge, away from the check box, so the press has to be handled by
  // the row itself.
  QTest::mouseClick(flag.field, Qt::LeftButton, Qt::NoModifier, QPoint(flag.field->width() - 5, 10));
  EXPECT_EQ(flag.last(), "true");
  EXPECT_TRUE(flag.field->checkBox()->isChecked());
}

TEST(SpecFieldTimeWindow, EmptyReversedAndHalfOpen) {
  const FieldSpec tw{.key = "timeWindow", .kind = K::timeWindow};
  FieldForm form(tw, readJson("[480, 600]"));
  // 480 minutes are 8 hours and 600 are 10.
  EXPECT_EQ(form.input(0)->text(), "08:00");
  EXPECT_EQ(form.input(1)->text(), "10:00");
  testing::PanelTest::type(form.input(1), "7:00");  // before the start
  // The error comes from checking the whole pair: 07:00 is 420, which lies before the stored start
  // of 480.
  EXPECT_EQ(form.error(1), form.text("error.timeWindow", labelArgs("field.timeWindow")));
  EXPECT_EQ(plainText(form.stored), "[480, null]");  // the emptied input before the keys; 07:00 is not stored
  testing::PanelTest::type(form.input(1), "9");      // 09:00, after the start
  EXPECT_EQ(plainText(form.stored), "[480, 540]");
  // Half past nine is 9 × 60 + 30 = 570.
  testing::PanelTest::type(form.input(1), "9:30");
  EXPECT_EQ(plainText(form.stored), "[480, 570]");
  EXPECT_EQ(form.error(1), "");
  testing::PanelTest::type(form.input(1), "");  // open end
  EXPECT_EQ(plainText(form.stored), "[480, null]");
  testing::PanelTest::type(form.input(0), "");  // both open: none
  EXPECT_EQ(form.last(), "null");
}

TEST(SpecFieldRecords, CommoditiesAndModes) {
  // One of two commodities has an amount, yet both get an input, the second one labelled with its
  // id.
  FieldForm demands({.key = "demands", .kind = K::commodities}, readJson(R"({"G1": 2})"));
  ASSERT_EQ(demands.field->numberFields().size(), 2u);
  EXPECT_EQ(demands.field->numberFields()[0]->values().label, "Holz");
  EXPECT_EQ(demands.field->numberFields()[1]->values().label, "G2");
  testing::PanelTest::type(demands.input(1), "-1");
  JsonObject args = labelArgs("field.demands");
  // Zero is the limit that the editor itself sets for commodity inputs; the spec here has no
  // minimum.
  args.set("min", 0);
  EXPECT_EQ(demands.error(1), demands.text("error.min", args));
  // Emptying the G2 input removes an entry that was not there, and -1 is refused, so the map is
  // unchanged.
  EXPECT_EQ(plainText(demands.stored), "{G1: 2}");
  testing::PanelTest::type(demands.input(0), "");  // the last entry cleared
  EXPECT_EQ(demands.last(), "null");
  FieldForm factors({.key = "capacityFactors", .kind = K::commodities}, Json());
  // G2 shows its own capacity factor and G1, which has none, shows 1.
  EXPECT_EQ(factors.field->numberFields()[1]->values().hint, "2");
  EXPECT_EQ(factors.field->numberFields()[0]->values().hint, "1");

  // A null value stands for every mode, so all three chips start out checked.
  FieldForm modes({.key = "modes", .kind = K::modes}, Json());
  const auto chips = modes.field->chips();
  ASSERT_EQ(chips.size(), 3u);
  EXPECT_TRUE(chips[0]->isChecked());
  EXPECT_EQ(chips[0]->text(), "Bahn");
  testing::PanelTest::click(chips[1]);  // every mode, then M2 off
  EXPECT_EQ(modes.last(), "{M1: {}, M3: {}}");
  EXPECT_FALSE(modes.field->chips()[1]->isChecked());
  testing::PanelTest::click(modes.field->chips()[1]);  // on again, no settings anywhere: every mode
  EXPECT_EQ(modes.last(), "null");
}

TEST(SpecFieldTexts, UnitsAndHelp) {
  const Scenario s = Scenario::parse(kScenario);
  // A text equal to "min" shows that the unit comes from the scenario and not from the key.
  EXPECT_EQ(SpecField::unitText("@time", s, std::nullopt), "min");
  EXPECT_EQ(SpecField::unitText("@measure", s, std::string("costs")), "€");
  EXPECT_EQ(SpecField::unitText("@measure", s, std::string("times")), "min");
  // Without a matrix mode the measure counts as a distance.
  EXPECT_EQ(SpecField::unitText("@measure", s, std::nullopt), "km");
  EXPECT_EQ(SpecField::unitText("EUR", std::nullopt, std::nullopt), "€");
  // The euro sign above needs no scenario, but a distance without one has no unit.
  EXPECT_EQ(SpecField::unitText("@distance", std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(SpecField::unitText(std::nullopt, s, std::nullopt), std::nullopt);
  const Strings de = Strings::load(resourceAssets(), "de");
  // With no module, the field's own help key is the only one tried, and the strings have no text
  // for it.
  EXPECT_EQ(SpecField::helpText({.key = "noSuchField"}, nullptr, de), std::nullopt);
}

}  // namespace
}  // namespace app
