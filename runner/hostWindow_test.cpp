/*
 * Checks the sizing rule as a plain function, then a window that is filled but never shown, so its
 * geometry is what the constructor set.
 */
#include "runner/hostWindow.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "runner/programIcon.h"

namespace runner {
namespace {

TEST(HostWindow, SmallScreensShowItMaximised) {
  // One small side is enough: 2560 / 1.5 is about 1707, above 1600, but 1400 / 1.5 is about 933,
  // below 1000.
  struct Case {
    QSizeF available;
    bool maximised;
  } cases[] = {
      {{1920, 1040}, false}, {{1920, 1000}, true},                                     // 1000 counts as small
      {{1600, 1200}, true},  {{1601, 1001}, false}, {{2560 / 1.5, 1400 / 1.5}, true},  // 2560 x 1400 physical at 150 %
  };
  for (const Case& c : cases) EXPECT_EQ(showsMaximised(c.available), c.maximised) << c.available.width();
}

TEST(HostWindow, PlaceSizeTitleIconAndContent) {
  HostWindow window(QStringLiteral("Carvanta Studio"), QPoint(10, 10), QSize(1440, 900));
  EXPECT_FALSE(window.isVisible());
  // Not deleted here, as the window becomes its parent.
  auto* content = new QLabel(QStringLiteral("x"));
  window.setContent(content);
  EXPECT_EQ(content->parentWidget(), &window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Carvanta Studio"));
  EXPECT_EQ(window.pos(), QPoint(10, 10));
  EXPECT_EQ(window.size(), QSize(1440, 900));
  const QList<QSize> sizes = window.windowIcon().availableSizes();
  // Stops the test on a mismatch, since the loop indexes sizes.
  ASSERT_EQ(sizes.size(), 7);
  for (std::size_t i = 0; i < kIconSizes.size(); ++i)
    EXPECT_EQ(sizes[static_cast<qsizetype>(i)], QSize(kIconSizes[i], kIconSizes[i]));
}

}  // namespace
}  // namespace runner
