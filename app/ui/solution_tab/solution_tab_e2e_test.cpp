// The example's route problems solved by the real backend from the main
// screen: chosen in the header, solved with Ctrl+Return, then read in the
// solution tab of the data panel and drawn on the map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <map>

#include "app/ui/data_panel/data_panel.h"
#include "app/ui/data_panel/nodes_tab.h"
#include "app/ui/data_panel/spec_field.h"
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
    ASSERT_NO_FATAL_FAILURE(choose(name));
    // The closed menu may keep the offscreen focus: the key goes to the window.
    QWidget* target = keyTarget()->window() == &window() ? keyTarget() : &window();
    QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(testing::spinUntil([&] { return state().solution().has_value() && !state().solveStatus; }, 180s))
        << name.toStdString() << " was not solved: " << state().solveStatus.value_or("-") << " "
        << state().lastStatus.value_or("-") << " " << state().statusMessage.value_or("-");
    settle();
  }
  // Picks the problem and asks to solve it, which its checks refuse: the
  // findings shown, or "-" when the solve went ahead.
  std::string refusal(const QString& name) {
    choose(name);
    QTest::keyClick(&window(), Qt::Key_Return, Qt::ControlModifier);
    settle();
    if (state().jobId || state().solveStatus || state().lastStatus != "error") return "-";
    return state().statusMessage.value_or("-");
  }
  // Picks the problem in the header's chooser.
  void choose(const QString& name) {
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
  // The input of a parameter of the chosen problem on the parameters tab, or
  // nullptr while the tab hides it.
  SpecField* parameter(const char* key) {
    auto* panel = qobject_cast<DataPanel*>(screen().dataPane());
    if (!panel) return nullptr;
    if (state().tab != DataTab::parameters) {
      QTest::mouseClick(panel->tabButton(DataTab::parameters), Qt::LeftButton);
      settle();
    }
    SpecField* field = panel->content()->findChild<SpecField*>(QString::fromLatin1("field:") + QLatin1String(key));
    return field && field->isVisibleTo(panel) ? field : nullptr;
  }
  // The texts of the row of the nodes tab's table that begins with `first`.
  QStringList nodeRow(const QString& first) {
    auto* panel = qobject_cast<DataPanel*>(screen().dataPane());
    if (!panel) return {};
    QTest::mouseClick(panel->tabButton(DataTab::nodes), Qt::LeftButton);
    settle();
    auto* nodes = qobject_cast<NodesTab*>(panel->content());
    if (!nodes) return {};
    const RowTable::Rows& rows = nodes->table()->rows();
    for (int i = 0; i < rows.count; ++i) {
      QStringList texts;
      for (const RowTable::Cell& c : rows.row(i).cells) texts << c.text;
      if (!texts.isEmpty() && texts.front() == first) return texts;
    }
    return {};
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

  const QStringList depot = nodeRow(QStringLiteral("Depot")), potsdam = nodeRow(QStringLiteral("Potsdam"));
  EXPECT_TRUE(depot.contains(QStringLiteral("08:00 – 18:00"))) << depot.join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(potsdam.contains(QStringLiteral("09:00 – 12:00"))) << potsdam.join(QStringLiteral(" | ")).toStdString();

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

// A vrp or pdp whose document leaves out "useTimeWindows" has its stops'
// windows applied by the backend when some customer, pickup or delivery node
// has one (the depot's does not count). The window shows that: its switch is on
// and the windows are in the node table, they are checked before solving, and
// the backend's tour keeps them.
TEST_F(SolvedRoutes, ALeftOutWindowSwitchIsShownCheckedAndSolvedAsTheBackendReadsIt) {
  const auto path = folder.write("windows.crva", R"({"format": "carvanta", "version": 1, "id": "windows",
    "units": {"distance": "km", "time": "min"}, "matrix": {"matrixSource": "beeline"},
    "nodes": [
      {"id": "D", "name": "Depot", "coordinates": [52.52, 13.40], "roles": ["depot"], "timeWindow": [0, 720]},
      {"id": "A", "name": "Potsdam", "coordinates": [52.39, 13.06], "roles": ["customer", "delivery"], "demand": 1,
       "timeWindow": [120, 600], "variants": {"V1": {"timeWindow": null}, "V2": {"timeWindow": [480, 420]}}},
      {"id": "B", "name": "Bernau", "coordinates": [52.68, 13.59], "roles": ["customer"], "demand": 1},
      {"id": "P", "name": "Oranienburg", "coordinates": [52.75, 13.24], "roles": ["pickup"], "amount": 1,
       "deliveryTo": "A"}],
    "vehicles": [{"id": "T", "name": "Truck", "capacity": 10, "count": 1}],
    "variants": [{"id": "V1", "name": "Any time"}, {"id": "V2", "name": "Late"}],
    "problems": [
      {"name": "Tours", "type": "vrp", "parameters": {"maxSolvingTime": 2}},
      {"name": "Tours any time", "type": "vrp", "variant": "V1"},
      {"name": "Rides", "type": "pdp"},
      {"name": "Tours without windows", "type": "vrp", "parameters": {"useTimeWindows": false}},
      {"name": "Late tours", "type": "vrp", "variant": "V2"}]})");
  dialogs->openChoice = path.string();
  QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(testing::spinUntil([&] { return state().fileName == "windows.crva"; }, 10s));
  settle();
  EXPECT_FALSE(state().unsaved);

  const struct {
    const char* problem;
    bool on;
  } cases[] = {{"Tours", true}, {"Tours any time", false}, {"Rides", true}, {"Tours without windows", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    ASSERT_NO_FATAL_FAILURE(choose(QString::fromUtf8(c.problem)));
    SpecField* useWindows = parameter("useTimeWindows");
    ASSERT_NE(useWindows, nullptr);
    ASSERT_NE(useWindows->checkBox(), nullptr);
    EXPECT_EQ(useWindows->checkBox()->isChecked(), c.on);
    // Potsdam's window is a column of the node table exactly when it is used.
    const QStringList potsdam = nodeRow(QStringLiteral("Potsdam"));
    EXPECT_EQ(potsdam.contains(QStringLiteral("02:00 – 10:00")), c.on)
        << potsdam.join(QStringLiteral(" | ")).toStdString();
  }

  // The tour serves Potsdam within its window, as the switch says.
  solve(QStringLiteral("Tours"));
  const auto solution = state().solution();
  ASSERT_TRUE(solution);
  EXPECT_EQ(solution->status(), "solution");
  const JsonObject solved = solution->solution.get("problem").asObject().get("parameters").asObject();
  EXPECT_TRUE(solved.get("useTimeWindows").isBool() && solved.get("useTimeWindows").asBool());
  std::optional<double> leftPotsdam;
  for (const Json& leg : solution->results()->get("routes").asArray()[0].asObject().get("legs").asArray())
    if (leg.asObject().get("from").asString() == "A") leftPotsdam = leg.asObject().get("departure").asNumber();
  ASSERT_TRUE(leftPotsdam);
  EXPECT_GE(*leftPotsdam, 120.0);
  EXPECT_LE(*leftPotsdam, 600.0);

  // A window that ends before it begins is found before anything is sent.
  EXPECT_EQ(refusal(QStringLiteral("Late tours")), "Time window is wrong at Potsdam");
}

// A tsp that gives its end node but no tour type goes from its start to that
// end in the backend, and a continuous location problem that names capacities
// without "isCapacitated" is capacitated: the window shows the path with its
// end and the capacities with their check, and solves what it shows.
TEST_F(SolvedRoutes, ALeftOutTourTypeOrCapacitySwitchIsShownAndSolvedAsTheBackendReadsIt) {
  const auto path = folder.write("ends.crva", R"({"format": "carvanta", "version": 1, "id": "ends",
    "units": {"distance": "km", "time": "min"}, "matrix": {"matrixSource": "beeline"},
    "nodes": [
      {"id": "A", "name": "Berlin", "coordinates": [52.52, 13.40], "roles": ["customer"], "demand": 1},
      {"id": "B", "name": "Potsdam", "coordinates": [52.39, 13.06], "roles": ["customer"], "demand": 1},
      {"id": "C", "name": "Bernau", "coordinates": [52.68, 13.59], "roles": ["customer"], "demand": 1}],
    "problems": [
      {"name": "Path", "type": "tsp", "parameters": {"startNode": "B", "endNode": "C"}},
      {"name": "Two places", "type": "contpmedian", "parameters": {"p": 2, "capacities": 2}},
      {"name": "Two small places", "type": "contpmedian", "parameters": {"p": 2, "capacities": 1}}]})");
  dialogs->openChoice = path.string();
  QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(testing::spinUntil([&] { return state().fileName == "ends.crva"; }, 10s));
  settle();

  ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("Path")));
  SpecField* tour = parameter("tourType");
  ASSERT_NE(tour, nullptr);
  ASSERT_NE(tour->comboBox(), nullptr);
  EXPECT_EQ(tour->comboBox()->currentText().toStdString(), "Path from start to end");
  ASSERT_NE(parameter("endNode"), nullptr);
  EXPECT_EQ(parameter("endNode")->comboBox()->currentText().toStdString(), "Bernau");
  solve(QStringLiteral("Path"));
  ASSERT_TRUE(state().solution());
  const JsonArray stops = state().solution()->results()->get("routes").asArray()[0].asObject().get("nodes").asArray();
  ASSERT_EQ(stops.size(), 3u);  // each once, no way back
  EXPECT_EQ(stops[0].asString(), "B");
  EXPECT_EQ(stops[2].asString(), "C");

  ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("Two places")));
  SpecField* capacitated = parameter("isCapacitated");
  ASSERT_NE(capacitated, nullptr);
  ASSERT_NE(capacitated->checkBox(), nullptr);
  EXPECT_TRUE(capacitated->checkBox()->isChecked());
  EXPECT_NE(parameter("capacities"), nullptr);
  solve(QStringLiteral("Two places"));
  ASSERT_TRUE(state().solution());
  EXPECT_EQ(state().solution()->status(), "solution");
  const JsonObject places = state().solution()->results()->get("nodes").asObject();
  ASSERT_EQ(places.size(), 2u);
  for (const auto& [label, place] : places) EXPECT_EQ(place.asObject().get("capacity").asNumber(), 2.0) << label;

  // Capacities too small for the demand are found before anything is sent.
  EXPECT_EQ(refusal(QStringLiteral("Two small places")), "The capacity per location is below 2 (total demand 3).");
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
