// The network tab with its dialog, edge table and edge form, offscreen in
// German, used with QTest's keys and clicks.
#include "app/ui/data_panel/network_tab.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include "app/ui/animation_testing.h"
#include "app/ui/data_panel/panel_testing.h"
#include "app/ui/data_panel/spec_field.h"
#include "app/ui/data_panel/variants.h"
#include "app/ui/inputs.h"
#include "app/ui/messages.h"
#include "app/ui/row_table.h"
#include "app/ui/widgets.h"

namespace app {
namespace {

using testing::doc;

// Each test shows a document, acts through keys and clicks or the state, and then checks both the
// state and the widgets. tab() searches again on every call instead of keeping a pointer.
class NetworkTabTest : public testing::PanelTest {
 protected:
  NetworkTab* tab() { return find<NetworkTab>("networkTab"); }
  // Picks an entry by typing its first letters, as the keyboard search does.
  void choose(QComboBox* combo, const QString& start) {
    // The key search of a combo box reports its find as a choice of the user, so the handlers of
    // the tab run; setCurrentIndex() would leave them out.
    combo->setFocus();
    QTest::keyClicks(combo, start);
    settle();
  }
};

// Only A has a name, so one document covers both the shown name, "Alpha", and the id that stands
// in for a missing one.
const char* kNodes = R"([{"id": "A", "name": "Alpha", "coordinates": [52.5, 13.4]},
    {"id": "B", "coordinates": [52.6, 13.5]}, {"id": "C", "coordinates": [52.7, 13.6]}])";

// Selects the second row with a click and reads one pixel of it at three moments: unchanged at the
// start, changed after 100, and at its final colour after 200.
TEST_F(NetworkTabTest, ATappedEdgeRowIsAnnouncedSelectedAndFadesIntoItsHighlight) {
  // The fade moves on only through clock.pass(), so the pixels do not depend on how fast the test
  // runs.
  testing::AnimationClock clock;
  DataPanel& panel = show(doc(kNodes, R"(, "networks": {"P": {"directed": true,
      "edges": [{"from": "A", "to": "B"}, {"from": "B", "to": "C"}]}},
      "problems": [{"name": "P", "type": "tsp", "network": "P"}])"));
  click(panel.tabButton(DataTab::network));
  auto* table = tab()->findChild<RowTable*>();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rows().count, 2);
  QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(table);
  QAccessibleInterface* second = rows->child(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->role(), QAccessible::Button);
  EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("B → C"));
  EXPECT_FALSE(second->state().selected);

  QWidget* view = table->viewport();
  // One and a half row heights down is the middle of the second row: with rows of 40 px, y is 60.
  // The point lies near the right edge, away from the text of the ends.
  const QPoint middle(view->width() - 20, table->rowHeight() + table->rowHeight() / 2);
  const QColor before = view->grab().toImage().pixelColor(middle);
  QTest::mouseClick(view, Qt::LeftButton, {}, middle);
  settle();
  EXPECT_EQ(state_->selectedEdge, 1);
  EXPECT_TRUE(second->state().selected);
  EXPECT_FALSE(rows->child(0)->state().selected);
  EXPECT_EQ(view->grab().toImage().pixelColor(middle), before);  // the fade starts here
  clock.pass(100);
  EXPECT_NE(view->grab().toImage().pixelColor(middle), before);
  clock.pass(100);
  // After 200 in all the fade is over, so the exact colour of the highlight can be compared.
  EXPECT_EQ(view->grab().toImage().pixelColor(middle).rgba(), 0xFFFBEEE4u);
}

// Reads the painted pixels for the colour, because the row data alone would not show whether the
// table's own look for a selected row recolours the other cells.
TEST_F(NetworkTabTest, TheSelectedEdgeRowMarksOnlyItsEndsInOrange) {
  DataPanel& panel = show(doc(kNodes, R"(, "networks": {"n": {"directed": true,
      "edges": [{"from": "A", "to": "B", "minFlow": 2, "capacity": 5}, {"from": "B", "to": "C", "capacity": 7}]}},
      "problems": [{"name": "F", "type": "maxflow", "network": "n"}])"));
  click(panel.tabButton(DataTab::network));
  RowTable* table = tab()->table();
  ASSERT_EQ(table->rows().columns.size(), 3u);  // ends, minFlow, capacity
  QWidget* view = table->viewport();
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, table->rowHeight() / 2));
  settle();
  ASSERT_EQ(state_->selectedEdge, 0);
  // Counts the orange text pixels of each column of a row, the left bar left out.
  const auto orangeIn = [&](int row) {
    const QImage image = view->grab().toImage();
    std::vector<int> counts;
    for (int c = 0; c < 3; ++c) {
      // The rectangle is given in the coordinates of the viewport, which is also what was grabbed,
      // so it can be used on the image directly.
      const QRect cell = table->visualRect(table->model()->index(row, c));
      int n = 0;
      for (int y = cell.top() + 2; y < cell.bottom(); ++y)
        for (int x = cell.left() + 6; x < cell.right(); ++x) {
          const QColor p = image.pixelColor(x, y);
          // Adds 1 for each pixel that passes. The colour of the ends, red 194, green 90 and blue
          // 14, does; the pale highlight behind them, 251, 238 and 228, fails on green and is not
          // counted.
          n += p.red() > 150 && p.green() < 120 && p.blue() < 80;
        }
      counts.push_back(n);
    }
    return counts;
  };
  struct Case {
    int row;
    bool endsOrange;
  } cases[] = {{0, true}, {1, false}};
  for (const Case& c : cases) {
    const std::vector<int> orange = orangeIn(c.row);
    // Asks only whether there is any orange, as the number of pixels depends on the font and its
    // smoothing.
    EXPECT_EQ(orange[0] > 0, c.endsOrange) << "row " << c.row;
    EXPECT_EQ(orange[1], 0) << "minFlow of row " << c.row;
    EXPECT_EQ(orange[2], 0) << "capacity of row " << c.row;
  }
  // The weight of the text cannot be told from the pixel counts, so it is checked in the row data.
  const RowTable::Row& selected = table->rowAt(0);
  EXPECT_TRUE(selected.cells[0].bold);
  EXPECT_FALSE(selected.cells[1].bold || selected.cells[2].bold);
}

// The three edges cover the ways a title is put together: a direction taken from the network, one
// stored on the edge itself, and an end without a node.
TEST_F(NetworkTabTest, TheFormTitleNamesTheEndsAndThenTheGreyNote) {
  DataPanel& panel = show(doc(kNodes, R"(, "networks": {"n": {"directed": true,
      "edges": [{"from": "A", "to": "B"}, {"from": "B", "to": "C", "directed": false}, {"from": "A", "to": "Z"}]}},
      "problems": [{"name": "T", "type": "tsp", "network": "n"}])"));
  click(panel.tabButton(DataTab::network));
  struct Case {
    int edge;
    const char* ends;
  } cases[] = {{0, "Alpha → B"}, {1, "B ↔ C"}, {2, "Alpha → Z"}};  // a missing node shows its id
  for (const Case& c : cases) {
    state_->selectEdge(c.edge, true);
    settle();
    // Looked up again for each case, since selecting another edge may bring another form.
    QWidget* form = tab()->mask();
    ASSERT_NE(form, nullptr);
    auto* ends = form->findChild<QLabel*>(QStringLiteral("ends"));
    auto* detail = form->findChild<QLabel*>(QStringLiteral("detail"));
    ASSERT_TRUE(ends && detail) << c.ends;
    EXPECT_EQ(ends->text(), QString::fromUtf8(c.ends));
    EXPECT_EQ(detail->text(), QString::fromStdString(de("ui.node.detail")));
    EXPECT_EQ(ends->font().pixelSize(), 15);
    EXPECT_EQ(detail->font().pixelSize(), 13);
    EXPECT_EQ(detail->palette().color(QPalette::WindowText).rgba(), 0xFF5B6470u);
    EXPECT_LE(detail->x() - (ends->x() + ends->width()), 8);
    // The form stands in a white card with 16 px inside its one-pixel border.
    auto* card = form->findChild<Section*>();
    ASSERT_NE(card, nullptr);
    // The title is the first part of the form and the chooser belongs to a later one, so finding
    // both inside the card shows that the parts share it.
    EXPECT_TRUE(card->isAncestorOf(ends) && card->isAncestorOf(tab()->findChild<QComboBox*>(QStringLiteral("edgeTo"))));
    EXPECT_EQ(ends->mapTo(card, QPoint(0, 0)), QPoint(17, 17));
    // At a height of 8 the pixel lies between the border and the content, which starts at 17, so
    // it shows the bare ground of the card.
    EXPECT_EQ(card->grab().toImage().pixelColor(card->width() / 2, 8).rgba(), 0xFFFFFFFFu);
  }
}

// The cases run on one edge and build on each other: two refusals leave A X as it was, then the
// end moves to give A Y, and the start moves to give B Y. Their order cannot be changed without
// changing the expected edges.
TEST_F(NetworkTabTest, AnEndAgainstTheProblemsDirectionIsRefusedWithANote) {
  show(doc(R"([{"id": "A", "coordinates": [0, 0], "roles": ["supplier"]},
      {"id": "B", "coordinates": [0, 1], "roles": ["supplier"]}, {"id": "X", "coordinates": [1, 0], "roles": ["customer"]},
      {"id": "Y", "coordinates": [1, 1], "roles": ["customer"]}])",
           R"(, "networks": {"n": {"edges": [{"from": "A", "to": "X"}]}},
      "problems": [{"name": "T", "type": "tpp", "network": "n"}])"));
  state_->selectEdge(0, true);
  settle();
  auto* form = qobject_cast<EdgeForm*>(tab()->mask());
  ASSERT_NE(form, nullptr);
  struct Case {
    bool from;
    const char* choice;
    const char* note;  // the note shown; none: the end is moved
    const char* edge;
  } cases[] = {
      {false, "B", "Eine Kante in dieser Richtung lässt dieses Problem nicht zu.", "A X"},  // supplier to supplier
      {true, "Y", "Eine Kante in dieser Richtung lässt dieses Problem nicht zu.", "A X"},   // customer to customer
      {false, "Y", nullptr, "A Y"},
      {true, "B", nullptr, "B Y"},
  };
  for (const Case& c : cases) {
    // The keyboard search would take the letter as the next one of the last choice.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    choose(form->endChooser(c.from), QString::fromLatin1(c.choice));
    const Edge edge = state_->network()->edges()[0];
    EXPECT_EQ(edge.from() + " " + edge.to(), c.edge) << c.choice;
    if (c.note) {
      ASSERT_NE(currentNote(window_.get()), nullptr) << c.choice;
      EXPECT_EQ(currentNote(window_.get())->text().toStdString(), c.note);
    }
    // After a refusal the chooser has to be back on the stored end: B was picked in the first
    // case, but the entry must hold X again.
    EXPECT_EQ(form->endChooser(c.from)->currentData().toString().toStdString(), c.from ? edge.from() : edge.to());
  }
}

// The problem is named P, and P and "P 2" are taken, so the proposal has to count on to "P 3". The
// problem starts without a network, which also covers the tab with its chooser row alone.
TEST_F(NetworkTabTest, NewNetworkDialogProposesAFreeNameAndRefusesTakenOnes) {
  DataPanel& panel = show(doc(kNodes, R"(, "networks": {"P": {"edges": []}, "P 2": {"edges": []}},
      "problems": [{"name": "P", "type": "tsp"}])"));
  click(panel.tabButton(DataTab::network));
  QComboBox* chooser = tab()->chooser();
  ASSERT_EQ(chooser->count(), 4);  // none, P, P 2, new
  EXPECT_EQ(chooser->itemText(0).toStdString(), de("ui.net.none"));
  EXPECT_EQ(chooser->currentIndex(), 0);
  EXPECT_FALSE(tab()->table()->isVisibleTo(tab()));  // no network: the chooser row only
  // Typing the text of the last entry picks it, which opens the dialog instead of choosing a
  // network.
  choose(chooser, de("ui.net.new").c_str());
  QWidget* dialog = find("networkDialog");
  ASSERT_NE(dialog, nullptr);
  auto* name = dialog->findChild<TextValueField*>("networkName");
  auto* ok = dialog->findChild<QPushButton*>("okButton");
  EXPECT_EQ(name->input()->text(), "P 3");
  EXPECT_TRUE(ok->isEnabled());
  type(name->input(), "P 2");
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_EQ(name->errorLabel()->text().toStdString(), de("ui.net.exists"));
  // The spaces must neither block the button nor end up in the name, which is looked up as "Q"
  // below.
  type(name->input(), " Q ");
  EXPECT_TRUE(ok->isEnabled());
  click(ok);
  EXPECT_EQ(state_->problem()->network(), "Q");
  EXPECT_TRUE(state_->scenario().network("Q").has_value());
  // The box in the dialog was not touched, so this checks that it starts out checked.
  EXPECT_TRUE(state_->scenario().network("Q")->directed());
  // Only the first letter is compared, because the entry goes on with the number of edges.
  EXPECT_EQ(tab()->chooser()->currentText().toStdString().substr(0, 1), "Q");
  EXPECT_TRUE(tab()->table()->isVisibleTo(tab()));
  // The new network is directed, hence the one-way arrow in the heading.
  EXPECT_EQ(tab()->table()->rows().columns[0].heading.toStdString(), de("ui.net.from") + " → " + de("ui.net.to"));
}

// Moves the ends of one edge about, first to refused places and then to a free one, and goes on
// with the same edge to its direction, to keeping and replacing the form, and to clearing the
// selection.
TEST_F(NetworkTabTest, AnEndMovedOntoAnExistingEdgeIsRefusedWithANote) {
  show(doc(kNodes, R"(, "networks": {"n": {"edges": [{"from": "A", "to": "B"}, {"from": "B", "to": "C"}]}},
      "problems": [{"name": "T", "type": "tsp", "network": "n"}])"));
  state_->selectEdge(0, true);
  settle();
  auto* form = qobject_cast<EdgeForm*>(tab()->mask());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->endChooser(true)->currentText(), "A · Alpha");
  // A -> B becomes C -> B: B - C exists undirected.
  choose(form->endChooser(true), "C");
  ASSERT_NE(currentNote(window_.get()), nullptr);
  EXPECT_EQ(currentNote(window_.get())->text().toStdString(), de("ui.edge.exists"));
  EXPECT_EQ(state_->network()->edges()[0].from(), "A");
  // The chooser had already moved to C when the change was refused, so this shows that the form
  // was filled again.
  EXPECT_EQ(form->endChooser(true)->currentText(), "A · Alpha");
  // B as "from" makes a loop: refused the same way.
  choose(form->endChooser(true), "B");
  EXPECT_EQ(state_->network()->edges()[0].from(), "A");
  // A -> C is free.
  choose(form->endChooser(false), "C");
  EXPECT_EQ(state_->network()->edges()[0].to(), "C");
  EXPECT_EQ(tab()->table()->rowAt(0).cells[0].text, "Alpha ↔ C");

  // The direction segments: the network's own direction removes the edge's.
  click(form->findChild<QPushButton*>("segmentDirected"));
  // Neither the network nor an edge of the document has a "directed" key at first, so the one
  // found here can only come from the press.
  EXPECT_NE(json().find(R"("directed": true)"), std::string::npos);
  EXPECT_EQ(tab()->table()->rowAt(0).cells[0].text, "Alpha → C");
  click(form->findChild<QPushButton*>("segmentUndirected"));
  // The network is undirected, so "undirected" is its own direction and the key is removed instead
  // of being stored as false.
  EXPECT_EQ(json().find(R"("directed")"), std::string::npos);

  // A tap on the selected row keeps it; another language builds a fresh form.
  RowTable* rows = tab()->table();
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, rows->rowViewportPosition(0) + 10));
  settle();
  EXPECT_EQ(state_->selectedEdge, 0);
  // The same pointer means that the form was kept, along with any text being typed in it.
  EXPECT_EQ(tab()->mask(), form);
  state_->setLanguage("en");
  settle();
  // The old form may be deleted by now, so its pointer is compared but not followed, and the new
  // form is fetched right after.
  EXPECT_NE(tab()->mask(), form);
  form = qobject_cast<EdgeForm*>(tab()->mask());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->endChooser(true)->currentText(), "A · Alpha");
  // A tap on the header clears the selection.
  RowTable* table = tab()->table();
  // A table view takes its mouse events on the viewport, and the header has one of its own, so the
  // click goes there.
  QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  settle();
  EXPECT_FALSE(state_->selectedEdge.has_value());
  EXPECT_EQ(find<QLabel>("noEdge")->text().toStdString(), de("ui.edge.none"));
}

// Covers three things that change what the form offers: the module's standard fields, a parameter
// that adds one, and a variant that takes typed values as its own.
TEST_F(NetworkTabTest, EdgeFieldsFollowTheParametersAndVariants) {
  show(doc(kNodes, R"(, "variants": [{"id": "V1", "name": "Sommer"}],
      "networks": {"n": {"directed": true, "edges": [{"from": "A", "to": "B", "capacity": "M"}]}},
      "problems": [{"name": "F", "type": "mincostflow", "network": "n", "variant": "V1"}])"));
  state_->selectEdge(0, true);
  settle();
  auto headings = [&] {
    std::vector<std::string> out;
    for (const auto& c : tab()->table()->rows().columns) out.push_back(c.heading.toStdString());
    return out;
  };
  EXPECT_EQ(headings().size(), 3u);  // ends, minFlow, capacity
  // The stored capacity "M" is shown as the sign for infinity.
  EXPECT_EQ(tab()->table()->rowAt(0).cells[2].text, "∞");
  state_->edit([](Scenario& s) { s.problem("F")->parameters().set("useFixedCosts", true); });
  settle();
  // The parameter adds the column for the fixed cost to the table, and the form gets the matching
  // field from the same list.
  EXPECT_EQ(headings().size(), 4u);
  ASSERT_NE(find<SpecField>("field:fixedCost"), nullptr);
  // The variant's note stands 8 px above the fields, the parts of the form 14 px apart.
  auto* note = tab()->mask()->findChild<VariantNote*>();
  ASSERT_NE(note, nullptr);
  QWidget* fields = find<SpecField>("field:minFlow")->parentWidget();
  // The chooser sits in its box and the box in the grid, so two steps up is the grid. Grid, note
  // and fields share one parent, which lets their y values be compared.
  QWidget* ends = tab()->mask()->findChild<QComboBox*>(QStringLiteral("edgeFrom"))->parentWidget()->parentWidget();
  EXPECT_EQ(fields->y() - (note->y() + note->height()), 8);
  EXPECT_EQ(note->y() - (ends->y() + ends->height()), 14);

  // With the variant chosen, a value typed is its override, with a reset.
  SpecField* minFlow = find<SpecField>("field:minFlow");
  type(minFlow->numberFields()[0]->input(), "3");
  const JsonObject edge = state_->scenario().network("n")->edges()[0].data();
  // The typed 3 must be found under the variant and, as the next check shows, not among the plain
  // values of the edge.
  EXPECT_EQ(edge.get("variants").asObject().get("V1").asObject().get("minFlow").asNumber(), 3);
  EXPECT_FALSE(edge.contains("minFlow"));
  ASSERT_TRUE(find<SpecField>("field:minFlow")->values().reset.has_value());
  click(find<SpecField>("field:minFlow")->numberFields()[0]->labelRow()->resetIcon());
  // The edge had no minFlow to begin with, so after the reset the key must be gone from the whole
  // document.
  EXPECT_EQ(json().find(R"("minFlow")"), std::string::npos);
  JsonObject args;
  args.set("name", "Sommer");
  EXPECT_TRUE(texts(tab()->mask()).contains(QString::fromStdString(de("ui.variant.note", args))));
}

// Two nodes in an undirected network allow a single edge: the first press adds and selects it, and
// each later press can only bring the note.
TEST_F(NetworkTabTest, AddEdgeNotesWhenEveryPairIsJoined) {
  show(doc(R"([{"id": "A", "coordinates": [0, 0]}, {"id": "B", "coordinates": [0, 1]}])",
           R"(, "networks": {"n": {"edges": []}}, "problems": [{"name": "T", "type": "tsp", "network": "n"}])"));
  click(panel_->tabButton(DataTab::network));
  auto* add = tab()->findChild<QPushButton*>("addEdge");
  click(add);
  EXPECT_EQ(state_->network()->edges().size(), 1u);
  EXPECT_EQ(state_->selectedEdge, 0);
  click(add);
  EXPECT_EQ(state_->network()->edges().size(), 1u);
  QLabel* first = currentNote(window_.get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text().toStdString(), de("ui.edge.exists"));
  // A third press while the note shows waits behind it, also behind a note
  // that another part of the window puts in its place, and shows when that goes.
  click(add);
  // Still the same label, so the third note has neither replaced nor restarted the one on show.
  EXPECT_EQ(currentNote(window_.get()), first);
  showNote(window_.get(), "copied");
  settle();
  QLabel* other = currentNote(window_.get());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->text(), QStringLiteral("copied"));
  // Stands in for the end of the note's time; once the label is deleted, the waiting note has to
  // take its place.
  other->deleteLater();
  settle();
  ASSERT_NE(currentNote(window_.get()), nullptr);
  EXPECT_EQ(currentNote(window_.get())->text().toStdString(), de("ui.edge.exists"));
  // The direction row's check box: a network without "directed" is clear; checking stores true.
  auto* directed = tab()->findChild<QCheckBox*>("networkDirected");
  EXPECT_FALSE(directed->isChecked());
  // A check box reacts only on its indicator and text, so the click goes 6 px from the left edge,
  // on the indicator, and not to the middle of the widget.
  QTest::mouseClick(directed, Qt::LeftButton, Qt::NoModifier, QPoint(6, directed->height() / 2));
  settle();
  EXPECT_TRUE(state_->network()->directed());
}

}  // namespace
}  // namespace app
