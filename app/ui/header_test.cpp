/*
 * Drives the real toolbar inside a running window with simulated clicks and key presses, then
 * checks both what the controls show and what reached the app state. The fixture's helpers open a
 * menu, wait until it is on screen and click an entry by its object name, so the tests do not
 * depend on translated captions. Menus fill when they open, so a test changes the state first,
 * opens the menu next and looks up its rows last. The first test needs no window: it calls the two
 * folder text functions directly.
 */
#include "app/ui/header.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QWidgetAction>
#include <cstdlib>

#include "app/modules/modules.h"
#include "app/ui/shell_testing.h"

namespace app {
namespace {

TEST(HeaderFolder, FolderOfARecentPathWithTheHomeShortened) {
  struct Case {
    // A null home or profile means that the variable is unset for that case, which differs from
    // set but empty.
    const char *home, *profile, *path, *folder;
  } cases[] = {
      {nullptr, "C:\\Users\\user1", "C:\\Users\\user1\\Projects\\tour.crva", "~\\Projects"},
      {"/home/ann", "C:\\Users\\user1", "/home/ann/plans/a.crva", "~/plans"},
      {"", "/home/bob", "/home/bob/a.crva", "/home/bob"},  // an empty HOME is taken and shortens nothing
      {"/home/ann", nullptr, "/home/anne/a.crva", "~e"},
      {"/home/ann", nullptr, "/HOME/ann/a.crva", "/HOME/ann"},  // case-sensitive
      {nullptr, nullptr, "a.crva", "a.crva"},                   // no separator: the whole path
      {nullptr, nullptr, "/a.crva", "/a.crva"},                 // only one at the very start
      {nullptr, nullptr, "/srv/a.crva", "/srv"},
  };
  const char* oldHome = std::getenv("HOME");
  // Copied because setenv and unsetenv may invalidate the pointer that getenv returned. The
  // pointer itself is used later only to tell whether HOME was set.
  const std::string savedHome = oldHome ? oldHome : "";
  for (const Case& c : cases) {
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    c.profile ? setenv("USERPROFILE", c.profile, 1) : unsetenv("USERPROFILE");
    EXPECT_EQ(folderText(c.path), c.folder) << c.path;
  }
  oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
  unsetenv("USERPROFILE");

  // 40 characters is the longest folder shown whole. The one of 41 loses its first two, "g" and
  // one "f", and gets the ellipsis plus 39 "f", so it is 40 characters long again.
  const std::string forty(40, 'f'), fortyOne = "g" + forty;
  EXPECT_EQ(shortFolderText(forty), forty);
  EXPECT_EQ(shortFolderText(fortyOne), "\u2026" + forty.substr(1));
  // This text has 40 characters but 41 bytes in UTF-8, so counting bytes would shorten it.
  EXPECT_EQ(shortFolderText("\u00E4" + std::string(39, 'f')),
            "\u00E4" + std::string(39, 'f'));  // characters, not bytes
}

class HeaderTest : public testing::ShellTest {
 public:
  // Valid only after start(), which each test calls first.
  Header& header() { return *screen().header(); }
  // Opens a menu by clicking its button and waits until it shows.
  static QMenu* open(QWidget* button, QMenu* menu) {
    QTest::mouseClick(button, Qt::LeftButton);
    // The menu may appear only once events are processed, hence the wait of up to two seconds. A
    // timeout marks the test as failed but still returns the menu, so the test goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    return menu;
  }
  static QMenu* openSubmenu(QMenu* menu, const QString& name) {
    // Looks by object name among the menu's children, so the parent has to be open and filled. The
    // result is null when there is no such submenu.
    QMenu* sub = menu->findChild<QMenu*>(name);
    if (!sub) return nullptr;
    // A submenu has no button of its own. The click goes to the parent menu, at the centre of the
    // area where the submenu's entry is drawn, as a user would do it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(sub->menuAction()).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sub->isVisible(); }, 2000));
    return sub;
  }
  // The function returns void because ASSERT_NE needs that. A missing entry leaves only this
  // helper, and the calling test continues.
  static void click(QMenu* menu, const QString& actionName) {
    QAction* action = menu->findChild<QAction*>(actionName);
    ASSERT_NE(action, nullptr) << actionName.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    settle();
  }
  // The entry of a problem in the open problem menu.
  QWidget* problemRow(const std::string& name) {
    // Finds the row by its "problem" property rather than by its label. Rows that are not visible
    // are skipped, so the result is null while the menu is closed.
    for (QWidget* row : header().chooser()->menu()->findChildren<QWidget*>(QStringLiteral("menuRow")))
      if (row->property("problem").toString().toStdString() == name && row->isVisible()) return row;
    return nullptr;
  }
  // Keeps the scenario's order, which the duplicate test relies on when it takes entry 1 as the
  // copy.
  std::vector<std::string> problemNames() {
    std::vector<std::string> out;
    for (const Problem& p : state().scenario().problems()) out.push_back(p.name());
    return out;
  }
  // Looks the key up in the language that is current at the time of the call.
  std::string text(const char* key) { return state().strings().call(key); }
};

TEST_F(HeaderTest, FileToolsAndLogoFollowTheWidth) {
  start({1100, 700});
  openExample();
  struct Case {
    int width;
    bool labels, fileName;
  } cases[] = {{1100, true, true}, {1099, false, true}, {700, false, true}, {699, false, false}};
  // The widths come in pairs around the two limits: 1100 and 1099 for the labels of the file
  // tools, 700 and 699 for the file name. A comparison that is off by one fails in one of each
  // pair.
  for (const Case& c : cases) {
    window().resize(c.width, 700);
    settle();
    // Fatal, because a header that could not shrink to the requested width would make the checks
    // below test another layout.
    ASSERT_EQ(header().width(), c.width);
    for (QToolButton* tool : header().fileTools()) {
      EXPECT_EQ(tool->toolButtonStyle(), c.labels ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly) << c.width;
      EXPECT_EQ(tool->iconSize().width(), c.labels ? 18 : 20);
      EXPECT_EQ(tool->toolTip().isEmpty(), c.labels) << c.width;  // compact: the label is the tooltip
      EXPECT_TRUE(tool->isVisible());
    }
    // The text stays set in the compact form too; only the button style hides it.
    EXPECT_EQ(header().fileTools()[1]->text(), QStringLiteral("Open"));
    EXPECT_EQ(header().logo()->nameLabel()->isVisible(), c.fileName) << c.width;
    EXPECT_EQ(header().logo()->stateLabel()->isVisible(), c.fileName) << c.width;
    // The controls wrap inside the header rather than leave it.
    for (QWidget* child : header().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (child->isVisible()) {
        EXPECT_LE(child->geometry().right(), c.width) << c.width;
        EXPECT_LE(child->geometry().bottom(), header().height()) << c.width;
      }
  }
  EXPECT_EQ(header().logo()->nameLabel()->text(), QStringLiteral("brandenburg.crva"));
  EXPECT_EQ(header().logo()->stateLabel()->text(), QString::fromStdString(text("ui.saved.state")));
  // One added node is enough to turn the saved state into the modified one.
  state().edit([](Scenario& s) { s.addNode({52.5, 13.4}, {"customer"}); });
  settle();
  EXPECT_EQ(header().logo()->stateLabel()->text(), QString::fromStdString(text("ui.modified")));
}

TEST_F(HeaderTest, ProblemNamesAreShownAsTheyAre) {
  start();
  state().newProblem("tsp");
  state().edit([](Scenario& s) { s.problems().front().setName("<b>A</b> & B"); });
  // The current problem is held by name, so after the rename it is chosen by its new name.
  state().chooseProblem("<b>A</b> & B");
  settle();
  QLabel* name = header().chooser()->nameLabel();
  // With QLabel's default format, a text that looks like HTML is rendered as rich text, and the
  // tags would vanish from the name.
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
  EXPECT_EQ(name->text(), QStringLiteral("<b>A</b> & B"));
  open(header().chooser(), header().chooser()->menu());
  QWidget* row = problemRow("<b>A</b> & B");
  ASSERT_NE(row, nullptr);
  auto* label = row->findChild<QLabel*>(QStringLiteral("problemName"));
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(), QStringLiteral("<b>A</b> & B"));
  // The radio mark belongs to the current problem's row.
  EXPECT_TRUE(row->findChild<QWidget*>(QStringLiteral("radioOn")));
}

TEST_F(HeaderTest, WithoutAProblemTheChooserSaysSoAndSolvingIsOff) {
  start();
  EXPECT_EQ(header().chooser()->nameLabel()->text(), QString::fromStdString(text("ui.noProblem")));
  EXPECT_FALSE(header().chooser()->badge()->isVisible());
  EXPECT_FALSE(header().solveButton()->isEnabled());
  // A new problem becomes current at once, so the badge and the solve button follow without a
  // further choice.
  state().newProblem("tsp");
  settle();
  EXPECT_TRUE(header().chooser()->badge()->isVisible());
  EXPECT_EQ(header().chooser()->badge()->text(), QString::fromStdString(text("module.tsp.short")));
  EXPECT_TRUE(header().solveButton()->isEnabled());
}

TEST_F(HeaderTest, TheProblemMenuAddsDuplicatesAndDeletesProblems) {
  start();
  QMenu* menu = open(header().chooser(), header().chooser()->menu());
  QMenu* routing = openSubmenu(menu, QStringLiteral("group.routing"));
  ASSERT_NE(routing, nullptr);
  EXPECT_EQ(routing->title().toStdString(), text("group.routing"));
  click(routing, QStringLiteral("tsp"));
  // Choosing an entry in the submenu closes the parent menu as well.
  EXPECT_FALSE(menu->isVisible());
  const std::string first = text("module.tsp");
  ASSERT_EQ(problemNames(), std::vector<std::string>{first});
  EXPECT_EQ(state().problemName, first);

  open(header().chooser(), menu);
  ASSERT_NE(problemRow(first), nullptr);
  // The only problem cannot be deleted, so its button is off until there is a second one.
  EXPECT_FALSE(problemRow(first)->findChild<QToolButton*>(QStringLiteral("deleteProblem"))->isEnabled());
  QTest::mouseClick(problemRow(first)->findChild<QToolButton*>(QStringLiteral("duplicateProblem")), Qt::LeftButton);
  settle();
  EXPECT_FALSE(menu->isVisible());
  ASSERT_EQ(problemNames().size(), 2u);
  // The duplicate stands after its source and becomes the current problem.
  const std::string copy = problemNames()[1];
  EXPECT_EQ(state().problemName, copy);

  open(header().chooser(), menu);
  // Deleting asks first: the click opens a card with two buttons, and the problem stays until the
  // answer.
  QTest::mouseClick(problemRow(copy)->findChild<QToolButton*>(QStringLiteral("deleteProblem")), Qt::LeftButton);
  settle();
  QWidget* question = choiceCard(&window());
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("choiceTitle"))->text().toStdString(),
            text("ui.problem.deleteTitle"));
  const auto buttons = question->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 2);
  QTest::keyClick(keyTarget(), Qt::Key_Escape);  // closed without a button: nothing happens
  settle();
  EXPECT_EQ(problemNames().size(), 2u);

  open(header().chooser(), menu);
  // The same route again, this time answered with the second button, which confirms the deletion.
  QTest::mouseClick(problemRow(copy)->findChild<QToolButton*>(QStringLiteral("deleteProblem")), Qt::LeftButton);
  settle();
  QTest::mouseClick(choiceCard(&window())->findChildren<QPushButton*>()[1], Qt::LeftButton);
  settle();
  EXPECT_EQ(problemNames(), std::vector<std::string>{first});
  EXPECT_EQ(state().problemName, first);  // the last one went: the one before it is current

  // Choosing an entry makes it current.
  state().newProblem("tpp");
  // The new problem is now current, so the click on the first one below has to change something.
  settle();
  open(header().chooser(), menu);
  QTest::mouseClick(problemRow(first), Qt::LeftButton);
  settle();
  EXPECT_EQ(state().problemName, first);
}

TEST_F(HeaderTest, KindsWithoutAModuleAreOfferedDisabledWithATooltip) {
  start();
  QMenu* menu = open(header().chooser(), header().chooser()->menu());
  const char* groups[] = {"group.transport", "group.location", "group.routing", "group.network"};
  int kinds = 0;
  for (const char* group : groups) {
    // The submenus are there as soon as the problem menu is open, so their entries can be read
    // without opening each of them.
    QMenu* sub = menu->findChild<QMenu*>(QLatin1String(group));
    ASSERT_NE(sub, nullptr) << group;
    for (QAction* action : sub->actions()) {
      ++kinds;
      // An entry's object name is the problem type. An entry may be clicked exactly when a module
      // is found for that type.
      const bool known = moduleFor(action->objectName().toStdString()) != nullptr;
      EXPECT_EQ(action->isEnabled(), known);
      // A tooltip that contains "module." would be showing a text key instead of its translation.
      EXPECT_EQ(action->toolTip().contains(QStringLiteral("module.")), false);
    }
  }
  // The total over the four groups. It has to change when a kind is added or removed.
  EXPECT_EQ(kinds, 18);
  menu->close();
}

TEST_F(HeaderTest, TheFileMenuListsRecentFilesAndOffersTheExportOnlyForResults) {
  const std::string missing = (folder.path() / "gone" / "tour.crva").string();
  // Set before start() so that the app comes up with the entry already in its list.
  preference("recentFiles", QStringList{QString::fromStdString(missing)});
  start();
  QMenu* menu = open(header().moreButton(), header().fileMenu());
  EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("exportSolution"))->isEnabled());
  QMenu* recent = openSubmenu(menu, QStringLiteral("recentMenu"));
  ASSERT_NE(recent, nullptr);
  QWidget* row = recent->findChild<QWidget*>(QStringLiteral("menuRow"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("recentFile"))->text(), QStringLiteral("tour.crva"));
  EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("recentFolder"))->text().toStdString(),
            shortFolderText(folderText(missing)));
  EXPECT_NE(recent->findChild<QAction*>(QStringLiteral("clearRecent")), nullptr);
  QTest::mouseClick(header().moreButton(), Qt::LeftButton);  // the button closes its open menu
  EXPECT_FALSE(menu->isVisible());
  menu = open(header().moreButton(), header().fileMenu());
  recent = openSubmenu(menu, QStringLiteral("recentMenu"));
  // Looked up again because reopening fills the menu anew, and the earlier row may be gone.
  row = recent->findChild<QWidget*>(QStringLiteral("menuRow"));
  QTest::mouseClick(row, Qt::LeftButton);  // the file is gone: it leaves the list
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().recentFiles().empty(); }, 3000));
  EXPECT_FALSE(menu->isVisible());
  settle();
  EXPECT_EQ(dialogHost()->depth(), 1);  // opened once: one error
  // Closes the error card, which would otherwise stay in front of the header for the clicks that
  // follow.
  if (QWidget* card = dialogHost()->top()) QTest::mouseClick(card->findChild<QPushButton*>(), Qt::LeftButton);

  menu = open(header().moreButton(), header().fileMenu());
  recent = openSubmenu(menu, QStringLiteral("recentMenu"));
  EXPECT_TRUE(recent->actions().isEmpty());  // no entries and no "clear"
  menu->close();

  // "Clear list" empties the preference.
  state().openScenario(Scenario::empty(), "a.crva", (folder.path() / "a.crva").string());
  ASSERT_EQ(state().recentFiles().size(), 1u);
  menu = open(header().moreButton(), header().fileMenu());
  click(openSubmenu(menu, QStringLiteral("recentMenu")), QStringLiteral("clearRecent"));
  EXPECT_TRUE(state().recentFiles().empty());

  openExample();
  state().problemName = state().scenario().problems().front().name();
  JsonObject solution;
  solution.set("status", "solution");
  // Solutions are stored under the problem's name, so the current problem is set first.
  SolutionState& stored = state().solutions[*state().problemName];
  stored.solution = solution;
  // The edit count and the structure are taken from the current state, so the stored solution
  // matches the document as it is now.
  stored.editCount = state().editCount;
  std::tie(stored.edges, stored.nodes) = state().structure();
  menu = open(header().moreButton(), header().fileMenu());
  EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("exportSolution"))->isEnabled());  // no results
  menu->close();
  // An empty object is enough: the export depends on "results" being present, not on its content.
  // The menu is opened again because it reads the state when it opens.
  stored.solution.set("results", JsonObject());
  menu = open(header().moreButton(), header().fileMenu());
  EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("exportSolution"))->isEnabled());
  // The shortcut is part of the entry's text, at its end.
  EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("newWindow"))->text().endsWith(QStringLiteral("Ctrl+Shift+N")));
  click(menu, QStringLiteral("newWindow"));
  // The launcher of the fixture counts its starts, so one click must give exactly one.
  EXPECT_EQ(launcher->starts, 1);
}

TEST_F(HeaderTest, TheLanguageMenuSwitchesEveryText) {
  start();
  EXPECT_EQ(header().languageButton()->text(), QStringLiteral("EN"));
  QMenu* menu = open(header().languageButton(), header().languageMenu());
  QStringList names;
  for (QAction* action : menu->actions()) names << action->text();
  // Each language is listed under its own name, so the entries read the same whichever language is
  // active.
  EXPECT_EQ(names, (QStringList{QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("Español"),
                                QStringLiteral("Français")}));
  EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("en"))->isChecked());
  click(menu, QStringLiteral("de"));
  EXPECT_EQ(state().strings().language(), "de");
  EXPECT_EQ(header().languageButton()->text(), QStringLiteral("DE"));
  // The expected texts are read after the switch, so they are the German ones.
  EXPECT_EQ(header().solveButton()->text().toStdString(), state().strings().call("ui.solve"));
  EXPECT_EQ(header().fileTools()[0]->text().toStdString(), state().strings().call("ui.new"));
  // The choice is also written to the preferences, not only applied to the running window.
  EXPECT_EQ(stored("language")->toString(), QStringLiteral("de"));
}

}  // namespace
}  // namespace app
