/*
 * Exercises RowTable and WideTable as real widgets, judging them by grabbed pixels, section sizes,
 * scroll positions and accessibility interfaces. Most tests build a NodeList, hand its rows() to a
 * table and show it, then change the list and call setRows() again, because the table learns of a
 * change through that call. The callbacks in the rows point back into the list, so the list is
 * declared before the table and outlives it. Timing is either driven by an animation clock or
 * waited for with a time limit.
 */
#include "app/ui/row_table.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "app/ui/animation_testing.h"
#include "app/ui/theme.h"
#include "app/ui/tooltip.h"

namespace app {
namespace {

// The assertion needs a void function and on failure leaves just this helper: the calling test
// runs on with a window that was not exposed.
void showExposed(QWidget& widget, QSize size) {
  widget.resize(size);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// A node list the way the nodes tab feeds it: name, value and coordinates,
// the selected row marked, taps recorded.
struct NodeList {
  // Tests change these fields between refreshes. The count is copied when rows() is called, while
  // the selection is read each time a row is made.
  int count;
  std::optional<int> selected = std::nullopt;
  std::vector<int> taps = {};
  int headerTaps = 0;
  // Both the row maker and the tap handlers capture this, so the list must neither move nor die
  // while a table holds the result.
  RowTable::Rows rows() {
    return {
        .columns = {{QStringLiteral("Name"), 4}, {QStringLiteral("Demand"), 2, true}, {QStringLiteral("Coords"), 3}},
        .count = count,
        .row =
            [this](int i) {
              // An empty selection compares unequal to every index, so no row is marked then.
              return RowTable::Row{.cells = {{.text = QStringLiteral("node %1").arg(i)},
                                             {.text = QString::number(i * 10)},
                                             {.text = QStringLiteral("52.5000 / 13.4000")}},
                                   .selected = selected == i};
            },
        .onTap = [this](int i) { taps.push_back(i); },
        .onHeaderTap = [this] { ++headerTaps; }};
  }
};

// Paints the whole widget anew on each call, so it shows the state at that moment. The point is in
// the widget's own coordinates.
QColor pixel(QWidget& widget, QPoint at) { return widget.grab().toImage().pixelColor(at); }

TEST(RowTable, AsksOnlyForTheRowsOnScreen) {
  NodeList list{.count = 5000};
  RowTable table(list.rows());
  // Room for the header and about ten rows; the limit of 11 below allows for one more that is
  // partly visible.
  showExposed(table, {600, 40 + 10 * RowTable::kRowHeight});
  (void)table.grab();
  EXPECT_GT(table.computedRows(), 0);
  EXPECT_LE(table.computedRows(), 11);
  table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
  (void)table.grab();
  // The count adds up over both grabs: two screens of at most 11 rows each, nowhere near the 5000
  // passed over by the jump.
  EXPECT_LE(table.computedRows(), 22);
  EXPECT_EQ(table.rowAt(4999).cells[0].text, QStringLiteral("node 4999"));
  // A refresh forgets the rows and keeps the scroll position.
  const int bottom = table.verticalScrollBar()->value();
  table.setRows(list.rows());
  // Checked before anything is drawn again, since the next paint would ask for rows anew.
  EXPECT_EQ(table.computedRows(), 0);
  EXPECT_EQ(table.verticalScrollBar()->value(), bottom);
}

// A refresh with more or fewer rows: the view has as many rows as the model,
// draws the new last row and scrolls down to it.
TEST(RowTable, ARefreshWithAnotherNumberOfRowsShowsThemAll) {
  NodeList list{.count = 3};
  RowTable table(list.rows());
  showExposed(table, {600, 300});
  // Grows from 3 to 40, shrinks to 2 and grows again to 25, so that both directions start from a
  // table that already has rows.
  for (int count : {40, 2, 25}) {
    list.count = count;
    table.setRows(list.rows());
    QCoreApplication::processEvents();
    EXPECT_EQ(table.verticalHeader()->count(), count);
    // A duration of 0 jumps at once. The last row cannot rise to 30 % of the height because the
    // scroll range ends there, hence the checks ask just for full visibility.
    table.scrollToRow(count - 1, 0.3, 0);
    const int last = table.rowViewportPosition(count - 1);
    EXPECT_GE(last, 0) << count;
    EXPECT_LE(last + table.rowHeight(), table.viewport()->height()) << count;
    EXPECT_EQ(table.rowAt(count - 1).cells[0].text, QStringLiteral("node %1").arg(count - 1));
  }
}

TEST(RowTable, SharesTheWidthByFlexAfterTheContentColumns) {
  RowTable::Rows rows{
      .columns = {{QStringLiteral("From"), 3}, {QStringLiteral("To"), 3}, {QStringLiteral("Flow"), 0, true}},
      .count = 3,
      .row = [](int i) {
        // The widest text sits in row 1, not in the first row, so measuring row 0 alone would give
        // a column that is too narrow.
        return RowTable::Row{.cells = {{.text = QStringLiteral("a")},
                                       {.text = QStringLiteral("b")},
                                       {.text = i == 1 ? QStringLiteral("123456789.25") : QStringLiteral("1")}}};
      }};
  RowTable table(rows);
  showExposed(table, {700, 300});
  QHeaderView* header = table.horizontalHeader();
  const int flow = header->sectionSize(2);
  // Measures with the table's font at 13 pixels, the size the expected cell width is based on.
  const int wanted = QFontMetrics([&] {
                       QFont f = table.font();
                       f.setPixelSize(13);
                       return f;
                     }())
                         .horizontalAdvance(QStringLiteral("123456789.25"));
  EXPECT_GE(flow, wanted + RowTable::kPadding);  // the widest cell, not the heading
  EXPECT_LE(flow, wanted + RowTable::kPadding + 4);
  // The content column takes its width first and the two flex columns split the rest 3 to 3. They
  // fill the viewport exactly, so an odd remainder leaves them one pixel apart.
  EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + flow, table.viewport()->width());
  EXPECT_LE(std::abs(header->sectionSize(0) - header->sectionSize(1)), 1);
  // Flex-only tables measure nothing: their rows stay unasked until drawn.
  NodeList list{.count = 100};
  RowTable flexOnly(list.rows());
  EXPECT_EQ(flexOnly.computedRows(), 0);
  showExposed(flexOnly, {900, 300});
  const double width = flexOnly.viewport()->width();
  // The flex values 4, 2 and 3 add up to 9: a viewport 900 wide gives columns of about 400, 200
  // and 300.
  EXPECT_NEAR(flexOnly.horizontalHeader()->sectionSize(0), width * 4 / 9, 1);
  EXPECT_NEAR(flexOnly.horizontalHeader()->sectionSize(1), width * 2 / 9, 1);
  EXPECT_NEAR(flexOnly.horizontalHeader()->sectionSize(2), width * 3 / 9, 1);
}

TEST(RowTable, ATapOnARowOrTheHeaderReachesTheOwner) {
  NodeList list{.count = 20};
  RowTable table(list.rows());
  showExposed(table, {600, 400});
  // Positions are relative to the viewport, which starts below the header: two row heights plus 20
  // falls in row 2, and y = 5 in row 0.
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(300, 2 * RowTable::kRowHeight + 20));
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(20, 5));
  EXPECT_EQ(list.taps, (std::vector<int>{2, 0}));
  // The header has a viewport of its own. A click there must raise the header count and leave the
  // row taps alone.
  QTest::mouseClick(table.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(100, 20));
  EXPECT_EQ(list.headerTaps, 1);
  EXPECT_EQ(table.focusPolicy(), Qt::NoFocus);  // the arrow keys stay with the window
}

TEST(RowTable, MarksTheSelectedRowWithABarAndABackground) {
  struct Case {
    RowTable::Look look;
    QRgb bar, background, text;
  };
  // Each look is checked with its own bar, background and text colours, so a colour fixed in the
  // painting code would fail one of the two.
  for (const Case& c : {Case{RowTable::Look::blue(), colors::accent, colors::chipSelected, colors::text},
                        Case{RowTable::Look::orange(), 0xFFC25A0E, 0xFFFBEEE4, 0xFFC25A0E}}) {
    NodeList list{.count = 5, .selected = 1};
    RowTable table(list.rows(), c.look);
    showExposed(table, {600, 300});
    QWidget* view = table.viewport();
    const int y = RowTable::kRowHeight + RowTable::kRowHeight / 2;  // the middle of row 1
    // x = 1 is inside the bar at the left edge; x = 300 lies in the second column, clear of the
    // bar and the text.
    EXPECT_EQ(pixel(*view, QPoint(1, y)).rgba(), c.bar);
    EXPECT_EQ(pixel(*view, QPoint(300, y)).rgba(), c.background);
    EXPECT_NE(pixel(*view, QPoint(1, y + RowTable::kRowHeight)).rgba(), c.bar);  // row 2 is not selected
    // The first cell's text is drawn in the look's text colour (the darkest pixel of its box).
    const QImage image = view->grab().toImage();
    QColor darkest = Qt::white;
    // Starts at the padding to miss the bar and stays 8 pixels inside the row's edges. Smoothed
    // glyph edges blend with the background, so the darkest pixel comes closest to the true text
    // colour, and the checks still allow 40 per channel.
    for (int x = RowTable::kPadding; x < 80; ++x)
      for (int yy = RowTable::kRowHeight + 8; yy < 2 * RowTable::kRowHeight - 8; ++yy)
        if (image.pixelColor(x, yy).lightness() < darkest.lightness()) darkest = image.pixelColor(x, yy);
    EXPECT_LE(std::abs(darkest.red() - QColor::fromRgba(c.text).red()), 40);
    EXPECT_LE(std::abs(darkest.blue() - QColor::fromRgba(c.text).blue()), 40);
  }
}

TEST(RowTable, DrawsShareBarsTwoLineCellsAndHeaderStyledRows) {
  RowTable::Rows rows{
      .columns = {{QStringLiteral("To"), 0}, {QStringLiteral("Share"), 0}}, .count = 2, .row = [](int i) {
        // Sets both flags on purpose: the header style has to win over the selection.
        if (i == 1)
          return RowTable::Row{
              .cells = {{.text = QStringLiteral("Total")}, {.text = {}}}, .selected = true, .header = true};
        return RowTable::Row{
            .cells = {{.text = QStringLiteral("Potsdam"), .second = QStringLiteral("via Werder")},
                      {.text = QStringLiteral("40 %"), .bar = 0.4, .barColor = QColor::fromRgba(colors::warning)}}};
      }};
  RowTable table(rows, RowTable::Look::orange());
  showExposed(table, {500, 300});
  // One cell with a second line makes every row tall, the total row included, which is why the
  // points below count in two-line heights.
  EXPECT_EQ(table.rowHeight(), RowTable::kTwoLineHeight);
  const int share = table.horizontalHeader()->sectionPosition(1);
  const int middle = RowTable::kTwoLineHeight / 2;
  QWidget* view = table.viewport();
  // A share of 0.4 fills 24 of the 60 pixels: 10 pixels into the column is in the fill, 50 pixels
  // is past it.
  EXPECT_EQ(pixel(*view, QPoint(share + 10, middle)).rgba(), colors::warning);  // 40 % of 60 px filled
  EXPECT_EQ(pixel(*view, QPoint(share + 50, middle)).rgba(), colors::divider);  // the track
  const QPoint total(5, RowTable::kTwoLineHeight + middle);
  EXPECT_EQ(pixel(*view, total).rgba(), 0xFFF7F8FAu);  // a header row is never drawn as selected
  EXPECT_NE(pixel(*view, QPoint(1, RowTable::kTwoLineHeight + middle)).rgba(), 0xFFC25A0Eu);
}

TEST(RowTable, ShowsACellsTooltipAsPlainTextAfterThePointerRests) {
  RowTable::Rows rows{
      .columns = {{QStringLiteral("Name"), 1}, {QStringLiteral("Partners"), 1}}, .count = 3, .row = [](int i) {
        return RowTable::Row{
            .cells = {{.text = QStringLiteral("n")},
                      {.text = QStringLiteral("2"), .tooltip = i == 1 ? QStringLiteral("<b>A</b>: 4") : QString()}}};
      }};
  RowTable table(rows);
  showExposed(table, {400, 300});
  // The area belongs to the viewport, where the pointer moves, while the box is looked up from the
  // table.
  TooltipArea* area = TooltipArea::of(table.viewport());
  ASSERT_NE(area, nullptr);
  // A short delay keeps the test quick; the wait at the end is chosen to be three times as long.
  area->setDelay(std::chrono::milliseconds(20));
  // Two equal columns in 400 pixels put x = 300 in the second one, and the y value in row 1, the
  // one row with a tooltip.
  const QPoint cell(300, RowTable::kRowHeight + 20);
  QTest::mouseMove(table.viewport(), cell);
  ASSERT_TRUE(QTest::qWaitFor([&] { return area->showing(); }, 2000));
  TooltipBox* box = TooltipBox::of(&table);
  EXPECT_EQ(box->text(), QStringLiteral("<b>A</b>: 4"));
  // As plain text the tags are shown as typed, so a name containing markup cannot change how the
  // tooltip looks.
  EXPECT_EQ(box->findChild<QLabel*>()->textFormat(), Qt::PlainText);
  // Moving to a cell without a tooltip hides it.
  QTest::mouseMove(table.viewport(), QPoint(300, 20));
  EXPECT_FALSE(area->showing());
  // Waits 60 ms, well past the 20 ms delay, to catch a tooltip that a leftover timer would still
  // bring up.
  QTest::qWait(60);
  EXPECT_FALSE(area->showing());
}

TEST(RowTable, ScrollsARowToThirtyPercentOfTheHeight) {
  NodeList list{.count = 500};
  RowTable table(list.rows());
  showExposed(table, {600, 440});
  // The row's top edge, not its middle, lands at 30 % of the viewport height.
  table.scrollToRow(200, 0.3, 0);
  const int top = table.rowViewportPosition(200);
  EXPECT_NEAR(top, 0.3 * table.viewport()->height(), 1);
  table.scrollToRow(200, 0.3, 50);
  EXPECT_NEAR(table.rowViewportPosition(200), top, 1);  // already there: it stays
  // Row 2 is too near the start to sit at 30 %: the target would be above the first row, so the
  // scroll stops at 0.
  table.scrollToRow(2, 0.3, 50);
  EXPECT_TRUE(QTest::qWaitFor([&] { return table.verticalScrollBar()->value() == 0; }, 2000));
}

TEST(RowTable, AsTallAsItsRowsWithTheEmptyTextUnderTheHeader) {
  NodeList list{.count = 3};
  RowTable::Rows rows = list.rows();
  RowTable table(rows, RowTable::Look::blue(), RowTable::Height::rows);
  QWidget box;
  auto* column = new QVBoxLayout(&box);
  column->addWidget(&table);
  // The stretch takes the spare height of the box, so the table's height comes from its rows and
  // not from the layout.
  column->addStretch();
  showExposed(box, {600, 600});
  // The header counts as one row height: 1 + 3 rows make 4. With no rows, the empty text takes one
  // row's place, giving 2.
  EXPECT_EQ(table.height(), RowTable::kRowHeight * 4);
  rows.count = 0;
  rows.empty = QStringLiteral("No edges");
  table.setRows(rows);
  EXPECT_EQ(table.height(), RowTable::kRowHeight * 2);
  // The layout made the table a child of the box, which is destroyed first and deletes its
  // children. The table lives on the stack, so it has to be detached before that.
  column->removeWidget(&table);
  table.setParent(nullptr);
}

// Legs of a route: narrow texts, or one very long name.
RowTable::Rows legs(bool longName) {
  // Columns without a flex value are sized by their content. The flag is captured by value, so the
  // rows can be used after this function returns.
  return {.columns = {{QStringLiteral("Leg")}, {QStringLiteral("To")}, {QStringLiteral("Arrival"), 0, true}},
          .count = 4,
          .row = [longName](int i) {
            // Eighty characters in a single row are enough to push the table past the 300 pixel
            // window of the sideways scrolling test.
            const QString to = longName && i == 2 ? QString(80, u'x') : QStringLiteral("Berlin");
            return RowTable::Row{
                .cells = {{.text = QString::number(i + 1)}, {.text = to}, {.text = QStringLiteral("08:15")}}};
          }};
}

TEST(RowTable, AnnouncesRowsAsButtonsNamedByTheirTextsAndSelectedWithTheSelection) {
  NodeList list{.count = 300, .selected = 1};
  RowTable table(list.rows());
  showExposed(table, {600, 400});
  (void)table.grab();
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&table);
  ASSERT_NE(view, nullptr);
  // All 300 rows are children, not just the drawn ones, so a screen reader can reach those further
  // down.
  EXPECT_EQ(view->childCount(), 300);
  QAccessibleInterface* first = view->child(0);
  QAccessibleInterface* second = view->child(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->role(), QAccessible::Button);
  // The name joins the cell texts with commas in column order.
  EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("node 1, 10, 52.5000 / 13.4000"));
  EXPECT_TRUE(second->state().selectable);
  EXPECT_TRUE(second->state().selected);
  EXPECT_FALSE(first->state().selected);
  EXPECT_FALSE(second->state().offscreen);
  EXPECT_TRUE(view->child(250)->state().offscreen);
  EXPECT_EQ(view->child(1), second);  // the same interface each time
  EXPECT_EQ(view->indexOfChild(second), 1);
  EXPECT_EQ(second->parent(), view);
  // Both rect() and childAt() use screen coordinates, so the middle of the row's own rectangle
  // must lead back to it.
  EXPECT_EQ(view->childAt(second->rect().center().x(), second->rect().center().y()), second);
  EXPECT_EQ(second->rect().height(), RowTable::kRowHeight);

  // The owner moves the selection: the states follow.
  list.selected = 0;
  table.setRows(list.rows());
  // The interfaces fetched before the refresh are still in use here: they read the current rows
  // and keep no copy of the state.
  EXPECT_TRUE(first->state().selected);
  EXPECT_FALSE(second->state().selected);
  // Pressing a row is a tap on it.
  second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(list.taps, std::vector<int>{1});

  // A table without taps has plain rows; a total row is never selected.
  RowTable::Rows plain{.columns = {{QStringLiteral("To"), 1}}, .count = 2, .row = [](int i) {
                         return RowTable::Row{.cells = {{.text = QStringLiteral("Total")}}, .header = i == 1};
                       }};
  RowTable totals(plain);
  QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(&totals);
  EXPECT_EQ(rows->child(0)->role(), QAccessible::ListItem);
  EXPECT_TRUE(rows->child(0)->actionInterface()->actionNames().isEmpty());
  EXPECT_FALSE(rows->child(1)->state().selectable);
  // Fewer rows after a refresh: the dropped rows' interfaces are no longer valid.
  list.count = 1;
  table.setRows(list.rows());
  EXPECT_EQ(view->childCount(), 1);
  // The pointer to row 1 is kept on purpose: its interface must still answer, and say that it is
  // invalid, once a single row is left.
  EXPECT_FALSE(second->isValid());
}

TEST(RowTable, ARowFadesIntoItsNewBackgroundOverTwoHundredMilliseconds) {
  // Time for the fades moves on when the test calls pass(), so the halfway values do not depend on
  // the machine's speed.
  testing::AnimationClock clock;
  NodeList list{.count = 5, .selected = 1};
  RowTable table(list.rows(), RowTable::Look::orange());
  showExposed(table, {600, 300});
  QWidget* view = table.viewport();
  const auto middle = [](int row) { return QPoint(300, row * RowTable::kRowHeight + RowTable::kRowHeight / 2); };
  const QColor plain = pixel(*view, middle(2));  // no background of its own
  const QColor selected = QColor::fromRgba(0xFFFBEEE4);
  // Row 2 is fully transparent in the grab, so the alpha value alone tells how far a fade has
  // come.
  ASSERT_EQ(plain.alpha(), 0);
  ASSERT_EQ(pixel(*view, middle(1)), selected);  // the first look is drawn at once

  list.selected = 2;
  table.setRows(list.rows());
  // No time has passed on the clock since the refresh, so both rows still show their old
  // backgrounds.
  EXPECT_EQ(pixel(*view, middle(2)), plain);
  EXPECT_EQ(pixel(*view, middle(1)), selected);
  clock.pass(100);
  // Halfway: the new colour at half strength (a fade from none runs through
  // the colour made clear, not through black).
  const QColor half = pixel(*view, middle(2));
  // 100 of 200 ms is half strength, about 128 of 255. The colour itself must already be that of
  // the selection.
  EXPECT_NEAR(half.alpha(), 128, 8);
  EXPECT_LE(std::abs(half.red() - selected.red()) + std::abs(half.green() - selected.green()) +
                std::abs(half.blue() - selected.blue()),
            4);
  EXPECT_NEAR(pixel(*view, middle(1)).alpha(), 128, 8);
  // A refresh that keeps the selection lets the fade run on, not start again.
  table.setRows(list.rows());
  // A restarted fade would drop back to alpha 0 here instead of staying near 128.
  EXPECT_NEAR(pixel(*view, middle(2)).alpha(), half.alpha(), 2);
  clock.pass(100);
  EXPECT_EQ(pixel(*view, middle(2)), selected);
  EXPECT_EQ(pixel(*view, middle(1)), plain);  // the old row faded back meanwhile

  // Rows the refresh did not change stay as they were, without a fade.
  EXPECT_EQ(pixel(*view, middle(3)), plain);
  // A table out of sight changes at once.
  table.hide();
  // The selection moves while the table is hidden, so row 3 must have its full colour on the first
  // picture after show(), without the clock moving.
  list.selected = 3;
  table.setRows(list.rows());
  table.show();
  EXPECT_EQ(pixel(*view, middle(3)), selected);
  // A refresh without a fade draws the new backgrounds at once, also over a running fade.
  list.selected = 4;
  table.setRows(list.rows());
  clock.pass(50);
  list.selected = 2;
  // With false, the fade from row 3 to row 4, 50 ms under way, is dropped: both rows lose their
  // background at once and row 2 gets its own in full.
  table.setRows(list.rows(), false);
  EXPECT_EQ(pixel(*view, middle(2)), selected);
  EXPECT_EQ(pixel(*view, middle(3)), plain);
  EXPECT_EQ(pixel(*view, middle(4)), plain);
}

TEST(WideTable, SharesExtraWidthEquallyAndScrollsSidewaysWhenWider) {
  WideTable narrow(legs(false));
  showExposed(narrow, {900, 300});
  QHeaderView* header = narrow.horizontalHeader();
  const int total = header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2);
  EXPECT_EQ(total, narrow.viewport()->width());
  WideTable measure(legs(false));
  // At 10 pixels wide there is nothing to share out, so the sections keep their content widths.
  // Subtracting these from the shown widths leaves the extra each column got.
  measure.resize(10, 300);
  const int extra0 = header->sectionSize(0) - measure.horizontalHeader()->sectionSize(0);
  const int extra1 = header->sectionSize(1) - measure.horizontalHeader()->sectionSize(1);
  EXPECT_LE(std::abs(extra0 - extra1), 1);
  EXPECT_FALSE(narrow.horizontalScrollBar()->isVisible());

  WideTable wide(legs(true));
  showExposed(wide, {300, 300});
  QScrollBar* across = wide.horizontalScrollBar();
  ASSERT_TRUE(across->isVisible());
  EXPECT_GT(across->maximum(), 0);
  // The header and four rows make five row heights; the sideways scroll bar adds its own height,
  // so it does not cover the last row.
  EXPECT_EQ(wide.height(), RowTable::kRowHeight * 5 + across->sizeHint().height());
  across->setValue(120);
  // A refresh must not throw the reader back to the left edge.
  wide.setRows(legs(true));
  EXPECT_EQ(across->value(), 120);
  // The same texts in a wider font are measured again.
  const int before = wide.horizontalHeader()->sectionSize(0);
  QFont wider = wide.font();
  wider.setLetterSpacing(QFont::AbsoluteSpacing, 4);
  wide.setFont(wider);
  wide.setRows(legs(true));
  EXPECT_GT(wide.horizontalHeader()->sectionSize(0), before);
}

}  // namespace
}  // namespace app
