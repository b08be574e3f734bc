/*
 * Drives the notes, the error and question dialogs, the dialog host and the busy dialog through
 * real widgets in a shown window, and checks what the user sees and what the returned task yields.
 * A test opens a dialog, finds its parts by object name or type, and answers it with simulated
 * clicks and keys. Stack depth is read straight after the answer, whereas tasks are mostly awaited
 * with qWaitFor, which turns the event loop until the condition holds or the limit passes. The
 * busy tests share a fixture whose stopwatch and task are moved by hand, so elapsed time can be
 * set without sleeping.
 */
#include "app/ui/messages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/base/assets.h"

namespace app {
namespace {

using namespace std::chrono_literals;

// A shown window with one field behind the dialogs.
struct Window {
  // Must stay declared before the field, which takes its address as parent. The window owns the
  // field and deletes it, so the raw pointer needs no cleanup.
  QWidget window;
  QLineEdit* field = new QLineEdit(&window);
  Strings strings = Strings::load(resourceAssets(), "en");
  Window() {
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
  }
  // Where a key typed now goes.
  QWidget* keyTarget() {
    // Qt reports no focus widget while the application has no active window. The top card then
    // receives the key instead, so the Escape tests do not depend on the platform granting
    // activation.
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : host()->top();
  }
  DialogHost* host() { return DialogHost::of(&window); }
};

TEST(Notes, ANewNoteReplacesTheOneShowingAndVanishesByItself) {
  Window w;
  MessageTimings timings;
  timings.note = 100ms;
  // The context here is the field while currentNote is asked with the window: both must lead to
  // the same note, since notes belong to the window and not to the widget that raised them.
  showNote(w.field, "<b>first</b>", timings);
  QLabel* first = currentNote(&w.window);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->textFormat(), Qt::PlainText);
  showNote(w.field, "second", timings);
  ASSERT_NE(currentNote(&w.window), nullptr);
  EXPECT_EQ(currentNote(&w.window)->text(), QStringLiteral("second"));
  // No event loop turn lies between the second showNote and this read, so the replaced label must
  // be hidden at once yet still exist. A wait placed before this line could leave the pointer
  // dangling.
  EXPECT_TRUE(first->isHidden());
  EXPECT_TRUE(QTest::qWaitFor([&] { return currentNote(&w.window) == nullptr; }, 2000));
  // A widget that was never shown counts as a hidden context, so the call must leave no note
  // behind.
  QWidget hidden;
  showNote(&hidden, "nobody sees this", timings);
  EXPECT_EQ(currentNote(&hidden), nullptr);
}

TEST(ErrorDialog, ShowsTheMessageAsSelectablePlainTextAndClosesByButtonOrEscape) {
  Window w;
  Task<void> shown = showError(&w.window, w.strings, "<b>A</b> failed");
  ASSERT_EQ(w.host()->depth(), 1);
  auto* text = w.host()->top()->findChild<QLabel*>(QStringLiteral("errorText"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("<b>A</b> failed"));
  EXPECT_EQ(text->textFormat(), Qt::PlainText);
  EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
  // The card has to leave the stack during the key event itself, while the task may finish on a
  // later turn of the event loop; hence a direct check for the depth and a wait for the task.
  QTest::keyClick(w.keyTarget(), Qt::Key_Escape);
  EXPECT_EQ(w.host()->depth(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isDone(); }, 1000));

  Task<void> again = showError(&w.window, w.strings, "again");
  auto* close = w.host()->top()->findChild<QPushButton*>();
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text(), QStringLiteral("Close"));
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return again.isDone(); }, 1000));

  QWidget hidden;
  // Nobody can press a button here, so the task has to finish by itself or its caller would wait
  // forever.
  Task<void> none = showError(&hidden, w.strings, "nobody sees this");
  EXPECT_TRUE(QTest::qWaitFor([&] { return none.isDone(); }, 1000));
}

TEST(ErrorDialog, AMessageTallerThanTheDialogScrollsInsideIt) {
  Window w;
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "line " + std::to_string(i) + "\n";
  Task<void> shown = showError(&w.window, w.strings, lines);
  // Lets pending layout work run first; the sizes and the scroll bar's visibility read below are
  // only settled after that.
  QApplication::processEvents();
  QWidget* card = w.host()->top();
  auto* area = card->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_LE(area->height(), 360);
  EXPECT_TRUE(area->verticalScrollBar()->isVisible());
  EXPECT_LE(card->y() + card->height(), w.window.height());
  QTest::mouseClick(card->findChild<QPushButton*>(), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isDone(); }, 1000));
}

// A message of thousands of characters, as the backend's refusal of a large
// document that names every edge, is shown by a text view: still the whole
// text, selectable and copyable in full, scrolling inside a dialog of the usual
// width.
TEST(ErrorDialog, ALongMessageIsShownWholeAndCopiesWhole) {
  Window w;
  // Lines of their own, and one paragraph that only wrapping breaks.
  for (const char* separator : {"\n", "; "}) {
    SCOPED_TRACE(separator);
    std::string message = "Error: the scenario is not valid: ";
    // Each entry has at least 69 characters, so the message exceeds 200,000. The tags and the
    // escaped ampersand would be altered if the text were read as HTML, which the exact
    // comparisons below would reveal.
    for (int i = 0; i < 3000; ++i)
      message +=
          "networks.0.edges." + std::to_string(i) + ".note: Extra inputs are not permitted <b>&amp;</b>" + separator;
    Task<void> shown = showError(&w.window, w.strings, message);
    QApplication::processEvents();
    QWidget* card = w.host()->top();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->objectName(), QStringLiteral("errorDialog"));
    auto* text = card->findChild<QPlainTextEdit*>(QStringLiteral("errorText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText().toStdString(), message);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_LE(card->width(), 560);
    EXPECT_GE(card->width(), 500);  // a long message takes the width the dialog allows
    EXPECT_LE(text->height(), 360);
    EXPECT_LE(card->y() + card->height(), w.window.height());
    EXPECT_FALSE(text->horizontalScrollBar()->isVisible());  // wrapped at the width

    // The text has the focus first, as the label of a short message has.
    EXPECT_EQ(QApplication::focusWidget(), text);
    // Select all and copy go through the view's own key handling, so the clipboard shows that the
    // user gets the whole text and not just the visible part.
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), message);

    QScrollBar* bar = text->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    // The text view holds the focus at this point, so this also checks that Escape still closes
    // the dialog when the key is first delivered to a read-only editor.
    QTest::keyClick(w.keyTarget(), Qt::Key_Escape);
    EXPECT_EQ(w.host()->depth(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isDone(); }, 1000));
  }
}

TEST(Questions, AConfirmationAnswersTrueOnlyForItsConfirmButton) {
  Window w;
  struct Case {
    const char* name;
    std::function<void(Window&, QWidget* card)> answer;
    bool result;
  } cases[] = {
      {"confirm",
       [](Window&, QWidget* card) { QTest::mouseClick(card->findChild<QPushButton*>("confirmYes"), Qt::LeftButton); },
       true},
      {"cancel",
       [](Window&, QWidget* card) {
         QTest::mouseClick(card->findChild<QPushButton*>("confirmCancel"), Qt::LeftButton);
       },
       false},
      {"Escape", [](Window& w, QWidget*) { QTest::keyClick(w.keyTarget(), Qt::Key_Escape); }, false},
      {"a tap outside", [](Window& w, QWidget*) { QTest::mouseClick(w.host(), Qt::LeftButton, {}, QPoint(4, 4)); },
       false},
  };
  // The cases share one window, so each must leave the stack empty before the next one opens its
  // question; the depth check at the end of the loop guards this.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Task<bool> asked = askConfirmation(&w.window, w.strings, "<b>Delete</b> it?", "ui.discardYes");
    QWidget* card = w.host()->top();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->objectName(), QStringLiteral("confirmDialog"));
    EXPECT_EQ(card->findChild<QLabel*>("confirmTitle"), nullptr);  // no title given
    EXPECT_EQ(card->findChild<QLabel*>("confirmText")->text(), QStringLiteral("<b>Delete</b> it?"));
    EXPECT_EQ(card->findChild<QLabel*>("confirmText")->textFormat(), Qt::PlainText);
    // The buttons are compared in child order, so index 0 is the cancel button and index 1 the
    // confirm button.
    const auto buttons = card->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text().toStdString(), w.strings.call("ui.cancel"));
    EXPECT_EQ(buttons[1]->text().toStdString(), w.strings.call("ui.discardYes"));
    EXPECT_TRUE(buttons[1]->isDefault());
    c.answer(w, card);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.isDone(); }, 1000));
    EXPECT_EQ(asked.result(), c.result);
    EXPECT_EQ(w.host()->depth(), 0);
  }
  Task<bool> titled = askConfirmation(&w.window, w.strings, "text", "ui.discardYes", "A title");
  EXPECT_EQ(w.host()->top()->findChild<QLabel*>("confirmTitle")->text(), QStringLiteral("A title"));
  QTest::keyClick(w.keyTarget(), Qt::Key_Escape);

  QWidget hidden;
  Task<bool> unseen = askConfirmation(&hidden, w.strings, "nobody sees this", "ui.discardYes");
  // Checked without a wait: for a hidden context the answer must be ready when the call returns.
  ASSERT_TRUE(unseen.isDone());
  EXPECT_FALSE(unseen.result());
}

TEST(Questions, AChoiceGivesTheIndexOfItsButtonOrNoneWhenClosedOtherwise) {
  // Held by pointer so that the window can be destroyed in the middle of the test, while a
  // question is still open.
  auto w = std::make_unique<Window>();
  Task<std::optional<int>> asked =
      askChoice(&w->window, "Title", "Which?", {{"One", false}, {"Two", false}, {"Three", true}});
  QWidget* card = choiceCard(&w->window);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->findChild<QLabel*>("choiceTitle")->text(), QStringLiteral("Title"));
  EXPECT_EQ(card->findChild<QLabel*>("choiceText")->text(), QStringLiteral("Which?"));
  const auto buttons = card->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 3);
  // Text buttons report flat as true and the filled one as false; only the third button was given
  // as filled.
  EXPECT_TRUE(buttons[0]->property("flat").toBool());
  EXPECT_FALSE(buttons[2]->property("flat").toBool());
  QTest::mouseClick(buttons[1], Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked.isDone(); }, 1000));
  // Indexes count from zero in the order the buttons were passed, so the second button, "Two",
  // gives 1.
  EXPECT_EQ(asked.result(), 1);
  EXPECT_EQ(choiceCard(&w->window), nullptr);

  Task<std::optional<int>> escaped = askChoice(&w->window, "Title", "Which?", {{"One", true}});
  QTest::keyClick(w->keyTarget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return escaped.isDone(); }, 1000));
  EXPECT_EQ(escaped.result(), std::nullopt);

  // The window goes while the question is up: the answer is none.
  Task<std::optional<int>> orphaned = askChoice(&w->window, "Title", "Which?", {{"One", true}});
  // Destroys the window together with its dialog. The task object lives outside it and must still
  // be completed, or the caller would never resume.
  w.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return orphaned.isDone(); }, 1000));
  EXPECT_EQ(orphaned.result(), std::nullopt);
}

TEST(DialogHost, KeepsTheFocusInTheTopCardAndATapOutsideDismissesIt) {
  Window w;
  Task<void> shown = showError(&w.window, w.strings, "message");
  QWidget* card = w.host()->top();
  w.window.activateWindow();
  // Tries to move the focus to the field behind the dialog. The events processed next give the
  // host its chance to bring it back, and the focus may then rest on the card itself or on a
  // widget inside it.
  w.field->setFocus();
  QApplication::processEvents();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(card == QApplication::focusWidget() || card->isAncestorOf(QApplication::focusWidget()));
  QTest::mouseClick(w.host(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(w.host()->depth(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isDone(); }, 1000));
}

// A busy run over a task completed by hand, with a stopwatch set by the test.
struct BusyFixture {
  Window w;
  Completer<int> work;
  // The starting value does not matter, since only the difference from the time recorded at the
  // start of the run counts.
  std::chrono::steady_clock::time_point fake = std::chrono::steady_clock::now();
  int cancels = 0, starts = 0;
  MessageTimings timings;
  BusyFixture() {
    // The lambda keeps a pointer to this fixture, as do those in run(), so the fixture must stay
    // in place and outlive the run.
    timings.now = [this] { return fake; };
  }
  Task<std::optional<int>> run() {
    return busy<int>(
        &w.window, "Importing",
        [this] {
          ++starts;
          return work.task();
        },
        "Cancel", [this] { ++cancels; }, timings);
  }
  bool open() { return w.host()->depth() == 1; }
};

TEST(Busy, AQuickTaskKeepsTheDialogForTheLeastTimeThenYieldsItsResult) {
  BusyFixture f;
  Task<std::optional<int>> result = f.run();
  EXPECT_TRUE(f.open());
  EXPECT_EQ(f.starts, 0);  // the task starts after the dialog is up
  EXPECT_TRUE(QTest::qWaitFor([&] { return f.starts == 1; }, 1000));
  // The stopwatch shows 100 ms used of the 600 ms minimum, which leaves 500 ms. That rest passes
  // in real time, so it is measured with the real clock, and the bound of 450 ms leaves room for
  // timer tolerance.
  f.fake += 100ms;
  f.work.complete(7);
  const auto completed = std::chrono::steady_clock::now();
  QTest::qWait(100);
  EXPECT_TRUE(f.open());
  EXPECT_FALSE(result.isDone());
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.isDone(); }, 3000));
  EXPECT_GE(std::chrono::steady_clock::now() - completed, 450ms);  // the rest of 600 ms
  EXPECT_EQ(result.result(), std::optional<int>(7));
  EXPECT_FALSE(f.open());
}

TEST(Busy, ASlowTaskClosesAtOnceAndAFailureReachesTheCaller) {
  BusyFixture f;
  Task<std::optional<int>> result = f.run();
  EXPECT_TRUE(QTest::qWaitFor([&] { return f.starts == 1; }, 1000));
  // Two seconds are past the minimum, so no rest remains. The 200 ms limit below is shorter than
  // the minimum and would expire if the dialog were still held open.
  f.fake += 2s;
  f.work.failWith(std::runtime_error("broken"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.isDone(); }, 200));
  EXPECT_FALSE(f.open());
  // The failure is stored in the task and thrown again with its own type when the result is read.
  EXPECT_THROW(result.result(), std::runtime_error);
}

TEST(Busy, CancelYieldsNoneOnceAndEscapeOrATapOutsideDoNothing) {
  BusyFixture f;
  Task<std::optional<int>> result = f.run();
  // No wait may be put between run() and the cancel click: the start of the task is only posted,
  // and the last expectation needs it to be still pending when the run is marked finished.
  QTest::keyClick(f.w.keyTarget(), Qt::Key_Escape);
  QTest::mouseClick(f.w.host(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(f.open());
  auto* cancel = f.w.host()->top()->findChild<QPushButton*>(QStringLiteral("busyCancel"));
  ASSERT_NE(cancel, nullptr);
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_FALSE(f.open());
  // The cancel action runs within the click, after the card is closed and the result completed, so
  // the count can be read without a wait.
  EXPECT_EQ(f.cancels, 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.isDone(); }, 200));
  EXPECT_EQ(result.result(), std::nullopt);
  f.work.complete(7);  // a late result changes nothing
  QTest::qWait(50);
  EXPECT_EQ(result.result(), std::nullopt);
  EXPECT_EQ(f.cancels, 1);
  EXPECT_EQ(f.starts, 0);  // cancelled before the first frame: the task never started
}

}  // namespace
}  // namespace app
