/*
 * Drives the main screen in a window through key, mouse and close events and checks what the user
 * would see, what the state holds and what is stored. The fixture's dialogs and launcher record
 * their calls instead of involving the user. A test sets parts and preferences before start(),
 * because the screen takes its parts when it is built. After an input, settle() lets the pending
 * work run, since refreshes and coroutines finish in later turns of the event loop.
 */
#include "app/ui/main_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "app/ui/data_panel/data_panel.h"
#include "app/ui/data_panel/spec_field.h"
#include "app/ui/header.h"
#include "app/ui/inputs.h"
#include "app/ui/map_view/map_widget.h"
#include "app/ui/shell_testing.h"
#include "app/ui/status_bar.h"
#include "app/ui/widgets.h"

namespace app {
namespace {

using namespace std::chrono_literals;

// Adds an optional data pane with text fields to the shell fixture. The two pointers are null
// until a screen with that pane has been built.
class MainScreenTest : public testing::ShellTest {
 public:
  // A data pane with one text field, so that the keys meet a field of the window.
  void withField() {
    // The factory runs when the screen is built, so call withField() before start() and use the
    // fields after it.
    parts.dataPane = [this](AppState&, FileOps, QWidget* parent) -> QWidget* {
      auto* pane = new QWidget(parent);
      auto* column = new QVBoxLayout(pane);
      field = new QLineEdit(pane);
      notes = new QPlainTextEdit(pane);
      column->addWidget(field);
      column->addWidget(notes);
      return pane;
    };
  }
  QLineEdit* field = nullptr;
  QPlainTextEdit* notes = nullptr;  // a field of two lines
};

TEST_F(MainScreenTest, TheEntryShowsHeaderSplitViewAndStatusBarAndTakesTheFocus) {
  start();
  MainScreen& s = screen();
  EXPECT_TRUE(s.header()->isVisible());
  EXPECT_TRUE(s.statusBar()->isVisible());
  EXPECT_EQ(s.split()->first(), s.mapPane());
  EXPECT_EQ(s.split()->second(), s.dataPane());
  EXPECT_EQ(s.header()->geometry().top(), 0);
  // QRect::bottom() is the top plus the height minus one, so in a screen 700 pixels high the last
  // row is 699.
  EXPECT_EQ(s.statusBar()->geometry().bottom(), s.height() - 1);
  EXPECT_TRUE(s.hasFocus());
  EXPECT_EQ(s.split()->ratio(), 0.6);
}

TEST_F(MainScreenTest, HeaderAndStatusBarKeepTheirContentOffTheWindowsEdges) {
  start();
  MainScreen& s = screen();
  // Positions are taken relative to the screen, however deeply the widget is nested.
  const auto topLeft = [&s](const QWidget* w) { return w->mapTo(&s, QPoint(0, 0)); };
  const HeaderLogo* logo = s.header()->logo();
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(topLeft(logo).x(), 12);
  EXPECT_GE(topLeft(logo).y(), 6);
  int texts = 0;
  for (const QLabel* label : s.statusBar()->findChildren<QLabel*>()) {
    // A hidden label takes no part in the layout, so its position says nothing.
    if (!label->isVisible()) continue;
    ++texts;
    EXPECT_GE(topLeft(label).x(), 12) << label->text().toStdString();
    EXPECT_GE(topLeft(label).y(), s.statusBar()->y() + 6) << label->text().toStdString();
    // Keeps 6 pixels free below the text: in a screen 700 pixels high a label at 670 with height
    // 20 ends at 690, within the limit of 694.
    EXPECT_LE(topLeft(label).y() + label->height(), s.height() - 6) << label->text().toStdString();
  }
  EXPECT_GE(texts, 3);  // the status, the edge source and the node count
}

TEST_F(MainScreenTest, TheEntryOfTheProgramShowsTheMainScreenWithItsDialogs) {
  // Goes through the program's own entry and not start(), so the parts are those the program
  // itself puts together.
  auto studio = main({}, host, AppScreens::studio(),
                     {.preferencesFile = prefsFile(), .secrets = std::make_unique<MemorySecretStore>()});
  auto* home = qobject_cast<MainScreen*>(studio->home());
  ASSERT_NE(home, nullptr);
  EXPECT_NE(qobject_cast<map::MapWidget*>(home->mapPane()), nullptr);
  // The header gets a help action only if the parts hold a help dialog, so an enabled button shows
  // that one was supplied.
  EXPECT_TRUE(home->header()->helpButton()->isEnabled());
}

TEST_F(MainScreenTest, AnEdgeTheMapRefusesIsToldInANote) {
  start();
  openExample();
  auto* map = qobject_cast<map::MapWidget*>(screen().mapPane());
  ASSERT_NE(map, nullptr);
  // A second listener beside the screen's own keeps the key, so that the note can be compared with
  // the text of exactly that refusal.
  QString refused;
  QObject::connect(map, &map::MapWidget::note, map, [&](const QString& key) { refused = key; });
  // The click is aimed through the camera. Before the map has zoomed to the nodes, a computed
  // pixel would soon point elsewhere.
  ASSERT_TRUE(testing::spinUntil([&] { return map->camera().zoom > 3; }, 5s));  // fitted to the nodes
  // Problems are tried in turn until one yields a network; the rest are then skipped.
  for (const Problem& problem : state().scenario().problems())
    if (!state().network()) state().chooseProblem(problem.name());
  ASSERT_TRUE(state().network());  // drawing needs the problem's network
  // The start of an edge is certain to be a node of the network, which a node picked from the
  // scenario might not be.
  const std::string id = state().network()->edges().front().from();
  const QPoint node = map->camera().toScreen(state().scenario().node(id)->position()).toPoint();
  state().setDrawingEdge(true);
  QTest::mouseClick(map, Qt::LeftButton, {}, node);
  QTest::qWait(QApplication::doubleClickInterval() + 50);  // two taps, not a double click
  QTest::mouseClick(map, Qt::LeftButton, {}, node);        // the same node again
  ASSERT_FALSE(refused.isEmpty());
  // Checked before the text is read, as the call gives null when no note is showing.
  ASSERT_NE(currentNote(&window()), nullptr);
  EXPECT_EQ(currentNote(&window())->text().toStdString(), state().strings().call(refused.toStdString()));
}

TEST_F(MainScreenTest, MapAndDataPanelStandSideBySideFrom900Pixels) {
  start({900, 700});
  EXPECT_EQ(screen().split()->axis(), SplitView::Axis::horizontal);
  // One pixel less than the limit has to stack the panes.
  window().resize(899, 700);
  settle();
  EXPECT_EQ(screen().split()->axis(), SplitView::Axis::vertical);
  // The geometry is compared as well, so the layout must have followed the axis and not just the
  // property.
  EXPECT_LT(screen().mapPane()->geometry().bottom(), screen().dataPane()->geometry().top());
}

TEST_F(MainScreenTest, ANumberTypedInGermanIsStoredAndKeepsItsWriting) {
  // The real data panel replaces the fixture's pane here, because the test types into one of its
  // fields.
  parts.dataPane = [](AppState& s, FileOps, QWidget* parent) -> QWidget* {
    return new DataPanel(s, DataPanelCallbacks{}, parent);
  };
  // The language has to be set before start(), so that the field reads the comma as the decimal
  // sign from the beginning.
  preference("language", "de");
  start();
  openExample();
  state().chooseProblem("Cover within 80 km");
  state().setTab(DataTab::parameters);
  settle();
  auto* radius = screen().dataPane()->findChild<SpecField*>(QStringLiteral("field:radius"));
  ASSERT_NE(radius, nullptr);
  QLineEdit* input = radius->numberFields().at(0)->input();
  EXPECT_EQ(input->text(), QStringLiteral("80"));
  input->setFocus();
  // Selecting the old 80 makes the typed text replace it instead of joining it.
  input->selectAll();
  QTest::keyClicks(input, QStringLiteral("1,50"));
  settle();
  const Json* stored = state().parameters().find("radius");
  ASSERT_NE(stored, nullptr);
  // The stored number cannot tell 1,5 from 1,50. Finding 1,50 in the field afterwards therefore
  // shows that its text was not rebuilt from the value.
  EXPECT_EQ(stored->asNumber(), 1.5);
  // The refresh after the change finds the same field and leaves the writing.
  input = screen().dataPane()->findChild<SpecField*>(QStringLiteral("field:radius"))->numberFields().at(0)->input();
  EXPECT_EQ(input->text(), QStringLiteral("1,50"));
  // A field built anew would have lost the focus.
  EXPECT_TRUE(input->hasFocus());
}

TEST_F(MainScreenTest, ChangesOfOneTurnAreShownTogetherInTheNextTurn) {
  start();
  openExample();
  QLabel* nodes = screen().statusBar()->nodesLabel();
  const QString before = nodes->text();
  const std::size_t count = state().scenario().nodes().size();
  // The three edits run without returning to the event loop, so they belong to one turn.
  for (int i = 0; i < 3; ++i) state().edit([](Scenario& s) { s.addNode({52.5, 13.4}, {"customer"}); });
  EXPECT_EQ(nodes->text(), before);  // nothing is rebuilt while the changes come in
  // Waits for the first change of the label. Its text must then already count all three nodes,
  // which a refresh per edit would not give.
  ASSERT_TRUE(QTest::qWaitFor([&] { return nodes->text() != before; }, 1000));
  JsonObject shown;
  shown.set("n", static_cast<std::int64_t>(count + 3));
  EXPECT_EQ(nodes->text().toStdString(), state().strings().call("ui.nodes.count", shown));
}

TEST_F(MainScreenTest, ADragStoresTheRatioOnlyOnReleaseAndADoubleClickStoresTheDefault) {
  start();
  QWidget* band = screen().split()->band();
  // Mouse positions are local to the band, and the band moves during the drag. Converting from the
  // split view at each call keeps x meaning the same place.
  auto at = [&](int x) { return band->mapFrom(screen().split(), QPoint(x, 100)); };
  const int from = band->geometry().center().x();
  QTest::mousePress(band, Qt::LeftButton, {}, at(from));
  QTest::mouseMove(band, at(from - 200));
  settle();
  // Moving 200 pixels to the left narrows the first pane at once in the state, while nothing has
  // been stored yet.
  EXPECT_LT(state().splitRatio, 0.6);
  EXPECT_FALSE(stored("splitRatio"));
  QTest::mouseRelease(band, Qt::LeftButton, {}, at(from - 200));
  ASSERT_TRUE(stored("splitRatio"));
  // The stored value is read back through a conversion, so it is compared with a small tolerance.
  EXPECT_NEAR(stored("splitRatio")->toDouble(), state().splitRatio, 1e-9);
  EXPECT_EQ(screen().split()->ratio(), state().splitRatio);

  QTest::mouseMove(band, at(screen().split()->band()->geometry().center().x()));
  QTest::mouseMove(band, at(from - 900));  // no button held: nothing happens
  // The position is local to the band. The double click resets the ratio and stores it without a
  // drag to end.
  QTest::mouseDClick(screen().split()->band(), Qt::LeftButton, {}, QPoint(6, 100));
  settle();
  EXPECT_EQ(stored("splitRatio")->toDouble(), 0.6);
  EXPECT_EQ(screen().split()->ratio(), 0.6);
}

TEST_F(MainScreenTest, ShortcutsNameTheirModifiersExactly) {
  int helps = 0;
  // The help dialog is not part of the screen: its calls are counted.
  parts.showHelp = [&](QWidget*, AppState&, std::optional<std::string> topic, std::optional<std::string> query) {
    // The shortcut opens the help as a whole, without a topic or a search.
    EXPECT_FALSE(topic || query);
    ++helps;
  };
  withField();
  start();
  openExample();
  // The focus is put in a text field to show that the shortcuts win over typing.
  field->setFocus();
  // A row holds a key with its modifiers and the calls expected from it. Ctrl and Meta are
  // interchangeable, while an extra Shift or Alt on O or S makes it no shortcut. The question mark
  // accepts Shift, which many keyboards need to type it, but not Alt.
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    int opens, saves, helps;
  } cases[] = {
      {Qt::Key_O, Qt::ControlModifier, 1, 0, 0},
      {Qt::Key_O, Qt::MetaModifier, 1, 0, 0},
      {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, 0, 0, 0},
      {Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, 0, 0, 0},
      {Qt::Key_S, Qt::ControlModifier, 0, 1, 0},  // never saved: the save dialog asks
      {Qt::Key_F1, Qt::NoModifier, 0, 0, 1},
      {Qt::Key_F1, Qt::ControlModifier, 0, 0, 0},
      {Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier, 0, 0, 1},
      {Qt::Key_Question, Qt::MetaModifier, 0, 0, 1},
      {Qt::Key_Question, Qt::ControlModifier | Qt::AltModifier, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The counters start at zero for each row, so a call cannot be credited to a later key.
    dialogs->opens = dialogs->saves = helps = 0;
    QTest::keyClick(keyTarget(), static_cast<Qt::Key>(c.key), c.mods);
    settle();
    EXPECT_EQ(dialogs->opens, c.opens) << c.key << " " << c.mods;
    EXPECT_EQ(dialogs->saves, c.saves) << c.key << " " << c.mods;
    EXPECT_EQ(helps, c.helps) << c.key << " " << c.mods;
  }
}

// Ctrl+S writes a known path with one lower-case extension. Where that names
// another file than the open one (plan.CRVA, plan.crva.crva, plan.json), an
// existing file there is replaced only after the question, as in "Save as".
TEST_F(MainScreenTest, CtrlSOntoAnotherExistingFileThanTheOpenOneAsksFirst) {
  // For each case a folder is filled, the scenario opened and changed, and Ctrl+S pressed with the
  // answer already set. The question, the file's bytes and the state must then agree.
  start();
  const auto write = [](const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const struct {
    const char* opened;  // the open scenario's file
    bool other;          // plan.crva exists beside it, another scenario
    bool replace;        // the answer to the question
    bool asked, written;
  } cases[] = {
      {"plan.CRVA", true, false, true, false}, {"plan.CRVA", true, true, true, true},
      {"plan.crva.crva", true, false, true, false}, {"plan.CRVA", false, false, false, true},
      {"plan.crva", true, false, false, true},  // the open file itself
  };
  const std::string text = *resourceAssets()("assets/examples/brandenburg.crva");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    // The row's index names its folder, so the cases do not see each other's files. The
    // subtraction needs c to be a reference into the array; a copy would break it.
    const std::filesystem::path dir = folder.path() / std::to_string(&c - cases);
    std::filesystem::create_directory(dir);
    const std::filesystem::path opened = dir / c.opened, target = dir / "plan.crva";
    write(opened, text);
    // In the last row both paths are the same, and writing here would overwrite the open
    // scenario's own file.
    if (c.other && opened != target) write(target, "another scenario");
    state().openScenario(Scenario::parse(text), c.opened, opened.string());
    // The edit marks the state unsaved and makes its text differ from the file. Without it, the
    // last row could not tell a write from no write.
    state().edit([](Scenario& s) { s.addNode({52.5, 13.4}, {"customer"}); });
    settle();
    dialogs->replaceQuestions.clear();
    // The answer must be set before the key, since the question is answered during the save.
    dialogs->replace = c.replace;
    QTest::keyClick(keyTarget(), Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_EQ(dialogs->saves, 0);  // no save dialog for a known path
    // The question names the file that would be replaced, not the one that is open.
    EXPECT_EQ(dialogs->replaceQuestions, c.asked ? std::vector<std::string>{target.string()} : std::vector<std::string>{});
    EXPECT_EQ(read(target) == state().scenario().toText(), c.written);
    EXPECT_EQ(state().unsaved, !c.written);
    // After a write the target becomes the open file, so plan.CRVA turns into plan.crva. A refused
    // replacement leaves the path as it was.
    EXPECT_EQ(state().filePath, c.written ? target.string() : opened.string());
    if (c.other && !c.written) {
      // Refusing has to leave the neighbour's bytes untouched.
      EXPECT_TRUE(read(target) == "another scenario");
    }
  }
}

TEST_F(MainScreenTest, TheKeypadEnterSolvesNothingAndShortcutsRestWhileADialogIsUp) {
  start();
  openExample();
  // Qt gives the keypad's Enter a key code of its own, apart from Key_Return, which is the one
  // that solves.
  QTest::keyClick(keyTarget(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
  settle();
  // Neither a running solve nor the result of a finished one may appear.
  EXPECT_FALSE(state().solveStatus);
  EXPECT_FALSE(state().lastStatus);

  // The dialog is not awaited, so it is still up when the keys arrive.
  showError(&window(), state().strings(), "a dialog");
  QTest::keyClick(keyTarget(), Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(keyTarget(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  settle();
  EXPECT_EQ(dialogs->opens, 0);
  EXPECT_EQ(launcher->starts, 0);
}

TEST_F(MainScreenTest, ArrowKeysMoveTheListSelectionButNotInsideATextField) {
  withField();
  start();
  openExample();
  const std::vector<Node> nodes = state().filteredNodes();
  ASSERT_GE(nodes.size(), 2u);
  // Clears the selection so that the first arrow key starts from nothing.
  state().selectNode(std::nullopt);

  state().setTab(DataTab::parameters);
  // With the focus on the screen itself, no text field or divider can claim the arrows.
  screen().setFocus();
  QTest::keyClick(keyTarget(), Qt::Key_Down);
  EXPECT_FALSE(state().selectedNode);  // the parameters tab has no list

  state().setTab(DataTab::nodes);
  QTest::keyClick(keyTarget(), Qt::Key_Up);  // nothing selected: up takes the last
  EXPECT_EQ(state().selectedNode, nodes.back().id());
  QTest::keyClick(keyTarget(), Qt::Key_Down);  // clamped at the end
  EXPECT_EQ(state().selectedNode, nodes.back().id());
  QTest::keyClick(keyTarget(), Qt::Key_Up);
  // One step up from the last of n nodes is index n - 2. The checks below expect the selection to
  // stay there.
  EXPECT_EQ(state().selectedNode, nodes[nodes.size() - 2].id());
  EXPECT_EQ(state().tab, DataTab::nodes);

  // Two lines give the caret somewhere to go, so the test can see that the field received the key.
  notes->setPlainText(QStringLiteral("one\ntwo"));
  notes->setFocus();
  notes->moveCursor(QTextCursor::Start);
  QTest::keyClick(notes, Qt::Key_Down);  // the caret goes to the second line, the selection stays
  EXPECT_EQ(notes->textCursor().blockNumber(), 1);
  field->setFocus();
  // A one-line field has no line above, yet the key still must not reach the list.
  QTest::keyClick(field, Qt::Key_Up);
  EXPECT_EQ(state().selectedNode, nodes[nodes.size() - 2].id());

  // The focus goes back to the screen, so only the dialog can be what holds the key back.
  screen().setFocus();
  showError(&window(), state().strings(), "a dialog");
  QTest::keyClick(keyTarget(), Qt::Key_Down);
  EXPECT_EQ(state().selectedNode, nodes[nodes.size() - 2].id());
}

TEST_F(MainScreenTest, CtrlShiftNOpensOneWindowPerPressAndShowsAFailure) {
  start();
  // Both Ctrl and Meta with Shift count, so these two clicks open a window each.
  QTest::keyClick(keyTarget(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(keyTarget(), Qt::Key_N, Qt::MetaModifier | Qt::ShiftModifier);
  QTest::keyClick(keyTarget(), Qt::Key_N, Qt::ControlModifier);  // not this one
  // A held key: the repeats open nothing more.
  QTest::keyPress(keyTarget(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  for (int i = 0; i < 3; ++i) {
    // The last argument marks the event as an auto repeat, which QTest::keyPress does not do, so
    // the events are built by hand.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("N"), true);
    QApplication::sendEvent(keyTarget(), &repeat);
  }
  QTest::keyRelease(keyTarget(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  settle();
  // Two clicks and the first press of the held key make three. Ctrl+N and the three repeats add
  // nothing.
  EXPECT_EQ(launcher->starts, 3);
  EXPECT_EQ(dialogHost()->depth(), 0);

  launcher->fail = true;
  QTest::keyClick(keyTarget(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  // The failure surfaces in a coroutine, so the test waits until the host holds the error dialog.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogHost()->depth() == 1; }, 2000));
  auto* text = dialogHost()->top()->findChild<QLabel*>(QStringLiteral("errorText"));
  ASSERT_NE(text, nullptr);
  // The text is the message of the launcher's exception.
  EXPECT_EQ(text->text(), QStringLiteral("the program cannot be started"));
}

// Adds helpers for closing the window and for answering the question that may follow.
class ExitGuard : public MainScreenTest {
 public:
  // Asks the window to close; whether it stays, once the question (if any) is up.
  bool closeAndStay() {
    window().close();
    settle();
    return window().isVisible();
  }
  // Finds a button by its translated label. Gives null when no question is up or none of its
  // buttons has that label.
  QPushButton* quitButton(const char* key) {
    QWidget* card = choiceCard(&window());
    if (!card) return nullptr;
    for (auto* button : card->findChildren<QPushButton*>())
      if (button->text() == QString::fromStdString(state().strings().call(key))) return button;
    return nullptr;
  }
};

TEST_F(ExitGuard, WithoutUnsavedChangesTheWindowClosesAtOnce) {
  start();
  openExample();
  // With nothing unsaved the filter lets the close through, and no question may be left behind.
  EXPECT_FALSE(closeAndStay());
  EXPECT_EQ(choiceCard(&window()), nullptr);
}

TEST_F(ExitGuard, SaveThenACancelledSaveDialogOrEscapeKeepTheWindow) {
  start();
  // This scenario has no file yet, so saving it has to go through the save dialog.
  state().edit([](Scenario& s) { s.addNode({52.5, 13.4}, {"customer"}); });
  EXPECT_TRUE(closeAndStay());
  QWidget* card = choiceCard(&window());
  // The question must be up before its title and buttons are read.
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("choiceTitle"))->text().toStdString(),
            state().strings().call("ui.quit.title", [] {
              JsonObject a;
              a.set("file", "ui.untitled");
              return a;
            }()));
  // Cancel, discard, save in this order, the last one filled.
  const auto buttons = card->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 3);
  EXPECT_EQ(buttons[0]->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(buttons[2]->property("flat").toBool(), false);

  QTest::mouseClick(quitButton("ui.quit.save"), Qt::LeftButton);  // the save dialog is cancelled
  settle();
  EXPECT_EQ(dialogs->saves, 1);
  EXPECT_TRUE(window().isVisible());
  // The cancelled dialog wrote nothing, so the changes still count as unsaved and the exit is
  // dropped.
  EXPECT_TRUE(state().unsaved);

  // The question has to come up again, which shows that the first round has ended completely.
  EXPECT_TRUE(closeAndStay());
  // Escape gives no answer at all, which must keep the window just as Cancel does.
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(choiceCard(&window()), nullptr);
  EXPECT_TRUE(window().isVisible());

  EXPECT_TRUE(closeAndStay());
  QTest::mouseClick(quitButton("ui.cancel"), Qt::LeftButton);
  settle();
  EXPECT_TRUE(window().isVisible());
}

TEST_F(ExitGuard, SavingOrDiscardingClosesTheWindow) {
  start();
  openExample();
  state().edit([](Scenario& s) { s.addNode({52.5, 13.4}, {"customer"}); });
  // Set before the question is answered, because the save dialog returns this path as soon as it
  // is asked.
  dialogs->saveChoice = (folder.path() / "saved.crva").string();
  EXPECT_TRUE(closeAndStay());
  QTest::mouseClick(quitButton("ui.quit.save"), Qt::LeftButton);
  // The close follows only after the awaited save, so the test waits for the window to disappear.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 3000));
  EXPECT_FALSE(state().unsaved);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "saved.crva"));

  // Closing only hid the window, so the same screen can be shown again for the second answer.
  window().show();
  settle();
  // The save cleared the unsaved mark; a new edit is needed for the question to return.
  state().edit([](Scenario& s) { s.addNode({52.6, 13.4}, {"customer"}); });
  EXPECT_TRUE(closeAndStay());
  QTest::mouseClick(quitButton("ui.quit.discard"), Qt::LeftButton);
  settle();
  EXPECT_FALSE(window().isVisible());
  // Discarding closes the window but neither saves nor resets the state.
  EXPECT_TRUE(state().unsaved);
}

}  // namespace
}  // namespace app
