// The main window as the X server shows it: a picture of the window taken from
// the screen after a solve, checked at known places (the solve button, the
// status dot, the divider), never pixel for pixel.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "app/ui/header.h"
#include "app/ui/shell_testing.h"
#include "app/ui/status_bar.h"
#include "app/ui/theme.h"
#include "app/ui/widgets.h"

namespace app {
namespace {

using namespace std::chrono_literals;

class ShellWindow : public testing::ShellTest {
 public:
  // The picture of the window on the screen, in logical pixels.
  QImage shot() {
    QScreen* screen = window().screen();
    QPixmap pixmap = screen->grabWindow(window().winId());
    return pixmap.toImage().scaled(window().size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  QPoint in(QWidget* widget, QPoint point) { return widget->mapTo(&window(), point); }
};

TEST_F(ShellWindow, APictureAfterASolveShowsTheButtonTheGreenDotAndTheDivider) {
  ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  preference("backend.executable", QStringLiteral(FAKE_STDIO));
  preference("backend.arguments", QStringLiteral("[\"normal\"]"));
  start({1200, 800});
  openExample();
  state().chooseProblem(state().scenario().problems().front().name());
  settle();
  QTest::keyClick(keyTarget(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(testing::spinUntil(
      [&] {
        auto* dot = qobject_cast<StatusDot*>(screen().statusBar()->marker());
        return dot && dot->colour().rgba() == statusColors::solved;
      },
      30s));
  testing::spin(300ms);  // drawn on the screen

  const QImage picture = shot();
  ASSERT_EQ(picture.size(), QSize(1200, 800));
  QPushButton* solve = screen().header()->solveButton();
  ASSERT_TRUE(solve->isVisible());
  // The filled button: its background left of the icon in the accent colour.
  EXPECT_EQ(picture.pixel(in(solve, QPoint(5, solve->height() / 2))), colors::accent);
  QWidget* dot = screen().statusBar()->marker();
  EXPECT_EQ(picture.pixel(in(dot, QPoint(4, 4))), statusColors::solved);
  // The divider: a thin line in the middle of the band, away from its grip.
  QWidget* band = screen().split()->band();
  EXPECT_EQ(picture.pixel(in(band, QPoint(band->width() / 2, 20))), colors::divider);
  EXPECT_NE(picture.pixel(in(band, QPoint(1, 20))), colors::divider);
}

}  // namespace
}  // namespace app
