/*
 * Drives the widgets with Qt events and compares geometry, reported values and accessibility
 * answers with numbers worked out by hand. The split view and the list pane report through
 * callbacks to a fixture that plays the owner; it records the reports without storing a ratio, so
 * the widget's own ratio stays put until a test sets it. Tests that read geometry first resize the
 * widget and then show it or activate its layout. Where scrolling, deferred deletion or a later
 * turn of the event loop matters, a test pumps events until a condition holds and then checks that
 * nothing more happens.
 */
#include "app/ui/widgets.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/app_state_logic_testing.h"
#include "app/ui/row_table.h"
#include "app/ui/tooltip.h"

namespace app {
namespace {

// A split view owned like the main screen owns it: the owner clamps and stores.
struct SplitFixture {
  // Declared before split, whose callbacks write into them: members are destroyed in reverse
  // order, so these outlive the widget.
  std::vector<double> changes, ends;
  int resets = 0;
  SplitView split{SplitView::Axis::horizontal,
                  0.6,
                  SplitView::Callbacks{
                      .onChanged = [this](double r) { changes.push_back(r); },
                      .onChangeEnd = [this](double r) { ends.push_back(r); },
                      .onReset = [this] { ++resets; },
                  },
                  QStringLiteral("Split"),
                  new QLabel,
                  new QLabel};
  SplitFixture() {
    // The band takes 12 of the 1012 pixels and leaves 1000 for the panes, so a ratio reads
    // directly as pixels: 0.6 gives 600.
    split.resize(1012, 500);
    split.show();
  }
};

TEST(SplitView, GivesTheFirstPaneTheFloorOfItsShareOfTheFreeLength) {
  SplitFixture f;
  EXPECT_EQ(f.split.first()->geometry(), QRect(0, 0, 600, 500));
  EXPECT_EQ(f.split.band()->geometry(), QRect(600, 0, 12, 500));
  EXPECT_EQ(f.split.second()->geometry(), QRect(612, 0, 400, 500));
  // 0.3333 of 1000 is 333.3, of which the whole pixels count.
  f.split.setRatio(0.3333);
  EXPECT_EQ(f.split.first()->width(), 333);
  f.split.setAxis(SplitView::Axis::vertical);
  // Now the height is shared: 112 less the band leaves 100, the first pane gets 33 of it, the band
  // ends at 45 and the second pane takes the other 67.
  f.split.resize(300, 112);
  EXPECT_EQ(f.split.first()->geometry(), QRect(0, 0, 300, 33));
  EXPECT_EQ(f.split.second()->geometry(), QRect(0, 45, 300, 67));
  EXPECT_EQ(f.split.valueText(), QStringLiteral("33 %"));
  // A share beyond the ends (a stored preference is taken as it stands) gives one
  // pane the whole free length, however far beyond it lies.
  f.split.setAxis(SplitView::Axis::horizontal);
  f.split.resize(1012, 500);
  // 1e300 times the free length does not fit an int, so the share has to be limited before it is
  // converted to pixels.
  const std::pair<double, int> beyond[] = {{1.5, 1000}, {1e300, 1000}, {-0.5, 0}, {-1e300, 0}};
  for (const auto& [ratio, first] : beyond) {
    f.split.setRatio(ratio);
    EXPECT_EQ(f.split.first()->width(), first) << ratio;
    EXPECT_EQ(f.split.second()->width(), 1000 - first) << ratio;
  }
}

TEST(SplitView, ADragReportsUnclampedRatiosAndEndsOnceOnRelease) {
  SplitFixture f;
  QWidget* band = f.split.band();
  // The press takes hold of the band 6 pixels from its left edge. That offset is subtracted from
  // later positions, so the band does not jump under the pointer.
  QTest::mousePress(band, Qt::LeftButton, {}, QPoint(6, 10));
  // The band gets mouse events in its own coordinates. With the band at 600, x = 100 in the split
  // becomes -500.
  auto inSplit = [&](int x) { return band->mapFrom(&f.split, QPoint(x, 10)); };
  QTest::mouseMove(band, inSplit(-50));  // beyond the left edge
  QTest::mouseMove(band, inSplit(100));
  // Moves report changes only; the end waits for the release.
  EXPECT_TRUE(f.ends.empty());
  ASSERT_EQ(f.changes.size(), 2u);
  EXPECT_DOUBLE_EQ(f.changes[0], (-50 - 6) / 1000.0);
  EXPECT_DOUBLE_EQ(f.changes[1], (100 - 6) / 1000.0);
  QTest::mouseRelease(band, Qt::LeftButton, {}, inSplit(100));
  // The end carries the ratio the widget holds, 0.6, not the last reported 0.094.
  EXPECT_EQ(f.ends, std::vector<double>{0.6});  // the owner has not stored a ratio here
  QTest::mouseClick(band, Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_EQ(f.ends.size(), 1u);  // a click without a move is no drag
}

TEST(SplitView, ADoubleClickResetsAndArrowKeysStepByFivePercent) {
  SplitFixture f;
  QTest::mouseDClick(f.split.band(), Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_EQ(f.resets, 1);
  // Both steps start from 0.6, since the first report was not stored: 0.6 + 0.05, then 0.6 - 0.05.
  // Had the widget moved by itself, the second would give 0.6.
  QTest::keyClick(f.split.band(), Qt::Key_Right);
  QTest::keyClick(f.split.band(), Qt::Key_Left);
  ASSERT_EQ(f.ends.size(), 2u);
  EXPECT_DOUBLE_EQ(f.ends[0], 0.65);
  EXPECT_DOUBLE_EQ(f.ends[1], 0.55);
}

TEST(SplitView, TheBandIsASliderInPercentWhoseStepsReportFinishedChanges) {
  SplitFixture f;
  // The interface belongs to Qt's accessibility cache, so the test does not delete it.
  QAccessibleInterface* band = QAccessible::queryAccessibleInterface(f.split.band());
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->role(), QAccessible::Slider);
  EXPECT_EQ(band->text(QAccessible::Name), QStringLiteral("Split"));
  QAccessibleActionInterface* actions = band->actionInterface();
  QAccessibleValueInterface* value = band->valueInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_NE(value, nullptr);
  const QString up = QAccessibleActionInterface::increaseAction();
  const QString down = QAccessibleActionInterface::decreaseAction();
  EXPECT_TRUE(actions->actionNames().contains(up));
  EXPECT_TRUE(actions->actionNames().contains(down));
  // The value and the values one step up and down, rounded half away from zero.
  struct Case {
    double ratio;
    const char *now, *increased, *decreased;
  };
  // 0.125 is 12.5 % and shows as 13; its neighbours 17.5 and 7.5 show as 18 and 8. One step down
  // from 2 % reads -3 %, so the descriptions are not limited to 0.
  for (const Case& c :
       {Case{0.5, "50 %", "55 %", "45 %"}, Case{0.125, "13 %", "18 %", "8 %"}, Case{0.02, "2 %", "7 %", "-3 %"}}) {
    f.split.setRatio(c.ratio);
    EXPECT_EQ(band->text(QAccessible::Value), QString::fromLatin1(c.now)) << c.ratio;
    EXPECT_EQ(actions->localizedActionDescription(up), QString::fromLatin1(c.increased)) << c.ratio;
    EXPECT_EQ(actions->localizedActionDescription(down), QString::fromLatin1(c.decreased)) << c.ratio;
    // The numeric value is not rounded as the text is: 0.125 gives 12.5.
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), c.ratio * 100);
  }
  // The actions report to the owner, who stores the ratio; a value set directly too.
  f.split.setRatio(0.5);
  // Up and down each start from 0.5, as nobody stores the result in between.
  actions->doAction(up);
  actions->doAction(down);
  // A value set through accessibility is in percent, while the owner hears a share: 30.0 arrives
  // as 0.3.
  value->setCurrentValue(30.0);
  ASSERT_EQ(f.ends.size(), 3u);
  EXPECT_DOUBLE_EQ(f.ends[0], 0.55);
  EXPECT_DOUBLE_EQ(f.ends[1], 0.45);
  EXPECT_DOUBLE_EQ(f.ends[2], 0.3);
  EXPECT_DOUBLE_EQ(f.split.ratio(), 0.5);  // the widget waits for the owner
}

// Pins the height and leaves the width free, so that the width seen in a test is the one the grid
// gave. The parent owns the label.
QLabel* fixedLabel(int height, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFixedHeight(height);
  return label;
}

TEST(FieldGrid, UsesEqualColumnsFromThreeHundredSixtyPixelsAndFullRowsWhereAsked) {
  FieldGrid grid(2);
  QLabel* a = fixedLabel(40, &grid);
  QLabel* b = fixedLabel(60, &grid);
  QLabel* check = fixedLabel(20, &grid);
  QLabel* c = fixedLabel(40, &grid);
  grid.add(a);
  grid.add(b);
  // The second argument asks for a row across both columns; c then starts a new row in the first
  // column.
  grid.add(check, true);
  grid.add(c);
  grid.resize(412, 300);
  grid.show();
  grid.layout()->activate();
  // Two columns of 200 and a gap of 12 make 412. The first row is as high as b, 60, so a with its
  // 40 starts at 20. The next rows start at 60 + 12 = 72 and 72 + 20 + 12 = 104.
  EXPECT_EQ(a->geometry(), QRect(0, 20, 200, 40));  // on the bottom edge of the row of b
  EXPECT_EQ(b->geometry(), QRect(212, 0, 200, 60));
  EXPECT_EQ(check->geometry(), QRect(0, 72, 412, 20));
  EXPECT_EQ(c->geometry(), QRect(0, 104, 200, 40));
  // One pixel below the limit there is a single column: b follows a at 40 + 12 = 52.
  grid.resize(359, 300);
  grid.layout()->activate();
  EXPECT_EQ(a->geometry(), QRect(0, 0, 359, 40));
  EXPECT_EQ(b->geometry(), QRect(0, 52, 359, 60));
}

TEST(FieldLabel, IsTheBareTextWithoutHelpOrResetAndShowsNamesAsPlainText) {
  // The markup in the name has to appear as typed, which the plain text format ensures.
  FieldLabel bare(QStringLiteral("<b>A</b>"));
  EXPECT_EQ(bare.text()->textFormat(), Qt::PlainText);
  EXPECT_EQ(bare.helpIcon(), nullptr);
  EXPECT_EQ(bare.resetIcon(), nullptr);
  int resets = 0;
  FieldLabel full(QStringLiteral("Capacity"), QStringLiteral("Help <i>x</i>"),
                  ValueReset{QStringLiteral("Reset"), [&resets] { ++resets; }});
  ASSERT_NE(full.helpIcon(), nullptr);
  ASSERT_NE(full.resetIcon(), nullptr);
  ASSERT_NE(TooltipArea::of(full.helpIcon()), nullptr);  // our own tooltip, plain text
  // A screen reader gets the help as it was passed in, tags included.
  EXPECT_EQ(full.helpIcon()->accessibleDescription(), QStringLiteral("Help <i>x</i>"));
  // mouseClick aims at the centre of the icon, so the icon needs its place and size first.
  full.resize(200, 30);
  full.layout()->activate();
  QTest::mouseClick(full.resetIcon(), Qt::LeftButton);
  EXPECT_EQ(resets, 1);
}

TEST(FlowLayout, WrapsItemsIntoRowsThatFitTheWidth) {
  QWidget box;
  auto* flow = new FlowLayout(&box, 8);
  std::vector<QLabel*> chips;
  for (int i = 0; i < 3; ++i) {
    chips.push_back(new QLabel(&box));
    chips.back()->setFixedSize(100, 30);
    flow->addWidget(chips.back());
  }
  // Three chips and two gaps need 3 * 100 + 2 * 8 = 316. One pixel less moves the third chip to a
  // second row, and the height becomes 30 + 8 + 30 = 68.
  EXPECT_EQ(flow->heightForWidth(316), 30);
  EXPECT_EQ(flow->heightForWidth(315), 68);
  box.resize(250, 100);
  flow->activate();
  // In 250 pixels two chips fit, up to 208; the third starts a row at 30 + 8 = 38.
  EXPECT_EQ(chips[1]->geometry(), QRect(108, 0, 100, 30));
  EXPECT_EQ(chips[2]->geometry(), QRect(0, 38, 100, 30));

  // Contents margins: the rows stand inside them, and the height counts them.
  flow->setContentsMargins(12, 6, 12, 6);
  // The margins take 24 off the width and add 12 to the height: 340 leaves the 316 of before and
  // gives 30 + 12, while 339 gives 68 + 12.
  EXPECT_EQ(flow->heightForWidth(340), 42);
  EXPECT_EQ(flow->heightForWidth(339), 80);
  // The minimum is one chip with the margins round it, since the others can wrap below.
  EXPECT_EQ(flow->minimumSize(), QSize(124, 42));
  box.resize(339, 100);
  flow->activate();
  EXPECT_EQ(chips[0]->geometry(), QRect(12, 6, 100, 30));
  // Top margin, first row and gap: 6 + 30 + 8 = 44.
  EXPECT_EQ(chips[2]->geometry(), QRect(12, 44, 100, 30));
}

// A node list with its form, owned like the nodes tab owns it: the selection is
// the owner's, and every refresh hands the same list and a form for it.
struct NodesPane {
  explicit NodesPane(std::optional<int> first = std::nullopt, RowTable::Height height = RowTable::Height::fill)
      : selected(first), height(height) {}
  // The initializers below run in the order of declaration: table uses height and rows(), list
  // uses table, and pane calls values(), which reads the others. Moving a member up or down can
  // make one read another before it is set.
  std::optional<int> selected;
  RowTable::Height height;
  std::vector<double> ends;
  int resets = 0;
  RowTable* table = new RowTable(rows(), RowTable::Look::blue(), height);
  Section* list = new Section(table);
  QLabel* form = new QLabel(QStringLiteral("form"));
  ListAndMask pane{values()};
  RowTable::Rows rows() {
    // A row is built when the table asks for it and reads `selected` at that moment, through
    // `this`.
    return {.columns = {{QStringLiteral("Name"), 1}}, .count = 400, .row = [this](int i) {
              return RowTable::Row{.cells = {{.text = QString::number(i)}}, .selected = selected == i};
            }};
  }
  // The ratio is 0.5 in every refresh, because reports are recorded and not stored. Without a
  // selected row the selection is an invalid QVariant.
  ListAndMask::Values values() {
    return {.header = nullptr,
            .list = list,
            .mask = form,
            .selection = selected ? QVariant(*selected) : QVariant(),
            .selectedRow = selected,
            .ratio = 0.5,
            .onRatioChangeEnd = [this](double r) { ends.push_back(r); },
            .onRatioReset = [this] { ++resets; },
            .splitLabel = QStringLiteral("List")};
  }
  // Acts as the owner's refresh: the same table gets its rows anew, then the pane gets its values
  // with the same list and form. Passing the current row again is a refresh without a new
  // selection.
  void select(std::optional<int> row) {
    selected = row;
    table->setRows(rows());
    pane.setValues(values());
  }
  int rowTop(int row) { return table->rowViewportPosition(row); }
};

TEST(ListAndMask, ScrollsANewSelectionToThirtyPercentAndLeavesARefreshAlone) {
  NodesPane p;
  // 1012 less the band of 12 gives two panes of 500 at the ratio 0.5.
  p.pane.resize(500, 1012);
  p.pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.pane));
  EXPECT_EQ(p.pane.split()->axis(), SplitView::Axis::vertical);
  EXPECT_EQ(p.pane.split()->first()->height(), 500);
  const int viewHeight = p.table->viewport()->height();
  p.select(300);
  // The position is polled because the scroll is animated; one pixel of tolerance covers rounding
  // of the 30 percent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(p.rowTop(300) - viewHeight * 0.3) <= 1; }, 2000));
  // Once the scroll has ended the user scrolls away; a refresh with the same
  // selection does not scroll back.
  const auto scrolling = [&] {
    const auto animations = p.table->findChildren<QAbstractAnimation*>();
    return std::any_of(animations.begin(), animations.end(),
                       [](QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
  };
  // The row can be within a pixel of its goal while the animation still runs, and its next step
  // would overwrite the scroll position set below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !scrolling(); }, 10000));
  p.table->verticalScrollBar()->setValue(0);
  p.select(300);
  // Waits longer than a scroll lasts, so that one started by the refresh would show in the bar's
  // value.
  QTest::qWait(ListAndMask::kScrollMs + 100);
  EXPECT_EQ(p.table->verticalScrollBar()->value(), 0);
  // The same form stays; a new one replaces it and the old one goes.
  EXPECT_EQ(p.pane.maskArea()->widget(), p.form);
  // A QPointer turns null when its object is deleted, which shows that the old form is gone
  // without touching freed memory.
  QPointer<QLabel> old = p.form;
  p.form = new QLabel(QStringLiteral("other"));
  p.pane.setValues(p.values());
  EXPECT_EQ(p.pane.maskArea()->widget(), p.form);
  // Delivers pending deferred deletions now; otherwise they wait until control returns to an event
  // loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull());
  // The divider reports to the owner.
  QTest::mouseDClick(p.pane.split()->band(), Qt::LeftButton, {}, QPoint(20, 6));
  // With the divider lying across, Down enlarges the first pane: 0.5 + 0.05 = 0.55.
  QTest::keyClick(p.pane.split()->band(), Qt::Key_Down);
  EXPECT_EQ(p.resets, 1);
  EXPECT_EQ(p.ends, std::vector<double>{0.55});
}

TEST(ListAndMask, ScrollsTheSelectionIntoViewWhenFirstShown) {
  // The row is selected before the pane is built and select() is not called, so the scroll has to
  // come from showing the pane.
  NodesPane p(350);
  p.pane.resize(500, 812);
  p.pane.show();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return std::abs(p.rowTop(350) - p.table->viewport()->height() * 0.3) <= 1; }, 2000));
}

class PartChooserTest : public ::testing::Test, public testing::LogicHarness {};

TEST_F(PartChooserTest, OffersAllPartsAndOneChipPerRecordAndAlwaysReportsTheChoice) {
  // Opens a document with problem K chosen. It has two commodities, one mode and three problem
  // types, so each type gives a different number of chips.
  AppState& state = open(testing::doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"]}])",
                                      R"(, "commodities": [{"id": "c1", "name": "A&B"}, {"id": "c2", "name": ""}],
      "modes": [{"id": "m1", "name": "Road"}],
      "problems": [{"name": "K", "type": "multicommodity"}, {"name": "M", "type": "multimodal"},
                   {"name": "T", "type": "tsp"}])"),
                         "K");
  PartChooser chooser(state);
  // Closes the circle: a click changes the state, the state signals, and the refresh marks the
  // chosen chip. With the chooser as context, the connection ends when the chooser is destroyed.
  QObject::connect(&state, &AppState::changed, &chooser, [&] { chooser.refresh(); });
  EXPECT_EQ(chooser.caption()->text(), QStringLiteral("Per commodity"));
  ASSERT_EQ(chooser.chips().size(), 3u);
  EXPECT_EQ(chooser.chips()[0]->text(), QStringLiteral("All nodes"));
  EXPECT_EQ(chooser.chips()[1]->text(), QStringLiteral("A&&B"));  // shown as A&B, no mnemonic
  EXPECT_EQ(chooser.chips()[2]->text(), QStringLiteral("c2"));    // an empty name gives the id
  EXPECT_TRUE(chooser.chips()[0]->property("selected").toBool());
  QSignalSpy changes(&state, &AppState::changed);
  QTest::mouseClick(chooser.chips()[1], Qt::LeftButton);
  EXPECT_EQ(state.solutionPart, std::optional<std::string>("c1"));
  EXPECT_TRUE(chooser.chips()[1]->property("selected").toBool());
  EXPECT_FALSE(chooser.chips()[0]->property("selected").toBool());
  QTest::mouseClick(chooser.chips()[1], Qt::LeftButton);  // the chosen chip again
  // The second click on the same chip signals again and leaves the choice on, so a chip is no
  // toggle.
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(state.solutionPart, std::optional<std::string>("c1"));

  // The chips are built anew for the new problem type: one for all parts and one for the single
  // mode.
  state.chooseProblem("M");
  EXPECT_EQ(chooser.caption()->text(), QStringLiteral("Per mode"));
  ASSERT_EQ(chooser.chips().size(), 2u);
  EXPECT_EQ(chooser.chips()[1]->text(), QStringLiteral("Road"));
  state.chooseProblem("T");
  ASSERT_EQ(chooser.chips().size(), 1u);  // only the chip for all parts
}

TEST(TurnRefresh, RunsOnceInTheNextTurnHoweverOftenItWasAsked) {
  int runs = 0;
  auto owner = std::make_unique<QObject>();
  // The owner is the parent and deletes the object, so the raw pointer must not be used after
  // owner.reset().
  auto* refresh = new TurnRefresh(owner.get(), [&] { ++runs; });
  for (int i = 0; i < 3; ++i) refresh->request();
  EXPECT_EQ(runs, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 1000));
  // Extra turns would bring out further runs left over from the other two requests.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(runs, 1);
  refresh->request();  // a later turn asks again
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 1; }, 1000));
  EXPECT_EQ(runs, 2);
  // This request is still pending when its owner is destroyed.
  refresh->request();
  owner.reset();  // its owner gone: it runs no more
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace app
