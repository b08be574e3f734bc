// The example's route problems solved by the real backend from the main
// screen: chosen in the header, solved with Ctrl+Return, then read in the
// solution tab of the data panel and drawn on the map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <map>

#include "app/ui/data_panel/data_panel.h"
#include "app/ui/data_panel/nodes_tab.h"
#include "app/ui/header.h"
#include "app/ui/map_view/map_flows.h"
#include "app/ui/row_table.h"
#include "app/ui/shell_testing.h"
#include "app/ui/solution_tab/solution_tab.h"
#include "app/ui/solution_tab/summary_cards_widget.h"

namespace app {
namespace {

using namespace std::chrono_literals;

class SolvedRoutes : public testing::ShellTest {
 protected:
  void SetUp() override {
    setenv("CARV_STDIO", RUNNER_STDIO, 1);
    setenv("CARV_STDIO_ARGS", " --noMatrixCache  --osmConfig= ", 1);
    setenv("CARV_LOG_DIR", folder.path().c_str(), 1);
    parts.dataPane = [](AppState& state, FileOps ops, QWidget* parent) -> QWidget* {
      return new DataPanel(state,
                           {.onSave = [ops] { ops.saveSolution(); },
                            .onExport = [ops] { ops.exportSolution(); },
                            .solutionTab = nullptr},
                           parent);
    };
    start({1400, 900});
    openExample();
  }
  void TearDown() override {
    unsetenv("CARV_STDIO");
    unsetenv("CARV_STDIO_ARGS");
    unsetenv("CARV_LOG_DIR");
  }
  // Picks the problem in the header's chooser and solves it with Ctrl+Return.
  void solve(const QString& name) {
    ProblemChooser* chooser = screen().header()->chooser();
    QTest::mouseClick(chooser, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooser->menu()->isVisible(); }, 2000));
    QWidget* pick = nullptr;
    for (QWidget* row : chooser->menu()->findChildren<QWidget*>(QStringLiteral("menuRow")))
      if (row->property("problem").toString() == name && row->isVisible()) pick = row;
    ASSERT_NE(pick, nullptr) << name.toStdString();
    QTest::mouseClick(pick, Qt::LeftButton);
    settle();
    ASSERT_EQ(state().problemName, name.toStdString());
    // The closed menu may keep the offscreen focus: the key goes to the window.
    QWidget* target = keyTarget()->window() == &window() ? keyTarget() : &window();
    QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(testing::spinUntil([&] { return state().solution().has_value() && !state().solveStatus; }, 180s))
        << name.toStdString() << " was not solved: " << state().solveStatus.value_or("-") << " "
        << state().lastStatus.value_or("-") << " " << state().statusMessage.value_or("-");
    settle();
  }
  SolutionTab* tab() {
    auto* panel = qobject_cast<DataPanel*>(screen().dataPane());
    if (!panel) return nullptr;
    if (state().tab != DataTab::solution) {
      QTest::mouseClick(panel->tabButton(DataTab::solution), Qt::LeftButton);
      settle();
    }
    return qobject_cast<SolutionTab*>(panel->content());
  }
  static bool shows(SolutionTab* t, const QString& text, const QString& colour = {}) {
    for (QLabel* l : t->content()->findChildren<QLabel*>())
      if (l->text() == text && (colour.isEmpty() || l->styleSheet().contains(colour))) return true;
    return false;
  }
};

TEST_F(SolvedRoutes, TspVrpAndPdpShowTheirViewsAndTours) {
  solve(QStringLiteral("Round trip"));
  SolutionTab* t = tab();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(shows(t, QStringLiteral("Solved"), QStringLiteral("#2e7d32")));  // green
  ASSERT_EQ(t->tables().size(), 1u);                                           // one leg table
  EXPECT_GE(t->tables()[0]->rows().count, 3);
  EXPECT_FALSE(map::flowRecords(state()).empty());

  solve(QStringLiteral("Delivery tours"));
  t = tab();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(shows(t, QStringLiteral("Solved"), QStringLiteral("#2e7d32")));
  EXPECT_TRUE(shows(t, QStringLiteral("Overview")));
  const auto tours = state().solution()->results()->get("routes").asArray().size();
  ASSERT_GE(tours, 1u);
  EXPECT_EQ(t->tables().size(), 1 + tours);  // the overview and one table per tour
  EXPECT_EQ(t->tables()[0]->rows().count, static_cast<int>(tours + (tours >= 2 ? 1 : 0)));
  EXPECT_EQ(t->tables()[1]->rows().columns[3].heading, QStringLiteral("Departure"));  // timed
  const auto records = map::flowRecords(state());
  EXPECT_EQ(records.size(), state().connections().size());  // every leg drawn

  solve(QStringLiteral("Pickups and deliveries"));
  t = tab();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(shows(t, QStringLiteral("Solved"), QStringLiteral("#2e7d32")));
  EXPECT_TRUE(shows(t, QStringLiteral("Rides")));
  EXPECT_EQ(t->tables().back()->rows().columns[0].heading, QStringLiteral("Pickup"));
  EXPECT_GE(t->tables().back()->rows().count, 1);
  EXPECT_FALSE(map::flowRecords(state()).empty());
}

// A document that gives no time unit is in hours, as the backend reads it and as
// the solution document says: its windows and the times of its tour read alike.
TEST_F(SolvedRoutes, ADocumentWithoutATimeUnitShowsItsTimesInHours) {
  const auto path = folder.write("hours.crva", R"({"format": "carvanta", "version": 1, "id": "hours",
    "matrix": {"matrixSource": "beeline"},
    "nodes": [
      {"id": "D", "name": "Depot", "coordinates": [52.52, 13.40], "roles": ["depot"], "timeWindow": [8, 18]},
      {"id": "A", "name": "Potsdam", "coordinates": [52.39, 13.06], "roles": ["customer"], "demand": 1,
       "timeWindow": [9, 12], "serviceTime": 0.5},
      {"id": "B", "name": "Bernau", "coordinates": [52.68, 13.59], "roles": ["customer"], "demand": 1,
       "timeWindow": [13, 16], "serviceTime": 0.5}],
    "vehicles": [{"id": "T", "name": "Truck", "capacity": 10, "count": 1}],
    "problems": [{"name": "Tours", "type": "vrp", "parameters": {"useTimeWindows": true, "maxSolvingTime": 2}}]})");
  dialogs->openChoice = path.string();
  QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(testing::spinUntil([&] { return state().fileName == "hours.crva"; }, 10s));
  settle();

  auto* panel = qobject_cast<DataPanel*>(screen().dataPane());
  ASSERT_NE(panel, nullptr);
  QTest::mouseClick(panel->tabButton(DataTab::nodes), Qt::LeftButton);
  settle();
  auto* nodes = qobject_cast<NodesTab*>(panel->content());
  ASSERT_NE(nodes, nullptr);
  auto shownRow = [](const RowTable* table, const QString& first) {
    const RowTable::Rows& rows = table->rows();
    for (int i = 0; i < rows.count; ++i) {
      QStringList texts;
      for (const RowTable::Cell& c : rows.row(i).cells) texts << c.text;
      if (!texts.isEmpty() && texts.front() == first) return texts;
    }
    return QStringList();
  };
  EXPECT_TRUE(shownRow(nodes->table(), QStringLiteral("Depot")).contains(QStringLiteral("08:00 – 18:00")))
      << shownRow(nodes->table(), QStringLiteral("Depot")).join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(shownRow(nodes->table(), QStringLiteral("Potsdam")).contains(QStringLiteral("09:00 – 12:00")))
      << shownRow(nodes->table(), QStringLiteral("Potsdam")).join(QStringLiteral(" | ")).toStdString();

  solve(QStringLiteral("Tours"));
  const auto solution = state().solution();
  ASSERT_TRUE(solution);
  EXPECT_EQ(solution->solution.get("units").asObject().get("time").asString(), "h");
  // The tour leaves the depot at the backend's time, read in hours.
  const double departure = solution->results()
                               ->get("routes")
                               .asArray()[0]
                               .asObject()
                               .get("legs")
                               .asArray()[0]
                               .asObject()
                               .get("departure")
                               .asNumber();
  ASSERT_GE(departure, 8.0);
  ASSERT_LE(departure, 18.0);
  const long minutes = std::lround(departure * 60);
  const QString expected = QString::asprintf("%02ld:%02ld", minutes / 60, minutes % 60);
  SolutionTab* t = tab();
  ASSERT_NE(t, nullptr);
  ASSERT_GE(t->tables().size(), 2u);
  const RowTable::Rows& tour = t->tables()[1]->rows();
  ASSERT_EQ(tour.columns[3].heading, QStringLiteral("Departure"));
  EXPECT_EQ(tour.row(0).cells[3].text.toStdString(), expected.toStdString());
}

class SolvedFlows : public SolvedRoutes {};

// Fixed and shortage costs are money whatever matrix the rates come from: a
// flow on distances and a transport plan on times show them in euros, in the
// cards and in the copied workbook, whose rates are in the unit solved with.
TEST_F(SolvedFlows, MoneyStaysInEurosBesideDistancesAndTimes) {
  const auto path = folder.write("money.crva", R"({"format": "carvanta", "version": 1, "id": "money",
    "units": {"distance": "km", "time": "min"}, "matrix": {"matrixSource": "beeline"},
    "nodes": [
      {"id": "S", "name": "Schwedt", "coordinates": [53.06, 14.28], "roles": ["supplier"], "supply": 10},
      {"id": "T", "name": "Eberswalde", "coordinates": [52.83, 13.82], "roles": ["transit"]},
      {"id": "K", "name": "Berlin", "coordinates": [52.52, 13.41], "roles": ["customer"], "demand": 15,
       "shortageCost": 4}],
    "networks": {"Roads": {"directed": true, "edges": [{"from": "S", "to": "T", "fixedCost": 50}, {"from": "T", "to": "K"}]}},
    "problems": [
      {"name": "Flow", "type": "mincostflow", "network": "Roads", "parameters": {"useFixedCosts": true}},
      {"name": "Plan", "type": "tpp", "parameters": {"matrixMode": "times", "useFixedCosts": true}}]})");
  dialogs->openChoice = path.string();
  QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(testing::spinUntil([&] { return state().fileName == "money.crva"; }, 10s));
  settle();

  struct Case {
    const char* problem;
    const char* unit;                                        // of the variable costs and the rates
    std::vector<std::pair<std::string, std::string>> money;  // card label and value
    std::vector<std::string> lines;                          // in the copied workbook
  } cases[] = {
      {"Flow",
       " km",
       {{"Fixed costs", "50.00 \u20AC"}, {"Shortage costs", "20.00 \u20AC"}},
       {"Fixed costs\t50\t\u20AC", "Shortage costs\t20\t\u20AC", "From\tTo\tFlow\tCost rate (km)\tCosts (km)"}},
      {"Plan",
       " h",
       {{"Fixed costs", "0.00 \u20AC"}},
       {"Fixed costs\t0\t\u20AC", "From\tTo\tFlow\tCost rate (min)\tCosts (min)"}},
  };
  for (const Case& c : cases) {
    solve(QString::fromUtf8(c.problem));
    SolutionTab* t = tab();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->cards(), nullptr) << c.problem;
    std::map<std::string, std::string> cards;
    for (SummaryCardWidget* w : t->cards()->cards()) cards[w->card().label] = w->card().value;
    EXPECT_TRUE(cards["Variable costs"].ends_with(c.unit)) << c.problem << ": " << cards["Variable costs"];
    for (const auto& [label, value] : c.money) {
      EXPECT_EQ(cards[label], value) << c.problem << ": " << label;
      EXPECT_TRUE(shows(t, QString::fromStdString(value))) << c.problem << ": " << value;
    }
    QApplication::clipboard()->clear();
    QTest::mouseClick(t->copyButton(), Qt::LeftButton);
    settle();
    const std::string copied = QApplication::clipboard()->text().toStdString();
    for (const std::string& line : c.lines)
      EXPECT_NE(copied.find("\n" + line + "\n"), std::string::npos) << c.problem << ": " << line << "\n" << copied;
  }
}

}  // namespace
}  // namespace app
