/*
 * Drives the generator dialog with synthetic mouse and key events in a real window and checks the
 * choices, widgets and scenarios that come of it. The fixture opens the window and scripts the
 * backend; its helpers open the dialog from the file menu, pick a problem kind and type into an
 * input found by its key. The dialog closes and rebuilds its content from the event loop, so the
 * tests wait with spinUntil for a visible sign of the change before they read on. They ask
 * dialog() again for each access and keep no form pointer across a close.
 */
#include "app/ui/dialogs/generator_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

#include "app/model/generator/geocoded_places.h"
#include "app/ui/dialogs/dialogs_testing.h"
#include "app/ui/inputs.h"
#include "app/ui/main_screen.h"

namespace app {
namespace {

using testing::spinUntil;

class Generator : public testing::DialogsTest {
 protected:
  // The backend is scripted anew for each test; a test that needs a postcode or a gate sets it
  // before it opens the dialog.
  void SetUp() override {
    openWindow();
    backend = scriptBackend();
  }
  // Searches only under top(), so the result is null while another dialog, such as the country
  // chooser, covers the form. Waits for the form to return rely on that.
  GeneratorForm* dialog() { return top() ? top()->findChild<GeneratorForm*>() : nullptr; }
  // The file menu's entry, as the user picks it.
  void open() {
    // A failed ASSERT in these helpers leaves only the helper itself; the test that called it goes
    // on.
    auto* screen = qobject_cast<MainScreen*>(root->home());
    ASSERT_NE(screen, nullptr);
    QMenu* menu = screen->header()->fileMenu();
    // popup() emits aboutToShow, so whatever the menu updates on opening has happened before the
    // entry is checked. The entry is then triggered directly, with the menu already hidden.
    menu->popup(QPoint(10, 10));
    QAction* entry = menu->findChild<QAction*>(QStringLiteral("generateProblem"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    menu->hide();
    entry->trigger();
    ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr; }));
  }
  // Picks the kind through the popup list as a user would, by its translated name. The index is
  // that of the combo box, which is also the row in the list's model.
  void chooseKind(const std::string& id) {
    auto* kind = dialog()->findChild<QComboBox*>(QStringLiteral("generatorType"));
    const int index = kind->findText(qt("module." + id));
    ASSERT_GE(index, 0) << id;
    kind->showPopup();
    QAbstractItemView* list = kind->view();
    ASSERT_TRUE(spinUntil([&] { return list->isVisible(); }));
    const QModelIndex item = list->model()->index(index, 0);
    // Scrolled first, so that the item's rectangle lies within the viewport. Both visualRect() and
    // the mouse events of an item view use viewport coordinates.
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    // A change of kind builds the inputs again, and their object names start with the kind, as in
    // "vrp|variation". The wait therefore ends only when the inputs of the chosen kind are in
    // place.
    ASSERT_TRUE(spinUntil([&] {
      NumberField* variation = dialog()->field("variation");
      return variation && variation->objectName() == QString::fromStdString(id + "|variation");
    }));
  }
  // Focuses the input (its default text goes) and types.
  void type(const std::string& key, const QString& text) {
    NumberField* f = dialog()->field(key);
    ASSERT_NE(f, nullptr) << key;
    // An empty text leaves the input cleared, which is how the tests enter "no value". Other texts
    // arrive key by key, so the form also sees each beginning: "150" passes through 1 and 15, and
    // only the third digit exceeds 100.
    f->input()->setFocus();
    f->input()->selectAll();
    QTest::keyClick(f->input(), Qt::Key_Delete);
    if (!text.isEmpty()) QTest::keyClicks(f->input(), text);
  }
  std::shared_ptr<testing::DialogBackend> backend;
};

TEST_F(Generator, ChangeRulesOfTheInputs) {
  open();
  chooseKind("vrp");
  // Each case reads its value through dialog() when it is checked, not when the table is built.
  // The rows cover capping (150 to 100, -3 to 0), empty input (variation 0, capacity 100) and
  // rounding (7.6 to 8).
  struct Case {
    std::string key;
    QString typed;
    std::function<double()> stored;
    double expected;
  } cases[] = {
      {"variation", QStringLiteral("150"), [&] { return dialog()->choices().variation; }, 100},
      {"variation", QString(), [&] { return dialog()->choices().variation; }, 0},
      {"vehicleCapacity", QString(), [&] { return dialog()->choices().vehicleCapacity; }, 100},
      {"destinations|count", QStringLiteral("-3"),
       [&] { return static_cast<double>(dialog()->choices().counts.at("vrp").at("destinations")); }, 0},
      {"destinations|count", QStringLiteral("7.6"),
       [&] { return static_cast<double>(dialog()->choices().counts.at("vrp").at("destinations")); }, 8},
      {"seed", QStringLiteral("1234.6"), [&] { return static_cast<double>(dialog()->seed()); }, 1235},
  };
  // The order of the rows counts: the seed comes last and leaves 1235 for the empty seed check
  // below.
  for (const Case& c : cases) {
    type(c.key, c.typed);
    EXPECT_EQ(c.stored(), c.expected) << c.key << " " << c.typed.toStdString();
  }
  // A capped value shows what is stored.
  type("variation", QStringLiteral("150"));
  EXPECT_EQ(dialog()->field("variation")->input()->text(), QStringLiteral("100"));
  // An empty seed keeps the last one; the die gives a new one from 1000 to 9999.
  type("seed", QString());
  EXPECT_EQ(dialog()->seed(), 1235);
  QTest::mouseClick(dialog()->findChild<QToolButton*>(QStringLiteral("generatorNewSeed")), Qt::LeftButton);
  // The click's effect is awaited on the shown value, and the last check then compares that value
  // with the stored seed, so both must have changed together.
  ASSERT_TRUE(spinUntil([&] { return dialog()->field("seed")->values().value != 1235.0; }));
  EXPECT_GE(dialog()->seed(), 1000);
  EXPECT_LE(dialog()->seed(), 9999);
  EXPECT_EQ(dialog()->field("seed")->values().value, static_cast<double>(dialog()->seed()));

  // The commodity count: rounded, at least 1, and a count beyond what an int holds
  // is held at the largest one instead of wrapping around.
  chooseKind("multicommodity");
  // The last text still fits at nine digits (300000000); its tenth digit takes it past 2147483647,
  // where the count is held.
  for (const auto& [typed, expected] : std::vector<std::pair<QString, int>>{
           {QStringLiteral("2.6"), 3}, {QString(), 1}, {QStringLiteral("3000000000"), 2147483647}}) {
    type("commodities", typed);
    EXPECT_EQ(dialog()->choices().commodities, expected) << typed.toStdString();
  }
}

// With Tab alone the dialog is walked top to bottom, the buttons last, also
// after its content was built again (another kind).
TEST_F(Generator, TabWalksTheInputsTopToBottomThenCancelAndCreate) {
  open();
  chooseKind("vrp");
  auto* kind = dialog()->findChild<QComboBox*>(QStringLiteral("generatorType"));
  kind->setFocus();
  QStringList walked;
  // The limit of 40 ends the walk even if the focus never comes back to the kind box, which is the
  // normal way out.
  for (int i = 0; i < 40; ++i) {  // once round the card
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    if (focus == kind) break;
    // The focus may sit on a nameless inner widget, such as the line edit of a number field, so
    // the nearest named ancestor stands for it.
    QWidget* named = focus;
    while (named && named->objectName().isEmpty()) named = named->parentWidget();
    // Only buttons and line edits are noted; other stops on the way, such as a scroll area, would
    // blur the order being checked.
    if (named && (qobject_cast<QAbstractButton*>(focus) || qobject_cast<QLineEdit*>(focus)))
      walked << named->objectName();
  }
  // Guards the calls below: front() needs a non-empty list, and the last three names need at least
  // three entries.
  ASSERT_GE(walked.size(), 6) << walked.join(QStringLiteral(" ")).toStdString();
  EXPECT_EQ(walked.front(), QStringLiteral("generatorChooseCountries")) << walked.join(QStringLiteral(" ")).toStdString();
  EXPECT_EQ(walked.mid(walked.size() - 3),
            (QStringList{QStringLiteral("generatorNewSeed"), QStringLiteral("generatorCancel"),
                         QStringLiteral("generatorCreate")}))
      << walked.join(QStringLiteral(" ")).toStdString();
  EXPECT_LT(walked.indexOf(QStringLiteral("vrp|variation")), walked.indexOf(QStringLiteral("generatorInteger")));
}

// The cover switch says what it does: supplies or capacities are raised to
// cover the demand, in every language.
TEST_F(Generator, TheCoverSwitchNamesSupplyAndDemandInEveryLanguage) {
  for (const char* language : {"de", "en", "es", "fr"}) {
    // Set before the dialog opens, so that its texts are made in this language.
    state().setLanguage(language);
    open();
    chooseKind("tpp");
    auto* cover = dialog()->findChild<QCheckBox*>(QStringLiteral("generatorCover"));
    ASSERT_NE(cover, nullptr) << language;
    for (const char* key : {"field.supply", "field.demand"})
      EXPECT_TRUE(cover->text().contains(qt(key), Qt::CaseInsensitive))
          << language << ": " << cover->text().toStdString() << " lacks " << key;
    // The button is found by its caption in the current language. The dialog must be gone before
    // the next turn opens another one.
    QTest::mouseClick(button(qt("ui.cancel")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return dialog() == nullptr; })) << language;
  }
}

// Counts are stored per kind: the 12 typed for vrp has to outlive the 5 typed for tpp under the
// same key "destinations|count".
TEST_F(Generator, ChoicesPerKindSurviveAndPickupDeliveryHasNoDeliveryInputs) {
  open();
  chooseKind("vrp");
  type("destinations|count", QStringLiteral("12"));
  chooseKind("tpp");
  EXPECT_NE(dialog()->field("sources|count"), nullptr);  // the suppliers of tpp
  type("destinations|count", QStringLiteral("5"));
  chooseKind("vrp");
  EXPECT_EQ(dialog()->field("destinations|count")->input()->text(), QStringLiteral("12"));
  // Closing keeps the choices for the next opening.
  QTest::mouseClick(buttonOf("ui.cancel"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return dialog() == nullptr; }));
  open();
  // No kind is picked after this opening, so the kind itself must come from the kept choices, as
  // must its count of 12.
  EXPECT_EQ(dialog()->choices().type, "vrp");
  EXPECT_EQ(dialog()->field("destinations|count")->input()->text(), QStringLiteral("12"));

  chooseKind("pdp");
  EXPECT_NE(dialog()->field("sources|count"), nullptr);
  EXPECT_EQ(dialog()->field("destinations|count"), nullptr);
  // Looks at the widgets themselves besides the lookup by key. isVisibleTo() leaves out inputs
  // that are hidden within the form, whatever the state of the window around it.
  for (const auto* f : dialog()->findChildren<NumberField*>()) {
    if (f->isVisibleTo(dialog())) {
      EXPECT_FALSE(f->objectName().startsWith(QStringLiteral("pdp|destinations")));
    }
  }
  // The map has reported its section: the box is there.
  ASSERT_TRUE(state().visibleArea);
  EXPECT_NE(dialog()->findChild<QCheckBox*>(QStringLiteral("generatorInSection")), nullptr);
}

TEST_F(Generator, WithoutAReportedMapSectionThereIsNoSectionBox) {
  state().visibleArea.reset();  // as before the map's first report
  // Called directly rather than through the menu, because the test needs the task's result. The
  // dialog is expected at once, without a turn of the event loop.
  Task<std::optional<Scenario>> shown = showGeneratorDialog(context(), state());
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->findChild<QCheckBox*>(QStringLiteral("generatorInSection")), nullptr);
  // A click near the corner lands outside the card and closes the dialog; the task then ends
  // without a scenario.
  QTest::mouseClick(dialogs(), Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_TRUE(spinUntil([&] { return shown.isDone(); }));
  EXPECT_FALSE(shown.result());
}

// The map repeats sideways, so a visible section may lie on a copy of the world
// east of the first one: its cities are those of the same part of the world.
TEST_F(Generator, TheSectionOfACopyOfTheWorldHoldsTheCitiesThatItShows) {
  open();
  chooseKind("tpp");
  int berlin = 0;  // German cities between 52.3°N, 13.0°E and 52.7°N, 13.8°E
  for (const City& c : *loadCities(root.get()))
    berlin += c.country == "DE" && c.position.lat >= 52.3 && c.position.lat <= 52.7 && c.position.lon >= 13.0 &&
              c.position.lon <= 13.8;
  // The section must hold two cities at least, since one supplier and one customer are generated
  // from it below.
  ASSERT_GE(berlin, 2);
  // The same rectangle one turn further east: 13.0 + 360 = 373.0 and 13.8 + 360 = 373.8.
  state().visibleArea = {{52.3, 373.0}, {52.7, 373.8}};
  auto* inSection = dialog()->findChild<QCheckBox*>(QStringLiteral("generatorInSection"));
  ASSERT_NE(inSection, nullptr);
  // Clicked near the left edge, where the box is drawn. The middle of a wide check box can lie
  // beyond its text, where a click does not toggle it.
  QTest::mouseClick(inSection, Qt::LeftButton, {}, QPoint(8, inSection->height() / 2));
  ASSERT_TRUE(spinUntil([&] { return dialog()->choices().inSection; }));
  EXPECT_EQ(dialog()->available(), berlin);

  type("sources|count", QStringLiteral("1"));
  type("destinations|count", QStringLiteral("1"));
  QTest::mouseClick(buttonOf("ui.generator.create"), Qt::LeftButton);
  // Both conditions are needed, as the dialog may close before the scenario is in the state. On
  // failure the dialog's own error is printed.
  ASSERT_TRUE(spinUntil([&] { return dialog() == nullptr && state().unsaved; }))
      << (dialog() ? dialog()->error().value_or("") : "");
  ASSERT_EQ(state().scenario().nodes().size(), 2u);
  // 13.4 ± 0.4 is the range 13.0 to 13.8, so a position left at 373 degrees would fail.
  for (const Node& n : state().scenario().nodes()) EXPECT_NEAR(n.position().lon, 13.4, 0.4) << n.name();
}

TEST_F(Generator, CountriesNoneMeansAllAndTooFewCitiesKeepTheDialogOpen) {
  open();
  chooseKind("tpp");
  const auto cities = loadCities(root.get());
  // The default choice is Germany alone; the expected count comes from the same filter without a
  // section.
  EXPECT_EQ(dialog()->available(), static_cast<int>(citiesIn(*cities, {"DE"}, std::nullopt).size()));
  QTest::mouseClick(dialog()->findChild<QPushButton*>(QStringLiteral("generatorChooseCountries")), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return top()->objectName() == QStringLiteral("countryChooser"); }));
  EXPECT_EQ(top()->width(), 360);
  QTest::mouseClick(buttonOf("ui.generator.none"), Qt::LeftButton);
  QTest::mouseClick(buttonOf("ui.ok"), Qt::LeftButton);
  // The wait needs the form on top again and the chooser's result applied to it. An empty set of
  // countries stands for all of them, so the full list is available next.
  ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr && dialog()->choices().countries.empty(); }));
  EXPECT_EQ(dialog()->findChild<QLabel*>(QStringLiteral("generatorCountries"))->text(),
            qt("ui.generator.allCountries"));
  EXPECT_EQ(dialog()->available(), static_cast<int>(cities->size()));

  // Antigua and Barbuda has one city: 3 suppliers and 8 customers are too many.
  QTest::mouseClick(dialog()->findChild<QPushButton*>(QStringLiteral("generatorChooseCountries")), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return top()->objectName() == QStringLiteral("countryChooser"); }));
  auto* antigua = top()->findChild<QCheckBox*>(QStringLiteral("country|AG"));
  ASSERT_NE(antigua, nullptr);
  EXPECT_FALSE(antigua->isChecked());  // none chosen: all countries, no box ticked
  // The country's row may lie outside the visible part of the list. The events are processed so
  // that the scrolling has taken effect before the click.
  top()->findChild<QScrollArea*>()->ensureWidgetVisible(antigua);
  QApplication::processEvents();
  QTest::mouseClick(antigua, Qt::LeftButton, {}, QPoint(8, antigua->height() / 2));
  EXPECT_TRUE(antigua->isChecked());
  QTest::mouseClick(buttonOf("ui.ok"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return dialog() != nullptr && dialog()->choices().countries.size() == 1; }));
  EXPECT_EQ(dialog()->available(), 1);
  QTest::mouseClick(buttonOf("ui.generator.create"), Qt::LeftButton);
  // Read right after the click: the check of the counts is made before anything asynchronous
  // starts.
  ASSERT_TRUE(dialog()->error());
  auto* error = dialog()->findChild<QLabel*>(QStringLiteral("generatorError"));
  EXPECT_TRUE(error->isVisibleTo(dialog()));
  // With the default counts this is 3 + 8 = 11 nodes asked for against 1 city. The sum is taken
  // from the settings, so the expected text follows the defaults.
  const std::int64_t asked = dialog()->settings().counts.at("sources") + dialog()->settings().counts.at("destinations");
  EXPECT_EQ(error->text(), qt("ui.generator.tooFew", makeObject("n", asked, "cities", 1)));
  EXPECT_NE(dialog(), nullptr);
  // A count change clears the error; the seed does not.
  type("seed", QStringLiteral("77"));
  EXPECT_TRUE(dialog()->error());
  // 1 + 8 = 9 nodes are still too many for one city: the error goes because a count changed, not
  // because the new counts would fit.
  type("sources|count", QStringLiteral("1"));
  EXPECT_FALSE(dialog()->error());
  EXPECT_FALSE(error->isVisibleTo(dialog()));
}

TEST_F(Generator, CreateWithSeed4711OpensTheGeneratedScenarioWithTheBackendsPostcodes) {
  backend->postcode = "99999";
  open();
  chooseKind("tsp");
  type("seed", QStringLiteral("4711"));
  // Taken while the dialog is open, as the form no longer exists after Create.
  const GeneratorSettings settings = dialog()->settings();
  EXPECT_EQ(settings.seed, 4711);
  QTest::mouseClick(buttonOf("ui.generator.create"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return dialog() == nullptr && state().unsaved; }));
  // A generated scenario counts as unsaved and belongs to no file yet.
  EXPECT_FALSE(state().fileName);
  EXPECT_FALSE(state().filePath);
  EXPECT_FALSE(backend->asked.empty());

  // The same settings through the generator itself, and the same postcodes.
  const Strings& s = state().strings();
  // The whole scenario text is compared below, so these names, the country labels and the seed in
  // the scenario name must match what the dialog passes on.
  const std::string module = t("module.tsp");
  const GeneratorNames names{{t("ui.generator.road"), t("ui.generator.rail")},
                             t("ui.generator.scenarioName", makeObject("type", module, "seed", "4711")),
                             t("ui.generator.network"),
                             module,
                             t("ui.generator.vehicle")};
  // A country without a translated name is labelled with its code.
  const CountryLabel label = [&s](const std::string& code) {
    return s.has("country." + code) ? s.call("country." + code) : code;
  };
  // The comparison rests on generate() giving the same scenario for the same settings, seed
  // included.
  Scenario expected = generate(settings, *loadCities(root.get()), label, names);
  testing::await(withGeocodedPlaces(
      expected,
      [](std::string, std::optional<GeoPoint> near) {
        // Answers at once with the asked position itself and the postcode that the scripted
        // backend gives.
        return app::ready(std::optional<Place>(Place{*near, std::string("99999")}));
      },
      label));
  EXPECT_EQ(state().scenario().toText(), expected.toText());
  // Equality alone would also hold if neither scenario had a postcode, so one is looked for
  // explicitly.
  EXPECT_NE(state().scenario().toText().find("99999"), std::string::npos);
}

TEST_F(Generator, CancelWhileThePostcodesAreLookedUpDropsTheScenario) {
  // The gate holds the backend's answers back until it is completed, which keeps the dialog busy
  // for the checks.
  backend->gate.emplace();
  open();
  chooseKind("tsp");
  QTest::mouseClick(buttonOf("ui.generator.create"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return dialog() && dialog()->busy(); }));
  EXPECT_FALSE(top()->findChild<QPushButton*>(QStringLiteral("generatorCreate"))->isEnabled());
  QTest::mouseClick(buttonOf("ui.cancel"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return dialog() == nullptr; }));
  // The answers are released only after the dialog has closed, so they arrive with no form to take
  // them.
  backend->gate->complete();
  // The expected outcome is that nothing happens, so there is no condition to wait for; a short
  // fixed time gives a late result the chance to show up.
  testing::spin(std::chrono::milliseconds(50));
  EXPECT_TRUE(state().scenario().nodes().empty());
  EXPECT_FALSE(state().unsaved);
}

}  // namespace
}  // namespace app
