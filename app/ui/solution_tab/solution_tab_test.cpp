// The solution tab as a person uses it: offscreen, with QTest's clicks on its
// rows, chips and buttons, over stored solutions of several problem kinds.
#include "app/ui/solution_tab/solution_tab.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "app/base/async_testing.h"
#include "app/model/solution_export.h"
#include "app/model/table_io.h"
#include "app/ui/data_panel/data_panel.h"
#include "app/ui/file_ops.h"
#include "app/ui/map_view/map_camera.h"
#include "app/ui/map_view/map_colors.h"
#include "app/ui/map_view/map_flows.h"
#include "app/ui/map_view/map_lines.h"
#include "app/ui/messages.h"
#include "app/ui/row_table.h"
#include "app/ui/solution_tab/route_view.h"
#include "app/ui/solution_tab/solution_frame.h"
#include "app/ui/solution_tab/solution_tab_testing.h"
#include "app/ui/solution_tab/summary_cards_widget.h"
#include "app/ui/theme.h"
#include "app/ui/tooltip.h"
#include "app/ui/widgets.h"

namespace app {
namespace {

using testing::doc;
using testing::storeSolution;

struct FakeDialogs : FileDialogs {
  std::optional<std::string> choice;
  Task<std::optional<std::string>> saveFile(QWidget*, FileGroup, std::string) override { return ready(choice); }
  Task<std::optional<std::string>> openFile(QWidget*, std::vector<FileGroup>) override { return ready(choice); }
  Task<bool> confirmReplace(QWidget*, const Strings&, std::string) override { return ready(true); }
};

class Tab : public testing::SolutionModelTest {
 protected:
  // The tab in a shown window, as the data panel holds it.
  SolutionTab& show(AppState& s, std::function<void()> onSave = {}) {
    window_ = std::make_unique<QWidget>();
    window_->resize(700, 1400);
    auto* layout = new QVBoxLayout(window_.get());
    tab_ = new SolutionTab(
        s, std::move(onSave), [this] { ++exports_; }, window_.get());
    layout->addWidget(tab_);
    window_->show();
    settle();
    return *tab_;
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // A min-cost flow from S through T to C, with its solution stored.
  AppState& openFlow() {
    AppState& s = open(doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supply": 5},
      {"id": "T", "coordinates": [0, 1]}, {"id": "C", "coordinates": [1, 0], "roles": ["customer"], "demand": 5}])",
                           R"(, "networks": {"net": {"edges": [{"from": "S", "to": "T"}, {"from": "T", "to": "C"}]}},
      "problems": [{"name": "F", "type": "mincostflow", "network": "net"}])"),
                       std::string("F"));
    storeSolution(s, fixtures::mincostflow);
    return s;
  }
  // A tap on a row of the tab's i-th table; row 0 is the header.
  void tap(int table, int row) {
    ASSERT_LT(table, static_cast<int>(tab_->tables().size()));
    RowTable* t = tab_->tables()[static_cast<std::size_t>(table)];
    if (row == 0)
      QTest::mouseClick(t->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    else
      QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                        QPoint(20, t->rowViewportPosition(row - 1) + t->rowHeight() / 2));
    settle();
  }
  void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }
  std::vector<QString> labels() const {
    std::vector<QString> out;
    for (QLabel* l : tab_->content()->findChildren<QLabel*>()) out.push_back(l->text());
    return out;
  }
  bool showsText(const QString& text) const {
    const auto all = labels();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  QString styleOf(const QString& text) const {
    for (QLabel* l : tab_->content()->findChildren<QLabel*>())
      if (l->text() == text) return l->styleSheet();
    return {};
  }
  // The selected rows of the i-th table, counted as in tap().
  std::vector<int> selected(int table) const {
    const RowTable* t = tab_->tables()[static_cast<std::size_t>(table)];
    std::vector<int> out;
    for (int i = 0; i < t->rows().count; ++i)
      if (t->rowAt(i).selected) out.push_back(i + 1);
    return out;
  }

  std::unique_ptr<QWidget> window_;
  SolutionTab* tab_ = nullptr;
  int exports_ = 0;
};

TEST_F(Tab, WithoutSolutionOneLineGreyOrAmber) {
  AppState& s = routes("Tour", testing::kTsp);
  s.solutions.clear();
  SolutionTab& tab = show(s);
  EXPECT_TRUE(showsText(QStringLiteral("No solution yet")));
  EXPECT_TRUE(styleOf(QStringLiteral("No solution yet")).contains(QStringLiteral("#5b6470")));
  EXPECT_EQ(tab.saveButton(), nullptr);
  storeSolution(s, testing::kTsp);
  s.edit([](Scenario& sc) { sc.node("C2")->setActive(false); });  // the solution no longer fits
  settle();
  const QString hidden = QString::fromStdString(s.strings().call("ui.sol.hidden"));
  EXPECT_TRUE(showsText(hidden));
  EXPECT_TRUE(styleOf(hidden).contains(QStringLiteral("#b4690e")));
}

TEST_F(Tab, StatusMessageStaleNoteAndWarnings) {
  AppState& s = routes("Tour", "{}");
  s.solutions["Tour"].solution.set("status", "noSolution");
  s.solutions["Tour"].solution.set("message", "No solution has been found");
  JsonArray warnings;
  warnings.push("Something odd");
  s.solutions["Tour"].solution.set("warnings", warnings);
  SolutionTab& tab = show(s);
  EXPECT_TRUE(showsText(QStringLiteral("No solution")));
  EXPECT_TRUE(styleOf(QStringLiteral("No solution")).contains(QStringLiteral("#c62828")));
  EXPECT_TRUE(showsText(QString::fromStdString(s.strings().call("core.message.noSolution"))));
  EXPECT_TRUE(showsText(QStringLiteral("Something odd")));
  EXPECT_TRUE(tab.copyButton()->isEnabled());  // "results" is there, if empty
  s.solutions["Tour"].solution.set("status", "solution");
  s.solutions["Tour"].solution.remove("results");
  s.edit([](Scenario& sc) { sc.node("C1")->set("name", "Centre"); });
  settle();
  EXPECT_TRUE(showsText(QStringLiteral("Solved")));
  EXPECT_FALSE(showsText(QString::fromStdString(s.strings().call("core.message.noSolution"))));
  EXPECT_TRUE(showsText(QStringLiteral("\u26A0 The scenario changed after solving.")));
  EXPECT_FALSE(tab.copyButton()->isEnabled());
  EXPECT_EQ(tab.cards(), nullptr);
}


// The customers' missing card of a transport plan is amber only for demand
// really left unmet: a solver's flow that falls short of a demand by a
// rounding trace reads 0 and is no warning.
TEST_F(Tab, MissingDemandIsAmberOnlyWhenSomeDemandIsUnmet) {
  struct Case {
    const char* flow;  // to C2, whose demand is 5
    const char* value;
    bool amber;
  } cases[] = {
      {"5", "0", false},
      {"4.999999999999999", "0", false},
      {"4.99", "0.01", true},
      {"3", "2", true},
  };
  for (const Case& c : cases) {
    AppState& s = open(doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supply": 9},
      {"id": "C1", "coordinates": [1, 0], "roles": ["customer"], "demand": 4},
      {"id": "C2", "coordinates": [0, 1], "roles": ["customer"], "demand": 5}])",
                           R"(, "problems": [{"name": "T", "type": "tpp"}])"),
                       std::string("T"));
    const std::string flow = c.flow;
    storeSolution(s, R"({"objVal": 9, "nodes": {"C1": {"flow": 4}, "C2": {"flow": )" + flow + R"(}},
        "assignments": [{"from": "S", "to": "C1", "flow": 4, "rate": 1},
                        {"from": "S", "to": "C2", "flow": )" + flow + R"(, "rate": 1}], "summary": {"totalCosts": 9}})");
    SolutionTab& tab = show(s);
    ASSERT_NE(tab.cards(), nullptr) << c.flow;
    const SummaryCardWidget* missing = nullptr;
    for (const SummaryCardWidget* w : tab.cards()->cards())
      if (w->card().key == "ui.sol.missing.customer") missing = w;
    ASSERT_NE(missing, nullptr) << c.flow;
    EXPECT_EQ(missing->value()->text(), QString::fromUtf8(c.value)) << c.flow;
    EXPECT_EQ(missing->value()->styleSheet().contains(QColor::fromRgba(colors::warning).name()), c.amber) << c.flow;
  }
}
TEST_F(Tab, LegRowsSelectTheirConnectionAndTourRowsTheirTour) {
  AppState& s = routes("Routes", testing::kVrpTwo, R"(, "valueUnit": "km")");
  SolutionTab& tab = show(s);
  ASSERT_EQ(tab.tables().size(), 3u);  // the overview and one table per tour
  ASSERT_NE(tab.cards(), nullptr);
  EXPECT_TRUE(tab.cards()->cards()[0]->card().objective);
  tap(2, 1);  // the first leg of the second tour: connection 2
  EXPECT_EQ(s.highlightedFlow, 2);
  EXPECT_EQ(selected(2), std::vector<int>{1});
  // The map draws that connection, and only that one, in the selection colour.
  const auto records = map::flowRecords(s);
  const auto lines = map::solutionLines(map::MapCamera(), records, false);
  ASSERT_EQ(lines.size(), 5u);
  for (std::size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(lines[i].color == map::colors::selection, records[i].index == 2) << records[i].index;
  tap(2, 1);
  EXPECT_EQ(s.highlightedFlow, std::nullopt);
  EXPECT_TRUE(selected(2).empty());
  tap(0, 2);  // the second tour in the overview
  EXPECT_EQ(s.highlightedRoute, 1);
  EXPECT_EQ(selected(0), std::vector<int>{2});
  // The map selects all legs of that tour, and only those.
  for (const map::FlowRecord& r : map::flowRecords(s)) EXPECT_EQ(r.selected, r.index >= 2) << r.index;
  tap(0, 0);  // the header clears it
  EXPECT_EQ(s.highlightedRoute, std::nullopt);
}

// Pickup-and-delivery tours count their utilisation by the largest load on
// board, not by all they picked up in turns: the overview's total does so too,
// and reads as the summary's card.
TEST_F(Tab, APickupToursTotalUtilisationIsTheirLargestLoadsOverTheirCapacity) {
  AppState& s = routes("Pickups", R"({"objVal": 12,
    "routes": [
      {"capacity": 40, "load": 30, "maxLoad": 20, "utilization": 0.5, "stops": 2, "distance": 5, "vehicle": "v1",
       "legs": [{"from": "D", "to": "P1", "value": 2.5, "amount": 30, "load": 20},
                {"from": "P1", "to": "D", "value": 2.5, "amount": 0, "load": 0}]},
      {"capacity": 60, "load": 50, "maxLoad": 30, "utilization": 0.5, "stops": 2, "distance": 7, "vehicle": "v2",
       "legs": [{"from": "D", "to": "Q1", "value": 3.5, "amount": 50, "load": 30},
                {"from": "Q1", "to": "D", "value": 3.5, "amount": 0, "load": 0}]}],
    "summary": {"totalDistance": 12, "nrOfRoutes": 2, "totalLoad": 80, "utilization": 0.5}})",
                       R"(, "valueUnit": "km")");
  SolutionTab& tab = show(s);
  ASSERT_GE(tab.tables().size(), 1u);
  const RowTable::Rows& overview = tab.tables()[0]->rows();
  ASSERT_EQ(overview.count, 3);
  std::vector<std::string> total;
  for (const RowTable::Cell& c : overview.row(2).cells) total.push_back(c.text.toStdString());
  EXPECT_EQ(total, (std::vector<std::string>{"Total", "4", "80", "50 %", "12 km"}));
  ASSERT_NE(tab.cards(), nullptr);
  bool card = false;
  for (SummaryCardWidget* w : tab.cards()->cards())
    if (w->card().key == "utilization") card = w->card().value == "50 %";
  EXPECT_TRUE(card);
}

// A tap refreshes the tab; what the user scrolled to stays where it was.
TEST_F(Tab, ScrollPositionsSurviveATap) {
  AppState& s = routes("Pickups", testing::kPdp);
  SolutionTab& tab = show(s);
  window_->resize(420, 500);
  settle();
  QScrollBar* down = tab.verticalScrollBar();
  ASSERT_GT(down->maximum(), 0);
  down->setValue(down->maximum());
  RowTable* legs = tab.tables()[1];
  QScrollBar* side = legs->horizontalScrollBar();
  ASSERT_GT(side->maximum(), 0);  // the timed leg table is wider than the panel
  side->setValue(side->maximum() / 2);
  const int vertical = down->value(), sideways = side->value();
  QTest::mouseClick(legs->viewport(), Qt::LeftButton, {},
                    QPoint(20, legs->rowViewportPosition(0) + legs->rowHeight() / 2));
  settle();
  ASSERT_EQ(s.highlightedFlow, 0);
  EXPECT_EQ(tab.verticalScrollBar()->value(), vertical);
  EXPECT_EQ(tab.tables()[1]->horizontalScrollBar()->value(), sideways);
}

// A change that leaves all but the tables' rows keeps the tab's widgets and
// gives the tables their new rows; any other change builds the tab anew with
// what it shows now.
TEST_F(Tab, RowChangesRefreshTheTablesInPlaceAndOtherChangesRebuild) {
  AppState& s = routes("Routes", testing::kVrpTwo, R"(, "valueUnit": "km")");
  SolutionTab& tab = show(s);
  const QWidget* content = tab.content();
  const std::vector<RowTable*> tables = tab.tables();
  ASSERT_EQ(tables.size(), 3u);
  const auto legTexts = [&] {
    std::vector<QString> out;
    const RowTable* t = tab.tables()[1];
    for (int i = 0; i < t->rows().count; ++i)
      for (const RowTable::Cell& cell : t->rowAt(i).cells) out.push_back(cell.text);
    return out;
  };
  const auto has = [](const std::vector<QString>& texts, const QString& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  ASSERT_TRUE(has(legTexts(), QStringLiteral("Mitte")));

  // A selection: the same widgets, the tapped row selected and then not.
  tap(1, 1);
  EXPECT_EQ(selected(1), std::vector<int>{1});
  EXPECT_EQ(tab.content(), content);
  EXPECT_EQ(tab.tables(), tables);
  tap(1, 1);
  EXPECT_TRUE(selected(1).empty());
  EXPECT_EQ(tab.content(), content);

  // The first edit since the solve adds the stale note: built anew.
  const QString stale = QString::fromStdString("\u26A0 " + s.strings().call("ui.sol.stale"));
  ASSERT_FALSE(showsText(stale));
  s.edit([](Scenario& sc) { sc.node("C1")->set("name", "Mitte Nord"); });
  settle();
  EXPECT_NE(tab.content(), content);
  EXPECT_TRUE(showsText(stale));
  EXPECT_TRUE(has(legTexts(), QStringLiteral("Mitte Nord")));

  // A further new name changes only rows: the same widgets show it.
  content = tab.content();
  const std::vector<RowTable*> rebuilt = tab.tables();
  ASSERT_EQ(rebuilt.size(), 3u);
  s.edit([](Scenario& sc) { sc.node("C1")->set("name", "Mitte Süd"); });
  settle();
  EXPECT_EQ(tab.content(), content);
  EXPECT_EQ(tab.tables(), rebuilt);
  EXPECT_TRUE(has(legTexts(), QStringLiteral("Mitte Süd")));
  EXPECT_FALSE(has(legTexts(), QStringLiteral("Mitte Nord")));
  EXPECT_TRUE(showsText(stale));

  // Changes outside the tables with the same rows: the wide toggle's tooltip
  // and, in another language, every text; each shows at once.
  ASSERT_NE(tab.wideToggle(), nullptr);
  const QString enlarge = tab.wideToggle()->toolTip();
  s.toggleWideData();
  settle();
  ASSERT_NE(tab.wideToggle(), nullptr);
  EXPECT_EQ(tab.wideToggle()->toolTip(), QString::fromStdString(solutionFrame(s).wideTooltip));
  EXPECT_NE(tab.wideToggle()->toolTip(), enlarge);
  ASSERT_NE(tab.saveButton(), nullptr);
  const QString english = tab.saveButton()->text();
  s.setLanguage("de");
  settle();
  ASSERT_NE(tab.saveButton(), nullptr);
  EXPECT_EQ(tab.saveButton()->text(), QString::fromStdString(s.strings().call("ui.sol.save")));
  EXPECT_NE(tab.saveButton()->text(), english);
  ASSERT_EQ(tab.tables().size(), 3u);
  EXPECT_EQ(tab.tables()[0]->rows().columns[0].heading, QString::fromStdString(s.strings().call("ui.sol.tourVehicle")));
}

// A solve's stages change nothing the tab shows: its widgets stay. The
// solution the solve brings replaces the one shown.
TEST_F(Tab, ASolvesStagesLeaveTheTabAndItsSolutionIsShown) {
  AppState& s = routes("Routes", testing::kVrpTwo, R"(, "valueUnit": "km")");
  std::shared_ptr<testing::SteppedBackend> backend;
  s.setBackendFactory([&backend](const BackendSettings&, const Timings&) {
    BackendPtr b(new testing::SteppedBackend, [](Backend* x) { x->deleteLater(); });
    backend = std::static_pointer_cast<testing::SteppedBackend>(b);
    return b;
  });
  SolutionTab& tab = show(s);
  ASSERT_EQ(tab.tables().size(), 3u);  // the tours and the legs of each
  Task<void> solving = s.solve();
  ASSERT_TRUE(testing::spinUntil([&] { return backend && backend->report; }, std::chrono::seconds(5)))
      << s.statusMessage.value_or("-");
  settle();
  const QWidget* content = tab.content();
  for (const char* stage : {"waiting", "running"}) {
    SCOPED_TRACE(stage);
    backend->report(ProblemAnswer{"job1", stage, "", std::nullopt});
    settle();
    EXPECT_EQ(s.solveStatus, stage);
    EXPECT_EQ(tab.content(), content);
  }
  backend->answer.complete(ProblemAnswer{
      "job1", "solution", "",
      readJson(std::string(R"({"format": "carvantaSolution", "status": "solution", "results": )") + testing::kVrpOne +
               "}")
          .asObject()});
  ASSERT_TRUE(testing::runUntilDone(solving, std::chrono::seconds(5)));
  ASSERT_TRUE(s.solution().has_value()) << s.statusMessage.value_or("-");
  settle();
  EXPECT_NE(tab.content(), content);
  EXPECT_EQ(tab.tables().size(), 2u);  // one tour now
}

// A leg's travel and waiting are left out when they round to no minute, in
// whatever time unit the scenario counts: 0.42 h are 25 minutes, 20 s none.
TEST_F(Tab, ShortDurationsAreLeftOutByTheMinuteInEveryTimeUnit) {
  struct Case {
    const char* unit;
    const char* travel;
    const char* waiting;
    const char* travelText;
    const char* waitingText;
  } cases[] = {
      {"min", "0.4", "0.6", "", "0:01 h"},
      {"h", "0.42", "0.004", "0:25 h", ""},
      {"h", "2.5", "0.25", "2:30 h", "0:15 h"},
      {"s", "20", "45", "", "0:01 h"},
      {"s", "5400", "0", "1:30 h", ""},
  };
  // The route scenario counting its times in `unit`.
  const auto inUnit = [](const std::string& unit) {
    std::string text = doc(testing::kRouteNodes, testing::kRouteRest);
    const std::string minutes = R"("time": "min")";
    return text.replace(text.find(minutes), minutes.size(), R"("time": ")" + unit + "\"");
  };
  for (const Case& c : cases) {
    AppState& s = open(inUnit(c.unit), std::string("Routes"));
    const std::string travel = c.travel, waiting = c.waiting;
    storeSolution(s, R"({"objVal": 5, "routes": [{"nodes": ["D", "C1", "D"], "capacity": 40, "load": 3, "stops": 1,
        "distance": 5, "duration": 1, "start": 0, "end": 1, "vehicle": "v1", "legs": [
        {"from": "D", "to": "C1", "value": 2.5, "amount": 3, "departure": 0, "travel": )" +
                         travel + R"(, "waiting": )" + waiting + R"(, "arrival": 0},
        {"from": "C1", "to": "D", "value": 2.5, "departure": 0, "travel": 0, "arrival": 0}]}]})",
                  R"(, "valueUnit": "km")");
    SolutionTab& tab = show(s);
    ASSERT_EQ(tab.tables().size(), 2u) << c.unit << " " << c.travel;  // the overview and the tour's legs
    const RowTable* legs = tab.tables()[1];
    ASSERT_EQ(legs->rows().columns[4].heading, QStringLiteral("Travel time"));
    ASSERT_EQ(legs->rows().columns[5].heading, QStringLiteral("Waiting"));
    EXPECT_EQ(legs->rowAt(0).cells[4].text, QString::fromUtf8(c.travelText)) << c.unit << " " << c.travel;
    EXPECT_EQ(legs->rowAt(0).cells[5].text, QString::fromUtf8(c.waitingText)) << c.unit << " " << c.waiting;
  }

  // Without departures the legs have a waiting column only when some leg waits
  // a minute or more: 0.4 h do, 0.004 h do not.
  for (const auto& [waiting, column] : {std::pair{"0.4", true}, std::pair{"0.004", false}}) {
    AppState& s = open(inUnit("h"), std::string("Tour"));
    storeSolution(s, std::string(R"({"objVal": 5, "routes": [{"nodes": ["D", "C1", "D"], "legs": [
        {"from": "D", "to": "C1", "value": 2.5, "waiting": )") +
                         waiting + R"(}, {"from": "C1", "to": "D", "value": 2.5}]}]})",
                  R"(, "valueUnit": "km")");
    SolutionTab& tab = show(s);
    ASSERT_EQ(tab.tables().size(), 1u);
    const auto& columns = tab.tables()[0]->rows().columns;
    const bool hasWaiting = std::any_of(columns.begin(), columns.end(),
                                        [](const RowTable::Column& h) { return h.heading == QStringLiteral("Waiting"); });
    EXPECT_EQ(hasWaiting, column) << waiting;
    if (column) {
      EXPECT_EQ(tab.tables()[0]->rowAt(0).cells.back().text, QStringLiteral("0:24 h"));
    }
  }
}

TEST_F(Tab, RidesOfOneTourKeepItSelected) {
  AppState& s = routes("Pickups", testing::kPdp);
  SolutionTab& tab = show(s);
  const int rides = static_cast<int>(tab.tables().size()) - 1;
  EXPECT_TRUE(showsText(QStringLiteral("Rides")));
  tap(rides, 1);
  EXPECT_EQ(s.highlightedRoute, 0);
  tap(rides, 2);
  EXPECT_EQ(s.highlightedRoute, 0);
  EXPECT_TRUE(selected(rides).empty());
}

// Values a solution should never hold, shown in the real tab: each case changes
// one value of a route solution and reads one cell.
TEST_F(Tab, OddValuesOfASolutionReadSoundly) {
  struct Case {
    const char* problem;
    const char* results;
    const char* from;  // a piece of the solution's text
    const char* to;    // what it becomes
    int table;         // -1: the last table (the rides)
    int row, column;
    const char* text;
  } cases[] = {
      // Times and durations beyond a 64-bit count of minutes keep their sign and size.
      {"Pickups", testing::kPdp, R"("travel": 15)", R"("travel": 6e19)", 1, 0, 4, "1000000000000000000:00 h"},
      {"Pickups", testing::kPdp, R"("departure": 465)", R"("departure": 1e19)", 1, 0, 3, "10:40 (+6944444444444444)"},
      {"Pickups", testing::kPdp, R"("ride": 30)", R"("ride": -6e19)", -1, 0, 5, "-1000000000000000000:00 h"},
      // A stop count too large for a whole number, in its tour's row and in the total.
      {"Routes", testing::kVrpTwo, R"("stops": 1,)", R"("stops": 1e19,)", 0, 0, 1, "10,000,000,000,000,000,000"},
      {"Routes", testing::kVrpTwo, R"("stops": 1,)", R"("stops": 1e19,)", 0, 2, 1, "10,000,000,000,000,000,000"},
      {"Routes", testing::kVrpTwo, R"("stops": 1,)", R"("stops": 1,)", 0, 2, 1, "3"},
  };
  for (const Case& c : cases) {
    std::string results = c.results;
    const auto at = results.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    results.replace(at, std::string(c.from).size(), c.to);
    AppState& s = routes(c.problem, results);
    SolutionTab& tab = show(s);
    const int table = c.table >= 0 ? c.table : static_cast<int>(tab.tables().size()) - 1;
    ASSERT_LT(table, static_cast<int>(tab.tables().size())) << c.to;
    EXPECT_EQ(
        tab.tables()[static_cast<std::size_t>(table)]->rowAt(c.row).cells[static_cast<std::size_t>(c.column)].text,
        QString::fromUtf8(c.text))
        << c.to << " row " << c.row;
  }
}

TEST_F(Tab, FoundLocationsToggleAdoptAndBecomeSuppliers) {
  AppState& s = open(doc(R"([{"id": "C1", "coordinates": [52, 13], "roles": ["customer"], "demand": 4},
      {"id": "C2", "coordinates": [48, 11], "roles": ["customer"], "demand": 2}])",
                         R"(, "problems": [{"name": "K", "type": "contpmedian", "parameters": {"p": 2}}])"),
                     std::string("K"));
  storeSolution(s, fixtures::contpmedian, R"(, "valueUnit": "km")");
  SolutionTab& tab = show(s);
  tap(0, 1);  // Location 1
  EXPECT_EQ(s.highlightedNode, "F1");
  EXPECT_EQ(selected(0), std::vector<int>{1});
  tap(0, 1);
  EXPECT_EQ(s.highlightedNode, std::nullopt);
  ASSERT_NE(tab.adoptButton(), nullptr);
  const std::size_t before = s.scenario().nodes().size();
  click(tab.adoptButton());
  EXPECT_EQ(s.scenario().nodes().size(), before + 2);
  click(tab.suppliersButton());  // F1, F2 and the node C1
  ASSERT_NE(currentNote(window_.get()), nullptr);
  EXPECT_EQ(currentNote(window_.get())->text(), QStringLiteral("3 locations are suppliers now."));
  EXPECT_EQ(s.scenario().nodes().size(), before + 4);
}

// A long assignment list: its rows are made as the table asks for them, and a
// row far below the measured ones (an unserved customer after the assignments)
// shows its own texts and acts on a tap.
TEST_F(Tab, LongTablesMakeTheirRowsAsTheyAreShown) {
  constexpr int kCustomers = 1500;
  std::string nodes = R"({"id": "W", "name": "Depot", "coordinates": [52, 13], "roles": ["candidate"]})";
  std::string assignments;
  for (int i = 0; i < kCustomers; ++i) {
    const std::string id = "C" + std::to_string(i);
    nodes += R"(, {"id": ")" + id + R"(", "name": "Shop )" + std::to_string(i) +
             R"(", "coordinates": [51, 13], "roles": ["customer"], "demand": 2})";
    if (i == kCustomers - 1) continue;  // the last one stays unserved
    assignments += std::string(assignments.empty() ? "" : ",") + R"({"from": "W", "to": ")" + id +
                   R"(", "flow": 2, "value": )" + std::to_string(i) + ".5}";
  }
  AppState& s = open(doc("[" + nodes + "]", R"(, "problems": [{"name": "L", "type": "wlp"}])"), std::string("L"));
  storeSolution(s, R"({"nodes": {"W": {"open": 1}}, "assignments": [)" + assignments + "]}", R"(, "valueUnit": "km")");
  SolutionTab& tab = show(s);
  ASSERT_GE(tab.tables().size(), 2u);
  RowTable* table = tab.tables()[1];
  ASSERT_EQ(table->rows().count, kCustomers);
  EXPECT_LT(table->computedRows(), kCustomers);

  struct Case {
    int row;  // from 1, the header being 0
    std::vector<QString> texts;
  };
  const std::vector<Case> cases = {
      {1, {"Depot", "Shop 0", "2", "0.5 km", "yes"}},
      {1400, {"Depot", "Shop 1399", "2", "1,399.5 km", "yes"}},
      {kCustomers, {"\u2013", QStringLiteral("Shop %1").arg(kCustomers - 1), "0", "", "no"}},
  };
  for (const Case& c : cases) {
    std::vector<QString> texts;
    for (const RowTable::Cell& cell : table->rowAt(c.row - 1).cells) texts.push_back(cell.text);
    EXPECT_EQ(texts, c.texts) << "row " << c.row;
  }

  // The last row, scrolled into view and tapped, selects its customer.
  tab.ensureVisible(0, table->mapTo(tab.widget(), QPoint(0, table->rowViewportPosition(kCustomers - 1))).y() + 100);
  settle();
  tap(1, kCustomers);
  EXPECT_EQ(s.selectedNode, "C" + std::to_string(kCustomers - 1));
}

TEST_F(Tab, NodeUseChipsFilterAndFallBackToAll) {
  AppState& s = open(doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"], "supply": 5},
      {"id": "T", "coordinates": [0, 1]}, {"id": "C", "coordinates": [1, 0], "roles": ["customer"], "demand": 5}])",
                         R"(, "networks": {"net": {"edges": [{"from": "S", "to": "T"}, {"from": "T", "to": "C"}]}},
      "problems": [{"name": "F", "type": "mincostflow", "network": "net"},
                   {"name": "G", "type": "mincostflow", "network": "other"}])"),
                     std::string("F"));
  storeSolution(s, fixtures::mincostflow);
  SolutionTab& tab = show(s);
  QPushButton* through = nullptr;
  for (QPushButton* b : tab.nodeUseChips())
    if (b->text().startsWith(QStringLiteral("Transit nodes"))) through = b;
  ASSERT_NE(through, nullptr);
  click(through);
  EXPECT_EQ(tab.nodeUseFilter(), "through");
  const RowTable* uses = tab.tables().back();
  ASSERT_EQ(uses->rows().count, 1);
  EXPECT_EQ(uses->rowAt(0).cells[0].text, QStringLiteral("T"));
  // A solution without transit nodes: all nodes again.
  s.chooseProblem("G");
  storeSolution(s, R"({"edges": [{"from": "S", "to": "C", "flow": 5}], "nodes": {}})");
  s.clearHighlights();
  settle();
  EXPECT_EQ(tab.nodeUseFilter(), "all");
  EXPECT_TRUE(tab.nodeUseChips()[0]->isChecked());
}

// A solution table marks its selected row with an orange bar and background and
// draws every cell of it in orange; the node uses mark theirs as the node list
// does, in blue, with only the name in semi-bold.
TEST_F(Tab, SelectedRowsAreOrangeInTheSolutionTablesAndBlueInTheNodeUses) {
  AppState& s = openFlow();
  SolutionTab& tab = show(s);
  // The darkest pixel of a cell, that is the colour of its text.
  const auto ink = [](RowTable* t, int row, int column) {
    const QImage image = t->viewport()->grab().toImage();
    const QRect cell = t->visualRect(t->model()->index(row, column)).adjusted(RowTable::kBar + 2, 8, -2, -8);
    QColor darkest = Qt::white;
    for (int x = cell.left(); x <= cell.right(); ++x)
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        if (image.pixelColor(x, y).lightness() < darkest.lightness()) darkest = image.pixelColor(x, y);
    return darkest;
  };
  const auto near = [](QColor a, QRgb b) {
    const QColor c = QColor::fromRgba(b);
    return std::abs(a.red() - c.red()) <= 40 && std::abs(a.green() - c.green()) <= 40 &&
           std::abs(a.blue() - c.blue()) <= 40;
  };
  struct Case {
    int table;  // 0: the flow table; -1: the node uses, the last table
    QRgb bar, background;
    std::vector<bool> orangeCells;  // per column: drawn in the selection's orange
  } cases[] = {{0, 0xFFC25A0E, 0xFFFBEEE4, {true, true, true, true, true}},
               {-1, colors::accent, colors::chipSelected, {false, false, false, false}}};
  for (const Case& c : cases) {
    const int index = c.table >= 0 ? c.table : static_cast<int>(tab.tables().size()) - 1;
    tap(index, 1);
    RowTable* t = tab.tables()[static_cast<std::size_t>(index)];
    ASSERT_TRUE(t->rowAt(0).selected) << c.table;
    const int y = t->rowViewportPosition(0) + t->rowHeight() / 2;
    const QImage image = t->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(1, y).rgba(), c.bar) << c.table;
    EXPECT_EQ(image.pixelColor(t->viewport()->width() - 3, y).rgba(), c.background) << c.table;
    for (std::size_t column = 0; column < c.orangeCells.size(); ++column)
      EXPECT_EQ(near(ink(t, 0, static_cast<int>(column)), 0xFFC25A0E), c.orangeCells[column])
          << c.table << " column " << column;
    if (c.table < 0) {
      EXPECT_TRUE(t->rowAt(0).cells[0].bold);  // the selected node's name
      EXPECT_FALSE(t->rowAt(0).cells[2].bold);
    }
    tap(index, 1);  // leaves the next case a plain tab
  }
}

TEST_F(Tab, PartChooserNarrowsTheFlowTable) {
  AppState& s = open(doc(R"([{"id": "S", "coordinates": [0, 0], "roles": ["supplier"]},
      {"id": "T", "coordinates": [0, 1]}, {"id": "C", "coordinates": [1, 0], "roles": ["customer"]}])",
                         R"(, "commodities": [{"id": "c1", "name": "Wheat"}, {"id": "c2"}],
      "networks": {"net": {"edges": [{"from": "S", "to": "T"}, {"from": "T", "to": "C"}, {"from": "S", "to": "C"}]}},
      "problems": [{"name": "K", "type": "multicommodity", "network": "net"}])"),
                     std::string("K"));
  storeSolution(s, fixtures::multicommodity);
  SolutionTab& tab = show(s);
  ASSERT_NE(tab.partChooser(), nullptr);
  EXPECT_EQ(tab.tables()[0]->rows().count, 3);
  EXPECT_EQ(tab.tables()[0]->rows().columns[2].heading, QStringLiteral("Commodities"));
  ASSERT_EQ(tab.partChooser()->chips().size(), 3u);
  click(tab.partChooser()->chips()[1]);  // Wheat
  EXPECT_EQ(s.solutionPart, "c1");
  EXPECT_EQ(tab.tables()[0]->rows().count, 2);
}

TEST_F(Tab, WideToggleSetsTheSplitAndBack) {
  AppState& s = routes("Tour", testing::kTsp);
  s.setSplitRatio(0.6);
  SolutionTab& tab = show(s);
  EXPECT_EQ(tab.wideToggle()->toolTip(), QStringLiteral("Wide"));
  click(tab.wideToggle());
  EXPECT_EQ(s.splitRatio, 0.3);
  EXPECT_EQ(tab.wideToggle()->toolTip(), QStringLiteral("Narrow"));
  click(tab.wideToggle());
  EXPECT_EQ(s.splitRatio, 0.6);
}

TEST_F(Tab, CopyPutsTheSolutionOnTheClipboardAndCountsItsLines) {
  AppState& s = openFlow();
  SolutionTab& tab = show(s);
  QApplication::clipboard()->clear();
  click(tab.copyButton());
  const std::string expected = copySolution(s);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
  const auto lines = std::count(expected.begin(), expected.end(), '\n');
  ASSERT_NE(currentNote(window_.get()), nullptr);
  EXPECT_EQ(currentNote(window_.get())->text(), QStringLiteral("%1 lines copied").arg(lines));
  click(tab.exportButton());
  EXPECT_EQ(exports_, 1);
}

// The copy of a timed tour writes its times of day with their seconds where
// the scenario counts in seconds, as the node list's copy does; in minutes, and
// in the workbook, they stay whole minutes.
TEST_F(Tab, CopiedTimesKeepTheirSecondsInAScenarioCountedInSeconds) {
  const struct {
    const char* unit;
    double start, end, arrival, windowOpen;  // the arrival waits 10 units
    const char* tour;                        // departure and return in the Tours sheet
    const char* leg;                         // departure, arrival and time window in the Legs sheet
  } cases[] = {
      {"s", 28830, 30659, 29000, 28830, "\t08:00:30\t08:30:59\n",
       "\t08:00:30\t170\t10\t08:03:30\t08:00:30 \u2013 10:00\t"},
      {"min", 480.5, 510.9, 482.2, 480.5, "\t08:01\t08:31\n", "\t08:01\t1.7\t10\t08:12\t08:01 \u2013 10:00\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    // The texts with each @name replaced by its value.
    const std::map<std::string, std::string> values = {
        {"@unit", c.unit},
        {"@start", writeJsonLine(Json(c.start))},
        {"@end", writeJsonLine(Json(c.end))},
        {"@duration", writeJsonLine(Json(c.end - c.start))},
        {"@arrival", writeJsonLine(Json(c.arrival))},
        {"@travel", writeJsonLine(Json(c.arrival - c.start))},
        {"@open", writeJsonLine(Json(c.windowOpen))},
        {"@close", c.unit == std::string("s") ? "36000" : "600"},  // 10:00
    };
    const auto filled = [&](std::string text) {
      for (const auto& [name, value] : values)
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
          text.replace(at, name.size(), value);
      return text;
    };
    AppState& s = open(filled(R"({"format": "carvanta", "version": 1, "units": {"distance": "km", "time": "@unit"},
      "matrix": {"matrixSource": "beeline"},
      "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.52, 13.40], "roles": ["depot"]},
        {"id": "C1", "name": "Mitte", "coordinates": [52.55, 13.35], "roles": ["customer"], "demand": 3,
         "timeWindow": [@open, @close]}],
      "vehicles": [{"id": "v1", "capacity": 40, "depot": "D"}],
      "problems": [{"name": "Routes", "type": "vrp", "parameters": {"useTimeWindows": true}}]})"),
                       std::string("Routes"));
    storeSolution(s, filled(R"({"objVal": 5, "routes": [{"nodes": ["D", "C1", "D"], "capacity": 40, "load": 3,
      "stops": 1, "distance": 5, "duration": @duration, "start": @start, "end": @end, "vehicle": "v1", "legs": [
        {"from": "D", "to": "C1", "value": 2.5, "amount": 3, "departure": @start, "travel": @travel, "waiting": 10,
         "arrival": @arrival, "service": 0}]}]})"),
                  R"(, "valueUnit": "km")");
    SolutionTab& tab = show(s);
    QApplication::clipboard()->clear();
    click(tab.copyButton());
    const std::string copied = QApplication::clipboard()->text().toStdString();
    EXPECT_NE(copied.find(c.tour), std::string::npos) << copied;
    EXPECT_NE(copied.find(c.leg), std::string::npos) << copied;
    // The workbook: whole minutes in either unit.
    const auto sheets = solutionSheets(s);
    const auto tours = std::find_if(sheets.begin(), sheets.end(), [](const XlsxSheet& x) { return x.name == "Tours"; });
    ASSERT_NE(tours, sheets.end());
    const auto& row = tours->rows.back();
    ASSERT_GE(row.size(), 2u);
    EXPECT_EQ(plainText(row[row.size() - 2]) + " " + plainText(row.back()), "08:01 08:31");
  }
}

TEST_F(Tab, SaveWritesTheStoredDocument) {
  AppState& s = routes("Routes", testing::kVrpOne, R"(, "valueUnit": "km")");
  QTemporaryDir dir;
  auto dialogs = std::make_shared<FakeDialogs>();
  dialogs->choice = dir.filePath(QStringLiteral("routes")).toStdString();
  std::unique_ptr<FileOps> ops;
  SolutionTab& tab = show(s, [&] { ops->saveSolution(); });
  ops = std::make_unique<FileOps>(&tab, s, FileServices{.dialogs = dialogs});
  click(tab.saveButton());
  for (int i = 0; i < 20 && !QFile::exists(dir.filePath(QStringLiteral("routes.crvs"))); ++i) settle();
  QFile file(dir.filePath(QStringLiteral("routes.crvs")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), writeJson(Json(s.solution()->solution)) + "\n");
}

// The data panel's solution tab is this tab, with the panel's two actions.
TEST_F(Tab, TheDataPanelShowsItUnderItsSolutionButton) {
  AppState& s = routes("Routes", testing::kVrpTwo, R"(, "valueUnit": "km")");
  int saves = 0;
  QWidget window;
  window.resize(700, 1400);
  auto* layout = new QVBoxLayout(&window);
  auto* panel = new DataPanel(
      s, {.onSave = [&] { ++saves; }, .onExport = [this] { ++exports_; }, .solutionTab = nullptr}, &window);
  layout->addWidget(panel);
  window.show();
  settle();
  click(panel->tabButton(DataTab::solution));
  tab_ = qobject_cast<SolutionTab*>(panel->content());
  ASSERT_NE(tab_, nullptr);
  ASSERT_EQ(tab_->tables().size(), 3u);
  tap(1, 2);  // the second leg of the first tour
  EXPECT_EQ(s.highlightedFlow, 1);
  EXPECT_EQ(selected(1), std::vector<int>{2});
  click(tab_->saveButton());
  click(tab_->exportButton());
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(exports_, 1);
}

// The title line in the window's look: the title, the wide toggle and the status
// stand on one middle line, not hung from the top of the taller toggle.
TEST_F(Tab, TheTitleToggleAndStatusShareOneMiddleLine) {
  AppState& s = routes("Routes", testing::kVrpTwo, R"(, "valueUnit": "km")");
  QWidget window;
  applyTheme(window);
  window.resize(700, 1000);
  auto* layout = new QVBoxLayout(&window);
  auto* panel = new DataPanel(s, {.onSave = [] {}, .onExport = [] {}, .solutionTab = nullptr}, &window);
  layout->addWidget(panel);
  window.show();
  settle();
  click(panel->tabButton(DataTab::solution));
  auto* tab = qobject_cast<SolutionTab*>(panel->content());
  ASSERT_NE(tab, nullptr);
  QToolButton* toggle = tab->wideToggle();
  ASSERT_NE(toggle, nullptr);
  QWidget* row = toggle->parentWidget();
  const int middle = toggle->geometry().center().y();
  int texts = 0;
  for (QLabel* label : row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (!label->isVisible() || label->y() > toggle->geometry().bottom()) continue;  // a wrapped line
    ++texts;
    EXPECT_LE(std::abs(label->geometry().center().y() - middle), 1) << label->text().toStdString();
  }
  EXPECT_EQ(texts, 2);  // the title and the status
}

// Forty tours: the tables near the view are made at once, the others when the
// user scrolls to them, and the tab looks the same as one with every table made.
TEST_F(Tab, TourTablesAreMadeWhenScrolledToAndLookAsIfMadeAtOnce) {
  constexpr int kTours = 40, kStops = 3;
  std::string nodes = R"([{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"]})";
  std::string tours;
  for (int t = 0; t < kTours; ++t) {
    std::string legs;
    std::string from = "D";
    for (int k = 0; k <= kStops; ++k) {
      const std::string to = k < kStops ? "C" + std::to_string(t * kStops + k) : "D";
      if (k < kStops)
        nodes += R"(, {"id": ")" + to + R"(", "name": "Stop )" + to + R"(", "coordinates": [52.)" + std::to_string(t) +
                 ", 13." + std::to_string(k) + R"(], "roles": ["customer"], "demand": 1})";
      legs += std::string(legs.empty() ? "" : ",") + R"({"from": ")" + from + R"(", "to": ")" + to +
              R"(", "value": 1.5, "amount": 1})";
      from = to;
    }
    tours += std::string(tours.empty() ? "" : ",") + R"({"capacity": 10, "load": 3, "stops": 3, "distance": 6,
        "legs": [)" +
             legs + "]}";
  }
  AppState& s = open(doc(nodes + "]", R"(, "problems": [{"name": "Routes", "type": "vrp"}])"), std::string("Routes"));
  storeSolution(s, R"({"objVal": 240, "routes": [)" + tours + "]}");

  // The same tab with every table made first, for the look.
  QWidget fullWindow;
  fullWindow.resize(700, 1400);
  auto* fullLayout = new QVBoxLayout(&fullWindow);
  auto* full = new SolutionTab(s, {}, {}, &fullWindow);
  fullLayout->addWidget(full);
  ASSERT_EQ(full->tables().size(), 1u + kTours);
  fullWindow.show();
  settle();

  SolutionTab& tab = show(s);
  auto made = [&] { return static_cast<int>(tab.content()->findChildren<RowTable*>().size()); };
  const int first = made();
  EXPECT_GT(first, 1);
  EXPECT_LT(first, 1 + kTours / 2);
  QScrollBar* down = tab.verticalScrollBar();
  ASSERT_EQ(down->maximum(), full->verticalScrollBar()->maximum());  // the placeholders are as tall as the tables
  auto sameLook = [&](int position) {
    down->setValue(position);
    full->verticalScrollBar()->setValue(position);
    settle();
    return tab.grab().toImage() == full->grab().toImage();
  };
  EXPECT_TRUE(sameLook(0));

  // A tour far below, selected while its table is not made, shows selected
  // once the user scrolls to it.
  s.selectFlow((kTours - 2) * (kStops + 1) + 1);  // its second leg
  settle();
  EXPECT_EQ(made(), first);
  EXPECT_TRUE(sameLook(down->maximum() / 2));
  EXPECT_GT(made(), first);
  EXPECT_TRUE(sameLook(down->maximum()));
  EXPECT_EQ(down->maximum(), full->verticalScrollBar()->maximum());
  const std::vector<RowTable*> all = tab.tables();
  ASSERT_EQ(all.size(), 1u + kTours);
  const RowTable* selectedTour = all[kTours - 1];
  ASSERT_EQ(selectedTour->rows().count, kStops + 1);
  for (int i = 0; i < selectedTour->rows().count; ++i) EXPECT_EQ(selectedTour->rowAt(i).selected, i == 1) << i;

  // Rows of a table made late take taps like the others.
  tap(kTours, 1);  // the first leg of the last tour
  EXPECT_EQ(s.highlightedFlow, (kTours - 1) * (kStops + 1));
}

// Tours far below are not made until they come near the view: Tab and
// Shift+Tab still reach every tour's table in order, the view follows the
// focus, and assistive technology finds each tour by its title from the start.
TEST_F(Tab, TheKeyboardReachesEveryTourTableAndAssistiveTechnologyNamesThoseNotMade) {
  constexpr int kTours = 30;
  std::string nodes = R"([{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"]})";
  std::string tours;
  for (int t = 0; t < kTours; ++t) {
    const std::string c = "C" + std::to_string(t);
    nodes += R"(, {"id": ")" + c + R"(", "coordinates": [52.)" + std::to_string(t) +
             R"(, 13.1], "roles": ["customer"], "demand": 1})";
    tours += std::string(tours.empty() ? "" : ",") + R"({"capacity": 10, "load": 1, "stops": 1, "distance": 2,
        "legs": [{"from": "D", "to": ")" +
             c + R"(", "value": 1}, {"from": ")" + c + R"(", "to": "D", "value": 1}]})";
  }
  AppState& s = open(doc(nodes + "]", R"(, "problems": [{"name": "Routes", "type": "vrp"}])"), std::string("Routes"));
  storeSolution(s, R"({"objVal": 60, "routes": [)" + tours + "]}");
  std::vector<QString> titles;
  for (const TourSection& section : routeView(s).sections) titles.push_back(QString::fromStdString(section.title));
  ASSERT_EQ(titles.size(), static_cast<std::size_t>(kTours));
  SolutionTab& tab = show(s);

  // What assistive technology finds among the tab's focusable parts.
  auto named = [&] {
    std::vector<QString> names;
    for (QWidget* w : tab.content()->findChildren<QWidget*>())
      if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible())
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w))
          names.push_back(a->text(QAccessible::Name));
    return names;
  };
  const int madeFirst = static_cast<int>(tab.content()->findChildren<RowTable*>().size());
  ASSERT_LT(madeFirst, kTours / 2);
  const std::vector<QString> names = named();
  for (const QString& title : titles)
    EXPECT_NE(std::find(names.begin(), names.end(), title), names.end()) << title.toStdString();

  // The overview's table first, then each tour's in turn; each focused table is
  // in view. Backwards the same way.
  auto focusedTable = [] { return qobject_cast<RowTable*>(QApplication::focusWidget()); };
  auto inView = [&](const QWidget* w) {
    const QRect r(w->mapTo(tab.viewport(), QPoint(0, 0)), w->size());
    return r.intersects(tab.viewport()->rect());
  };
  auto walk = [&](Qt::Key key, int presses) {
    std::vector<QString> reached;
    for (int i = 0; i < presses; ++i) {
      QTest::keyClick(QApplication::focusWidget(), key);
      settle();
      if (RowTable* t = focusedTable()) {
        EXPECT_TRUE(inView(t)) << t->accessibleName().toStdString();
        // The card around it shows the focus on its border.
        QWidget* card = t->parentWidget();
        EXPECT_EQ(card->grab().toImage().pixel(card->width() / 2, 0), colors::accent)
            << t->accessibleName().toStdString();
        reached.push_back(t->accessibleName());
      } else {
        reached.push_back(QStringLiteral("-"));
      }
    }
    return reached;
  };
  const QList<RowTable*> shown = tab.content()->findChildren<RowTable*>();
  ASSERT_FALSE(shown.empty());
  window_->activateWindow();
  tab.verticalScrollBar()->setValue(0);
  settle();
  RowTable* overview = nullptr;
  for (RowTable* t : shown)
    if (!overview || t->mapTo(tab.content(), QPoint(0, 0)).y() < overview->mapTo(tab.content(), QPoint(0, 0)).y())
      overview = t;
  overview->setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_EQ(focusedTable(), overview);
  // After the last tour the focus goes on to what follows the tables; back
  // from there, over every tour and the overview, to what lies above them.
  std::vector<QString> expected = titles;
  expected.emplace_back(QStringLiteral("-"));
  EXPECT_EQ(walk(Qt::Key_Tab, kTours + 1), expected);
  expected.assign(titles.rbegin(), titles.rend());
  expected.emplace_back();  // the overview's table has no name of its own
  expected.emplace_back(QStringLiteral("-"));
  EXPECT_EQ(walk(Qt::Key_Backtab, kTours + 2), expected);
  const QWidget* above = QApplication::focusWidget();
  ASSERT_TRUE(above && tab.content()->isAncestorOf(above));
  EXPECT_LT(above->mapTo(tab.content(), QPoint(0, 0)).y(), overview->mapTo(tab.content(), QPoint(0, 0)).y());
  EXPECT_EQ(static_cast<int>(tab.content()->findChildren<RowTable*>().size()), kTours + 1);
}

// Tours whose tables are of two heights (legs with and without a "via" line):
// the tables made as the user scrolls up from the end are taller or shorter
// than their placeholders, and what the user saw still moves by the scroll alone.
TEST_F(Tab, ScrollingUpOverTablesMadeLateMovesTheViewByTheScrollAlone) {
  constexpr int kTours = 40;
  std::string nodes = R"([{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"]})";
  std::string tours;
  for (int t = 0; t < kTours; ++t) {
    const std::string c = "C" + std::to_string(t);
    nodes += R"(, {"id": ")" + c + R"(", "coordinates": [52.)" + std::to_string(t) +
             R"(, 13.1], "roles": ["customer"], "demand": 1})";
    const std::string path = t % 2 ? "" : R"(, "path": ["D", "C0", ")" + c + R"("])";
    tours += std::string(tours.empty() ? "" : ",") + R"({"capacity": 10, "load": 1, "stops": 1, "distance": 2,
        "legs": [{"from": "D", "to": ")" +
             c + R"(", "value": 1)" + path + R"(}, {"from": ")" + c +
             R"(", "to": "D", "value": 1}, {"from": "D", "to": "D", "value": 0}]})";
  }
  AppState& s = open(doc(nodes + "]", R"(, "problems": [{"name": "Routes", "type": "vrp"}])"), std::string("Routes"));
  storeSolution(s, R"({"objVal": 80, "routes": [)" + tours + "]}");
  SolutionTab& tab = show(s);
  QScrollBar* down = tab.verticalScrollBar();
  down->setValue(down->maximum());
  settle();
  // A table the user sees at the end, and where it is on screen.
  const RowTable* seen = nullptr;
  for (const RowTable* t : tab.content()->findChildren<RowTable*>()) {
    const int y = t->mapTo(tab.viewport(), QPoint(0, 0)).y();
    if (y >= 0 && y < tab.viewport()->height() / 2) seen = t;
  }
  ASSERT_NE(seen, nullptr);
  const int at = seen->mapTo(tab.viewport(), QPoint(0, 0)).y();
  const int before = static_cast<int>(tab.content()->findChildren<RowTable*>().size());
  int moved = 0;
  for (int step : {2000, 1500}) {
    down->setValue(down->value() - step);
    settle();
    moved += step;
    EXPECT_EQ(seen->mapTo(tab.viewport(), QPoint(0, 0)).y() - at, moved) << "after " << step;
  }
  EXPECT_GT(static_cast<int>(tab.content()->findChildren<RowTable*>().size()), before);
}

TEST(CardsRow, LaidOutAgainForEveryWidth) {
  std::vector<SummaryCard> cards(6, SummaryCard{.key = "k", .label = "A long label of a card", .value = "12.50 €"});
  cards[0].objective = true;
  cards[1].label = "A much longer label of a card than one line holds";
  SummaryCardsRow row(cards, QStringLiteral("Objective"));
  row.show();
  struct Case {
    int width, columns, cardWidth, lines;
  };
  for (const Case& c : {Case{263, 2, 127, 3}, Case{500, 3, 161, 2}, Case{800, 5, 153, 2}}) {
    row.resize(c.width, row.heightForWidth(c.width));
    QCoreApplication::processEvents();
    EXPECT_EQ(row.cards()[0]->width(), c.cardWidth) << c.width;
    EXPECT_EQ(row.cards()[1]->x(), c.cardWidth + kCardGap) << c.width;  // same line
    EXPECT_EQ(row.cards()[static_cast<std::size_t>(c.columns)]->y(), SummaryCardsRow::kCardHeight + kCardGap)
        << c.width;  // the next line
    EXPECT_EQ(row.heightForWidth(c.width), c.lines * SummaryCardsRow::kCardHeight + (c.lines - 1) * kCardGap);
  }
  EXPECT_NE(row.cards()[0]->tag(), nullptr);
  EXPECT_EQ(row.cards()[1]->tag(), nullptr);
  // A label cut to one line shows the whole text when the pointer rests on it.
  QLabel* label = row.cards()[1]->label();
  EXPECT_TRUE(label->text().endsWith(QStringLiteral("\u2026")));
  QTest::mouseMove(label, QPoint(5, label->height() / 2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return TooltipArea::of(label) && TooltipArea::of(label)->showing(); }, 2000));
  EXPECT_EQ(TooltipBox::of(label)->text(), QStringLiteral("A much longer label of a card than one line holds"));
}

}  // namespace
}  // namespace app
