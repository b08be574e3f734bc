#include "app/ui/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>
#include <string>

#include "app/ui/logo.h"

namespace app {
namespace {

TEST(RoleColors, MapsEachRoleExactlyAndTheRestToTheNeutralPair) {
  struct Case {
    std::string role;
    QRgb fill, border;
  };
  const Case cases[] = {
      {"supplier", 0xFF2F6DB5, 0xFF1F4E87},  {"depot", 0xFF2F6DB5, 0xFF1F4E87},    {"customer", 0xFF3DA672, 0xFF2A7A52},
      {"delivery", 0xFF3DA672, 0xFF2A7A52},  {"pickup", 0xFFE0A030, 0xFFA06A10},   {"transit", 0xFFB0256A, 0xFF7A1449},
      {"candidate", 0xFF7B5CC4, 0xFF5B3FA0}, {"Supplier", 0xFF3B424B, 0xFF1A1D21}, {"", 0xFF3B424B, 0xFF1A1D21},
      {"customer ", 0xFF3B424B, 0xFF1A1D21},
  };
  for (const Case& c : cases) {
    const RoleColors colours = Ui::roleColors(c.role);
    EXPECT_EQ(colours.fill.rgba(), c.fill) << c.role;
    EXPECT_EQ(colours.border.rgba(), c.border) << c.role;
  }
}

TEST(Theme, AppliesFusionThePaletteAndTheFontToTheRootAndItsChildren) {
  QWidget root;
  auto* field = new QLineEdit(&root);
  applyTheme(root);
  auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
  ASSERT_TRUE(style);
  EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
  EXPECT_EQ(root.palette().color(QPalette::Window).rgba(), colors::window);
  EXPECT_EQ(root.palette().color(QPalette::Highlight).rgba(), colors::accent);
  EXPECT_EQ(field->palette().color(QPalette::Text).rgba(), colors::text);
  EXPECT_EQ(field->font().pixelSize(), 14);
  EXPECT_EQ(field->font().family(), QStringLiteral("DejaVu Sans"));
  // The focused border and the tooltip box come from the sheet.
  const QString sheet = root.styleSheet();
  EXPECT_TRUE(sheet.contains(QStringLiteral("1.5px solid #1d5fd1")));
  EXPECT_TRUE(sheet.contains(QStringLiteral("QToolTip")));
  EXPECT_EQ(buildTheme().tooltipDelayMs, 600);
}

// The toolkit's own tooltips, as on the buttons of the header and the map, wait
// the theme's 600 ms (the style's own default is 700 ms) before they open.
TEST(Theme, AButtonsTooltipOpensAfterTheThemesDelay) {
  QWidget root;
  root.resize(200, 100);
  auto* button = new QToolButton(&root);
  button->setToolTip(QStringLiteral("Zoom in"));
  button->setGeometry(20, 20, 40, 40);
  applyTheme(root);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  EXPECT_EQ(button->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, button), 600);
  QTest::mouseMove(button, QPoint(10, 10));
  QTest::qWait(450);
  EXPECT_FALSE(QToolTip::isVisible());
  EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Zoom in"));
  QToolTip::hideText();
}

// A drop-down is boxed like a text input: no sunken arrow button with a dark edge
// along its right and bottom, but the arrow itself stays.
TEST(Theme, ADropDownKeepsItsArrowWithoutTheDarkEdgeOfAButton) {
  QWidget root;
  root.resize(320, 140);
  auto* combo = new QComboBox(&root);
  combo->addItems({QStringLiteral("Bee line"), QStringLiteral("Roads")});
  combo->setGeometry(10, 10, 240, 44);
  auto* field = new QLineEdit(&root);
  field->setGeometry(10, 70, 240, 44);
  applyTheme(root);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  for (bool focused : {false, true}) {
    (focused ? static_cast<QWidget*>(combo) : field)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->hasFocus() == focused; }, 2000));
    const QImage image = combo->grab().toImage();
    const int w = image.width(), h = image.height();
    // Dark grey, as the button's edge and the arrow are (the accent border is blue).
    auto darkIn = [&](int x0, int x1, int y0, int y1) {
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const QColor c = image.pixelColor(x, y);
          if (c.lightness() < 140 && c.hslSaturation() < 60) return true;
        }
      return false;
    };
    EXPECT_FALSE(darkIn(w - 6, w - 3, 5, h - 6)) << "an edge along the right, focused " << focused;
    EXPECT_FALSE(darkIn(w - 40, w - 3, h - 6, h - 3)) << "an edge along the bottom, focused " << focused;
    EXPECT_TRUE(darkIn(w - 40, w - 6, h / 2 - 5, h / 2 + 5)) << "no arrow, focused " << focused;
    const QColor border = image.pixelColor(w / 2, 0);  // the accent while focused, else the outline
    if (focused)
      EXPECT_GT(border.blue() - border.red(), 80);
    else
      EXPECT_EQ(border.rgba(), colors::outline);
    EXPECT_EQ(image.pixel(w / 2, h / 2 + 12), colors::surface) << focused;  // white inside
  }
}

QImage logoAt(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  LogoPainter().paint(painter, side);
  return image;
}

TEST(Logo, IsTheSamePictureAtEverySizeWithRoundedCorners) {
  for (int side : {28, 48, 72}) {
    const QImage image = logoAt(side);
    auto at = [&](double x, double y) {
      return image.pixelColor(static_cast<int>(x * side), static_cast<int>(y * side));
    };
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << side;  // outside the rounded corner
    EXPECT_EQ(image.pixelColor(side - 1, side - 1).alpha(), 0) << side;
    const QColor hubCentre = at(0.3, 0.68), targetCentre = at(0.72, 0.3);
    EXPECT_LT(hubCentre.red(), 60) << side;  // the dark inner square of the hub
    EXPECT_GT(hubCentre.blue(), 120) << side;
    EXPECT_GT(targetCentre.green(), 170) << side;  // the green disc of a target
    EXPECT_LT(targetCentre.red(), 110) << side;
  }
  Logo widget(28);
  EXPECT_EQ(widget.size(), QSize(28, 28));
  EXPECT_FALSE(LogoPainter().shouldRepaint(LogoPainter()));
}

}  // namespace
}  // namespace app
