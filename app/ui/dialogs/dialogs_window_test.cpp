// Every dialog of this folder as the X server shows it: a picture of the window
// taken from the screen, checked at known places (the card's width and white
// face, the scrim's darkening of the window around it), never pixel for pixel.
// The pictures are kept in the build folder for a look by eye.
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <functional>

#include "app/ui/dialogs/about_dialog.h"
#include "app/ui/dialogs/dialogs_testing.h"
#include "app/ui/dialogs/generator_dialog.h"
#include "app/ui/dialogs/help_dialog.h"
#include "app/ui/dialogs/settings_dialog.h"
#include "app/ui/dialogs/table_dialogs.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::spin;
using testing::spinUntil;

class DialogsWindow : public testing::DialogsTest {
 protected:
  void SetUp() override {
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    openWindow(AppScreens::studio(), {1200, 900});
    backend = scriptBackend();
    spin(300ms);
  }
  QImage shot() {
    QPixmap pixmap = root->screen()->grabWindow(root->winId());
    return pixmap.toImage().scaled(root->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  static int channelGap(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
  }
  std::shared_ptr<testing::DialogBackend> backend;
};

TEST_F(DialogsWindow, CardWidthsAndTheScrim) {
  const QImage bare = shot();
  const QDir folder(QStringLiteral("dialog_screenshots"));
  QDir().mkpath(folder.path());
  struct Case {
    const char* name;
    int width;
    std::function<void()> open;
  } cases[] = {
      {"help", 920, [&] { (void)showHelp(context(), state()); }},
      {"about", 520, [&] { (void)showAbout(context(), state()); }},
      {"settings", 520, [&] { (void)showSettings(context(), state()); }},
      {"generator", 560, [&] { (void)showGeneratorDialog(context(), state()); }},
      {"paste", 760, [&] { (void)showPasteDialog(context(), state(), TableKind::nodes); }},
      {"locate", 420,
       [&] {
         backend->gate.emplace();
         Scenario scenario = Scenario::empty();
         scenario.addNode({52.5, 13.4}, {"customer"}).setAddress("Here 1");
         state().openScenario(scenario);
         (void)locateAll(context(), state());
         ASSERT_TRUE(spinUntil([&] { return buttonOf("ui.geo.allStart") != nullptr; }));
         QTest::mouseClick(buttonOf("ui.geo.allStart"), Qt::LeftButton);
         ASSERT_TRUE(spinUntil([&] { return top() && top()->objectName() == QLatin1String("locateProgress"); }));
       }},
  };
  for (const Case& c : cases) {
    c.open();
    ASSERT_TRUE(spinUntil([&] { return top() != nullptr; })) << c.name;
    spin(300ms);  // drawn on the screen
    const QImage picture = shot();
    picture.save(folder.filePath(QLatin1String(c.name) + QStringLiteral(".png")));
    const QRect card(top()->mapTo(root.get(), QPoint(0, 0)), top()->size());
    EXPECT_EQ(card.width(), c.width) << c.name;
    // The card's white face just inside its left edge, halfway down.
    EXPECT_EQ(picture.pixel(card.left() + 6, card.center().y()), 0xFFFFFFFF) << c.name;
    // The scrim: black at 40 % over the window, outside the card.
    for (const QPoint at :
         {QPoint(4, 4), QPoint(root->width() - 5, root->height() / 2), QPoint(6, root->height() - 6)}) {
      const QRgb under = bare.pixel(at);
      const QRgb expected = qRgb(qRed(under) * 0.6, qGreen(under) * 0.6, qBlue(under) * 0.6);
      EXPECT_LE(channelGap(picture.pixel(at), expected), 3) << c.name << " at " << at.x() << "," << at.y();
    }
    if (backend->gate) backend->gate->complete();
    while (dialogs()->depth() > 0) {
      QWidget* shown = top();
      if (QAbstractButton* cancel = buttonOf("ui.cancel")) {
        QTest::mouseClick(cancel, Qt::LeftButton);
      } else if (QAbstractButton* close = buttonOf("ui.close")) {
        QTest::mouseClick(close, Qt::LeftButton);
      } else {
        QTest::keyClick(keyTarget(), Qt::Key_Escape);
      }
      ASSERT_TRUE(spinUntil([&] { return top() != shown; }, 5s)) << c.name;
    }
    spin(100ms);
  }
}

}  // namespace
}  // namespace app
