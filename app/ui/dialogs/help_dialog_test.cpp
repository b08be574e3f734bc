/*
 * Drives the help dialog through the real application window: a menu message, a key or a header
 * button opens it, and the tests read the panes found under the topmost dialog. Expected topics
 * and hits come from a copy of the book that the tests load themselves. The parser test needs no
 * window, and the body test calls showHelp directly with a book built in memory. Opening and
 * resizing take effect through the event loop, so those steps wait with spinUntil before anything
 * is read.
 */
#include "app/ui/dialogs/help_dialog.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <cstdlib>

#include "app/ui/dialogs/dialogs_testing.h"
#include "app/ui/header.h"
#include "app/ui/main_screen.h"

namespace app {
namespace {

using testing::spinUntil;

TEST(HelpBody, ParagraphsBulletsAndBoldRuns) {
  using Runs = std::vector<HelpRun>;
  // The braces of `expected` nest as paragraphs, then lines, then runs: the first case is two
  // paragraphs, the first of two lines and the second of one.
  struct Case {
    std::string body;
    std::vector<HelpParagraph> expected;
  } cases[] = {
      {"one\ntwo\n\nthree",
       {{{false, Runs{{"one", false}}}, {false, Runs{{"two", false}}}}, {{false, Runs{{"three", false}}}}}},
      // A bullet whose first word is bold.
      {"- **Map** shows nodes", {{{true, Runs{{"Map", true}, {" shows nodes", false}}}}}},
      // One "**": regular up to it, bold after it.
      {"plain ** bold to the end", {{{false, Runs{{"plain ", false}, {" bold to the end", true}}}}}},
      // Only "- " at the start makes a bullet; a dash inside stays text.
      {"-no bullet - here", {{{false, Runs{{"-no bullet - here", false}}}}}},
  };
  // Equality covers the bullet flag and the exact run boundaries. The "**" right after "- " must
  // therefore leave no empty regular run in front of the bold "Map".
  for (const Case& c : cases) EXPECT_EQ(parseHelpBody(c.body), c.expected) << c.body;
  // The text is escaped: markup of the book's text is shown as it stands.
  const QString html = helpLineHtml({false, {{"<b>x</b> & y", false}, {"z", true}}});
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; y"))) << html.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("font-weight: 600;\">z</span>"))) << html.toStdString();
}

class HelpDialog : public testing::DialogsTest {
 protected:
  void SetUp() override { openWindow(); }
  // Looked up afresh on each call, so it follows a dialog that was closed and opened again; null
  // while no dialog is open. The helpers below dereference it and need an open dialog.
  HelpPanes* panes() { return top() ? top()->findChild<HelpPanes*>() : nullptr; }
  QString shownTitle() { return panes()->findChild<QLabel*>(QStringLiteral("helpTopicTitle"))->text(); }
  std::vector<std::string> listed() {
    std::vector<std::string> ids;
    for (QWidget* e : panes()->entries()) ids.push_back(e->property("topicId").toString().toStdString());
    return ids;
  }
  // Returns all marked ids rather than one, so a test can tell no mark and several marks from the
  // single expected one.
  std::vector<std::string> marked() {
    std::vector<std::string> ids;
    for (QWidget* e : panes()->entries())
      if (e->property("shown").toBool()) ids.push_back(e->property("topicId").toString().toStdString());
    return ids;
  }
  // An absent argument is left out of the message instead of being sent as null. A failed wait
  // ends only this helper, not the calling test.
  void menuHelp(std::optional<std::string> topic, std::optional<std::string> query) {
    JsonObject args;
    if (topic) args.set("topic", *topic);
    if (query) args.set("query", *query);
    host.deliver("carvanta/menu", "help", Json(args));
    // The width counts too, because the panes arrange themselves by it.
    ASSERT_TRUE(spinUntil([&] { return panes() != nullptr && panes()->isVisible() && panes()->width() > 0; }));
    QApplication::processEvents();  // the list's layout
  }
  // Serves only to compute expectations; the dialog opened through the menu does not read from
  // this object.
  HelpLibrary library{resourceAssets()};
};

TEST_F(HelpDialog, AQueryOpensWithItsFirstResultAndANoMatchShowsTheFirstTopic) {
  auto book = library.load("en");
  menuHelp(std::nullopt, "xyz");
  EXPECT_EQ(panes()->search()->text(), QStringLiteral("xyz"));
  // Visibility is asked relative to the dialog, so the answer depends on what was hidden inside it
  // and not on the state of the window.
  EXPECT_TRUE(panes()->noneNote()->isVisibleTo(top()));
  EXPECT_EQ(panes()->noneNote()->text(), qt("ui.help.none"));
  EXPECT_TRUE(panes()->entries().empty());
  EXPECT_EQ(panes()->shownTopic(), book->topics().front().id);
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
  EXPECT_EQ(dialogs()->depth(), 0);

  const std::vector<HelpHit> hits = book->search("solve");
  // With a single hit, "the first result" would not be distinguished from "any result".
  ASSERT_GE(hits.size(), 2u);
  menuHelp(std::nullopt, "solve");
  EXPECT_FALSE(panes()->noneNote()->isVisibleTo(top()));
  EXPECT_EQ(panes()->shownTopic(), hits.front().topic->id);
  EXPECT_EQ(shownTitle().toStdString(), hits.front().topic->title);
  EXPECT_EQ(marked(), std::vector<std::string>{hits.front().topic->id});
  EXPECT_EQ(listed().size(), hits.size());
  EXPECT_EQ(QApplication::focusWidget(), panes()->search());
}

TEST_F(HelpDialog, TypingThatStillMatchesKeepsTheShownTopicAndEnterTakesTheFirst) {
  auto book = library.load("en");
  // A topic chosen by a tap on its entry, which is not the first result.
  menuHelp(std::nullopt, std::nullopt);
  ASSERT_GE(panes()->entries().size(), 3u);
  QWidget* third = panes()->entries()[2];
  // The id is copied before the click, so nothing later depends on this entry widget still
  // existing.
  const std::string chosen = third->property("topicId").toString().toStdString();
  QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(spinUntil([&] { return panes()->shownTopic() == chosen; }));
  EXPECT_EQ(marked(), std::vector<std::string>{chosen});
  // Type the first letters of the topic's title: it stays shown, even when it
  // is no longer the first result.
  const std::string title = book->topic(chosen)->title;
  // The first word of the title; without a space find() gives npos and substr() takes the whole
  // title. A title "Route list" would give "Route", and "Rou" is typed.
  const std::string word = title.substr(0, title.find(' '));
  QTest::keyClicks(panes()->search(), QString::fromStdString(word.substr(0, 3)));
  // keyClicks sends one letter at a time, so the topic has to survive the search for each prefix,
  // not just the last one.
  EXPECT_EQ(panes()->shownTopic(), chosen);
  // A text without results keeps it too; Enter then changes nothing.
  QTest::keyClicks(panes()->search(), QStringLiteral("qqqq"));
  EXPECT_EQ(panes()->shownTopic(), chosen);
  EXPECT_TRUE(panes()->noneNote()->isVisibleTo(top()));
  QTest::keyClick(panes()->search(), Qt::Key_Return);
  EXPECT_EQ(panes()->shownTopic(), chosen);
  // A search that no longer lists the topic shows its first result; Enter
  // chooses the first result.
  panes()->search()->setText(QStringLiteral("map"));
  const auto hits = book->search("map");
  ASSERT_FALSE(hits.empty());
  // setText replaced the whole text, so the query here is exactly "map", without the letters typed
  // before.
  QTest::keyClick(panes()->search(), Qt::Key_Return);
  EXPECT_EQ(panes()->shownTopic(), hits.front().topic->id);
  // The cross closes it.
  QTest::mouseClick(top()->findChild<QToolButton*>(QStringLiteral("helpClose")), Qt::LeftButton);
  EXPECT_EQ(dialogs()->depth(), 0);
}

// The search icon and the clear button stand inside the search field, centred
// on its height, not pushed down by the height of the window's tool buttons.
TEST_F(HelpDialog, TheSearchFieldsIconsSitInsideTheField) {
  menuHelp(std::nullopt, std::nullopt);
  QLineEdit* search = panes()->search();
  QTest::keyClicks(search, "route");
  ASSERT_TRUE(spinUntil([&] { return !search->findChildren<QToolButton*>().empty(); }));
  QApplication::processEvents();
  int shown = 0;
  for (QToolButton* icon : search->findChildren<QToolButton*>()) {
    // Buttons that are currently hidden take no part in the count or the position checks.
    if (!icon->isVisibleTo(search)) continue;
    ++shown;
    const QRect at = icon->geometry();
    EXPECT_TRUE(search->rect().contains(at)) << at.y() << "+" << at.height() << " in " << search->height();
    // One pixel is allowed for integer rounding: a 20 high icon at y 6 in a 33 high field has its
    // centre at 15, the field at 16.
    EXPECT_LE(std::abs(at.center().y() - search->rect().center().y()), 1) << at.y() << "+" << at.height();
  }
  EXPECT_EQ(shown, 2);  // the magnifier and the clear button
}

TEST_F(HelpDialog, AnUnknownTopicShowsTheFirstTopicWithNoEntryMarked) {
  auto book = library.load("en");
  menuHelp("no-such-topic", std::nullopt);
  EXPECT_EQ(panes()->shownTopic(), book->topics().front().id);
  // The unknown id matches no entry, and the fallback topic on the right is not marked in its
  // place.
  EXPECT_TRUE(marked().empty());
  EXPECT_EQ(listed().size(), book->topics().size());
  // A topic that exists is shown and marked.
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
  menuHelp(book->topics()[1].id, std::nullopt);
  EXPECT_EQ(panes()->shownTopic(), book->topics()[1].id);
  EXPECT_EQ(marked(), std::vector<std::string>{book->topics()[1].id});
}

TEST_F(HelpDialog, ListAboveTheBodyBelow600PixelsBesideItFrom600) {
  menuHelp(std::nullopt, std::nullopt);
  root->resize(900, 700);
  ASSERT_TRUE(spinUntil([&] { return panes()->width() > 0 && top()->width() == 900 - 48; }));
  // Everything between the window's edge and the panes. It is measured while the dialog is below
  // its 920 limit (852 here), so it stays constant and a window of inner + outside gives panes of
  // exactly `inner`.
  const int outside = root->width() - panes()->width();
  // The last width of the stacked arrangement and the first of the side by side one.
  for (int inner : {599, 600}) {
    root->resize(inner + outside, 700);
    ASSERT_TRUE(spinUntil([&] { return panes()->width() == inner; })) << panes()->width();
    const QRect list = panes()->listPart()->geometry(), body = panes()->bodyPart()->geometry();
    if (inner == 599) {
      EXPECT_FALSE(panes()->sideBySide());
      EXPECT_EQ(list.height(), 220);
      EXPECT_GT(body.top(), list.bottom());
      EXPECT_EQ(body.width(), inner);
    } else {
      EXPECT_TRUE(panes()->sideBySide());
      EXPECT_EQ(list.width(), 300);
      EXPECT_GT(body.left(), list.right());
      EXPECT_EQ(body.top(), list.top());
    }
  }
  // At most 920 x 640, 24 px from the window's edges.
  root->resize(1400, 900);
  // 1400 - 48 and 900 - 48 both exceed the limits, so 920 x 640 applies; at 700 x 500 the margins
  // decide, giving 652 x 452.
  ASSERT_TRUE(spinUntil([&] { return top()->width() == 920; }));
  EXPECT_EQ(top()->height(), 640);
  root->resize(700, 500);
  ASSERT_TRUE(spinUntil([&] { return top()->width() == 700 - 48; }));
  EXPECT_EQ(top()->height(), 500 - 48);
}

TEST_F(HelpDialog, TheBodyShowsBulletsBoldRunsAndEscapedTextSelectable) {
  // Answers for the English path alone, which is also the fallback for other languages. In the raw
  // string "\n" is a JSON escape, so the bullet follows the intro within one paragraph.
  HelpLibrary own([](std::string_view path) -> std::optional<std::string> {
    if (path != "assets/help/en.json") return std::nullopt;
    return R"([{"id": "a", "title": "Alpha", "body": "Intro <i>x</i>\n- **Map** shows nodes\n\nplain ** bold"}])";
  });
  // The task is kept to observe its end, and `own` is passed by reference and has to outlive it.
  // The panes are expected at once, without a wait.
  Task<void> shown = showHelp(context(), state(), own);
  ASSERT_NE(panes(), nullptr);
  std::vector<QLabel*> lines = panes()->bodyLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0]->text().contains(QStringLiteral("Intro &lt;i&gt;x&lt;/i&gt;")));
  EXPECT_TRUE(lines[1]->text().contains(QStringLiteral("font-weight: 600;\">Map</span> shows nodes")));
  EXPECT_TRUE(lines[2]->text().contains(QStringLiteral("plain <span style=\"font-weight: 600;\"> bold</span>")));
  EXPECT_TRUE(lines[0]->textInteractionFlags() & Qt::TextSelectableByMouse);
  // The bullet sign is a label of its own, which is why bodyLines() gives three labels and not
  // four.
  auto* bullet = panes()->findChild<QLabel*>(QStringLiteral("helpBullet"));
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(bullet->text(), QStringLiteral("\u2022"));
  EXPECT_EQ(bullet->width(), 16);
  EXPECT_LT(bullet->geometry().right(), lines[1]->geometry().left());
  // A tap outside closes the dialog and ends the call.
  QTest::mouseClick(dialogs(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(spinUntil([&] { return shown.isDone(); }));
  // Closing the dialog is the normal end of the call, not a failure.
  EXPECT_FALSE(shown.failed());

  // Without any readable book nothing is shown and the call fails.
  HelpLibrary none([](std::string_view) -> std::optional<std::string> { return std::nullopt; });
  Task<void> failed = showHelp(context(), state(), none);
  EXPECT_TRUE(spinUntil([&] { return failed.isDone(); }));
  EXPECT_TRUE(failed.failed());
  EXPECT_EQ(dialogs()->depth(), 0);
}

class HelpKeys : public testing::DialogsTest {
 protected:
  void SetUp() override { openWindow(); }
  // Goes by the topmost dialog's name, so another dialog lying over the help counts as not shown.
  bool helpShown() { return top() && top()->objectName() == QLatin1String("helpDialog"); }
};

TEST_F(HelpKeys, F1AndCtrlQuestionMarkOpenTheDialogCtrlF1DoesNotAndArrowsLeaveTheListsAlone) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool opens;
  } cases[] = {
      {Qt::Key_F1, Qt::NoModifier, true},
      {Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier, true},  // "?" typed with Shift
      {Qt::Key_F1, Qt::ControlModifier, false},
  };
  for (const Case& c : cases) {
    QTest::keyClick(keyTarget(), c.key, c.mods);
    // A key that should open the dialog gets up to 5 s and returns as soon as it does; one that
    // should not is watched for the full 200 ms.
    EXPECT_EQ(spinUntil([&] { return helpShown(); }, std::chrono::milliseconds(c.opens ? 5000 : 200)), c.opens)
        << c.key << " " << c.mods;
    // Closes the dialog even when it opened against expectation, so that the next case starts
    // without one.
    if (helpShown()) QTest::keyClick(keyTarget(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return dialogs()->depth() == 0; }));
  }

  // A node list with the first node chosen; the arrows stay inside the dialog.
  Scenario scenario = Scenario::empty();
  for (int i = 0; i < 3; ++i) scenario.addNode({50.0 + i, 10.0}, {"customer"});
  state().openScenario(scenario);
  state().setTab(DataTab::nodes);
  state().selectNode(state().scenario().nodes().front().id());
  const auto chosen = state().selectedNode;
  QTest::keyClick(keyTarget(), Qt::Key_F1);
  ASSERT_TRUE(spinUntil([&] { return helpShown(); }));
  // Down, Up, Down adds up to one step down. Arrows reaching the node list would end on the second
  // node, while an equal number of each could cancel out unnoticed.
  for (Qt::Key arrow : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}) QTest::keyClick(keyTarget(), arrow);
  EXPECT_EQ(state().selectedNode, chosen);
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
  // Without the dialog the arrow moves the selection.
  ASSERT_TRUE(spinUntil([&] { return dialogs()->depth() == 0; }));
  root->activateWindow();
  root->setFocus();
  QTest::keyClick(root.get(), Qt::Key_Down);
  // Shows that the arrow does move the selection from this state, which gives the unchanged
  // selection above its meaning.
  EXPECT_NE(state().selectedNode, chosen);
}

TEST_F(HelpKeys, TheHeadersSettingsHelpAndAboutControlsOpenTheirDialogs) {
  auto* screen = qobject_cast<MainScreen*>(root->home());
  ASSERT_NE(screen, nullptr);
  Header* header = screen->header();
  // Waits until the topmost dialog has the given object name; false when the time runs out.
  auto shows = [&](const char* name) {
    return spinUntil([&] { return top() && top()->objectName() == QLatin1String(name); });
  };
  ASSERT_TRUE(header->settingsButton()->isEnabled());
  QTest::mouseClick(header->settingsButton(), Qt::LeftButton);
  EXPECT_TRUE(shows("settingsCard"));
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
  // The previous dialog has to be gone before the next control is clicked.
  ASSERT_TRUE(spinUntil([&] { return dialogs()->depth() == 0; }));
  QTest::mouseClick(header->helpButton(), Qt::LeftButton);
  EXPECT_TRUE(shows("helpDialog"));
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return dialogs()->depth() == 0; }));
  QMenu* menu = header->fileMenu();
  menu->popup(QPoint(10, 10));
  QAction* about = menu->findChild<QAction*>(QStringLiteral("about"));
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(about->isEnabled());
  // The menu is closed before the action is triggered, because an open popup takes mouse and
  // keyboard input for itself.
  menu->hide();
  about->trigger();
  EXPECT_TRUE(shows("aboutDialog"));
}

}  // namespace
}  // namespace app
