/*
 * Checks the about dialog, its licence page and the credit texts behind it. The fixture shows the
 * app's real root window, and the first test reaches the dialog by a menu message while the second
 * calls showAbout itself with a fake launcher and a chosen tile address. Both then read the top
 * card's children by object name and send it real clicks and keys. The last test needs no window
 * and checks the credit list alone.
 */
#include "app/ui/dialogs/about_dialog.h"

#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>

#include "app/ui/dialogs/dialogs_testing.h"
#include "app/ui/dialogs/links.h"

namespace app {
namespace {

using testing::spinUntil;

// Stands in for the desktop's browser: it keeps the addresses in the order they were opened and
// reports success, so a test can compare them without leaving the process.
struct RecordingLauncher : UrlLauncher {
  std::vector<std::string> opened;
  bool openUrl(const std::string& address) override {
    opened.push_back(address);
    return true;
  }
};

class AboutDialog : public testing::DialogsTest {
 protected:
  void SetUp() override { openWindow(); }
  // Gives the top dialog only if it carries this object name, and null when nothing is open or
  // another card lies above it. That lets one call serve both as a wait condition and as a check
  // of what is on top.
  QWidget* card(const char* name) {
    QWidget* shown = top();
    return shown && shown->objectName() == QLatin1String(name) ? shown : nullptr;
  }
};

TEST_F(AboutDialog, TheVersionIsTheSameFixedTextInTheDialogAndOnTheLicencePage) {
  host.deliver("carvanta/menu", "about", Json());
  ASSERT_TRUE(spinUntil([&] { return card("aboutDialog") != nullptr; }));
  auto* version = top()->findChild<QLabel*>(QStringLiteral("aboutVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_TRUE(version->text().contains(QStringLiteral("1.0.9"))) << version->text().toStdString();
  EXPECT_EQ(top()->findChild<QLabel*>(QStringLiteral("aboutProduct"))->text(), QStringLiteral("Carvanta Studio"));
  EXPECT_EQ(top()->width(), 520);

  QTest::mouseClick(buttonOf("ui.about.licenses"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return card("licensePage") != nullptr; }));
  // Depth 2 means the licence page is stacked on the about dialog, which stays open beneath it.
  EXPECT_EQ(dialogs()->depth(), 2);
  EXPECT_EQ(top()->findChild<QLabel*>(QStringLiteral("licenseVersion"))->text(), QStringLiteral("1.0.9"));
  // Each library with the text of its Debian copyright file.
  auto* list = top()->findChild<QListWidget*>(QStringLiteral("licenseList"));
  auto* text = top()->findChild<QPlainTextEdit*>(QStringLiteral("licenseText"));
  ASSERT_TRUE(list && text);
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
  for (const char* name : {"Qt 6", "GLPK (GNU MathProg)", "CBC", "CLP", "libzip"})
    EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
  const int glpk = static_cast<int>(names.indexOf(QStringLiteral("GLPK (GNU MathProg)")));
  list->setCurrentRow(glpk);
  QFile copyright(QStringLiteral("/usr/share/doc/libglpk40/copyright"));
  ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
  EXPECT_EQ(text->toPlainText(), QString::fromUtf8(copyright.readAll()));
  EXPECT_TRUE(text->isReadOnly());
  // Escape closes the page, then the dialog.
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
  // One Escape may take away one layer only: the licence page goes and the about dialog is on top
  // again.
  EXPECT_TRUE(card("aboutDialog") != nullptr);
  QTest::mouseClick(buttonOf("ui.close"), Qt::LeftButton);
  EXPECT_EQ(dialogs()->depth(), 0);
}

TEST_F(AboutDialog, CreditTextsAreSelectableNameWhatThisBuildShipsAndLinksOpenTheFolders) {
  auto launcher = std::make_shared<RecordingLauncher>();
  // The public tile server, whatever the environment sets (the test command turns tiles off).
  const std::optional<QString> publicTiles = QStringLiteral("https://tile.openstreetmap.org/");
  // The task is held in a variable so that its end can be checked below. The card is expected
  // directly after this call, without spinning the event loop.
  Task<void> shown = showAbout(context(), state(), {.launcher = launcher, .tileBase = publicTiles});
  ASSERT_NE(card("aboutDialog"), nullptr);
  const auto texts = top()->findChildren<QLabel*>(QStringLiteral("creditText"));
  const auto labels = top()->findChildren<QLabel*>(QStringLiteral("creditLabel"));
  ASSERT_EQ(texts.size(), 9);  // two authors, seven credits
  ASSERT_EQ(labels.size(), texts.size());
  for (QLabel* l : texts) EXPECT_TRUE(l->textInteractionFlags() & Qt::TextSelectableByMouse);
  for (QLabel* l : labels) EXPECT_FALSE(l->textInteractionFlags() & Qt::TextSelectableByMouse);
  QString all;
  for (QLabel* l : texts) all += l->text() + QLatin1Char('\n');
  for (const char* shipped : {"GLPK", "CBC", "CLP", "Qt 6", "ODbL", "GeoNames", "Photon", "Nominatim",
                              "openrouteservice", "tile.openstreetmap.org"})
    EXPECT_TRUE(all.contains(QLatin1String(shipped))) << shipped;
  for (const char* replaced : {"HiGHS", "OR-Tools"}) EXPECT_FALSE(all.contains(QLatin1String(replaced))) << replaced;
  EXPECT_FALSE(all.contains(QStringLiteral("\u00A9 \u00A9")));

  const auto links = top()->findChildren<TextLink*>(QStringLiteral("sourceLink"));
  ASSERT_EQ(links.size(), 4);
  QTest::mouseClick(links[1], Qt::LeftButton);
  ASSERT_EQ(launcher->opened.size(), 1u);
  EXPECT_EQ(launcher->opened[0], "https://" + links[1]->shownText().toStdString());
  EXPECT_FALSE(links[1]->shownText().startsWith(QStringLiteral("http")));
  // A tap outside closes it.
  QTest::mouseClick(dialogs(), Qt::LeftButton, {}, QPoint(3, 3));
  // The click at (3, 3) misses the centred 520 px card. The task ends through the event loop,
  // hence the wait.
  EXPECT_TRUE(spinUntil([&] { return shown.isDone(); }));
}

TEST(AboutCredits, TheTileCreditNamesTheConfiguredServer) {
  const Strings en = Strings::load(resourceAssets(), "en");
  // Returns the text of the tile credit, or an empty string when the list has none, so a missing
  // credit fails the comparisons below.
  auto tiles = [&](std::optional<QString> base) {
    for (const Credit& c : aboutCredits(en, base))
      if (c.labelKey == "ui.about.tiles") return c.text;
    return std::string();
  };
  EXPECT_EQ(tiles(QStringLiteral("https://tile.openstreetmap.org/")),
            "OpenStreetMap Foundation \u2013 tile.openstreetmap.org");
  EXPECT_EQ(tiles(QStringLiteral("https://tiles.example.org/osm/")),
            en.call("ui.about.tileServer") + " \u2013 tiles.example.org");
  EXPECT_EQ(tiles(std::nullopt), "\u2013");
}

}  // namespace
}  // namespace app
