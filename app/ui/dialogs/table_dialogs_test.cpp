/*
 * Drives the paste dialog, the copy action and the geocoding of the node list by simulated clicks
 * and keys against a scripted backend, then checks notes, open dialogs and the resulting scenario.
 * A command runs as a task on the event loop, so a test starts it, acts on the topmost dialog and
 * spins the loop until the task is done or the dialog stack is empty. The first fixture calls the
 * dialog functions directly; the derived one goes through the menus of the data panel. Both rely
 * on the clipboard, which outlives a single step, and on the scenario held by the application
 * state, so the order of opening a scenario, choosing a problem, showing the tab and copying
 * matters.
 */
#include "app/ui/dialogs/table_dialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/base/json_text.h"
#include "app/ui/data_panel/network_tab.h"
#include "app/ui/data_panel/nodes_tab.h"
#include "app/ui/dialogs/dialogs_testing.h"

namespace app {
namespace {

using testing::spinUntil;

class TableDialogs : public testing::DialogsTest {
 protected:
  // The window has to exist before the backend is scripted and any dialog is shown. Notes get a
  // full minute here because the tests read them after the task has ended; a note that ran out
  // earlier would read as an empty text.
  void SetUp() override {
    openWindow();
    backend = scriptBackend();
    services.timings.note = std::chrono::milliseconds(60'000);
  }
  // Searches from the topmost dialog on each call, so it gives null when nothing is open and also
  // while another dialog, such as the error dialog, lies over the paste dialog. Tests use that to
  // tell whether the paste dialog is back on top.
  PasteDialog* paste() { return top() ? top()->findChild<PasteDialog*>() : nullptr; }
  // Opens the node paste dialog with an empty clipboard and types `text` into it.
  void openAndType(const QString& text, TableKind kind = TableKind::nodes) {
    // The dialog fills itself from a clipboard that holds a table, so text left by an earlier step
    // would end up in the field before the typing starts.
    QGuiApplication::clipboard()->setText(QStringLiteral("word"));  // no tab, no line feed: not taken
    // The dialog must be up by the time the call returns: the next line looks for it without
    // spinning the event loop. The task is kept in the fixture so that a test can wait for the
    // closing and the note.
    shown = showPasteDialog(context(), state(), kind, services);
    ASSERT_NE(paste(), nullptr);
    ASSERT_TRUE(paste()->textField()->toPlainText().isEmpty());
    typeText(paste()->textField(), text);
  }
  // Opens the dialog with an empty clipboard, then pastes `text` with the paste button.
  void openAndPaste(const QString& text) {
    // Typing an empty text just opens the dialog. The clipboard is filled afterwards, so the table
    // can come in through the button alone and not through the opening. This path also carries
    // characters that simulated keys do not.
    openAndType(QString());
    QGuiApplication::clipboard()->setText(text);
    QTest::mouseClick(paste()->pasteButton(), Qt::LeftButton);
    ASSERT_EQ(paste()->textField()->toPlainText(), text);
  }
  // Types as a user does: tabs and line feeds as their keys.
  static void typeText(QWidget* field, const QString& text) {
    // Ordinary characters are gathered and sent before each tab or line feed, which keeps the keys
    // in the order of the text: "A\t1" becomes the key A, the Tab key, then the key 1. What is
    // left after the last separator is sent at the end.
    QString run;
    for (QChar c : text) {
      if (c != QLatin1Char('\t') && c != QLatin1Char('\n')) {
        run += c;
        continue;
      }
      QTest::keyClicks(field, run);
      run.clear();
      QTest::keyClick(field, c == QLatin1Char('\t') ? Qt::Key_Tab : Qt::Key_Return);
    }
    QTest::keyClicks(field, run);
  }
  // No note and a note without text both give an empty string, so a test that expects silence can
  // compare with an empty text or with a note it showed beforehand.
  QString note() {
    QLabel* n = currentNote(root.get());
    return n ? n->text() : QString();
  }
  // Reads the error labels in the order of the widget tree. A search by name also returns hidden
  // labels, so those hidden themselves or by a parent below the dialog are left out; the check is
  // relative to the dialog and does not ask whether the window is on screen.
  QStringList errorLines() {
    QStringList out;
    for (QLabel* l : paste()->findChildren<QLabel*>(QStringLiteral("pasteError")))
      if (l->isVisibleTo(paste())) out << l->text();
    return out;
  }
  // Opens a scenario with nodes "N1".. named by `addresses` (an empty text: no address).
  void nodesWithAddresses(const std::vector<std::string>& addresses) {
    // Builds a fresh scenario, so what was open before is replaced. The counter is raised between
    // position and name: the first node lies at latitude 50.0 and is called N1, the second at 50.1
    // and is called N2. Names and addresses are set through the node that addNode returns, and the
    // tests count on finding them in the opened scenario.
    Scenario scenario = Scenario::empty();
    int i = 0;
    for (const std::string& address : addresses) {
      Node node = scenario.addNode({50.0 + i * 0.1, 10.0}, {"customer"});
      node.set("name", Json("N" + std::to_string(++i)));
      node.setAddress(address);
    }
    state().openScenario(scenario);
  }
  // Each node as its id and name, and "> " and the node it delivers to.
  std::vector<std::string> deliveries() {
    // A node with a delivery reads like "N1 Hof > N5", one without like "N3 Kiel". The target is
    // given as the stored id, which shows which of two nodes with the same name was chosen.
    std::vector<std::string> out;
    for (const Node& n : state().scenario().nodes())
      out.push_back(n.id() + " " + n.name() + (n["deliveryTo"].isString() ? " > " + n["deliveryTo"].asString() : ""));
    return out;
  }
  // The tests script it by address: answers holds a place or a failure status, asked records the
  // look-ups in order, gate holds a look-up until it is completed, and failuresLeft sets how many
  // of the next look-ups are refused. An address without an answer counts as not found.
  std::shared_ptr<testing::DialogBackend> backend;
  TableDialogServices services;
  // Starts as a finished task, so the member is valid in tests that open no paste dialog.
  Task<void> shown = ready();
};

TEST_F(TableDialogs, AThreeRowNodeTableTypedInAppliesAndTheNoteReportsThreeAdded) {
  // The first line holds column names and no numbers in the coordinate columns; it has to be taken
  // as the header, or the three rows would not be the three additions expected below.
  openAndType(QStringLiteral("Name\tLatitude\tLongitude\nAlpha\t52.5\t13.4\nBeta\t48.1\t11.6\nGamma\t50.9\t6.9"));
  ASSERT_NE(paste()->table(), nullptr);
  EXPECT_TRUE(paste()->table()->hasHeader);
  ASSERT_TRUE(paste()->check());
  EXPECT_EQ(paste()->check()->added, 3);
  EXPECT_EQ(paste()->findChild<QLabel*>(QStringLiteral("pasteSummary"))->text(),
            qt("ui.import.result", makeObject("added", 3, "updated", 0)));
  ASSERT_TRUE(paste()->applyButton()->isEnabled());
  QTest::mouseClick(paste()->applyButton(), Qt::LeftButton);
  // The click only sets the work going. The task ends after the dialog has closed and the note is
  // shown, so the lines below may look at both without further waiting.
  ASSERT_TRUE(spinUntil([&] { return shown.isDone(); }));
  EXPECT_EQ(dialogs()->depth(), 0);
  EXPECT_EQ(note(), qt("ui.import.done", makeObject("added", 3, "updated", 0)));
  std::vector<std::string> names;
  for (const Node& n : state().scenario().nodes()) names.push_back(n.name());
  // Comparing the whole list also proves that the rows keep their order and that nothing else was
  // in the scenario.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

TEST_F(TableDialogs, PreviewLinesFollowTheHeaderBoxAndAKeyTakenByOneColumnLeavesTheOthers) {
  QString text = QStringLiteral("Name\tLatitude\tLongitude");
  // Each marker in the row is replaced by the same number, so i = 3 gives "P3", 53.0 and 13.0.
  // Single digits keep the latitudes between 51 and 57 and thus valid.
  for (int i = 1; i <= 7; ++i) text += QStringLiteral("\nP%1\t5%1.0\t1%1.0").arg(i);
  openAndPaste(text);
  ASSERT_TRUE(paste()->table()->hasHeader);
  // The text has eight lines. With the header box ticked the preview shows six, the header and
  // five data rows; unticked, the first line is a data row like the others and five lines remain.
  // Ticking it again must bring back the first count.
  EXPECT_EQ(paste()->previewRows(), 6);
  QTest::mouseClick(paste()->findChild<QCheckBox*>(QStringLiteral("pasteHeader")), Qt::LeftButton);
  EXPECT_FALSE(paste()->table()->hasHeader);
  EXPECT_EQ(paste()->previewRows(), 5);
  QTest::mouseClick(paste()->findChild<QCheckBox*>(QStringLiteral("pasteHeader")), Qt::LeftButton);
  EXPECT_EQ(paste()->previewRows(), 6);

  // Asks for the drop-downs anew on each call, so the entries are those after the latest change
  // and not of a box kept from before it.
  auto entries = [&](int column) {
    QStringList out;
    QComboBox* box = paste()->columnChoosers()[static_cast<std::size_t>(column)];
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  };
  const QString name = qt("ui.col.name");
  ASSERT_EQ(paste()->columnChoosers().size(), 3u);
  EXPECT_EQ(paste()->columnChoosers()[0]->currentText(), name);
  EXPECT_FALSE(entries(1).contains(name));
  EXPECT_FALSE(entries(2).contains(name));
  EXPECT_EQ(entries(0).front(), qt("ui.import.ignore"));
  // "Ignore" for the first column frees its key for the others.
  QComboBox* first = paste()->columnChoosers()[0];
  // A key press takes the path of a user's choice. Setting the index from code would not emit the
  // combo box's activated signal, so it could pass by the handling that a real choice starts.
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Home);  // the first entry, "Ignore", as the user picks it
  // The effect of a choice may come with a later turn of the event loop, so the test waits for the
  // mapping itself. An empty mapping entry means that the column is ignored.
  ASSERT_TRUE(spinUntil([&] { return !paste()->table()->mapping[0]; }));
  EXPECT_TRUE(entries(1).contains(name));
  EXPECT_TRUE(entries(2).contains(name));
}

TEST_F(TableDialogs, NineErrorsShowEightLinesAndAnEllipsisAndApplyNeedsARow) {
  QString text = QStringLiteral("Name\tLatitude\tLongitude");
  // "north" is no number, so each of the nine rows fails on its latitude while the header is still
  // recognised.
  for (int i = 1; i <= 9; ++i) text += QStringLiteral("\nBad%1\tnorth\t13.0").arg(i);
  openAndPaste(text);
  ASSERT_TRUE(paste()->check());
  EXPECT_EQ(paste()->check()->errors.size(), 9u);
  const QStringList lines = errorLines();
  // Nine labels here are not the nine errors: they are eight errors and a last line with the
  // ellipsis, which the next check tells apart. The full list stays available in the check result.
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines.back(), QStringLiteral("\u2026"));
  EXPECT_EQ(lines.front().toStdString(), paste()->errorText(paste()->check()->errors.front()));
  EXPECT_TRUE(lines.front().startsWith(qt("ui.import.row", makeObject("row", 2, "text", ""))))
      << lines.front().toStdString();
  EXPECT_FALSE(paste()->applyButton()->isEnabled());  // nothing to add or update
  QTest::mouseClick(paste()->cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return shown.isDone(); }));
  // A dialog closed without applying ends its task too, but leaves no note.
  EXPECT_TRUE(note().isEmpty());
}

TEST_F(TableDialogs, StopAfterTheSecondLookUpAppliesWhatWasFoundAndEscapeWhileApplyingKeepsTheDialog) {
  for (int i = 1; i <= 4; ++i) backend->answers["Street " + std::to_string(i)] = {GeoPoint{50.0 + i, 10.0}};
  // With the gate set, a look-up stays open until the test completes it. That gives a steady
  // moment in which to examine the dialog while it applies.
  backend->gate.emplace();
  openAndType(QStringLiteral("Name\tAddress\nA\tStreet 1\nB\tStreet 2\nC\tStreet 3\nD\tStreet 4"));
  ASSERT_EQ(paste()->check()->toLocate.size(), 4u);
  QTest::mouseClick(paste()->applyButton(), Qt::LeftButton);
  // One address asked means that the first look-up has begun and is held; the second must not
  // start before it ends. From here to the first release the state of the dialog cannot move on.
  ASSERT_TRUE(spinUntil([&] { return backend->asked.size() == 1; }));
  EXPECT_TRUE(paste()->applying());
  EXPECT_EQ(paste()->cancelButton()->text(), qt("ui.geo.stop"));
  EXPECT_FALSE(paste()->applyButton()->isEnabled());
  EXPECT_FALSE(paste()->textField()->isEnabled());
  for (QComboBox* box : paste()->columnChoosers()) EXPECT_FALSE(box->isEnabled());
  // Neither Escape nor a tap outside closes the dialog while it applies.
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
  // The point near the corner of the dialog layer lies outside the card, so this is the tap that
  // would close an idle dialog.
  QTest::mouseClick(dialogs(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(dialogs()->depth(), 1);
  ASSERT_NE(paste(), nullptr);
  // The first look-up ends, the second starts; Stop, then it ends.
  auto release = [&] {
    // The order matters. Completing the gate can let the next look-up start at once, and that one
    // must find a new closed gate; were the new gate put in afterwards, the look-up could pass
    // through the completed one and the test would lose control of the steps.
    Completer<void> open = *backend->gate;
    backend->gate.emplace();
    open.complete();
  };
  release();
  ASSERT_TRUE(spinUntil([&] { return backend->asked.size() == 2; }));
  // The count is of finished look-ups: while the second of four is running it stands at 1.
  EXPECT_EQ(paste()->findChild<QLabel*>(QStringLiteral("pasteProgress"))->text(),
            qt("ui.geo.progress", makeObject("done", 1, "total", 4)));
  // The same button is Cancel when the dialog is idle and Stop while it applies. Stopping does not
  // break off the running look-up; it keeps the next from starting.
  QTest::mouseClick(paste()->cancelButton(), Qt::LeftButton);
  EXPECT_EQ(dialogs()->depth(), 1);  // Stop ends the look-up, not the dialog
  release();
  ASSERT_TRUE(spinUntil([&] { return shown.isDone(); }));
  // The second look-up was already under way, so its result still counts. Of four rows two are
  // added and the other two, whose addresses were not asked for, are reported as skipped.
  EXPECT_EQ(backend->asked.size(), 2u);
  EXPECT_EQ(state().scenario().nodes().size(), 2u);
  EXPECT_EQ(note(), qt("ui.import.done", makeObject("added", 2, "updated", 0)) + QStringLiteral(" \u00B7 ") +
                        qt("ui.import.skipped", makeObject("n", 2)));
}

TEST_F(TableDialogs, AFailedLookUpLeavesTheScenarioAndTheDialogAndSaysNothingWasImported) {
  // An answer without a place but with a failure status ends the whole apply, unlike an address
  // that is merely not found, which leaves out its row.
  backend->answers["Street 1"] = {std::nullopt, 500};
  openAndType(QStringLiteral("Name\tAddress\nA\tStreet 1"));
  QTest::mouseClick(paste()->applyButton(), Qt::LeftButton);
  // The failure opens on top of the paste dialog, so paste() gives null until it is closed.
  ASSERT_TRUE(spinUntil([&] { return top() && top()->objectName() == QLatin1String("errorDialog"); }));
  const QString message = top()->findChild<QLabel*>(QStringLiteral("errorText"))->text();
  EXPECT_EQ(message,
            qt("ui.geo.failed", makeObject("error", "look-up failed")) + QLatin1Char('\n') + qt("ui.import.nothing"));
  // Escape reaches the error dialog alone. The paste dialog underneath must be idle again with
  // Apply enabled, so that the user can try once more with the text still there.
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
  ASSERT_NE(paste(), nullptr);
  EXPECT_FALSE(paste()->applying());
  EXPECT_TRUE(paste()->applyButton()->isEnabled());
  EXPECT_TRUE(state().scenario().nodes().empty());
}

TEST_F(TableDialogs, AClipboardTableStartsTheDialogAndThePasteButtonTakesItAgain) {
  // The table ends with a line feed; the count of one below shows that this does not make an empty
  // second row. No typing is needed, since opening the dialog already takes a clipboard that looks
  // like a table.
  QGuiApplication::clipboard()->setText(QStringLiteral("Name\tLatitude\tLongitude\nA\t52.5\t13.4\n"));
  shown = showPasteDialog(context(), state(), TableKind::nodes, services);
  ASSERT_NE(paste(), nullptr);
  EXPECT_EQ(paste()->check()->added, 1);
  // An emptied field drops both the table and its check, so nothing of the former text can still
  // be applied.
  paste()->textField()->clear();
  EXPECT_EQ(paste()->table(), nullptr);
  EXPECT_FALSE(paste()->check());
  QTest::mouseClick(paste()->pasteButton(), Qt::LeftButton);
  // Kept because the next line overwrites the clipboard, and the same table is pasted once more
  // afterwards.
  EXPECT_EQ(paste()->check()->added, 1);
  // A text of no-break spaces and a byte-order mark is as blank as an empty one: no table, no message.
  const QString table = QGuiApplication::clipboard()->text();
  QGuiApplication::clipboard()->setText(QStringLiteral("\u00A0\uFEFF\u202F"));
  QTest::mouseClick(paste()->pasteButton(), Qt::LeftButton);
  EXPECT_EQ(paste()->table(), nullptr);
  EXPECT_FALSE(paste()->check());
  EXPECT_EQ(paste()->findChild<QLabel*>(QStringLiteral("pasteSummary")), nullptr);
  QGuiApplication::clipboard()->setText(table);
  QTest::mouseClick(paste()->pasteButton(), Qt::LeftButton);
  EXPECT_EQ(paste()->check()->added, 1);
  QTest::keyClick(keyTarget(), Qt::Key_Escape);  // idle: Escape closes it like Cancel
  ASSERT_TRUE(spinUntil([&] { return shown.isDone(); }));
  EXPECT_TRUE(state().scenario().nodes().empty());
}

TEST_F(TableDialogs, CopyingAHeaderAndThreeRowsReportsFourLines) {
  // The header counts as a line and the closing line feed does not start another: one header and
  // three rows give 4, not 5. The clipboard keeps the text as it was given, line feed included.
  copyText(context(), state(), "Name\tLatitude\nA\t1\nB\t2\nC\t3\n", services.timings);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Name\tLatitude\nA\t1\nB\t2\nC\t3\n"));
  EXPECT_EQ(note(), qt("ui.copy.done", makeObject("n", 4)));
}

TEST_F(TableDialogs, LocateAllNamesTheFirstTenNotFoundAndIgnoresBlankAddresses) {
  std::vector<std::string> addresses;
  // None of these addresses has a scripted answer, so all twelve look-ups end without a place.
  // Twelve is chosen against the limit of ten names in the note.
  for (int i = 1; i <= 12; ++i) addresses.push_back("Nowhere " + std::to_string(i));
  addresses.push_back("  ");
  nodesWithAddresses(addresses);
  // A supplier with an address, hidden by the list's filter: neither located nor counted.
  state().edit([](Scenario& s) { s.addNode({48.0, 9.0}, {"supplier"}).setAddress("Hidden 1"); });
  // With this filter the list holds the thirteen customers. The one with two spaces as its address
  // is not counted, which leaves the twelve that the question names.
  state().setNodeFilter("customer");
  Task<void> run = locateAll(context(), state(), services);
  ASSERT_TRUE(spinUntil([&] { return top() && top()->objectName() == QLatin1String("confirmDialog"); }));
  EXPECT_EQ(top()->findChild<QLabel*>(QStringLiteral("confirmText"))->text(),
            qt("ui.geo.allText", makeObject("n", 12)));
  QTest::mouseClick(buttonOf("ui.geo.allStart"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return run.isDone(); }));
  EXPECT_EQ(backend->asked.size(), 12u);
  EXPECT_EQ(std::count(backend->asked.begin(), backend->asked.end(), "Hidden 1"), 0);
  EXPECT_EQ(dialogs()->depth(), 0);  // the progress dialog is gone
  // Nothing was found, so the count is 0, and the names stop at N10 although N11 and N12 are
  // missing as well.
  EXPECT_EQ(note(), qt("ui.geo.allDone", makeObject("n", 0)) + QStringLiteral(" \u00B7 ") +
                        qt("ui.geo.allMissing", makeObject("names", "N1, N2, N3, N4, N5, N6, N7, N8, N9, N10")));

  // Blank addresses only: the note without a question.
  state().setNodeFilter(std::nullopt);
  nodesWithAddresses({" ", ""});
  Task<void> none = locateAll(context(), state(), services);
  ASSERT_TRUE(spinUntil([&] { return none.isDone(); }));
  EXPECT_EQ(note(), qt("ui.geo.noAddresses"));
  EXPECT_EQ(dialogs()->depth(), 0);
}

TEST_F(TableDialogs, LocateAllShowsProgressOnlyStopEndsAndFoundNodesMove) {
  backend->answers["Here 1"] = {GeoPoint{48.0, 11.0}};
  backend->answers["Here 2"] = {GeoPoint{49.0, 12.0}};
  // The gate holds the first look-up, so the progress dialog can be seen before anything has
  // finished; it starts at 0 of 3.
  backend->gate.emplace();
  nodesWithAddresses({"Here 1", "Here 2", "Here 3"});
  Task<void> run = locateAll(context(), state(), services);
  ASSERT_TRUE(spinUntil([&] { return buttonOf("ui.geo.allStart") != nullptr; }));
  QTest::mouseClick(buttonOf("ui.geo.allStart"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return backend->asked.size() == 1; }));
  ASSERT_EQ(top()->objectName(), QStringLiteral("locateProgress"));
  EXPECT_EQ(top()->findChild<QLabel*>(QStringLiteral("locateProgressText"))->text(),
            qt("ui.geo.progress", makeObject("done", 0, "total", 3)));
  // Neither the key nor the tap beside the card may take the progress dialog away, since the run
  // behind it would go on unseen. Its Stop button is the way out.
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
  QTest::mouseClick(dialogs(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(top()->objectName(), QStringLiteral("locateProgress"));
  auto release = [&] {
    // A fresh gate goes in before the old one is completed, so that the following look-up is held
    // as well.
    Completer<void> open = *backend->gate;
    backend->gate.emplace();
    open.complete();
  };
  release();
  ASSERT_TRUE(spinUntil([&] { return backend->asked.size() == 2; }));
  QTest::mouseClick(buttonOf("ui.geo.stop"), Qt::LeftButton);
  // Stop was pressed while the second look-up was open; that one is allowed to end and its place
  // is used.
  release();
  ASSERT_TRUE(spinUntil([&] { return run.isDone(); }));
  EXPECT_EQ(dialogs()->depth(), 0);
  // Two nodes were located, and the third is named as missing. Stopping keeps what was found: the
  // note reports it and the nodes are moved.
  EXPECT_EQ(note(), qt("ui.geo.allDone", makeObject("n", 2)) + QStringLiteral(" \u00B7 ") +
                        qt("ui.geo.allMissing", makeObject("names", "N3")));
  // The nodes started at latitude 50.0 and longitude 10.0 for the first and 50.1 and 10.0 for the
  // second, so both values prove a move.
  EXPECT_EQ(state().scenario().nodes()[0].position().lat, 48.0);
  EXPECT_EQ(state().scenario().nodes()[1].position().lon, 12.0);
}

TEST_F(TableDialogs, ARemote401AsksForAKeyAndRunsAgainAndCancellingAnyQuestionShowsNothing) {
  BackendSettings remote = state().backendSettings();
  // A refused key leads to the key question only for a remote server. Changing the settings is
  // itself a task and has to be finished before the first look-up.
  remote.remote = true;
  remote.url = "https://plan.example/v1/";
  testing::await(state().setBackendSettings(remote));
  backend->answers["Here 1"] = {GeoPoint{48.0, 11.0}};
  // Just the next look-up is refused; the one after it gets the scripted place.
  backend->failuresLeft = 1;
  nodesWithAddresses({"Here 1"});
  // Brings a run past its confirmation and hands back the task, still running. It uses the
  // non-fatal check because a fatal one returns without a value, which a function with a result
  // does not allow.
  auto start = [&] {
    Task<void> run = locateAll(context(), state(), services);
    EXPECT_TRUE(spinUntil([&] { return buttonOf("ui.geo.allStart") != nullptr; }));
    QTest::mouseClick(buttonOf("ui.geo.allStart"), Qt::LeftButton);
    return run;
  };
  auto keyDialog = [&] { return spinUntil([&] { return top() && top()->objectName() == "apiKeyDialog"; }); };
  Task<void> run = start();
  ASSERT_TRUE(keyDialog());
  // The message joins the general text with the reason that came with the refusal.
  EXPECT_EQ(top()->findChild<QLabel*>(QStringLiteral("apiKeyMessage"))->text(),
            qt("ui.apiKey.refused") + QStringLiteral(": key refused"));
  auto* field = top()->findChild<QLineEdit*>(QStringLiteral("apiKeyField"));
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, QStringLiteral("new-key"));
  QTest::mouseClick(buttonOf("ui.apiKey.useGeo"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return run.isDone(); }));
  EXPECT_EQ(state().backendSettings().apiKey, "new-key");
  // One address is asked twice, once refused and once answered with the new key. The user confirms
  // the start a single time: the repeat goes on without a second question.
  EXPECT_EQ(backend->asked.size(), 2u);  // the whole run again
  EXPECT_EQ(note(), qt("ui.geo.allDone", makeObject("n", 1)));

  // Cancelling the key question ends without a message.
  backend->failuresLeft = 1;
  // Serves as a marker. Any note of the cancelled run would take its place, so finding it
  // unchanged afterwards shows that the run was silent.
  showNote(context(), "before", services.timings);
  Task<void> cancelled = start();
  ASSERT_TRUE(keyDialog());
  QTest::mouseClick(buttonOf("ui.cancel"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return cancelled.isDone(); }));
  EXPECT_EQ(dialogs()->depth(), 0);
  EXPECT_EQ(note(), QStringLiteral("before"));
  // Cancelling the key question must leave the stored key as it is.
  EXPECT_EQ(state().backendSettings().apiKey, "new-key");

  // Cancelling the confirmation too.
  Task<void> declined = locateAll(context(), state(), services);
  ASSERT_TRUE(spinUntil([&] { return buttonOf("ui.cancel") != nullptr; }));
  QTest::mouseClick(buttonOf("ui.cancel"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return declined.isDone(); }));
  // Two look-ups from the first run and the refused one of the cancelled run make three; the
  // declined run asked for nothing.
  EXPECT_EQ(backend->asked.size(), 3u);
  EXPECT_EQ(dialogs()->depth(), 0);
  EXPECT_EQ(note(), QStringLiteral("before"));

  // A 401 of the local backend is a failure like any other.
  testing::await(state().setBackendSettings(state().backendSettings().copyWith({.remote = false})));
  backend->failuresLeft = 1;
  Task<void> local = start();
  ASSERT_TRUE(spinUntil([&] { return top() && top()->objectName() == QLatin1String("errorDialog"); }));
  // The text ends after the failure. The extra line that nothing was imported belongs to the paste
  // dialog, since locating nodes is no import.
  EXPECT_EQ(top()->findChild<QLabel*>(QStringLiteral("errorText"))->text(),
            qt("ui.geo.failed", makeObject("error", "key refused")));
}

// The nodes tab's menu of the real main screen reaches the dialogs.
class NodesTabMenu : public TableDialogs {
 protected:
  // Replaces the setup of the base without its long note time: the commands start from the menu,
  // which does not get the services of this fixture. Notes therefore follow the application's own
  // timing and are read soon after the action.
  void SetUp() override {
    openWindow();
    backend = scriptBackend();
  }
  void pick(const char* name) {
    auto* tab = root->findChild<NodesTab*>();
    ASSERT_NE(tab, nullptr);
    // Opening the menu emits its aboutToShow signal, so entries that are brought up to date on
    // opening have their proper state before they are looked up and tested. The position does not
    // matter.
    tab->menu()->popup(QPoint(10, 10));
    QAction* entry = tab->menu()->findChild<QAction*>(QLatin1String(name));
    ASSERT_NE(entry, nullptr) << name;
    // Triggering a disabled action does nothing, and the test would then fail much later while
    // waiting for a dialog. This stops at the cause and names the entry.
    ASSERT_TRUE(entry->isEnabled()) << name;
    // An open popup takes mouse and key input. It is closed before the command runs, so that the
    // events that follow reach the dialog.
    tab->menu()->hide();
    entry->trigger();
  }
  // Switching the tab takes effect through the event loop, so it waits until the tab is there and
  // visible, then lets the remaining queued events run before a menu is used.
  void showNodesTab() {
    state().setTab(DataTab::nodes);
    ASSERT_TRUE(spinUntil([&] {
      auto* tab = root->findChild<NodesTab*>();
      return tab && tab->isVisible();
    }));
    QApplication::processEvents();
  }
};

TEST_F(NodesTabMenu, CopyPasteAndLocateAllOpenTheTableDialogs) {
  nodesWithAddresses({"Here 1", "Here 2", "Here 3"});
  state().setTab(DataTab::nodes);
  ASSERT_TRUE(spinUntil([&] {
    auto* tab = root->findChild<NodesTab*>();
    return tab && tab->isVisible();
  }));
  QApplication::processEvents();
  pick("copyNodes");
  EXPECT_EQ(note(), qt("ui.copy.done", makeObject("n", 4)));  // the header and three rows
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("Here 2")));
  // The clipboard still holds the copied list, so the dialog opens with it and has a check at
  // once.
  pick("importNodes");
  ASSERT_TRUE(spinUntil([&] { return paste() != nullptr; }));
  // The sum is compared because this test asks just for every row to be readable, whether it
  // counts as new or as an update.
  EXPECT_EQ(paste()->check()->updated + paste()->check()->added, 3);  // the copied table, read back
  QTest::keyClick(keyTarget(), Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return dialogs()->depth() == 0; }));
  pick("locateAll");
  ASSERT_TRUE(spinUntil([&] { return top() && top()->objectName() == QLatin1String("confirmDialog"); }));
  EXPECT_EQ(top()->findChild<QLabel*>(QStringLiteral("confirmText"))->text(), qt("ui.geo.allText", makeObject("n", 3)));
}

TEST_F(NodesTabMenu, ACopiedNodeListPastesBackUnchanged) {
  // Each case is a whole round trip: open, copy, paste over the same nodes and compare the
  // scenario text. It catches whatever the table form cannot carry both ways, such as days beyond
  // the first, seconds, ambiguous names or the way a number is written.
  struct Case {
    const char* doc;
    // Chosen by name after opening; the columns of the copied table, for example time windows or
    // delivery targets, go with the problem.
    const char* problem;
    // Windows are counted from midnight of the first day: 1500 minutes are 1440 + 60, written
    // 01:00 (+1), and 1620 are 1440 + 180, written 03:00 (+1). In seconds, 28830 is 8 × 3600 + 30
    // and reads 08:00:30, while 30600 is a whole minute and reads 08:30.
    QStringList copied;  // parts of the clipboard text
  } cases[] = {
      // Time windows past midnight, written with their count of further days.
      {R"({"format": "carvanta", "units": {"time": "min"},
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"], "timeWindow": [0, 2880]},
              {"id": "A", "name": "Night", "coordinates": [52.1, 13.1], "roles": ["customer"], "demand": 3,
               "timeWindow": [1320, 1560]},
              {"id": "B", "name": "Next day", "coordinates": [52.2, 13.2], "roles": ["customer"], "demand": 4,
               "timeWindow": [1500, 1620]}],
    "problems": [{"name": "Tours", "type": "vrp", "parameters": {"useTimeWindows": true}}]})",
       "Tours",
       {QStringLiteral("01:00 (+1)\u201303:00 (+1)")}},
      // Counted in seconds: a time with seconds keeps them, whole minutes are written as ever.
      {R"({"format": "carvanta", "units": {"time": "s"},
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"], "timeWindow": [0, 86430]},
              {"id": "A", "name": "Early", "coordinates": [52.1, 13.1], "roles": ["customer"], "demand": 3,
               "timeWindow": [28830, 36000], "serviceTime": 95},
              {"id": "B", "name": "Late", "coordinates": [52.2, 13.2], "roles": ["customer"], "demand": 4,
               "timeWindow": [30600, 32459]}],
    "problems": [{"name": "Tours", "type": "vrp", "parameters": {"useTimeWindows": true}}]})",
       "Tours",
       {QStringLiteral("00:00\u201300:00:30 (+1)"), QStringLiteral("08:00:30\u201310:00"),
        QStringLiteral("08:30\u201309:00:59")}},
      // Two deliveries of one name: the pickups name theirs by id.
      {R"({"format": "carvanta",
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"]},
              {"id": "P1", "name": "Hof", "coordinates": [50.3, 11.9], "roles": ["pickup"], "amount": 2, "deliveryTo": "X1"},
              {"id": "P2", "name": "Gera", "coordinates": [50.9, 12.1], "roles": ["pickup"], "amount": 3, "deliveryTo": "X2"},
              {"id": "X1", "name": "Neustadt", "coordinates": [49.3, 8.1], "roles": ["delivery"]},
              {"id": "X2", "name": "Neustadt", "coordinates": [50.7, 11.7], "roles": ["delivery"]}],
    "problems": [{"name": "Pairs", "type": "pdp", "parameters": {}}]})",
       "Pairs",
       {QStringLiteral("Hof\tP1\t50.3\t11.9\tPickup\tyes\t2\tX1\n")}},
      // Time windows kept while the problem does not use them: they stay unused.
      {R"({"format": "carvanta", "units": {"time": "min"},
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"], "timeWindow": [360, 1200]},
              {"id": "A", "name": "Early", "coordinates": [52.1, 13.1], "roles": ["customer"], "demand": 3,
               "timeWindow": [480, 600]}],
    "problems": [{"name": "Tours", "type": "vrp", "parameters": {"useTimeWindows": false}}]})",
       "Tours",
       {QStringLiteral("Early\tA\t52.1\t13.1\tCustomer\tyes\t08:00\u201310:00\t3\n")}},
      // What a stored file holds stays as written: a node without a name, roles
      // out of their usual order, whole numbers written as 5.0.
      {R"({"format": "carvanta", "units": {"time": "min"},
    "nodes": [{"id": "S", "coordinates": [52.5, 13.4], "roles": ["supplier"], "supply": 5.0},
              {"id": "C", "name": "Kiel", "coordinates": [54.3, 10.1], "roles": ["customer", "supplier"], "demand": 5,
               "supply": 0}],
    "problems": [{"name": "Flow", "type": "mincostflow", "parameters": {}}]})",
       "Flow",
       {QStringLiteral("S\tS\t52.5\t13.4\tSupplier\tyes\t5\t\n"), QStringLiteral("Customer, Supplier")}},
      // Names without letters a to z or digits: each names its own node.
      {R"({"format": "carvanta",
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"]},
              {"id": "P1", "name": "Киев", "coordinates": [50.4, 30.5], "roles": ["pickup"], "amount": 2, "deliveryTo": "X1"},
              {"id": "X1", "name": "Москва", "coordinates": [55.7, 37.6], "roles": ["delivery"]}],
    "problems": [{"name": "Pairs", "type": "pdp", "parameters": {}}]})",
       "Pairs",
       {QStringLiteral("Киев\tP1\t50.4\t30.5\tPickup\tyes\t2\tМосква\n")}},
  };
  for (const Case& c : cases) {
    state().openScenario(Scenario::parse(c.doc));
    state().chooseProblem(c.problem);
    state().setTab(DataTab::nodes);
    ASSERT_TRUE(spinUntil([&] {
      auto* tab = root->findChild<NodesTab*>();
      return tab && tab->isVisible();
    }));
    QApplication::processEvents();
    // Taken after opening, so any change made by reading the document is already in it and the
    // comparison at the end is about the paste alone. As it compares text and not values, 5.0
    // turned into 5 would fail.
    const std::string before = state().scenario().toText();
    pick("copyNodes");
    for (const QString& part : c.copied)
      EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(part))
          << part.toStdString() << " in\n"
          << QGuiApplication::clipboard()->text().toStdString();
    pick("importNodes");
    ASSERT_TRUE(spinUntil([&] { return paste() != nullptr; }));
    ASSERT_TRUE(paste()->check());
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(QLatin1Char('\n')).toStdString();
    // Every row must find its own node. If a row matched none, or two rows were taken for one
    // node, the count would fall short of the number of nodes.
    EXPECT_EQ(paste()->check()->updated, static_cast<int>(state().scenario().nodes().size()));
    QTest::mouseClick(paste()->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return dialogs()->depth() == 0; }));
    // Applying writes the same values again, so even the order of roles, a missing name and the
    // form of numbers must survive.
    EXPECT_EQ(state().scenario().toText(), before);
  }
}

// The network tab's copy pasted back as an update leaves the stored edges as
// written (a capacity of 7.0 stays 7.0).
TEST_F(NodesTabMenu, ACopiedEdgeListPastesBackUnchanged) {
  state().openScenario(Scenario::parse(R"({"format": "carvanta", "units": {"time": "min"},
    "nodes": [{"id": "S", "name": "Hof", "coordinates": [52.5, 13.4], "roles": ["supplier"], "supply": 5},
              {"id": "C", "name": "Kiel", "coordinates": [54.3, 10.1], "roles": ["customer"], "demand": 5}],
    "networks": {"Road": {"directed": true, "edges": [{"from": "S", "to": "C", "minFlow": 1.5, "capacity": 7.0}]}},
    "problems": [{"name": "Flow", "type": "mincostflow", "network": "Road", "parameters": {}}]})"));
  state().chooseProblem("Flow");
  state().setTab(DataTab::network);
  NetworkTab* tab = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    tab = root->findChild<NetworkTab*>();
    return tab && tab->isVisible();
  }));
  QApplication::processEvents();
  // Finds an entry by its translated text. Both trigger and the failure macro return nothing, so
  // the lambda leaves either way without a value, and a missing entry is reported with its key.
  const auto pickEntry = [&](const char* key) {
    for (QAction* a : tab->findChild<QMenu*>()->actions())
      if (a->text() == qt(key)) return a->trigger();
    FAIL() << key;
  };
  const std::string before = state().scenario().toText();
  pickEntry("ui.copy.edges");
  // The ends are copied by the names of the nodes, Hof and Kiel, and not by their ids S and C;
  // pasting has to find the way back to the ids.
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("Hof\tKiel\t")))
      << QGuiApplication::clipboard()->text().toStdString();
  pickEntry("ui.import.edges");
  ASSERT_TRUE(spinUntil([&] { return paste() != nullptr; }));
  // The mode is chosen by hand here, and the next line waits until the check has been made again
  // for it and finds the one stored edge.
  QTest::mouseClick(paste()->findChild<QPushButton*>(QStringLiteral("modeUpdate")), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return paste()->check() && paste()->check()->updated == 1; }));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(QLatin1Char('\n')).toStdString();
  QTest::mouseClick(paste()->applyButton(), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return dialogs()->depth() == 0; }));
  EXPECT_EQ(state().scenario().toText(), before);
}

// A name with a line break of any kind, a lone carriage return included, is
// copied as one quoted cell: pasted back, its row stays whole.
TEST_F(NodesTabMenu, ANameWithALineBreakKeepsItsRowWhole) {
  // The doubled backslash puts a JSON escape into the document, since a raw control character is
  // not allowed inside a JSON string. Reading the document turns it into the real line break, so
  // the node's name holds the break itself.
  for (const char* name : {"Hof\\rNord", "Hof\\nNord", "Hof\\r\\nNord"}) {
    SCOPED_TRACE(name);
    state().openScenario(Scenario::parse(std::string(R"({"format": "carvanta",
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"]},
              {"id": "A", "name": ")") + name +
                                         R"(", "coordinates": [52.1, 13.1], "roles": ["customer"], "demand": 3}],
    "problems": [{"name": "Tours", "type": "vrp"}]})"));
    state().chooseProblem("Tours");
    showNodesTab();
    pick("copyNodes");
    const QString text = QGuiApplication::clipboard()->text();
    // The quotes around the cell tell the reader that the break belongs to the name; without them
    // the row would fall apart into two lines.
    EXPECT_TRUE(text.contains(QLatin1Char('"') + QString::fromStdString(state().scenario().node("A")->name()) +
                              QLatin1Char('"')))
        << text.toStdString();
    pick("importNodes");
    ASSERT_TRUE(spinUntil([&] { return paste() != nullptr; }));
    ASSERT_TRUE(paste()->check());
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(QLatin1Char('\n')).toStdString();
    // Two nodes give two updates and no addition. A row cut at the break would show up here as an
    // error, an additional row or a missing update.
    EXPECT_EQ(paste()->check()->updated, 2);
    EXPECT_EQ(paste()->check()->added, 0);
    QTest::mouseClick(paste()->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return dialogs()->depth() == 0; }));
    ASSERT_EQ(state().scenario().nodes().size(), 2u);
    // Demand and latitude stand in columns behind the name, so their values prove that the cells
    // after the break stayed in place.
    EXPECT_EQ((*state().scenario().node("A"))["demand"].asInt(), 3);
    EXPECT_EQ(state().scenario().node("A")->position().lat, 52.1);
  }
}

TEST_F(NodesTabMenu, AChangedTimeWindowPastedBackSwitchesTimeWindowsOn) {
  state().openScenario(Scenario::parse(R"({"format": "carvanta", "units": {"time": "min"},
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"], "timeWindow": [360, 1200]},
              {"id": "A", "name": "Early", "coordinates": [52.1, 13.1], "roles": ["customer"], "timeWindow": [480, 600]}],
    "problems": [{"name": "Tours", "type": "vrp", "parameters": {"useTimeWindows": false}}]})"));
  state().chooseProblem("Tours");
  showNodesTab();
  pick("copyNodes");
  QString text = QGuiApplication::clipboard()->text();
  ASSERT_TRUE(text.contains(QStringLiteral("08:00\u201310:00")));
  // Edits the copied table as a user would in a spreadsheet: just the start of one window moves
  // from 08:00 to 09:00. The check before it makes sure that the text to be replaced is really
  // there.
  QGuiApplication::clipboard()->setText(
      text.replace(QStringLiteral("08:00\u201310:00"), QStringLiteral("09:00\u201310:00")));
  pick("importNodes");
  ASSERT_TRUE(spinUntil([&] { return paste() != nullptr; }));
  // Both rows count as updated although one of them holds nothing new: the count is of matched
  // rows, not of changed values.
  EXPECT_EQ(paste()->check()->updated, 2);
  QTest::mouseClick(paste()->applyButton(), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return dialogs()->depth() == 0; }));
  // The dialog is gone before the note is sure to be up, so this waits for it. The hint comes
  // after the counts, hence the comparison of the end.
  EXPECT_TRUE(spinUntil([&] { return note().endsWith(qt("ui.import.timeWindowsOn")); })) << note().toStdString();
  EXPECT_TRUE(state().parameters().get("useTimeWindows").asBool());
  // The problem did not use time windows before; the changed one turns them on and is stored in
  // the scenario's unit, minutes: 9 × 60 = 540 and 10 × 60 = 600.
  EXPECT_EQ(writeJsonLine(state().scenario().node("A")->data().get("timeWindow")), "[540,600]");
}

TEST_F(NodesTabMenu, ACopiedPickupAndDeliveryListPastesIntoANewScenario) {
  // The pickups come before their deliveries; they name them by name, or by id
  // where two deliveries share a name.
  const std::pair<std::string, std::string> deliveryNames[] = {{"Kiel", "Suhl"}, {"Neustadt", "Neustadt"}};
  for (const auto& [first, second] : deliveryNames) {
    const std::string doc = R"({"format": "carvanta",
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"]},
              {"id": "P1", "name": "Hof", "coordinates": [50.3, 11.9], "roles": ["pickup"], "amount": 2, "deliveryTo": "X1"},
              {"id": "P2", "name": "Gera", "coordinates": [50.9, 12.1], "roles": ["pickup"], "amount": 3, "deliveryTo": "X2"},
              {"id": "X1", "name": ")" +
                            first + R"(", "coordinates": [54.3, 10.1], "roles": ["delivery"]},
              {"id": "X2", "name": ")" +
                            second + R"(", "coordinates": [50.6, 10.7], "roles": ["delivery"]}],
    "problems": [{"name": "Pairs", "type": "pdp", "parameters": {}}]})";
    state().openScenario(Scenario::parse(doc));
    state().chooseProblem("Pairs");
    showNodesTab();
    // A copy of the nodes is needed because the scenario they come from is replaced below.
    const std::vector<Node> original = state().scenario().nodes();
    pick("copyNodes");
    // The new scenario has the same kind of problem, which gives the table the same columns, but
    // no nodes. The table on the clipboard is the sole link between the two.
    state().openScenario(
        Scenario::parse(R"({"format": "carvanta", "problems": [{"name": "Pairs", "type": "pdp", "parameters": {}}]})"));
    state().chooseProblem("Pairs");
    showNodesTab();
    pick("importNodes");
    ASSERT_TRUE(spinUntil([&] { return paste() != nullptr; }));
    ASSERT_TRUE(paste()->check());
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(QLatin1Char('\n')).toStdString();
    // None of the rows is known in the empty scenario, so the dialog itself picks adding.
    EXPECT_EQ(paste()->table()->mode, ImportMode::add);
    EXPECT_EQ(paste()->check()->added, 5);
    QTest::mouseClick(paste()->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return dialogs()->depth() == 0; }));
    const std::vector<Node> copied = state().scenario().nodes();
    // Stops here if the sizes differ, since the loop below reads both lists with one index. The
    // data compared includes the ids, so the links from pickups to deliveries are checked along
    // with the nodes.
    ASSERT_EQ(copied.size(), original.size());
    for (std::size_t i = 0; i < copied.size(); ++i)
      EXPECT_TRUE(deepEquals(Json(copied[i].data()), Json(original[i].data())))
          << writeJsonLine(Json(copied[i].data())) << " against " << writeJsonLine(Json(original[i].data()));
  }
}

TEST_F(TableDialogs, ANodeFieldNamesANodeOfThePasteInAnyOrder) {
  state().openScenario(Scenario::parse(R"({"format": "carvanta",
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"]},
              {"id": "L", "name": "Lager", "coordinates": [52.4, 13.0], "roles": ["delivery"]}],
    "problems": [{"name": "Pairs", "type": "pdp", "parameters": {}}]})"));
  state().chooseProblem("Pairs");
  openAndPaste(
      QStringLiteral("Name\tLatitude\tLongitude\tRoles\tAmount\tDeliver to\n"
                     "Hof\t50.3\t11.9\tPickup\t2\tKiel\n"      // a later row
                     "Gera\t50.9\t12.1\tPickup\t3\tLager\n"    // a node of the scenario
                     "Suhl\t50.6\t10.7\tPickup\t1\tNowhere\n"  // no node
                     "Zeitz\t51.0\t12.1\tPickup\t1\tBroken\n"  // a row that is refused
                     "Kiel\t54.3\t10.1\tDelivery\t\t\n"
                     "Broken\t95\t10\tDelivery\t\t\n"
                     "Jena\t50.9\t11.6\tPickup\t4\tKiel\n"
                     "Kiel\t54.4\t10.2\tDelivery\t\t"));  // a later node wins a shared name
  ASSERT_TRUE(paste()->check());
  // Eight rows less the three with errors. The fault of row 7, a latitude of 95 beyond the limit
  // of 90, also takes out row 5, which names that node; the errors are still listed by row.
  EXPECT_EQ(paste()->check()->added, 5);
  EXPECT_EQ(
      errorLines(),
      (QStringList{
          qt("ui.import.row",
             makeObject("row", 4, "text",
                        t("ui.import.unknownNode", makeObject("column", t("field.deliveryTo"), "value", "Nowhere")))),
          qt("ui.import.row",
             makeObject("row", 5, "text",
                        t("ui.import.unknownNode", makeObject("column", t("field.deliveryTo"), "value", "Broken")))),
          qt("ui.import.row",
             makeObject("row", 7, "text",
                        t("ui.import.noCoordinate", makeObject("column", t("ui.export.latitude"), "value", "95"))))}));
  QTest::mouseClick(paste()->applyButton(), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return shown.isDone(); }));
  // Hof and Jena both name Kiel and get N5, the later of the two nodes with that name, although N3
  // stands nearer to Hof. New ids count on in the order of the accepted rows, without gaps for the
  // refused ones.
  EXPECT_EQ(deliveries(), (std::vector<std::string>{"D Depot", "L Lager", "N1 Hof > N5", "N2 Gera > L", "N3 Kiel",
                                                    "N4 Jena > N5", "N5 Kiel"}));
}

// Names of Cyrillic letters only have no comparison key: they are compared as
// they are, so a pasted row, an edge end or a node field names its own node and
// never another such node.
TEST_F(TableDialogs, ANameWithoutLettersAToZNamesItsOwnNodeOnly) {
  state().openScenario(Scenario::parse(R"({"format": "carvanta",
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"]},
              {"id": "K", "name": "Киев", "coordinates": [50.4, 30.5], "roles": ["customer"], "demand": 2}],
    "networks": {"Road": {"directed": true, "edges": []}},
    "problems": [{"name": "Tours", "type": "vrp", "network": "Road", "parameters": {}},
                 {"name": "Pairs", "type": "pdp", "parameters": {}}]})"));
  struct Case {
    TableKind kind;
    const char* problem;
    QString text;
    // The mode in which the row is checked. For update the test has to switch over itself, because
    // the dialog starts with adding when it knows no row.
    ImportMode mode;
    std::string error;  // row, key and the name pasted
  } cases[] = {
      // Before, the row updated Киев: renamed it and set its demand.
      {TableKind::nodes, "Tours", QStringLiteral("Name\tDemand\nМосква\t9"), ImportMode::update,
       "2 ui.import.notFound Москва"},
      {TableKind::edges, "Tours", QStringLiteral("From\tTo\nМосква\tDepot"), ImportMode::add,
       "2 ui.import.unknownNode Москва"},
      {TableKind::nodes, "Pairs", QStringLiteral("Name\tLatitude\tLongitude\tDeliver to\nHof\t50.3\t11.9\tМосква"),
       ImportMode::add, "2 ui.import.unknownNode Москва"},
  };
  // Joins row, key and the name pasted without a separator between errors, so a second error would
  // spoil the comparison. The pasted text sits under "name" for some messages and under "value"
  // for others.
  const auto errors = [&] {
    std::string out;
    for (const ImportError& e : paste()->check()->errors)
      out += std::to_string(e.row) + " " + e.key + " " + plainText(e.args.get(e.args.contains("name") ? "name" : "value"));
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    state().chooseProblem(c.problem);
    // Compares nodes and networks alone, the parts a wrongly matched row would change.
    const auto nodesAndEdges = [&] {
      const JsonObject data = state().scenario().data();
      return writeJsonLine(data.get("nodes")) + writeJsonLine(data.get("networks"));
    };
    const std::string before = nodesAndEdges();
    openAndType(QString(), c.kind);  // keys type no Cyrillic letters: the paste button takes them
    QGuiApplication::clipboard()->setText(c.text);
    QTest::mouseClick(paste()->pasteButton(), Qt::LeftButton);
    ASSERT_TRUE(paste()->check());
    EXPECT_EQ(paste()->table()->mode, ImportMode::add);  // no row is known
    if (c.mode == ImportMode::update)
      QTest::mouseClick(paste()->findChild<QPushButton*>(QStringLiteral("modeUpdate")), Qt::LeftButton);
    // The name that matches nothing must lead to no addition and no update, in either mode; Apply
    // then has nothing to do.
    EXPECT_EQ(paste()->check()->added + paste()->check()->updated, 0);
    EXPECT_EQ(errors(), c.error);
    QTest::mouseClick(paste()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return shown.isDone(); }));
    EXPECT_EQ(nodesAndEdges(), before);
  }
  state().chooseProblem("Tours");
  openAndType(QString());
  // The counterpart to the cases above: the node's own name, here with spaces around it, is
  // recognised. The known row makes the dialog choose updating by itself.
  QGuiApplication::clipboard()->setText(QStringLiteral("Name\tDemand\n Киев \t9"));
  QTest::mouseClick(paste()->pasteButton(), Qt::LeftButton);
  ASSERT_TRUE(paste()->check());
  EXPECT_EQ(paste()->table()->mode, ImportMode::update);
  EXPECT_EQ(paste()->check()->updated, 1);
  QTest::mouseClick(paste()->applyButton(), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return shown.isDone(); }));
  // The demand goes from 2 to 9 and everything else stays, the name included: the spaces that came
  // with the pasted cell are not stored.
  EXPECT_EQ(writeJsonLine(Json(state().scenario().node("K")->data())),
            R"({"id":"K","name":"Киев","coordinates":[50.4,30.5],"roles":["customer"],"demand":9})");
}

TEST_F(TableDialogs, ARowNamingANodeWhoseAddressIsNotFoundIsSkippedToo) {
  // Street 1 and Street 2 get places at latitudes 51.0 and 52.0; the address of Kiel has no answer
  // and will not be found.
  for (int i = 1; i <= 2; ++i) backend->answers["Street " + std::to_string(i)] = {GeoPoint{50.0 + i, 10.0}};
  state().openScenario(Scenario::parse(R"({"format": "carvanta",
    "nodes": [{"id": "D", "name": "Depot", "coordinates": [52.5, 13.4], "roles": ["depot"]}],
    "problems": [{"name": "Pairs", "type": "pdp", "parameters": {}}]})"));
  state().chooseProblem("Pairs");
  openAndPaste(
      QStringLiteral("Name\tAddress\tRoles\tAmount\tDeliver to\n"
                     "Kiel\tNowhere 9\tDelivery\t\t\n"
                     "Hof\tStreet 1\tPickup\t2\tKiel\n"
                     "Gera\tStreet 2\tPickup\t3\tGera\n"));
  ASSERT_TRUE(paste()->check());
  // Before the look-ups all three rows are good, so the check promises three additions. Whether an
  // address can be found is known only after applying.
  EXPECT_EQ(paste()->check()->added, 3);
  EXPECT_EQ(paste()->check()->toLocate.size(), 3u);
  QTest::mouseClick(paste()->applyButton(), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return shown.isDone(); }));
  // Kiel is skipped because its address is not found, and Hof because it would deliver to Kiel,
  // though its own address is found. Gera names itself and stays, which makes one added and two
  // skipped.
  EXPECT_EQ(note(), qt("ui.import.done", makeObject("added", 1, "updated", 0)) + QStringLiteral(" \u00B7 ") +
                        qt("ui.import.skipped", makeObject("n", 2)));
  // Ids are given out before geocoding: the delivery not found leaves a gap.
  EXPECT_EQ(deliveries(), (std::vector<std::string>{"D Depot", "N2 Gera > N2"}));
}

}  // namespace
}  // namespace app
