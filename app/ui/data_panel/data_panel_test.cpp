// The data panel and its parameters tab, shown offscreen and used with QTest's
// keys and clicks, in German.
#include "app/ui/data_panel/data_panel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <cstdlib>

#include "app/base/json_text.h"
#include "app/ui/data_panel/panel_testing.h"
#include "app/ui/data_panel/parameters_tab.h"
#include "app/ui/data_panel/spec_field.h"
#include "app/ui/data_panel/variants.h"
#include "app/ui/inputs.h"
#include "app/ui/row_table.h"
#include "app/ui/widgets.h"

namespace app {
namespace {

using testing::doc;

class Panel : public testing::PanelTest {
 protected:
  QLineEdit* nameInput() { return find<TextValueField>("problemName")->input(); }
  SpecField* field(const char* key) { return find<SpecField>(QString("field:") + key); }
};

const char* kTwoNodes = R"([{"id": "A", "coordinates": [52.5, 13.4], "roles": ["depot"]},
    {"id": "B", "coordinates": [52.6, 13.5], "roles": ["customer"], "demand": 2}])";

TEST_F(Panel, TabsFollowTheStateAndUnknownKindsShowTheNote) {
  DataPanel& panel = show(doc(kTwoNodes, R"(, "problems": [{"name": "Tours", "type": "vrp"},
      {"name": "Odd", "type": "teleport"}])"));
  EXPECT_TRUE(panel.tabButton(DataTab::parameters)->isChecked());
  EXPECT_EQ(panel.tabButton(DataTab::nodes)->text().toStdString(), de("ui.tab.nodes"));
  click(panel.tabButton(DataTab::network));
  EXPECT_EQ(state_->tab, DataTab::network);
  EXPECT_TRUE(panel.tabButton(DataTab::network)->isChecked());
  EXPECT_FALSE(panel.tabButton(DataTab::parameters)->isChecked());

  state_->chooseProblem("Odd");
  click(panel.tabButton(DataTab::nodes));
  auto* note = qobject_cast<QLabel*>(panel.content());
  ASSERT_NE(note, nullptr);
  JsonObject args;
  args.set("type", "module.teleport");
  EXPECT_EQ(note->text().toStdString(), de("ui.notYet", args));
  EXPECT_EQ(json().find("teleport\",\n      \"parameters"), std::string::npos);  // its data stays untouched
}

TEST_F(Panel, TabsAreAnnouncedAsButtonsWithTheirSelectedState) {
  DataPanel& panel = show(doc(kTwoNodes, R"(, "problems": [{"name": "Tours", "type": "vrp"}])"));
  QAccessibleInterface* parameters = QAccessible::queryAccessibleInterface(panel.tabButton(DataTab::parameters));
  QAccessibleInterface* network = QAccessible::queryAccessibleInterface(panel.tabButton(DataTab::network));
  ASSERT_NE(network, nullptr);
  EXPECT_EQ(network->role(), QAccessible::Button);
  EXPECT_EQ(network->text(QAccessible::Name).toStdString(), de("ui.tab.network"));
  EXPECT_TRUE(parameters->state().selected);
  EXPECT_TRUE(network->state().selectable);
  EXPECT_FALSE(network->state().selected);
  // Pressed by assistive technology, as by a click; the state follows the chosen tab.
  network->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  settle();
  EXPECT_EQ(state_->tab, DataTab::network);
  EXPECT_TRUE(network->state().selected);
  EXPECT_FALSE(parameters->state().selected);
  state_->setTab(DataTab::parameters);
  settle();
  EXPECT_TRUE(parameters->state().selected);
  EXPECT_FALSE(network->state().selected);
}

// The chosen tab is set semi-bold: its whole label stays inside the tab, with
// room at both ends, in every language.
TEST_F(Panel, TheChosenTabShowsItsWholeLabelInEveryLanguage) {
  DataPanel& panel = show(doc(kTwoNodes, R"(, "problems": [{"name": "Tours", "type": "vrp"}])"));
  for (const char* language : {"de", "en", "es", "fr"}) {
    state_->setLanguage(language);
    settle();
    for (DataTab tab : {DataTab::parameters, DataTab::nodes, DataTab::network, DataTab::solution}) {
      QPushButton* button = panel.tabButton(tab);
      click(button);
      ASSERT_TRUE(button->isChecked());
      SCOPED_TRACE(std::string(language) + " " + button->text().toStdString());
      // The tab as drawn in the window; its label is the ink above the underline.
      const QRect area(button->mapTo(window_.get(), QPoint(0, 0)), button->size());
      const QImage image = window_->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
      const QColor ground = image.pixelColor(0, 2);
      int first = -1, last = -1;
      for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height() - 4; ++y) {
          const QColor c = image.pixelColor(x, y);
          if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                  std::abs(c.blue() - ground.blue()) > 120) {
            if (first < 0) first = x;
            last = x;
            break;
          }
        }
      ASSERT_GE(first, 0);
      QFont semiBold = button->font();
      semiBold.setWeight(QFont::DemiBold);
      const int label = QFontMetrics(semiBold).boundingRect(button->text()).width();
      EXPECT_GE(last - first + 1, label - 2);  // not cut at the tab's padding
      EXPECT_GE(first, 6);
      EXPECT_LE(last, image.width() - 7);
    }
  }
}

// A character the font has no glyph for is drawn as an empty box, which tells
// the user nothing: every control of the tabs shows glyphs of its font, and a
// button without text shows a picture.
TEST_F(Panel, EveryControlOfTheTabsIsDrawnWithGlyphsOfItsFont) {
  show(doc(R"([{"id": "S", "coordinates": [52.5, 13.4], "roles": ["supplier"], "supplies": {"G1": 3}},
      {"id": "C", "coordinates": [52.6, 13.5], "roles": ["customer"], "demands": {"G1": 3}}])",
           R"(, "commodities": [{"id": "G1", "name": "Holz"}],
      "networks": {"net": {"edges": [{"from": "S", "to": "C"}]}},
      "problems": [{"name": "M", "type": "multicommodity", "network": "net"}])"),
       "en");
  state_->selectNode(std::string("S"));
  state_->selectEdge(0);
  settle();
  for (DataTab tab : {DataTab::parameters, DataTab::nodes, DataTab::network}) {
    click(panel_->tabButton(tab));
    int controls = 0;
    for (QWidget* w : panel_->content()->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(window_.get())) continue;
      QString text;
      bool picture = false;
      if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        text = b->text();
        picture = !b->icon().isNull() || qobject_cast<QCheckBox*>(w);
      } else if (auto* l = qobject_cast<QLabel*>(w)) {
        text = l->text();
        picture = true;
      } else {
        continue;
      }
      ++controls;
      const std::string name = w->objectName().toStdString() + " \"" + text.toStdString() + "\"";
      const QFontMetrics metrics(w->font());
      for (const char32_t c : text.toUcs4()) {
        EXPECT_TRUE(QChar::isSpace(c) || metrics.inFontUcs4(c)) << name << " U+" << std::hex << unsigned(c);
      }
      EXPECT_TRUE(picture || !text.trimmed().isEmpty()) << name;
    }
    EXPECT_GT(controls, 5) << static_cast<int>(tab);
  }
}

// The open list of a drop-down shows every entry readably, the chosen one
// included.
TEST_F(Panel, TheOpenListOfADropDownShowsTheChosenEntry) {
  show(doc(kTwoNodes, R"(, "matrix": {"matrixSource": "beeline"}, "problems": [{"name": "Tours", "type": "vrp"}])"),
       "en");
  QComboBox* combo = field("matrixSource")->comboBox();
  ASSERT_NE(combo, nullptr);
  ASSERT_GE(combo->count(), 2);
  for (int chosen : {combo->currentIndex(), 1 - combo->currentIndex()}) {
    combo->setCurrentIndex(chosen);
    combo->showPopup();
    settle();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    const QImage image = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < combo->count(); ++row) {
      SCOPED_TRACE(combo->itemText(row).toStdString() + (row == chosen ? " (chosen)" : ""));
      const QRect item = list->visualRect(combo->model()->index(row, 0)).intersected(image.rect());
      ASSERT_FALSE(item.isEmpty());
      // Dark ink of the entry's text within its row.
      int ink = 0;
      for (int y = item.top(); y <= item.bottom(); ++y)
        for (int x = item.left(); x <= item.right(); ++x) ink += qGray(image.pixel(x, y)) < 110;
      EXPECT_GT(ink, 20);
    }
    combo->hidePopup();
    settle();
  }
}

// A choice without a value (a new min-cost flow has no matrix mode) shows the
// "–" that stands for none, also after "–" was chosen again.
TEST_F(Panel, AChoiceWithoutValueShowsTheDashForNone) {
  show(doc(kTwoNodes, R"(, "problems": [{"name": "Flow", "type": "mincostflow"}])"), "en");
  QComboBox* combo = field("matrixMode")->comboBox();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentText(), QStringLiteral("–"));
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_End);  // the last choice
  settle();
  combo = field("matrixMode")->comboBox();
  EXPECT_TRUE(state_->problem()->parameters().get("matrixMode").isString());
  EXPECT_NE(combo->currentText(), QStringLiteral("–"));
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Home);  // "–": none again
  settle();
  combo = field("matrixMode")->comboBox();
  EXPECT_TRUE(state_->problem()->parameters().get("matrixMode").isNull());
  EXPECT_EQ(combo->currentText(), QStringLiteral("–"));
}

// Two inputs side by side, one label with a help icon and one without: the
// label texts stand on one line, as the inputs do.
TEST_F(Panel, LabelsOfARowStandOnOneLineWithOrWithoutAHelpIcon) {
  show(doc(kTwoNodes, R"(, "matrix": {"matrixSource": "beeline"}, "problems": [{"name": "Tour", "type": "tsp"}])"),
       "en");
  auto labelOf = [&](const char* key) {
    SpecField* f = field(key);
    EXPECT_NE(f, nullptr) << key;
    auto* label = f ? f->findChild<FieldLabel*>() : nullptr;
    EXPECT_NE(label, nullptr) << key;
    return label ? label->findChild<QLabel*>() : nullptr;
  };
  QLabel* source = labelOf("matrixSource");  // with its help icon
  QLabel* detour = labelOf("detourFactor");  // without
  ASSERT_TRUE(source && detour);
  ASSERT_TRUE(field("matrixSource")->findChild<FieldLabel*>()->helpIcon());
  auto middle = [&](QWidget* w) { return w->mapTo(panel_, QPoint(0, w->height() / 2)).y(); };
  const int sourceInput = field("matrixSource")->comboBox()->mapTo(panel_, QPoint(0, 0)).y();
  ASSERT_LE(std::abs(field("detourFactor")->findChild<QLineEdit*>()->mapTo(panel_, QPoint(0, 0)).y() - sourceInput), 1)
      << "not one row";
  EXPECT_LE(std::abs(middle(source) - middle(detour)), 1);
}

TEST_F(Panel, WithoutAProblemTheParametersTabSaysSo) {
  DataPanel& panel = show(doc(kTwoNodes));
  EXPECT_TRUE(texts(panel.content()).contains(QString::fromStdString(de("ui.noProblem"))));
  click(panel.tabButton(DataTab::nodes));  // the nodes tab still lists the nodes
  EXPECT_EQ(panel.content()->objectName(), "nodesTab");
  EXPECT_EQ(panel.content()->findChild<RowTable*>("nodeTable")->rows().count, 2);
}

TEST_F(Panel, RenamingTheProblemKeepsItsSolution) {
  show(doc(kTwoNodes, R"(, "problems": [{"name": "Tours", "type": "vrp"}, {"name": "Other", "type": "vrp"}])"), "de",
       "Tours");
  state_->solutions["Tours"] =
      SolutionState{readJson(R"({"status": "solution"})").asObject(), state_->editCount, "", {}};
  type(nameInput(), " Touren Nord ");
  EXPECT_EQ(state_->problemName, "Touren Nord");
  EXPECT_NE(json().find(R"("name": "Touren Nord")"), std::string::npos);
  EXPECT_TRUE(state_->solutions.contains("Touren Nord"));
  EXPECT_FALSE(state_->solutions.contains("Tours"));
  EXPECT_EQ(nameInput(), find<TextValueField>("problemName")->input());  // the same input, still focused
  EXPECT_TRUE(nameInput()->hasFocus());

  // Emptied: the error, nothing stored.
  type(nameInput(), "");
  JsonObject args;
  args.set("label", "ui.problemName");
  EXPECT_EQ(find<TextValueField>("problemName")->errorLabel()->text().toStdString(), de("error.required", args));
  EXPECT_EQ(state_->problemName, "Touren Nord");
  // Another problem's name: shown under the field, still not stored.
  type(nameInput(), "Other");
  EXPECT_EQ(find<TextValueField>("problemName")->errorLabel()->text().toStdString(), de("ui.problem.exists"));
  EXPECT_EQ(state_->problemName, "Othe");  // the last name typed that no other problem has
  EXPECT_EQ(state_->scenario().problems()[0].name(), "Othe");
  EXPECT_EQ(state_->scenario().problems()[1].name(), "Other");
}

TEST_F(Panel, ParametersAreStoredAndCheckedAndNodeFieldsPair) {
  show(doc(kTwoNodes, R"(, "problems": [{"name": "Weg", "type": "shortestpath", "parameters": {"startNode": "A"}}])"));
  SpecField* start = field("startNode");
  SpecField* end = field("endNode");
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(start->y(), end->y());  // the spacer moved them into one row
  EXPECT_LT(start->x(), end->x());
  EXPECT_EQ(start->comboBox()->currentText(), "A");
  EXPECT_EQ(end->comboBox()->currentIndex(), -1);
  // endNode is required and missing: its message stands in red under the grid.
  JsonObject args;
  args.set("label", "field.endNode");
  EXPECT_TRUE(texts(panel_->content()).contains(QString::fromStdString(de("error.required", args))));
  end->comboBox()->setFocus();
  QTest::keyClick(end->comboBox(), Qt::Key_Down);
  settle();
  EXPECT_NE(json().find(R"("endNode": "A")"), std::string::npos);
  EXPECT_FALSE(texts(panel_->content()).contains(QString::fromStdString(de("error.required", args))));
}

TEST_F(Panel, MatrixSettingsShowTheDetourFactorOffRoads) {
  show(doc(kTwoNodes, R"(, "problems": [{"name": "T", "type": "tsp"}])"));
  EXPECT_NE(field("detourFactor"), nullptr);  // the fixture's matrix is "beeline"
  state_->edit([](Scenario& s) { s.matrix().remove("matrixSource"); });
  settle();
  EXPECT_EQ(field("detourFactor"), nullptr);
  type(field("costPerKm")->numberFields()[0]->input(), "0,25");
  EXPECT_NE(json().find(R"("costPerKm": 0.25)"), std::string::npos);
}

// Every label of the parameters tab (the matrix settings and the fields of
// commodities, vehicles and modes among them) is a text of the language, never
// the key it was looked up with.
TEST_F(Panel, EveryLabelOfTheParametersTabIsTranslated) {
  const QRegularExpression rawKey(QStringLiteral("(^|\\s)(field|hint|ui|module|choice|role|result)\\.[A-Za-z]"));
  const char* records = R"(, "commodities": [{"id": "G1"}], "vehicles": [{"id": "V1"}], "modes": [{"id": "M1"}])";
  for (const char* kind : {"tsp", "vrp", "multicommodity", "multimodal"}) {
    for (const char* language : {"de", "en", "fr", "es"}) {
      SCOPED_TRACE(std::string(kind) + " in " + language);
      show(doc(kTwoNodes, std::string(records) + R"(, "problems": [{"name": "P", "type": ")" + kind + R"("}])"),
           language);
      ASSERT_NE(field("detourFactor"), nullptr);  // the fixture's distances are bee-line ones
      for (const QString& text : texts(panel_->content()))
        EXPECT_FALSE(rawKey.match(text).hasMatch()) << text.toStdString();
    }
  }
}

TEST_F(Panel, RecordsAreAddedNamedAndDeletedWithAQuestionWhenUsed) {
  show(doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supplies": {"G1": 3}}])",
           R"(, "commodities": [{"id": "G1", "name": "Holz"}, {"id": "G3"}],
      "problems": [{"name": "M", "type": "multicommodity"}])"));
  QPushButton* add = nullptr;
  for (QPushButton* b : panel_->content()->findChildren<QPushButton*>("add"))
    if (b->accessibleName().toStdString() == de("ui.commodities.add")) add = b;
  click(add);
  EXPECT_NE(json().find(R"({
      "id": "G4",
      "name": "G4"
    })"),
            std::string::npos);

  // Clearing a name removes the key; the input then shows the id as its hint.
  TextValueField* g1 = nullptr;
  for (TextValueField* t : panel_->content()->findChildren<TextValueField*>())
    if (t->input()->text() == "Holz") g1 = t;
  ASSERT_NE(g1, nullptr);
  type(g1->input(), "");
  EXPECT_EQ(json().find("Holz"), std::string::npos);
  EXPECT_EQ(g1->values().hint, "G1");

  // G1 is used by the node S: a question names the count; Escape keeps it.
  auto deletes = panel_->content()->findChildren<QPushButton*>("deleteRecord");
  ASSERT_EQ(deletes.size(), 3);
  click(deletes[0]);
  QWidget* dialog = find("confirmDialog");
  ASSERT_NE(dialog, nullptr);
  JsonObject args;
  args.set("name", "G1");
  args.set("n", 1);
  EXPECT_TRUE(texts(dialog).contains(QString::fromStdString(de("ui.records.deleteUsed", args))));
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
  settle();
  EXPECT_NE(json().find(R"("id": "G1")"), std::string::npos);
  // G3 is used nowhere and goes at once.
  click(panel_->content()->findChildren<QPushButton*>("deleteRecord")[1]);
  EXPECT_EQ(find("confirmDialog"), nullptr);
  EXPECT_EQ(json().find(R"("id": "G3")"), std::string::npos);
  // G1 confirmed: the record and the node's value go.
  click(panel_->content()->findChildren<QPushButton*>("deleteRecord")[0]);
  click(find("confirmDialog")->findChild<QPushButton*>("confirmButton"));
  EXPECT_EQ(json().find(R"("G1")"), std::string::npos) << json();
}

// A variant's value of a commodity map replaces the whole map. Deleting a
// commodity leaves each variant without that commodity, never with the values
// of the others from the base: a variant that supplied only G1 supplies nothing.
TEST_F(Panel, DeletingACommodityKeepsWhatEachVariantHolds) {
  show(doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supplies": {"G1": 3, "G2": 4},
        "variants": {"V1": {"supplies": {"G1": 5}}, "V2": {"supplies": {"G1": 6, "G2": 7}}}},
      {"id": "T", "coordinates": [0, 1], "roles": ["customer"], "demands": {"G1": 2},
        "variants": {"V1": {"demands": {"G1": 1}}}}])",
           R"(, "networks": {"Road": {"edges": [{"from": "S", "to": "T", "commodities": {"G1": {"costPerKm": 1}, "G2": {"costPerKm": 2}},
        "variants": {"V1": {"commodities": {"G1": {"costPerKm": 3}}}}}]}},
      "commodities": [{"id": "G1"}, {"id": "G2"}],
      "variants": [{"id": "V1", "name": "Peak"}, {"id": "V2", "name": "Low"}],
      "problems": [{"name": "M", "type": "multicommodity", "network": "Road", "variant": "V1"}])"));
  click(panel_->content()->findChildren<QPushButton*>("deleteRecord")[0]);
  click(find("confirmDialog")->findChild<QPushButton*>("confirmButton"));
  ASSERT_EQ(json().find(R"("G1")"), std::string::npos) << json();

  // Read back from the saved text in each variant.
  const Scenario saved = Scenario::parse(json());
  const JsonObject s = saved.nodes()[0].data(), t = saved.nodes()[1].data();
  const JsonObject edge = saved.networks()[0].edges()[0].data();
  struct Case {
    const char* variant;
    JsonObject item;
    const char* key;
    const char* value;  // the value in that variant, as JSON
  };
  for (const Case& c : {Case{"V1", s, "supplies", "{}"}, Case{"V2", s, "supplies", R"({"G2": 7})"},
                        Case{"", s, "supplies", R"({"G2": 4})"}, Case{"V1", edge, "commodities", "{}"},
                        Case{"", edge, "commodities", R"({"G2": {"costPerKm": 2}})"}, Case{"V1", t, "demands", "null"},
                        Case{"", t, "demands", "null"}}) {
    SCOPED_TRACE(std::string(c.variant) + " " + c.key);
    const VariantId v = *c.variant ? VariantId(c.variant) : VariantId();
    const Json value = std::string(c.key) == "commodities" ? Edge(c.item, v)[c.key] : Node(c.item, v)[c.key];
    EXPECT_EQ(writeJsonLine(value), writeJsonLine(readJsonLine(c.value)));
  }
  // The node without any commodity left has neither the map nor an override of it.
  EXPECT_FALSE(t.contains("variants")) << json();
}

}  // namespace
}  // namespace app

namespace app {
namespace {

class Variants : public testing::PanelTest {};

TEST_F(Variants, RenameAndDeleteThroughTheMenu) {
  show(doc(R"([{"id": "A", "coordinates": [0, 0], "roles": ["customer"], "variants": {"V1": {"demand": 4}}}])",
           R"(, "variants": [{"id": "V1", "name": "Sommer"}, {"id": "V2", "name": ""}],
      "problems": [{"name": "P", "type": "vrp", "variant": "V1"}, {"name": "Q", "type": "vrp", "variant": "V1"}])"),
       "de", "P");
  auto* chooser = find<VariantChooser>("variantChooser");
  ASSERT_NE(chooser, nullptr);
  QComboBox* combo = chooser->comboBox();
  ASSERT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->currentText(), "Sommer");
  EXPECT_EQ(combo->itemText(2), "V2");  // an empty name shows the id
  EXPECT_TRUE(chooser->moreButton()->isVisibleTo(chooser));

  // Rename to the own name with blanks: allowed, stored trimmed.
  chooser->menu()->findChild<QAction*>("renameVariant")->trigger();
  settle();
  QWidget* dialog = find("variantNameDialog");
  ASSERT_NE(dialog, nullptr);
  auto* name = dialog->findChild<TextValueField*>("variantName");
  type(name->input(), "  Sommer ");
  EXPECT_TRUE(dialog->findChild<QPushButton*>("okButton")->isEnabled());
  click(dialog->findChild<QPushButton*>("okButton"));
  EXPECT_EQ(state_->scenario().variantName("V1"), "Sommer");

  // Delete, confirmed: both problems that named it return to the base data.
  find<VariantChooser>("variantChooser")->menu()->findChild<QAction*>("deleteVariant")->trigger();
  settle();
  click(find("confirmDialog")->findChild<QPushButton*>("confirmButton"));
  EXPECT_FALSE(state_->problem()->variant().has_value());
  EXPECT_FALSE(state_->scenario().problem("Q")->variant().has_value());
  EXPECT_EQ(json().find(R"("demand": 4)"), std::string::npos);
  EXPECT_FALSE(find<VariantChooser>("variantChooser")->moreButton()->isVisibleTo(chooser));
}

TEST_F(Variants, StoredNamesThatLookLikeTheNewEntryAreOrdinaryEntries) {
  // A variant id and a network name that equal the text a sentinel would have.
  const std::string sentinel = "\\u0000new";
  show(doc(R"([{"id": "A", "coordinates": [0, 0]}])",
           R"(, "variants": [{"id": ")" + sentinel + R"(", "name": "Nacht"}], "networks": {")" + sentinel +
               R"(": {"edges": []}}, "problems": [{"name": "P", "type": "tsp"}])"));
  QComboBox* combo = find<VariantChooser>("variantChooser")->comboBox();
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);  // base -> the stored variant
  settle();
  EXPECT_EQ(find("variantNameDialog"), nullptr);
  EXPECT_EQ(state_->problem()->variant(), std::string("\0new", 4));

  click(panel_->tabButton(DataTab::network));
  QComboBox* networks = find<QComboBox>("networkChooser");
  networks->setFocus();
  QTest::keyClick(networks, Qt::Key_Down);  // none -> the stored network
  settle();
  EXPECT_EQ(find("networkDialog"), nullptr);
  EXPECT_EQ(state_->problem()->network(), std::string("\0new", 4));
}

}  // namespace
}  // namespace app

namespace app {
namespace {

class Hints : public testing::PanelTest {};

TEST_F(Hints, CapacitiesHintTheSmallestCapacityThatServesEveryone) {
  show(doc(R"([{"id": "A", "coordinates": [0, 0], "roles": ["customer"], "demand": 3},
      {"id": "B", "coordinates": [0, 1], "roles": ["customer"], "demand": 4}])",
           R"(, "problems": [{"name": "P", "type": "contpmedian",
        "parameters": {"p": 2, "isCapacitated": true}}])"));
  auto* capacities = find<SpecField>("field:capacities");
  ASSERT_NE(capacities, nullptr);
  JsonObject args;
  args.set("min", "4");
  EXPECT_EQ(capacities->numberFields()[0]->values().hint->toStdString(), de("hint.minCapacity", args));
  type(find<SpecField>("field:p")->numberFields()[0]->input(), "1");
  args.set("min", "7");
  EXPECT_EQ(find<SpecField>("field:capacities")->numberFields()[0]->values().hint->toStdString(),
            de("hint.minCapacity", args));
  EXPECT_NE(json().find(R"("p": 1)"), std::string::npos);  // an integer, not 1.0
}

}  // namespace
}  // namespace app
