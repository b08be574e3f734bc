#include "app/ui/status_bar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "app/base/json_text.h"
#include "app/ui/shell_testing.h"
#include "app/ui/widgets.h"

namespace app {
namespace {

class StatusBarTest : public testing::ShellTest {
 public:
  void SetUp() override {
    start();
    openExample();
    state().chooseProblem(state().scenario().problems().front().name());
  }
  // Stores a solution of the current problem that fits the scenario as it is now.
  void storeSolution(const std::string& json) {
    SolutionState solution;
    solution.solution = readJson(json).asObject();
    solution.editCount = state().editCount;
    std::tie(solution.edges, solution.nodes) = state().structure();
    state().solutions[*state().problemName] = solution;
  }
  StatusBar& bar() { return *screen().statusBar(); }
  // The bar as the user sees it after the state changed.
  StatusBar& shown() {
    bar().refresh();
    return bar();
  }
  std::optional<QColor> dot() {
    auto* d = qobject_cast<StatusDot*>(shown().marker());
    return d ? std::optional<QColor>(d->colour()) : std::nullopt;
  }
};

TEST_F(StatusBarTest, TheStatusDotFollowsTheSolveAndTheStoredSolution) {
  struct Case {
    const char* name;
    std::function<void(StatusBarTest&)> arrange;
    std::optional<QRgb> dot;  // none: the spinner
    const char* text;
  } cases[] = {
      {"never solved", [](StatusBarTest&) {}, statusColors::none, "No solution yet"},
      {"solved", [](StatusBarTest& t) { t.storeSolution(R"({"format": "carvanta", "status": "solution"})"); },
       statusColors::solved, "Solved"},
      {"solved, then edited",
       [](StatusBarTest& t) {
         t.storeSolution(R"({"format": "carvanta", "status": "solution"})");
         t.state().edit([](Scenario& s) { JsonObject(s.data()).set("description", "edited"); });
       },
       statusColors::stale, "Solved"},
      {"no solution", [](StatusBarTest& t) { t.storeSolution(R"({"format": "carvanta", "status": "noSolution"})"); },
       statusColors::failed, "No solution"},
      {"no status", [](StatusBarTest& t) { t.storeSolution(R"({"format": "carvanta"})"); }, statusColors::failed,
       "Error"},
      {"a node that took part deactivated",
       [](StatusBarTest& t) {
         t.storeSolution(R"({"format": "carvanta", "status": "solution"})");
         const std::string id = t.state().scenario().nodes().front().id();
         t.state().edit([id](Scenario& s) { s.node(id)->setActive(false); });
       },
       statusColors::none, "No solution yet"},
      {"solving over a stored solution",
       [](StatusBarTest& t) {
         t.storeSolution(R"({"format": "carvanta", "status": "solution", "results": {"objVal": 3}})");
         t.state().solveStatus = "running";
       },
       std::nullopt, "Solving"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openExample();
    state().chooseProblem(state().scenario().problems().front().name());
    state().solveStatus.reset();
    c.arrange(*this);
    EXPECT_EQ(dot().has_value(), c.dot.has_value());
    if (c.dot) {
      EXPECT_EQ(dot()->rgba(), *c.dot);
    } else {
      EXPECT_NE(qobject_cast<Spinner*>(shown().marker()), nullptr);
      EXPECT_FALSE(shown().objectiveLabel()->isVisible());  // the old objective is hidden
    }
    EXPECT_EQ(shown().statusLabel()->text(), QString::fromUtf8(c.text));
  }
}

TEST_F(StatusBarTest, SolvingTimeAndObjectiveHaveTwoDecimalsOfTheLanguage) {
  storeSolution(R"({"format": "carvanta", "status": "solution", "results": {"solvingTime": 1.5, "objVal": 1234.5}})");
  EXPECT_EQ(shown().statusLabel()->text(), QStringLiteral("Solved \u00B7 in 1.50 s"));
  EXPECT_EQ(shown().objectiveLabel()->text(), QStringLiteral("Objective value 1,234.50"));
  state().setLanguage("de");
  settle();
  EXPECT_TRUE(bar().objectiveLabel()->text().endsWith(QStringLiteral(" 1.234,50")));
  EXPECT_TRUE(bar().statusLabel()->text().contains(QStringLiteral("1,50 s")));

  state().setLanguage("en");
  storeSolution(R"({"format": "carvanta", "status": "solution", "results": {"solvingTime": "1.5", "objVal": "x"}})");
  EXPECT_EQ(shown().statusLabel()->text(), QStringLiteral("Solved"));
  EXPECT_FALSE(bar().objectiveLabel()->isVisible());
}

// A refusal that names every edge of a large network runs to megabytes: the bar
// lays out only the start of it and looks as it would with the whole message.
TEST_F(StatusBarTest, ALongMessageShowsItsStartAsTheWholeWould) {
  std::string whole;
  for (int i = 0; whole.size() < 60000; ++i)
    whole += "networks.Road.edges." + std::to_string(i) + ".note: Extra inputs are not permitted; ";
  state().statusMessage = whole;
  QLabel* label = shown().messageLabel();
  ASSERT_TRUE(label->isVisible());
  EXPECT_EQ(label->text().size(), 2001);
  EXPECT_TRUE(QString::fromStdString(whole).startsWith(label->text().chopped(1)));
  EXPECT_EQ(label->text().back(), QChar(0x2026));
  settle();

  // The same label given the whole text: the same size and the same picture.
  const QSize size = label->sizeHint();
  const QImage cut = label->grab().toImage();
  label->setText(QString::fromStdString(whole));
  EXPECT_EQ(label->sizeHint(), size);
  EXPECT_EQ(label->grab().toImage(), cut);

  // Up to 2,000 characters the message is shown as it is, multi-byte ones counted once.
  std::string umlauts;
  for (int i = 0; i < 1000; ++i) umlauts += "\xC3\xA4\xC3\xB6";  // 2,000 characters, 4,000 bytes
  state().statusMessage = umlauts;
  EXPECT_EQ(shown().messageLabel()->text(), QString::fromStdString(umlauts));
}

TEST_F(StatusBarTest, MessageEdgeSourceAndNodeCount) {
  state().statusMessage = "Error: <b>refused</b>";
  EXPECT_TRUE(shown().messageLabel()->isVisible());
  EXPECT_EQ(bar().messageLabel()->text(), QStringLiteral("Error: <b>refused</b>"));
  EXPECT_EQ(bar().messageLabel()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(bar().messageLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
  state().statusMessage.reset();
  EXPECT_FALSE(shown().messageLabel()->isVisible());

  state().scenario().matrix().set("matrixSource", "beeline");
  EXPECT_EQ(shown().edgesLabel()->text().toStdString(), state().strings().call("ui.edges.beeline"));
  state().scenario().matrix().remove("matrixSource");  // no source given: roads
  EXPECT_EQ(shown().edgesLabel()->text().toStdString(), state().strings().call("ui.edges.osm"));

  JsonObject none;
  none.set("n", 0);
  state().openScenario(Scenario::empty());
  settle();
  EXPECT_EQ(bar().nodesLabel()->text().toStdString(), state().strings().call("ui.nodes.count", none));
}

// A refused solve tells why on the bar: on one line while the bar has room for
// it, not in a narrow column cut after two lines; on a narrow bar it wraps
// within the bar.
TEST_F(StatusBarTest, TheMessageOfRefusedChecksIsReadWhole) {
  for (QSize size : {QSize(1440, 900), QSize(1000, 700), QSize(360, 700)}) {
    SCOPED_TRACE(size.width());
    start(size);
    openExample();
    state().chooseProblem("Two centres");
    state().edit([](Scenario& s) { s.problem("Two centres")->parameters().set("p", 50); });
    settle();
    QTest::keyClick(keyTarget(), Qt::Key_Return, Qt::ControlModifier);  // solve: the local checks refuse it
    settle();
    QLabel* message = bar().messageLabel();
    ASSERT_TRUE(message->isVisible());
    ASSERT_TRUE(message->text().contains(QStringLiteral("50"))) << message->text().toStdString();
    const int oneLine = message->fontMetrics().horizontalAdvance(message->text());
    if (size.width() > 400) {
      EXPECT_GE(message->width(), oneLine);
    }
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_LE(message->width(), 640);
    EXPECT_LE(message->geometry().right(), bar().width() - 12);  // within the bar's margin
  }
}

}  // namespace
}  // namespace app
