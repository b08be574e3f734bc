// The nodes tab with its table and the node form, offscreen in German, used
// with QTest's keys and clicks; geocoding against a scripted backend.
#include "app/ui/data_panel/nodes_tab.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <deque>

#include "app/ui/data_panel/node_form.h"
#include "app/ui/data_panel/panel_testing.h"
#include "app/ui/data_panel/spec_field.h"
#include "app/ui/inputs.h"
#include "app/ui/row_table.h"
#include "app/ui/widgets.h"

namespace app {
namespace {

using testing::doc;

// Answers look-ups with the hits the test queues; a look-up without queued hits
// waits until the test completes it.
class GeoBackend : public testing::RecordingBackend {
 public:
  std::deque<Completer<std::vector<GeoHit>>> pending;
  std::vector<std::string> asked;
  Task<std::vector<GeoHit>> geocode(std::string text, std::optional<GeoPoint>) override {
    asked.push_back(text);
    pending.emplace_back();
    return pending.back().task();
  }
};

GeoHit hit(double lat, double lon, const char* name) {
  JsonObject p;
  p.set("name", name);
  return GeoHit{{lat, lon}, p};
}

class NodesTabTest : public testing::PanelTest {
 protected:
  NodesTab* tab() { return find<NodesTab>("nodesTab"); }
  NumberField* coordinate(const char* key) { return find<NumberField>(key); }
  QLineEdit* idInput() { return find<IdInput>("idInput")->input(); }
  QPushButton* chip(const char* role) { return find<QPushButton>(QString("role:") + role); }
  void useGeoBackend() {
    geo_ = std::make_shared<GeoBackend>();
    state_->setBackendFactory(
        [this](const BackendSettings&, const Timings&) { return BackendPtr(geo_.get(), [keep = geo_](Backend*) {}); });
  }
  // Selects the node and presses delete: the lines of the question that follows
  // (none when the node goes without one).
  QStringList deleteQuestion(const std::string& id) {
    state_->selectNode(id);
    settle();
    click(tab()->deleteButton());
    QStringList lines;
    if (QWidget* dialog = find("confirmDialog"))
      for (QLabel* l : dialog->findChildren<QLabel*>("dialogLine")) lines << l->text();
    return lines;
  }
  std::shared_ptr<GeoBackend> geo_;
};

const char* kLinked = R"([{"id": "N1", "name": "Lager", "coordinates": [52.5, 13.4], "roles": ["depot"]},
    {"id": "N2", "coordinates": [52.6, 13.5], "roles": ["customer"], "demand": 2},
    {"id": "N3", "coordinates": [52.7, 13.6], "roles": ["customer"], "demand": 1}])";

TEST_F(NodesTabTest, AddingToAnEmptyScenarioPlacesN1InBerlinWithTheToolOn) {
  DataPanel& panel = show(doc("[]"));
  click(panel.tabButton(DataTab::nodes));
  JsonObject args;
  args.set("n", 0);
  EXPECT_TRUE(tab()->countLine()->text().startsWith(QString::fromStdString(de("ui.nodes.count", args))));
  EXPECT_EQ(tab()->table()->rows().count, 0);
  EXPECT_EQ(find<QLabel>("noNode")->text().toStdString(), de("ui.node.none"));
  EXPECT_FALSE(tab()->menu()->findChild<QAction*>("copyNodes")->isEnabled());
  EXPECT_FALSE(tab()->menu()->findChild<QAction*>("locateAll")->isEnabled());
  EXPECT_FALSE(tab()->deleteButton()->isEnabled());

  click(tab()->addButton());
  EXPECT_EQ(state_->selectedNode, "N1");
  EXPECT_TRUE(state_->placing);
  const Node n = *state_->scenario().node("N1");
  EXPECT_EQ(n.position(), (GeoPoint{52.52, 13.4}));
  EXPECT_EQ(tab()->table()->rows().count, 1);
  EXPECT_EQ(coordinate("lat")->input()->text(), "52,52");
  EXPECT_TRUE(tab()->deleteButton()->isEnabled());
}

TEST_F(NodesTabTest, TheFormStandsInACardUnderTheNodesNameAndTheGreyNote) {
  show(doc(R"([{"id": "N1", "name": "Lager", "coordinates": [52.5, 13.4]}, {"id": "N2", "coordinates": [52.6, 13.5]},
      {"id": "N3", "name": "<b>Mühle</b>", "coordinates": [52.7, 13.6]}])"));
  struct Case {
    const char* node;
    const char* heading;
  } cases[] = {{"N1", "Lager"}, {"N2", "N2"}, {"N3", "<b>Mühle</b>"}};  // no name: the id; a name as typed
  for (const Case& c : cases) {
    state_->selectNode(std::string(c.node));
    settle();
    auto* form = find<NodeForm>("nodeForm");
    ASSERT_NE(form, nullptr) << c.node;
    auto* name = form->findChild<QLabel*>(QStringLiteral("name"));
    auto* detail = form->findChild<QLabel*>(QStringLiteral("detail"));
    ASSERT_TRUE(name && detail) << c.node;
    EXPECT_EQ(name->text(), QString::fromUtf8(c.heading));
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(detail->text(), QString::fromStdString(de("ui.node.detail")));
    EXPECT_EQ(detail->palette().color(QPalette::WindowText).rgba(), 0xFF5B6470u);
    EXPECT_TRUE(name->font().bold());
    EXPECT_LE(detail->x() - (name->x() + name->width()), 8);
    EXPECT_EQ(detail->y() + detail->height(), name->y() + name->height());  // on one bottom line
    // A white card with 16 px inside its one-pixel border holds the whole form.
    auto* card = form->findChild<Section*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isAncestorOf(name) && card->isAncestorOf(idInput()) &&
                card->isAncestorOf(find<QCheckBox>("activeBox")));
    EXPECT_EQ(name->mapTo(card, QPoint(0, 0)), QPoint(17, 17));
    EXPECT_EQ(card->grab().toImage().pixelColor(card->width() / 2, 8).rgba(), 0xFFFFFFFFu);
  }
}

TEST_F(NodesTabTest, CoordinatesAreReadInGermanAndOutOfRangeValuesRefused) {
  DataPanel& panel = show(doc(kLinked));
  state_->selectNode(std::string("N2"));
  settle();
  (void)panel;
  type(coordinate("lat")->input(), "52,5");
  EXPECT_EQ(state_->scenario().node("N2")->position(), (GeoPoint{52.5, 13.5}));
  EXPECT_NE(json().find("52.5,"), std::string::npos);
  type(coordinate("lat")->input(), "95");
  JsonObject args;
  args.set("label", "ui.node.lat");
  args.set("max", 90);
  EXPECT_EQ(coordinate("lat")->errorLabel()->text().toStdString(), de("error.max", args));
  // Each key is an edit: "9" was a valid latitude, "95" is not and is not stored.
  EXPECT_EQ(state_->scenario().node("N2")->position(), (GeoPoint{9, 13.5}));
  EXPECT_EQ(coordinate("lat")->input()->text(), "95");
  type(coordinate("lon")->input(), "-181");
  args = JsonObject();
  args.set("label", "ui.node.lon");
  args.set("min", -180);
  EXPECT_EQ(coordinate("lon")->errorLabel()->text().toStdString(), de("error.min", args));
  type(coordinate("lat")->input(), "-90");
  EXPECT_EQ(state_->scenario().node("N2")->position().lat, -90);
}

TEST_F(NodesTabTest, TheIdInputShowsTheIdOfTheChosenNode) {
  show(doc(kLinked));
  for (const char* id : {"N1", "N3", "N2"}) {
    state_->selectNode(std::string(id));
    settle();
    EXPECT_EQ(idInput()->text().toStdString(), id);
  }
  // A text being typed stays through the refreshes of the form.
  type(idInput(), "N9", true);
  state_->edit([](Scenario& s) { s.node("N3")->setRoles({"depot"}); });
  settle();
  EXPECT_EQ(idInput()->text(), "N9");
}

// The button that shows the other roles follows the chips: it covers none of
// them, so a tap on a chip reaches the chip.
TEST_F(NodesTabTest, TheAllRolesButtonFollowsTheChips) {
  show(doc(kLinked, R"(, "problems": [{"name": "Touren", "type": "vrp"}, {"name": "Lager", "type": "wlp"}])"), "de",
       "Touren");
  for (const char* problem : {"Touren", "Lager"}) {
    state_->chooseProblem(problem);
    state_->selectNode(std::string("N2"));
    settle();
    SCOPED_TRACE(problem);
    auto* roles = find<RoleChips>("roleChips");
    ASSERT_NE(roles, nullptr);
    QPushButton* all = roles->allButton();
    ASSERT_TRUE(all->isVisibleTo(window_.get()));
    const QRect allArea(all->mapTo(window_.get(), QPoint(0, 0)), all->size());
    const auto chips = roles->chips();
    ASSERT_FALSE(chips.empty());
    for (QPushButton* c : chips) {
      const QRect area(c->mapTo(window_.get(), QPoint(0, 0)), c->size());
      EXPECT_FALSE(area.intersects(allArea)) << c->objectName().toStdString();
      EXPECT_EQ(window_->childAt(area.center()), c) << c->objectName().toStdString();
    }
    const QRect lastChip(chips.back()->mapTo(window_.get(), QPoint(0, 0)), chips.back()->size());
    EXPECT_TRUE(allArea.left() > lastChip.right() || allArea.top() > lastChip.bottom());
    EXPECT_EQ(window_->childAt(allArea.center()), all);
    // The keyboard reaches the chips in their order, then the button.
    std::vector<QWidget*> order(chips.begin(), chips.end());
    order.push_back(all);
    idInput()->setFocus();
    for (QWidget* expected : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
    }
  }
  // A tap where a chip is drawn, sent to the window as the platform sends it, sets the chip's role.
  state_->chooseProblem("Touren");
  settle();
  for (QPushButton* c : find<RoleChips>("roleChips")->chips()) {
    if (c->isChecked()) continue;
    const std::string role = c->objectName().mid(5).toStdString();
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, c->mapTo(window_.get(), QPoint(6, 6)));
    settle();
    EXPECT_EQ(state_->scenario().node("N2")->roles(), (std::vector<std::string>{role}));
    break;
  }
}

TEST_F(NodesTabTest, RenamingAnIdMovesEveryReference) {
  show(doc(kLinked, R"(, "vehicles": [{"id": "V1", "depot": "N1", "capacity": 5}],
      "networks": {"net": {"edges": [{"from": "N1", "to": "N2"}]}},
      "problems": [{"name": "Weg", "type": "shortestpath", "network": "net",
        "parameters": {"startNode": "N1", "endNode": "N3"}}])"));
  state_->selectNode(std::string("N1"));
  settle();
  QWidget* form = tab()->mask();
  type(idInput(), "N2");  // another node's id: the message, nothing changes
  JsonObject args;
  args.set("id", "N2");
  EXPECT_EQ(find<IdInput>("idInput")->errorLabel()->text().toStdString(), de("ui.node.idExists", args));
  QTest::keyClick(idInput(), Qt::Key_Return);
  settle();
  EXPECT_TRUE(state_->scenario().node("N1").has_value());

  type(idInput(), " N7 ");
  EXPECT_TRUE(state_->scenario().node("N1").has_value());  // not before Enter
  QTest::keyClick(idInput(), Qt::Key_Return);
  settle();
  EXPECT_FALSE(state_->scenario().node("N1").has_value());
  EXPECT_EQ(state_->selectedNode, "N7");
  const std::string text = json();
  EXPECT_NE(text.find(R"("depot": "N7")"), std::string::npos);
  EXPECT_NE(text.find(R"("from": "N7")"), std::string::npos);
  EXPECT_NE(text.find(R"("startNode": "N7")"), std::string::npos);
  EXPECT_EQ(text.find(R"("N1")"), std::string::npos);
  EXPECT_EQ(tab()->mask(), form);  // the same form stays for the same node
  EXPECT_EQ(tab()->table()->rowAt(0).cells[0].text, "Lager");
  EXPECT_TRUE(tab()->table()->rowAt(0).selected);

  type(idInput(), "");
  args = JsonObject();
  args.set("label", "ui.col.id");
  EXPECT_EQ(find<IdInput>("idInput")->errorLabel()->text().toStdString(), de("error.required", args));
}

TEST_F(NodesTabTest, RoleChipsReplaceInRoutingAndAddUpInLocation) {
  show(doc(kLinked, R"(, "problems": [{"name": "Touren", "type": "vrp"}, {"name": "Lager", "type": "wlp"}])"), "de",
       "Touren");
  state_->selectNode(std::string("N2"));
  settle();
  click(chip("depot"));
  EXPECT_EQ(state_->scenario().node("N2")->roles(), (std::vector<std::string>{"depot"}));
  EXPECT_TRUE(chip("depot")->isChecked());
  EXPECT_FALSE(chip("customer")->isChecked());

  state_->chooseProblem("Lager");
  state_->selectNode(std::string("N3"));
  settle();
  click(chip("candidate"));
  EXPECT_EQ(state_->scenario().node("N3")->roles(), (std::vector<std::string>{"customer", "candidate"}));

  // A supplier in a routing problem: the note names the role until all roles are shown.
  state_->chooseProblem("Touren");
  state_->edit([](Scenario& s) { s.node("N3")->setRoles({"supplier"}); });
  settle();
  auto* chips = find<RoleChips>("roleChips");
  JsonObject args;
  args.set("roles", de("role.supplier"));
  EXPECT_TRUE(chips->othersNote()->isVisibleTo(chips));
  EXPECT_EQ(chips->othersNote()->text().toStdString(), de("ui.roles.others", args));
  click(chips->allButton());
  EXPECT_FALSE(chips->othersNote()->isVisibleTo(chips));
  EXPECT_TRUE(chip("supplier")->isChecked());
}

TEST_F(NodesTabTest, AVariantOverrideIsMarkedAndReset) {
  show(doc(kLinked, R"(, "problems": [{"name": "Touren", "type": "vrp"}])"));
  click(panel_->tabButton(DataTab::parameters));
  auto* combo = find<QComboBox>("variantCombo");
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_End);  // the entry of a new variant
  settle();
  QWidget* dialog = find("variantNameDialog");
  ASSERT_NE(dialog, nullptr);
  JsonObject args;
  args.set("n", 1);
  EXPECT_EQ(dialog->findChild<TextValueField*>("variantName")->input()->text().toStdString(),
            de("ui.variant.defaultName", args));
  click(dialog->findChild<QPushButton*>("okButton"));
  ASSERT_EQ(state_->scenario().variants().size(), 1u);
  EXPECT_EQ(state_->problem()->variant(), "V1");

  state_->selectNode(std::string("N2"));
  settle();
  SpecField* demand = find<SpecField>("field:demand");
  ASSERT_NE(demand, nullptr);
  EXPECT_FALSE(demand->values().reset.has_value());
  type(demand->numberFields()[0]->input(), "7");
  EXPECT_NE(json().find(R"("V1": {
          "demand": 7.0)"),
            std::string::npos);
  EXPECT_EQ(state_->scenario().node("N2")->data().get("demand").asNumber(), 2);  // the base value stays
  QWidget* reset = demand->numberFields()[0]->labelRow()->resetIcon();
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(demand->values().reset->tooltip.toStdString(), de("ui.variant.reset"));
  click(reset);
  EXPECT_EQ(json().find(R"("demand": 7)"), std::string::npos);
  EXPECT_EQ(demand->numberFields()[0]->labelRow()->resetIcon(), nullptr);
  EXPECT_EQ(demand->numberFields()[0]->input()->text(), "2");
}

TEST_F(NodesTabTest, DeletingAUsedNodeListsItsUsesAndEscapeKeepsIt) {
  show(doc(kLinked, R"(, "networks": {"a": {"edges": [{"from": "N1", "to": "N2"}, {"from": "N3", "to": "N1"}]},
      "b": {"edges": [{"from": "N1", "to": "N3"}]}})"));
  const QStringList lines = deleteQuestion("N1");
  JsonObject a, b;
  a.set("n", 2);
  a.set("net", "a");
  b.set("n", 1);
  b.set("net", "b");
  EXPECT_EQ(lines, (QStringList{QString::fromStdString("• " + de("ui.use.edges", a)),
                                QString::fromStdString("• " + de("ui.use.edges", b))}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(find("confirmDialog"), nullptr);
  EXPECT_TRUE(state_->scenario().node("N1").has_value());

  // N2 is used by one edge; confirmed, it goes with the edge and N3 is selected.
  state_->selectNode(std::string("N2"));
  settle();
  click(tab()->deleteButton());
  click(find("confirmDialog")->findChild<QPushButton*>("confirmButton"));
  EXPECT_FALSE(state_->scenario().node("N2").has_value());
  EXPECT_EQ(state_->selectedNode, "N3");
  // An unused node goes without a question.
  state_->edit([](Scenario& s) { s.addNode({1, 1}, {}); });
  state_->selectNode(state_->scenario().nodes().back().id());
  settle();
  click(tab()->deleteButton());
  EXPECT_EQ(find("confirmDialog"), nullptr);
  EXPECT_EQ(state_->scenario().nodes().size(), 2u);
}

// A node whose id reads like another parameter's value ("M" for unlimited, "min"
// for a choice, "G1" among the commodities) is no use of that parameter: renaming
// and deleting the node move and drop only the node parameters that name it.
TEST_F(NodesTabTest, ParametersThatOnlyReadLikeANodesIdStayWhenItIsRenamedOrDeleted) {
  show(doc(R"([{"id": "M", "coordinates": [48.1, 11.6], "roles": ["supplier"], "supply": 5},
      {"id": "min", "coordinates": [48.2, 11.7], "roles": ["customer"], "demand": 2},
      {"id": "G1", "coordinates": [48.3, 11.8], "roles": ["customer"], "demand": 3}])",
           R"(, "commodities": [{"id": "G1", "name": "Grain"}],
      "problems": [{"name": "Plan", "type": "tpp", "parameters": {"objSense": "min", "maxBlock": "M"}},
      {"name": "Tour", "type": "tsp", "parameters": {"startNode": "M", "endNode": "min", "tourType": "path"}},
      {"name": "Goods", "type": "multicommodity", "parameters": {"commodities": ["G1"]}}])"),
       "de", "Plan");
  state_->selectNode(std::string("M"));
  settle();
  type(idInput(), "MUC");
  QTest::keyClick(idInput(), Qt::Key_Return);
  settle();
  ASSERT_TRUE(state_->scenario().node("MUC").has_value());
  const auto parameters = [&](const char* problem) {
    return writeJsonLine(state_->scenario().problem(problem)->parameters());
  };
  EXPECT_EQ(parameters("Plan"), R"({"objSense":"min","maxBlock":"M"})");
  EXPECT_EQ(parameters("Tour"), R"({"startNode":"MUC","endNode":"min","tourType":"path"})");

  EXPECT_TRUE(deleteQuestion("G1").isEmpty());  // no question: nothing uses the node
  EXPECT_FALSE(state_->scenario().node("G1").has_value());
  EXPECT_EQ(parameters("Goods"), R"({"commodities":["G1"]})");

  // The question before deleting "min" names the tour's end only.
  JsonObject use;
  use.set("param", "endNode");
  use.set("problem", "Tour");
  EXPECT_EQ(deleteQuestion("min").join("\n").toStdString(), "• " + de("ui.use.param", use));
  click(find("confirmDialog")->findChild<QPushButton*>("confirmButton"));
  EXPECT_FALSE(state_->scenario().node("min").has_value());
  EXPECT_EQ(parameters("Plan"), R"({"objSense":"min","maxBlock":"M"})");
  EXPECT_EQ(parameters("Tour"), R"({"startNode":"MUC","tourType":"path"})");
}

// The header in German on a narrow and a wide panel: the add button keeps its
// whole label, and the count line wraps beside or below the title instead.
TEST_F(NodesTabTest, TheHeaderKeepsTheAddButtonWholeOnANarrowPanel) {
  show(doc(kLinked, R"(, "problems": [{"name": "Touren", "type": "vrp"}])"));
  click(panel_->tabButton(DataTab::nodes));
  for (int width : {390, 700}) {
    SCOPED_TRACE(width);
    panel_->setGeometry(0, 0, width, 900);
    settle();
    QPushButton* add = tab()->addButton();
    EXPECT_GE(add->width(), add->sizeHint().width()) << add->text().toStdString();
    QLabel* count = tab()->countLine();
    EXPECT_GE(count->height(), count->heightForWidth(count->width()));  // every line of it shown
    const QRect countAt(count->mapTo(tab(), QPoint(0, 0)), count->size());
    const QRect addAt(add->mapTo(tab(), QPoint(0, 0)), add->size());
    EXPECT_FALSE(countAt.intersects(addAt));
    EXPECT_LE(tab()->deleteButton()->mapTo(tab(), QPoint(tab()->deleteButton()->width(), 0)).x(), tab()->width());
  }
}

TEST_F(NodesTabTest, FilterChipsCountAllNodesAndTheTableFollows) {
  show(doc(kLinked, R"(, "problems": [{"name": "Touren", "type": "vrp"}])"));
  click(panel_->tabButton(DataTab::nodes));
  // The menu's copy entry puts the listed nodes on the clipboard.
  QAction* copy = tab()->menu()->findChild<QAction*>("copyNodes");
  ASSERT_TRUE(copy->isEnabled());
  copy->trigger();
  settle();
  EXPECT_TRUE(QApplication::clipboard()->text().contains("Lager"));
  auto* customers = find<QPushButton>("filter:customer");
  ASSERT_NE(customers, nullptr);
  EXPECT_EQ(customers->text().toStdString(), de("role.customer.plural") + "  2");
  click(customers);
  EXPECT_EQ(state_->nodeFilter, "customer");
  EXPECT_EQ(tab()->table()->rows().count, 2);
  // The chosen chip is the one checked, also after a second click on it.
  customers = find<QPushButton>("filter:customer");
  EXPECT_TRUE(customers->isChecked());
  EXPECT_FALSE(find<QPushButton>("filter:*")->isChecked());
  click(customers);
  EXPECT_EQ(state_->nodeFilter, "customer");
  EXPECT_TRUE(find<QPushButton>("filter:customer")->isChecked());
  // A count follows an edit of the roles.
  state_->edit([](Scenario& s) { s.node("N1")->setRoles({"depot", "customer"}); });
  settle();
  EXPECT_EQ(find<QPushButton>("filter:customer")->text().toStdString(), de("role.customer.plural") + "  3");
  EXPECT_TRUE(find<QPushButton>("filter:customer")->isChecked());
  EXPECT_EQ(tab()->table()->rows().count, 3);
  state_->edit([](Scenario& s) { s.node("N1")->setRoles({"depot"}); });
  settle();
  EXPECT_EQ(find<QPushButton>("filter:customer")->text().toStdString(), de("role.customer.plural") + "  2");
  JsonObject args;
  args.set("n", 3);
  EXPECT_TRUE(tab()->countLine()->text().startsWith(QString::fromStdString(de("ui.nodes.count", args))));
  EXPECT_EQ(tab()->table()->rows().columns[1].heading.toStdString(), de("field.demand"));
  // The active box greys the name in the table.
  state_->selectNode(std::string("N3"));
  settle();
  auto* active = find<QCheckBox>("activeBox");
  QTest::mouseClick(active, Qt::LeftButton, Qt::NoModifier, QPoint(8, active->height() / 2));
  settle();
  EXPECT_NE(json().find(R"("active": false)"), std::string::npos);
  EXPECT_TRUE(tab()->table()->rowAt(1).cells[0].color.isValid());
  // A tap anywhere on the box's line toggles it too: far right of the label sets it
  // active again (the key goes), on the label clears it again.
  QWidget* line = active->parentWidget();
  const QPoint ends[] = {QPoint(line->width() - 4, line->height() / 2),
                         active->mapTo(line, QPoint(active->width() + 12, active->height() / 2))};
  for (std::size_t i = 0; i < std::size(ends); ++i) {
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, ends[i]);
    settle();
    active = find<QCheckBox>("activeBox");
    EXPECT_EQ(json().find(R"("active")") == std::string::npos, i == 0) << i;
    EXPECT_EQ(active->isChecked(), i == 0) << i;
  }
}

TEST_F(NodesTabTest, AddressLookUpThroughTheBackend) {
  show(doc(kLinked));
  useGeoBackend();
  state_->selectNode(std::string("N2"));
  settle();
  auto* address = find<TextValueField>("address");
  type(address->input(), "Hauptstraße 1");
  GeocodeButton* button = find<GeocodeButton>("geocode");

  // One hit: the node moves at once.
  click(button);
  ASSERT_EQ(geo_->pending.size(), 1u);
  EXPECT_FALSE(find<GeocodeButton>("geocode")->isEnabled());
  geo_->pending.front().complete({hit(48.1, 11.5, "München")});
  settle();
  EXPECT_EQ(state_->scenario().node("N2")->position(), (GeoPoint{48.1, 11.5}));
  JsonObject args;
  args.set("place", "München");
  EXPECT_EQ(currentNote(window_.get())->text().toStdString(), de("ui.geo.set", args));
  EXPECT_TRUE(find<GeocodeButton>("geocode")->isEnabled());

  // Three hits: the chooser; cancel changes nothing.
  click(find<GeocodeButton>("geocode"));
  geo_->pending.back().complete({hit(1, 1, "A"), hit(2, 2, "B"), hit(3, 3, "C")});
  settle();
  QWidget* chooser = find("hitChooser");
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->findChildren<QPushButton*>("hit").size(), 3);
  EXPECT_EQ(chooser->findChildren<QLabel*>("hitPosition")[1]->text(), "2,00000 / 2,00000");
  click(chooser->findChild<QPushButton*>("cancelButton"));
  EXPECT_EQ(state_->scenario().node("N2")->position(), (GeoPoint{48.1, 11.5}));
  // Choosing the second hit takes it.
  click(find<GeocodeButton>("geocode"));
  geo_->pending.back().complete({hit(1, 1, "A"), hit(2, 2, "B"), hit(3, 3, "C")});
  settle();
  click(find("hitChooser")->findChildren<QPushButton*>("hit")[1]);
  EXPECT_EQ(state_->scenario().node("N2")->position(), (GeoPoint{2, 2}));

  // A slow first answer loses to a second look-up started from the address field.
  geo_->pending.clear();
  state_->setPlacing(true);
  settle();
  click(find<GeocodeButton>("geocode"));
  type(find<TextValueField>("address")->input(), "Marktplatz 2");
  QTest::keyClick(find<TextValueField>("address")->input(), Qt::Key_Tab);  // leaving the field looks it up
  settle();
  ASSERT_EQ(geo_->pending.size(), 2u);
  EXPECT_EQ(geo_->asked.back(), "Marktplatz 2");
  geo_->pending[1].complete({hit(50, 8, "Mainz")});
  settle();
  geo_->pending[0].complete({hit(10, 10, "Alt")});
  settle();
  EXPECT_EQ(state_->scenario().node("N2")->position(), (GeoPoint{50, 8}));
  EXPECT_FALSE(state_->placing);  // a placed look-up switches the tool off

  // A blank address asks nobody.
  type(find<TextValueField>("address")->input(), "  ");
  const auto asked = geo_->asked.size();
  click(find<GeocodeButton>("geocode"));
  EXPECT_EQ(geo_->asked.size(), asked);
  EXPECT_EQ(currentNote(window_.get())->text().toStdString(), de("ui.geo.noAddress"));
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST_F(NodesTabTest, FiveThousandNodesComputeOnlyTheRowsOnScreen) {
  std::string nodes = "[";
  for (int i = 0; i < 5000; ++i)
    nodes += (i ? ", " : "") + std::string(R"({"id": "N)") + std::to_string(i) + R"(", "coordinates": [52, 13]})";
  show(doc(nodes + "]"));
  click(panel_->tabButton(DataTab::nodes));
  RowTable* table = tab()->table();
  EXPECT_EQ(table->rows().count, 5000);
  EXPECT_LT(table->computedRows(), 200);
  state_->selectNode(std::string("N4321"));
  settle();
  EXPECT_TRUE(table->rowAt(4321).selected);
  EXPECT_LT(table->computedRows(), 400);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST_F(NodesTabTest, ATapOutsideTheIdInputCommitsIt) {
  show(doc(kLinked));
  state_->selectNode(std::string("N2"));
  settle();
  type(idInput(), "N8 ");
  EXPECT_TRUE(state_->scenario().node("N2").has_value());
  click(find<TextValueField>("nodeName")->input());
  EXPECT_FALSE(state_->scenario().node("N2").has_value());
  EXPECT_EQ(state_->selectedNode, "N8");
  // Typing the node's own id again commits nothing.
  type(idInput(), "N8");
  QTest::keyClick(idInput(), Qt::Key_Return);
  settle();
  EXPECT_EQ(state_->selectedNode, "N8");
}

TEST_F(NodesTabTest, AShortTableStandsAtTheTopOfItsCard) {
  // Three nodes and two edges leave most of the list pane free: the table
  // starts at the top of its white card in both tabs.
  show(doc(kLinked, R"(, "networks": {"n": {"edges": [{"from": "N1", "to": "N2"}, {"from": "N1", "to": "N3"}]}},
      "problems": [{"name": "T", "type": "tpp", "network": "n"}])"));
  for (DataTab tab : {DataTab::nodes, DataTab::network}) {
    click(panel_->tabButton(tab));
    auto* table = find<RowTable>(tab == DataTab::nodes ? "nodeTable" : "edgeTable");
    ASSERT_NE(table, nullptr);
    auto* card = qobject_cast<Section*>(table->parentWidget());
    ASSERT_NE(card, nullptr);
    EXPECT_GT(card->height(), table->height() + 100);  // room to spare below the rows
    EXPECT_LE(table->y(), 1);                          // inside the card's one-pixel border
  }
}

TEST_F(NodesTabTest, FilterAndRoleChipsAreDrawnAsPills) {
  // Rounded off to the ground around them at the corners, the outline along
  // their straight edges.
  show(doc(kLinked, R"(, "problems": [{"name": "Touren", "type": "vrp"}])"));
  click(panel_->tabButton(DataTab::nodes));
  state_->selectNode(std::string("N2"));
  settle();
  const QImage shot = window_->grab().toImage();
  for (const char* name : {"filter:customer", "role:depot"}) {
    auto* chip = find<QPushButton>(name);
    ASSERT_NE(chip, nullptr) << name;
    const QRect r(chip->mapTo(window_.get(), QPoint(0, 0)), chip->size());
    const QColor ground = shot.pixelColor(r.topLeft() - QPoint(2, 2));
    EXPECT_EQ(shot.pixelColor(r.topLeft()).rgb(), ground.rgb()) << name;
    EXPECT_EQ(shot.pixelColor(r.bottomRight()).rgb(), ground.rgb()) << name;
    EXPECT_EQ(shot.pixelColor(r.center().x(), r.top()).rgba(), colors::outline) << name;
  }
}

TEST_F(NodesTabTest, TheProblemsFieldsLieBelowAThinDivider) {
  show(doc(kLinked, R"(, "problems": [{"name": "Touren", "type": "vrp"}])"));
  click(panel_->tabButton(DataTab::nodes));
  state_->selectNode(std::string("N2"));
  settle();
  auto* divider = find<QFrame>("fieldsDivider");
  ASSERT_NE(divider, nullptr);
  EXPECT_EQ(divider->height(), 1);
  const QImage shot = window_->grab().toImage();
  EXPECT_EQ(shot.pixelColor(divider->mapTo(window_.get(), QPoint(divider->width() / 2, 0))).rgba(), colors::divider);
}

}  // namespace
}  // namespace app
