// The solution tab of a vehicle-routing solution in a real window on a
// virtual X server (xvfb): the objective card's blue border and the selected
// leg's orange bar at the points where the widgets lie.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "app/ui/row_table.h"
#include "app/ui/solution_tab/solution_tab.h"
#include "app/ui/solution_tab/solution_tab_testing.h"
#include "app/ui/solution_tab/summary_cards_widget.h"
#include "app/ui/theme.h"

namespace app {
namespace {

class SolutionScreen : public testing::SolutionModelTest {};

TEST_F(SolutionScreen, ObjectiveCardAndSelectedLeg) {
  ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  AppState& s = routes("Routes", testing::kVrpTwo, R"(, "valueUnit": "km")");
  s.selectFlow(1);  // the second leg of the first tour
  QWidget window;
  applyTheme(window);
  window.resize(700, 1000);
  auto* layout = new QVBoxLayout(&window);
  auto* tab = new SolutionTab(s, {}, {}, &window);
  layout->addWidget(tab);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(300);
  const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
  ASSERT_EQ(shot.size(), window.size() * window.devicePixelRatio());
  const auto at = [&](QWidget* w, QPoint p) { return shot.pixelColor(w->mapTo(&window, p)); };

  ASSERT_NE(tab->cards(), nullptr);
  SummaryCardWidget* objective = tab->cards()->cards()[0];
  ASSERT_TRUE(objective->card().objective);
  const int middle = objective->height() / 2;
  EXPECT_EQ(at(objective, QPoint(0, middle)), QColor::fromRgba(colors::accent));
  EXPECT_EQ(at(objective, QPoint(objective->width() / 2, 1)).rgb(), 0xFFEAF1FDu);  // light blue inside
  SummaryCardWidget* other = tab->cards()->cards()[1];
  EXPECT_EQ(at(other, QPoint(0, other->height() / 2)), QColor::fromRgba(colors::divider));

  RowTable* firstTour = tab->tables()[1];
  ASSERT_TRUE(firstTour->rowAt(1).selected);
  const int y = firstTour->rowViewportPosition(1) + firstTour->rowHeight() / 2;
  EXPECT_EQ(at(firstTour->viewport(), QPoint(1, y)), RowTable::Look::orange().selectedBar);
  EXPECT_EQ(at(firstTour->viewport(), QPoint(1, firstTour->rowViewportPosition(0) + firstTour->rowHeight() / 2)),
            QColor(Qt::white));  // an unselected row has no bar
}

}  // namespace
}  // namespace app

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
