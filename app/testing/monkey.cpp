// A random user in front of the studio's main window: from one seed, thousands
// of clicks, double clicks, keys, typed and pasted texts, drags, wheel turns,
// resizes and waits on the real window (offscreen), with the real local backend
// from the runner's folder, preferences and secrets of its own and every file in
// one temporary folder. Each action is logged with its step, so that a failure
// replays from the seed. It watches for Qt's warnings, a frozen event loop,
// uncaught exceptions and a saved scenario that does not read back the same.
//
//   appMonkey [--seed N] [--actions N] [--log FILE] [--keep] [--local-only]
//
// --local-only leaves the settings dialog out, so that no address typed into it
// can send a request beyond this machine (for runs outside a network namespace).
// Exit code 0 when nothing was seen, 1 on a finding (listed at the end).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/base/json_text.h"
#include "app/main.h"
#include "app/secret_store.h"
#include "app/ui/dialogs/about_dialog.h"
#include "app/ui/dialogs/generator_dialog.h"
#include "app/ui/file_ops.h"
#include "app/ui/main_screen.h"
#include "app/ui/map_view/map_widget.h"
#include "app/ui/messages.h"
#include "app/ui/new_window_io.h"
#include "app/ui/url_launcher.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Collects what went wrong, each entry stamped with the step tick() set last; step 0 means before
// the first action. An entry goes to stderr and to the log at once, flushed by std::endl, so that
// it outlives an abort() right after it, as in onQtMessage().
struct Findings {
  std::vector<std::string> items;
  std::ofstream* log = nullptr;
  int step = 0;
  void add(const std::string& what) {
    const std::string line = "FINDING at step " + std::to_string(step) + ": " + what;
    items.push_back(line);
    std::cerr << line << std::endl;
    if (log) *log << line << std::endl;
  }
};
Findings* gFindings = nullptr;  // for the message handler and the terminate handler only
// The nowMs() of the event loop's last beat, written by the main thread and read by the watchdog,
// hence atomic.
std::atomic<long long> gBeat{0};
// The step once more, beside Findings::step: the watchdog and the terminate handler may read it
// from another thread while tick() writes, which a plain int does not allow.
std::atomic<int> gStep{0};

// Milliseconds of the steady clock: good for differences only, and not moved when the system time
// is set.
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Every message is printed, but only warnings and worse become findings. The harmless types are
// tested by name because the enum is not ordered by severity: QtInfoMsg is 4, above QtFatalMsg
// with 3.
void onQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  const std::string text = message.toStdString();
  std::cerr << "[qt " << type << "] " << text << std::endl;
  if (!gFindings) return;
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  // Not the app's doing: the offscreen platform has no window manager.
  if (text.find("This plugin does not support") != std::string::npos) return;
  // Not the app's doing either: random characters of scripts no installed font shapes.
  if (text.find("OpenType support missing") != std::string::npos) return;
  // Recorded before the abort below, so that a fatal message still leaves its text and step in the
  // log.
  gFindings->add("Qt says: " + text);
  if (type == QtFatalMsg) std::abort();
}

// The answers of the file dialogs: paths in the monkey's folder, or cancelled.
struct MonkeyDialogs : app::FileDialogs {
  // rng and log are borrowed and have no initial value: main() fills them in before the window
  // exists, and their targets must outlive every dialog the window asks for.
  std::mt19937_64* rng;
  fs::path folder;
  std::ofstream* log;
  std::vector<fs::path> choices;  // files that exist (saved, broken, old)
  std::vector<fs::path> saves;    // every path a save was offered

  // A number from 0 to n - 1. n must be at least 1, as 0 - 1 wraps to the largest size_t; hence
  // the empty() test before choices is drawn from.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(*rng); }

  app::Task<std::optional<std::string>> openFile(QWidget*, std::vector<app::FileGroup>) override {
    std::optional<std::string> answer;
    // Of ten rolls one cancels, one names a file that does not exist and eight take an existing
    // file. With no choices those eight also leave the answer empty, which reads as cancelled.
    const std::size_t roll = pick(10);
    if (roll == 0) {
      answer = std::nullopt;
    } else if (roll == 1) {
      answer = (folder / "missing.crva").string();
    } else if (!choices.empty()) {
      answer = choices[pick(choices.size())].string();
    }
    *log << "  open dialog answers " << answer.value_or("(cancelled)") << std::endl;
    // The answer is handed over as a ready task, so no real file dialog opens and the run does not
    // wait for a person.
    return app::ready(answer);
  }
  app::Task<std::optional<std::string>> saveFile(QWidget*, app::FileGroup group, std::string suggested) override {
    std::optional<std::string> answer;
    const std::string ext = group.extensions.empty() ? "" : group.extensions.front();
    static const std::vector<std::string> names = {"plan", "plan two", "Ünïcödé 計画", "plan.CRVA", "a.b.c", ".hidden"};
    // Of twelve rolls one cancels, one leads into a folder that does not exist, one takes the
    // suggested name and nine take a name from the list. Two thirds of those get the extension
    // added, so "plan" becomes "plan.crva" or stays bare, and "plan.CRVA" can become
    // "plan.CRVA.crva".
    const std::size_t roll = pick(12);
    if (roll == 0) {
      answer = std::nullopt;
    } else if (roll == 1) {
      answer = (folder / "no-such-folder" / ("x." + ext)).string();  // cannot be written
    } else if (roll == 2) {
      answer = (folder / suggested).string();
    } else {
      answer = (folder / (names[pick(names.size())] + (pick(3) ? "." + ext : std::string()))).string();
    }
    if (answer) saves.push_back(*answer);
    *log << "  save dialog (" << ext << ", suggested " << suggested << ") answers " << answer.value_or("(cancelled)")
         << std::endl;
    return app::ready(answer);
  }
  app::Task<bool> confirmReplace(QWidget*, const app::Strings&, std::string path) override {
    // Two of three questions are answered with yes, so both overwriting and backing out are met.
    const bool yes = pick(3) != 0;
    *log << "  replace " << path << "? " << (yes ? "yes" : "no") << std::endl;
    return app::ready(yes);
  }
};

// Stands in for the launcher and only logs the request: a window opened elsewhere would be beyond
// this run's checks and its temporary folder.
struct NoWindows : app::WindowLauncher {
  std::ofstream* log;
  app::Task<void> openNewWindow() override {
    *log << "  a new window was asked for" << std::endl;
    return app::ready();
  }
};

// Logs the address instead of opening it and reports success, so the caller goes on as if a
// browser had come up.
struct NoBrowser : app::UrlLauncher {
  std::ofstream* log;
  bool openUrl(const std::string& address) override {
    *log << "  browser asked for " << address << std::endl;
    return true;
  }
};

// Texts that number, time, coordinate and name fields may stumble over: the edges of double,
// decimal commas, digits beyond 64 bits, markup, format marks, right-to-left and zero-width
// characters, a line break. Built on first use; an entry added or moved changes what a seed types.
const std::vector<QString>& oddTexts() {
  static const std::vector<QString> texts = {
      QStringLiteral("0"),
      QStringLiteral("-1"),
      QStringLiteral("1e308"),
      QStringLiteral("-1e-320"),
      QStringLiteral("nan"),
      QStringLiteral("inf"),
      QStringLiteral("1,5"),
      QStringLiteral("1.234.567,89"),
      QStringLiteral("12:30"),
      QStringLiteral("99999999999999999999999"),
      QStringLiteral("abc"),
      QStringLiteral(" "),
      QStringLiteral("\t\t"),
      QStringLiteral("Berlin"),
      QStringLiteral("52.5, 13.4"),
      QStringLiteral("\"quoted\""),
      QStringLiteral("{\"a\":1}"),
      QStringLiteral("<b>bold</b>"),
      QStringLiteral("%1 %s %n"),
      QString::fromUtf8("Ünïcödé 計画 🚚"),
      QString::fromUtf8("\u202e\u200b"),
      QStringLiteral("a\nb"),
      QStringLiteral("n1"),
      QStringLiteral("depot"),
  };
  return texts;
}

// Clipboard contents for the tables: a plain one, one with latitude 91 and longitude 181 just out
// of range, one with a word for a number, blank rows, semicolons, JSON, nothing at all, one row of
// 3000 filled cells and 2000 rows of three.
const std::vector<QString>& pastes() {
  static const std::vector<QString> texts = {
      QStringLiteral("name\tlatitude\tlongitude\nA\t52.5\t13.4\nB\t52.6\t13.5\n"),
      QStringLiteral("id\tname\tlat\tlon\tdemand\nx\tX\t91\t181\t-5\n"),
      QStringLiteral("from\tto\tdistance\nA\tB\t10\nB\tA\tabc\n"),
      QStringLiteral("\t\t\t\n\n\n"),
      QStringLiteral("a;b;c\n1;2;3\n"),
      QStringLiteral("{\"nodes\":[]}"),
      QString(),
      QString(QStringLiteral("x\t")).repeated(3000),
      QString(QStringLiteral("A\t52\t13\n")).repeated(2000),
  };
  return texts;
}

// A key stroke and the name it has in the log; the name plays no part in what is sent.
struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers mods;
  const char* name;
};
// The strokes key() draws from, each equally likely. Shift+Tab is listed as Key_Backtab, the code
// Qt itself reports for it, and Enter carries the keypad modifier that tells it from Return.
const std::vector<Key>& keys() {
  static const std::vector<Key> list = {
      {Qt::Key_Tab, Qt::NoModifier, "Tab"},
      {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
      {Qt::Key_Up, Qt::NoModifier, "Up"},
      {Qt::Key_Down, Qt::NoModifier, "Down"},
      {Qt::Key_Left, Qt::NoModifier, "Left"},
      {Qt::Key_Right, Qt::NoModifier, "Right"},
      {Qt::Key_Home, Qt::NoModifier, "Home"},
      {Qt::Key_End, Qt::NoModifier, "End"},
      {Qt::Key_PageUp, Qt::NoModifier, "PageUp"},
      {Qt::Key_PageDown, Qt::NoModifier, "PageDown"},
      {Qt::Key_Delete, Qt::NoModifier, "Delete"},
      {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
      {Qt::Key_Escape, Qt::NoModifier, "Escape"},
      {Qt::Key_Return, Qt::NoModifier, "Return"},
      {Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
      {Qt::Key_Space, Qt::NoModifier, "Space"},
      {Qt::Key_F1, Qt::NoModifier, "F1"},
      {Qt::Key_F2, Qt::NoModifier, "F2"},
      {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
      {Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z"},
      {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
      {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
      {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"},
      {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
      {Qt::Key_S, Qt::ControlModifier, "Ctrl+S"},
      {Qt::Key_O, Qt::ControlModifier, "Ctrl+O"},
      {Qt::Key_Return, Qt::ControlModifier, "Ctrl+Return"},
      {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+N"},
      {Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+?"},
      {Qt::Key_Plus, Qt::NoModifier, "+"},
      {Qt::Key_Minus, Qt::NoModifier, "-"},
      {Qt::Key_Menu, Qt::NoModifier, "Menu"},
  };
  return list;
}

// Names a widget for the log by class, object name, text and accessible name, leaving out what is
// empty: a QPushButton called ok that reads OK gives QPushButton#ok "OK". The texts are cut to 30
// characters. w must not be null.
std::string describe(const QWidget* w) {
  std::string out = w->metaObject()->className();
  if (!w->objectName().isEmpty()) out += "#" + w->objectName().toStdString();
  if (auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
    out += " \"" + button->text().left(30).toStdString() + "\"";
  if (!w->accessibleName().isEmpty()) out += " [" + w->accessibleName().left(30).toStdString() + "]";
  return out;
}

// Acts on the window from a timer, one action per tick, so that the app's own event loop runs
// between actions as it does for a person. Each action logs itself first and returns the
// milliseconds to wait before the next. Widgets are looked up anew for every action, since the one
// before may have deleted them.
class Monkey : public QObject {
 public:
  // The log, the window and the findings are held by reference and must outlive the last tick.
  // Nothing happens until start().
  Monkey(std::uint64_t seed, int actions, std::ofstream& log, fs::path folder, app::CarvantaApp& window,
         std::shared_ptr<MonkeyDialogs> dialogs, Findings& findings)
      : rng_(seed),
        actions_(actions),
        log_(log),
        folder_(std::move(folder)),
        window_(window),
        dialogs_(std::move(dialogs)),
        findings_(findings) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
  }

  void start() { timer_.start(0); }
  bool finished() const { return done_ >= actions_; }
  int done() const { return done_; }

 private:
  // From 0 to n - 1, with n at least 1, so callers return early on an empty list. All choices of
  // the actions come from this one generator: a pick() added, removed or moved changes everything
  // a seed does after it.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return pick(100) < percent; }
  app::AppState& state() { return window_.state(); }

  // One step: take an action, look at the window's state, arm the timer for the next. When an
  // action runs an event loop of its own, the timer calls tick() again from inside it; depth_
  // tells the two cases apart.
  void tick() {
    // The last step leaves the timer armed from before its action, so one more tick may come; it
    // ends here.
    if (finished()) return;
    if (depth_ > 0) {
      // An action is still running inside a nested loop: act on what opened it.
      if (QWidget* popup = QApplication::activePopupWidget()) {
        log_ << "  (nested) Escape to " << describe(popup) << std::endl;
        QTest::keyClick(popup, Qt::Key_Escape);
      }
      // Looks again in 20 ms, as a closed popup may have another beneath it. A nested tick is not
      // counted as a step, so the number still names the action that is running.
      timer_.start(20);
      return;
    }
    ++depth_;
    // Counted before the action runs, so that a finding, a Qt warning or a crash during it carries
    // the number printed with it in the log.
    ++done_;
    log_ << "[" << nowMs() - started_ << " ms] ";
    gStep = done_;
    findings_.step = done_;
    timer_.start(50);  // reached only when the action runs a nested loop (a context menu's exec)
    int delay = 1;
    // An exception must not pass through Qt's event loop, which called this slot. Caught here it
    // becomes a finding, the run goes on, and depth_ is still taken back below.
    try {
      delay = act();
    } catch (const std::exception& e) {
      findings_.add(std::string("an exception left the action: ") + e.what());
    }
    --depth_;
    // An action may have closed the window, by closeWindow() or otherwise. It must be visible
    // again before the checks and the next step, which look for widgets on visible windows.
    if (!window_.isVisible()) {
      log_ << "  the window closed; shown again" << std::endl;
      window_.show();
    }
    checkSaved();
    checkSolving();
    checkTexts();
    // Now and then everything open is dismissed, so that a run does not spend its thousands of
    // steps in one dialog.
    if (done_ % 150 == 0) escapeHatch();
    if (done_ % 25 == 0) summary();
    if (finished()) {
      log_ << "done after " << done_ << " actions" << std::endl;
      // The questions still open are answered (Escape), so that no step is left waiting at the end.
      // Steps that wait for a timer (a busy dialog's rest) end in the 3 s given.
      escapeHatch();
      // Ends the exec() in main(); until then the event loop keeps turning with no further
      // actions.
      QTimer::singleShot(3000, qApp, [] { QCoreApplication::exit(0); });
      return;
    }
    // Restarts the single-shot timer and so replaces the 50 ms set before the action.
    timer_.start(delay);
  }

  // The native window under a widget, to which the mouse events go. It is null while the top-level
  // widget has not been created on the platform, so callers test it.
  QWindow* windowOf(QWidget* w) {
    QWidget* top = w->window();
    return top->windowHandle();
  }

  // What click() may aim at: each visible top-level widget and its visible, enabled children with
  // an area. With a popup open, 80 % of the draws keep to it, as a click elsewhere would mostly
  // just close it.
  std::vector<QWidget*> candidates() {
    std::vector<QWidget*> out;
    QWidget* popup = QApplication::activePopupWidget();
    const bool inPopup = popup && chance(80);
    // Half of the clicks go to controls, the others anywhere (labels, frames, the scrim).
    const bool controls = chance(50);
    // An item view receives its clicks on the viewport, a plain child widget, so the viewport is
    // recognised through its parent.
    auto isControl = [](QWidget* w) {
      return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
             qobject_cast<QMenu*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
             qobject_cast<QTabBar*>(w) || qobject_cast<app::map::MapWidget*>(w) ||
             (w->parentWidget() && qobject_cast<QAbstractItemView*>(w->parentWidget()) &&
              w == static_cast<QAbstractItemView*>(w->parentWidget())->viewport());
    };
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible() || !top->windowHandle()) continue;
      if (inPopup && top != popup) continue;
      // The window itself goes in even when only controls are wanted, so a bare window still
      // offers a target.
      out.push_back(top);
      for (QWidget* w : top->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && w->width() > 0 && w->height() > 0 && (!controls || isControl(w)))
          out.push_back(w);
    }
    return out;
  }

  // A random point of the widget in the coordinates of its window. std::max keeps pick() at 1 or
  // more for a widget without width or height.
  QPoint somewhere(QWidget* w) {
    const QPoint local(pick(std::max(1, w->width())), pick(std::max(1, w->height())));
    const QPoint at = w->mapTo(w->window(), local);  // inside the window: a part may be scrolled out of it
    QWindow* win = windowOf(w);
    return win ? inside(win, at) : at;
  }

  // Draws the next action in thousandths; each line takes the span from the bound above it. So 330
  // of 1000 are clicks, the 70 from 330 to 399 double clicks and the 160 up to 559 keys. A new
  // action has to take its share from the others.
  int act() {
    // While a card is open, a quarter of the steps press one of its buttons: random clicks alone
    // would seldom finish a dialog.
    if (app::DialogHost::of(&window_)->depth() > 0 && chance(25)) return cardButton();
    const int roll = pick(1000);
    if (roll < 330) return click(false);
    if (roll < 400) return click(true);
    if (roll < 560) return key();
    if (roll < 600) return type();
    if (roll < 650) return edit();
    if (roll < 680) return paste();
    if (roll < 720) return mapGesture();
    if (roll < 740) return resize();
    if (roll < 790) return wait();
    if (roll < 840) return solveOrCancel();
    if (roll < 880) return fileTool();
    if (roll < 900) return closeWindow();
    if (roll < 940) return chooseProblem();
    if (roll < 970) return fileMenuItem();
    if (roll < 985) return tableEdit();
    return clickButton();
  }

  // The shown, enabled widgets of one type over all visible windows. The pointers are good until
  // the next event is delivered, since its handler may delete widgets.
  template <class W>
  std::vector<W*> visible() {
    std::vector<W*> out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      for (W* w : top->findChildren<W*>())
        if (w->isVisible() && w->isEnabled() && w->width() > 0 && w->height() > 0) out.push_back(w);
    }
    return out;
  }

  // Six of ten texts come from oddTexts(), three are numbers within 100000 either side of zero
  // with 1 to 10 significant digits, and one is a run of up to 5000 sevens, which is still a
  // number in form but beyond any double once it passes 309 digits.
  QString someText() {
    const int roll = pick(10);
    if (roll < 6) return oddTexts()[pick(static_cast<int>(oddTexts().size()))];
    if (roll < 9) return QString::number(std::uniform_real_distribution<double>(-1e5, 1e5)(rng_), 'g', 1 + pick(10));
    return QString(QChar(u'7')).repeated(1 + pick(5000));
  }

  // Ends an edit in one of four equally likely ways, so that accepting, moving on and discarding
  // are all met.
  void finishEditing() {
    static const std::vector<Qt::Key> endings = {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Escape, Qt::Key_Enter};
    const Qt::Key k = endings[pick(static_cast<int>(endings.size()))];
    log_ << "  then key " << k << std::endl;
    if (QWindow* win = keyWindow()) QTest::keyClick(win, k);
  }

  // Types the first 60 characters as single strokes and sends what remains in one event. 5000
  // sevens thus make 60 strokes and one event with 4940, which keeps long texts quick.
  void typeInto(QPointer<QWidget> target, const QString& text) {
    for (QChar c : text.left(60)) {
      // The letter b gets 66, the value of Qt::Key_B. A tab or line break in the text gets
      // Key_unknown and so arrives as text, not as the Tab or Return key.
      const int code = c.unicode() < 128 && c.isPrint() ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
      QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
      // Focus is asked for at each character because a stroke can move it or open an editor, as in
      // a table cell. QPointer turns null when the press deletes the widget, and then no release
      // is sent.
      QPointer<QWidget> to = QApplication::focusWidget() ? QApplication::focusWidget() : target.data();
      if (to) QApplication::sendEvent(to, &press);
      if (to) QApplication::sendEvent(to, &release);
    }
    if (text.size() > 60) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(60));
      if (QPointer<QWidget> to = QApplication::focusWidget()) QApplication::sendEvent(to, &press);
    }
  }

  // A click into a text field, a new text (replacing the old one or added to
  // it) and a key that ends the editing.
  int edit() {
    std::vector<QWidget*> fields;
    for (QLineEdit* w : visible<QLineEdit>())
      if (!w->isReadOnly()) fields.push_back(w);
    for (QPlainTextEdit* w : visible<QPlainTextEdit>()) fields.push_back(w);
    if (fields.empty()) return 1;
    // Held in a QPointer as the click and the strokes below can rebuild the form the field stands
    // in.
    QPointer<QWidget> field = fields[pick(static_cast<int>(fields.size()))];
    const QString text = someText();
    log_ << done_ << ": edit " << describe(field)
         << (field->parentWidget() ? " in " + describe(field->parentWidget()) : "") << " with " << text.size()
         << " chars \"" << text.left(30).toStdString() << "\"" << std::endl;
    clickCentre(field);
    // In 60 % of the edits all is selected first, so the new text replaces the old; otherwise it
    // is inserted where the click put the cursor.
    if (chance(60))
      if (QWindow* win = keyWindow()) QTest::keyClick(win, Qt::Key_A, Qt::ControlModifier);
    typeInto(field, text);
    if (chance(70)) finishEditing();
    return 1 + pick(30);
  }

  // A table: a header section clicked (sorting), or a cell double-clicked,
  // typed into and left.
  int tableEdit() {
    const auto tables = visible<QAbstractItemView>();
    std::vector<QAbstractItemView*> filled;
    // Header views are item views too and are left out here; they are reached through their table
    // below.
    for (QAbstractItemView* t : tables)
      if (t->model() && t->model()->rowCount() > 0 && t->model()->columnCount() > 0 && !qobject_cast<QHeaderView*>(t))
        filled.push_back(t);
    if (filled.empty()) return 1;
    QAbstractItemView* table = filled[pick(static_cast<int>(filled.size()))];
    QAbstractItemModel* model = table->model();
    if (auto* view = qobject_cast<QTableView*>(table); view && chance(25)) {
      QHeaderView* header = view->horizontalHeader();
      const int section = pick(model->columnCount());
      // The middle of the section as it lies in the scrolled header: a section that starts at 120
      // and is 80 wide gives 160. When the table is scrolled sideways x can fall outside, and then
      // no click is made.
      const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
      log_ << done_ << ": click the header of column " << section << " of " << describe(table) << std::endl;
      if (header->isVisible() && x >= 0 && x < header->width())
        clickCentreAt(header->viewport(), QPoint(x, header->height() / 2), false);
      return 1 + pick(20);
    }
    const QModelIndex index = model->index(pick(model->rowCount()), pick(model->columnCount()));
    // Scrolled first, because visualRect() gives the place in the viewport at the current scroll
    // position; a cell left out of sight would put the click on something else.
    table->scrollTo(index);
    const QRect cell = table->visualRect(index);
    log_ << done_ << ": edit cell " << index.row() << "," << index.column() << " of " << describe(table) << std::endl;
    if (!cell.isValid() || !table->viewport()->rect().intersects(cell)) return 1;
    QPointer<QWidget> viewport = table->viewport();
    clickCentreAt(viewport, cell.center(), true);
    if (chance(80)) {
      typeInto(viewport, someText());
      finishEditing();
    }
    return 1 + pick(30);
  }

  // local is in the coordinates of w. The event goes to the window and Qt passes it to whatever
  // lies on top at that point, as with a real mouse; a card or overlay in front gets the click
  // instead of w.
  void clickCentreAt(QWidget* w, QPoint local, bool twice) {
    QWindow* win = windowOf(w);
    if (!win) return;
    const QPoint at = inside(win, w->mapTo(w->window(), local));
    if (twice)
      QTest::mouseDClick(win, Qt::LeftButton, {}, at);
    else
      QTest::mouseClick(win, Qt::LeftButton, {}, at);
  }

  int click(bool twice) {
    auto widgets = candidates();
    if (widgets.empty()) return 5;
    QWidget* w = widgets[pick(static_cast<int>(widgets.size()))];
    const QPoint at = somewhere(w);
    QWindow* win = windowOf(w);
    if (!win) return 1;
    // 85 % left; of the remaining 15 %, 70 % right and the others middle, which makes about 10.5 %
    // and 4.5 % of all clicks.
    const Qt::MouseButton button = chance(85) ? Qt::LeftButton : (chance(70) ? Qt::RightButton : Qt::MiddleButton);
    log_ << done_ << ": " << (twice ? "double click " : "click ") << button << " on " << describe(w) << " at " << at.x()
         << "," << at.y() << std::endl;
    if (twice)
      QTest::mouseDClick(win, button, {}, at);
    else
      QTest::mouseClick(win, button, chance(10) ? Qt::ShiftModifier : Qt::KeyboardModifiers{}, at);
    return 1 + pick(30);
  }

  // A button of the top card (confirm, cancel, create, the choices inside), as
  // a person answers a dialog.
  int cardButton() {
    // Only the top card is searched, as those under it are covered and would not get the click.
    QWidget* card = app::DialogHost::of(&window_)->top();
    if (!card) return 1;
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* b : card->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->isEnabled() && b->width() > 0) buttons.push_back(b);
    if (buttons.empty()) return 1;
    QAbstractButton* b = buttons[pick(static_cast<int>(buttons.size()))];
    log_ << done_ << ": click in the card " << describe(card) << ": " << describe(b) << std::endl;
    clickCentre(b);
    return 1 + pick(100);
  }

  // A click on a random enabled button of the window (the file tools, solve, the
  // table tools, the dialogs' buttons): the paths most clicks would miss.
  int clickButton() {
    // Unlike click(), each button has the same chance here, however many labels and frames
    // surround it.
    std::vector<QAbstractButton*> buttons;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && b->width() > 0) buttons.push_back(b);
    }
    if (buttons.empty()) return 1;
    QAbstractButton* b = buttons[pick(static_cast<int>(buttons.size()))];
    log_ << done_ << ": click button " << describe(b) << std::endl;
    clickCentre(b);
    return 1 + pick(50);
  }

  // A point of the window's own area (a widget may reach past a shrunk window).
  static QPoint inside(QWindow* win, QPoint at) {
    // In a window of 40 by 30 the point (120, 12) becomes (39, 12). The inner std::max keeps the
    // upper bound at 0 or more, which std::clamp needs for a window without any size.
    return {std::clamp(at.x(), 0, std::max(0, win->width() - 1)),
            std::clamp(at.y(), 0, std::max(0, win->height() - 1))};
  }
  void clickCentre(QWidget* b) {
    if (QWindow* win = windowOf(b))
      QTest::mouseClick(win, Qt::LeftButton, {}, inside(win, b->mapTo(b->window(), b->rect().center())));
  }

  // Where keys go: to an open popup first, as Qt gives it the keyboard, otherwise to the main
  // window. May be null.
  QWindow* keyWindow() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->windowHandle();
    return window_.windowHandle();
  }

  // Sent to the window, not to the focused widget, so that shortcuts and focus changes work as for
  // a real key. The focus is looked up just for the log.
  int key() {
    const Key& k = keys()[pick(static_cast<int>(keys().size()))];
    QWidget* focus = QApplication::focusWidget();
    log_ << done_ << ": key " << k.name << " to " << (focus ? describe(focus) : std::string("(none)")) << std::endl;
    if (QWindow* win = keyWindow()) QTest::keyClick(win, k.key, k.mods);
    return 1 + pick(20);
  }

  // Types into whatever has the focus, without clicking first. Of ten texts six are odd ones, two
  // are numbers up to a million either side of zero, one is a letter repeated up to 200000 times
  // and one is random characters.
  int type() {
    QWidget* focus = QApplication::focusWidget();
    QString text;
    const int roll = pick(10);
    if (roll < 6) {
      text = oddTexts()[pick(static_cast<int>(oddTexts().size()))];
    } else if (roll < 8) {
      text = QString::number(std::uniform_real_distribution<double>(-1e6, 1e6)(rng_), 'g', 1 + pick(12));
    } else if (roll < 9) {
      text = QString(QChar(u'a' + pick(26))).repeated(1 + pick(200000));
    } else {
      // Code units from 1 to 0xD7FF: without the null character and below the surrogates, which
      // start at 0xD800 and mean nothing alone.
      for (int i = 0, n = 1 + pick(40); i < n; ++i) text += QChar(static_cast<char16_t>(1 + pick(0xD7FF)));
    }
    log_ << done_ << ": type " << text.size() << " chars \"" << text.left(40).toStdString() << "\" into "
         << (focus ? describe(focus) : std::string("(none)")) << std::endl;
    // Left only after the text was drawn and logged, so the generator has moved on by the same
    // amount whether or not something had the focus.
    if (!focus) return 1;
    if (text.size() <= 40) {
      for (QChar c : text) {
        // Key codes of Latin-1 letters and digits are their upper-case code points.
        const int code = c.unicode() < 128 && c.isPrint() ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
        if (QPointer<QWidget> target = QApplication::focusWidget()) {
          QApplication::sendEvent(target, &press);
          // The press may have deleted its target, for instance an editor that closes itself; the
          // QPointer is then null.
          if (target) QApplication::sendEvent(target, &release);
        }
      }
    } else {
      // Entered at once, as an input method or a paste of the keyboard would.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
      QApplication::sendEvent(focus, &press);
    }
    return 1 + pick(20);
  }

  int paste() {
    const QString text = pastes()[pick(static_cast<int>(pastes().size()))];
    log_ << done_ << ": clipboard holds " << text.size() << " chars \"" << text.left(30).toStdString() << "\""
         << std::endl;
    QGuiApplication::clipboard()->setText(text);
    // In the other 40 % the text just stays on the clipboard, where a later Ctrl+V from key() may
    // find it.
    if (chance(60))
      if (QWindow* win = keyWindow()) QTest::keyClick(win, Qt::Key_V, Qt::ControlModifier);
    return 1;
  }

  app::map::MapWidget* map() { return window_.findChild<app::map::MapWidget*>(); }

  // A drag, a wheel turn, a hover or a tap, a quarter each. A map that is hidden or nearly without
  // area uses up the step with nothing done.
  int mapGesture() {
    app::map::MapWidget* m = map();
    if (!m || !m->isVisible() || m->width() < 2 || m->height() < 2) return 1;
    QWindow* win = windowOf(m);
    const QPoint from = somewhere(m);
    const int roll = pick(4);
    if (roll == 0) {
      // Up to 300 pixels either way, then brought back into the window, so near an edge the drag
      // is shorter than drawn.
      const QPoint to = inside(win, from + QPoint(pick(600) - 300, pick(600) - 300));
      log_ << done_ << ": drag on the map from " << from.x() << "," << from.y() << " to " << to.x() << "," << to.y()
           << std::endl;
      QTest::mousePress(win, Qt::LeftButton, {}, from);
      // Five moves between press and release, as a drag is recognised by its moves. From (100,
      // 100) to (200, 50) they go by 20 and 10 pixels: (120, 90), (140, 80) and so on to the end
      // point.
      for (int i = 1; i <= 5; ++i) QTest::mouseMove(win, from + (to - from) * i / 5);
      QTest::mouseRelease(win, Qt::LeftButton, {}, to);
    } else if (roll == 1) {
      // Eighths of a degree in Qt's count, where a common wheel notch is 120: from a fraction of a
      // notch, as touchpads send, to more than 16 notches at once.
      const int steps = (pick(2) ? 1 : -1) * (1 + pick(2000));
      log_ << done_ << ": wheel " << steps << " on the map at " << from.x() << "," << from.y() << std::endl;
      // The wheel event is sent to the map directly and not through its window, so the point is
      // turned back into the map's own coordinates.
      const QPoint local = m->mapFrom(m->window(), from);
      QWheelEvent wheel(local, m->mapToGlobal(local), {}, QPoint(0, steps), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(m, &wheel);
    } else if (roll == 2) {
      log_ << done_ << ": hover the map at " << from.x() << "," << from.y() << std::endl;
      QTest::mouseMove(win, from);
    } else {
      log_ << done_ << ": tap the map at " << from.x() << "," << from.y() << std::endl;
      QTest::mouseClick(win, Qt::LeftButton, {}, from);
    }
    return 1 + pick(30);
  }

  int resize() {
    static const std::vector<QSize> sizes = {{1, 1},       {40, 30},   {200, 150},  {320, 240},  {640, 480},
                                             {899, 700},   {900, 700}, {1099, 760}, {1200, 800}, {1920, 1080},
                                             {2600, 1600}, {1200, 60}, {60, 900}};
    // The log holds the size asked for. A minimum size can keep the window larger; summary() logs
    // the size it really has.
    const QSize size = sizes[pick(static_cast<int>(sizes.size()))];
    log_ << done_ << ": resize to " << size.width() << "x" << size.height() << std::endl;
    window_.resize(size);
    return 5 + pick(50);
  }

  // Does not block: the time is returned as the delay to the next step, and the app runs on
  // meanwhile. Four of five waits last 10 to 309 ms, the others 500 to 4499 ms, long enough for a
  // solve to move on.
  int wait() {
    const int ms = chance(80) ? 10 + pick(300) : 500 + pick(4000);
    log_ << done_ << ": wait " << ms << " ms" << std::endl;
    return ms;
  }

  // Null when the window's home is not a main screen; the actions that need one then do nothing.
  app::MainScreen* screen() { return qobject_cast<app::MainScreen*>(window_.home()); }

  int solveOrCancel() {
    app::MainScreen* s = screen();
    if (!s) return 1;
    QAbstractButton* b = chance(60) ? static_cast<QAbstractButton*>(s->header()->solveButton())
                                    : static_cast<QAbstractButton*>(s->header()->cancelButton());
    log_ << done_ << ": " << describe(b) << (b->isVisible() && b->isEnabled() ? "" : " (not clickable: Ctrl+Return)")
         << std::endl;
    // A button that is hidden or disabled is replaced by the shortcut, also when cancel was drawn,
    // so Ctrl+Return also arrives while solving is not on offer.
    if (b->isVisible() && b->isEnabled())
      clickCentre(b);
    else
      QTest::keyClick(window_.windowHandle(), Qt::Key_Return, Qt::ControlModifier);
    // Up to about 2 s, so that the next step finds the solve at different stages.
    return 50 + pick(2000);
  }

  int fileTool() {
    app::MainScreen* s = screen();
    if (!s) return 1;
    std::vector<QAbstractButton*> tools(s->header()->fileTools().begin(), s->header()->fileTools().end());
    tools.push_back(s->header()->moreButton());
    QAbstractButton* b = tools[pick(static_cast<int>(tools.size()))];
    log_ << done_ << ": file tool " << describe(b) << std::endl;
    if (b->isVisible() && b->isEnabled()) clickCentre(b);
    return 1 + pick(100);
  }

  // An item of the file menu, opened from its button: the example a third of
  // the time, so that solving meets complete data now and then.
  int fileMenuItem() {
    app::MainScreen* s = screen();
    if (!s || QApplication::activePopupWidget()) return 1;
    QAbstractButton* more = s->header()->moreButton();
    if (!more->isVisible() || !more->isEnabled()) return 1;
    // The menu has to be open when the click returns. If the button opened it with a blocking
    // exec(), it would be closed again by then and the test below would end the action.
    clickCentre(more);
    QMenu* menu = s->header()->fileMenu();
    if (!menu->isVisible()) return 1;
    std::vector<QAction*> actions;
    // Separators, disabled entries and entries that open a submenu are left out, as a click on
    // them chooses nothing.
    for (QAction* a : menu->actions())
      if (a->isEnabled() && !a->isSeparator() && !a->menu()) actions.push_back(a);
    if (actions.empty()) return 1;
    QAction* chosen = actions[pick(static_cast<int>(actions.size()))];
    if (chance(33))
      for (QAction* a : actions)
        if (a->objectName() == QLatin1String("openExample")) chosen = a;
    log_ << done_ << ": file menu item " << chosen->objectName().toStdString() << std::endl;
    // The menu is a window of its own, so the entry's rectangle already is in the coordinates the
    // click needs.
    if (QWindow* win = menu->windowHandle())
      QTest::mouseClick(win, Qt::LeftButton, {}, inside(win, menu->actionGeometry(chosen).center()));
    return 1 + pick(200);
  }

  // Only opens the chooser; what is picked in it is left to the clicks and keys of later steps.
  int chooseProblem() {
    app::MainScreen* s = screen();
    if (!s) return 1;
    QAbstractButton* b = s->header()->chooser();
    log_ << done_ << ": open the problem chooser" << std::endl;
    if (b->isVisible() && b->isEnabled()) clickCentre(b);
    return 1 + pick(20);
  }

  // close() can be refused or answered with a question about unsaved work. When the window does
  // go, tick() shows it again, and main() has told Qt not to quit on the last closed window.
  int closeWindow() {
    log_ << done_ << ": close the window" << std::endl;
    window_.close();
    return 10;
  }

  void summary() {
    app::AppState& s = state();
    // Indexed by the value of the tab, so the names must stand in the order of the enum and a new
    // tab needs a name here.
    static const char* tabs[] = {"parameters", "nodes", "network", "solution"};
    log_ << "  state: " << s.scenario().nodes().size() << " nodes, " << s.scenario().problems().size()
         << " problems, problem " << s.problemName.value_or("-") << ", tab " << tabs[static_cast<int>(s.tab)]
         << ", solve " << s.solveStatus.value_or("-") << "/" << s.lastStatus.value_or("-") << ", solutions "
         << s.solutions.size() << ", cards " << app::DialogHost::of(&window_)->depth() << ", file "
         << s.filePath.value_or("-") << (s.unsaved ? " (unsaved)" : "") << ", window " << window_.width() << "x"
         << window_.height() << std::endl;
  }

  // Escape until no popup and no dismissible card is left; a card that stays
  // over many rounds without work in progress is a state the user cannot leave.
  void escapeHatch() {
    // At most eight strokes each for popups and cards: a popup that ignores Escape must not hold
    // the run in an endless loop.
    for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    app::DialogHost* host = app::DialogHost::of(&window_);
    for (int i = 0; i < 8 && host->depth() > 0; ++i) QTest::keyClick(window_.windowHandle(), Qt::Key_Escape);
    QWidget* top = host->depth() > 0 ? host->top() : nullptr;
    // The same card on top in two rounds running counts 1, in five rounds 4, and then it is a
    // finding. With a round every 150 steps that is 600 steps after it was first seen. Another
    // card, or none, sets the count back to 0.
    if (top && top == lastStuck_) {
      if (++stuckRounds_ >= 4)
        findings_.add("a card stays over " + std::to_string(stuckRounds_) + " rounds of Escape: " + describe(top) +
                      " (solveStatus " + state().solveStatus.value_or("-") + ")");
    } else {
      stuckRounds_ = 0;
    }
    lastStuck_ = top;
    log_ << "  escape hatch: depth " << host->depth() << std::endl;
  }

  // What the window shows in words: no translation key instead of its text, no
  // placeholder left unfilled, no name of a C++ exception type.
  void checkTexts() {
    // Matches a key that stands by itself between spaces or the ends of the text, such as
    // "hint.noLimit". Followed by a comma, or inside a longer word, it does not count.
    static const QRegularExpression key(
        QStringLiteral("(^|\\s)(ui|country|field|result|module|choice|core|role|hint|error|group)\\.[A-Za-z0-9_]+[.A-"
                       "Za-z0-9_]*($|\\s)"));
    // Letters only between the braces: "{name}" is found, while the {"a":1} from oddTexts() is
    // not, because of its quotes.
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z]+\\}"));
    static const QRegularExpression internal(
        QStringLiteral("std::|bad_optional|bad_variant|basic_string|nlohmann|what\\(\\)"));
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      std::vector<std::pair<QWidget*, QString>> texts;
      for (QLabel* l : top->findChildren<QLabel*>())
        if (l->isVisible()) texts.emplace_back(l, l->text());
      for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
        if (b->isVisible()) texts.emplace_back(b, b->text());
      for (const auto& [w, text] : texts) {
        // Very long texts are passed over, which keeps a check that runs after every step cheap.
        if (text.isEmpty() || text.size() > 2000) continue;
        if (key.match(text).hasMatch() || placeholder.match(text).hasMatch() || internal.match(text).hasMatch()) {
          const std::string line = describe(w) + " shows \"" + text.left(200).toStdString() + "\"";
          // A wrong text usually stays on show for many steps; the set lets each widget and text
          // be told once.
          if (toldTexts_.insert(line).second) findings_.add(line);
        }
      }
    }
  }

  // A solve that shows the same stage for minutes is a state the user cannot
  // leave (the example's problems solve in seconds).
  void checkSolving() {
    const std::optional<std::string> status = state().solveStatus;
    // Any change of status restarts the clock, also the end of a solve and the start of the next.
    // 180000 ms without a change make one finding per stage.
    if (status != solveSeen_) {
      solveSeen_ = status;
      solveSince_ = nowMs();
      solveTold_ = false;
    } else if (status && !solveTold_ && nowMs() - solveSince_ > 180000) {
      solveTold_ = true;
      findings_.add("the solve shows \"" + *status + "\" for 3 minutes");
    }
  }

  // A scenario shown as saved must read back from its file as it is shown.
  void checkSaved() {
    app::AppState& s = state();
    // With unsaved edits the file may rightly differ, and without a path there is no file to
    // compare.
    if (s.unsaved || !s.filePath) return;
    std::error_code error;
    const fs::path path(*s.filePath);
    if (!fs::exists(path, error)) {
      findings_.add("the scenario is shown as saved to " + *s.filePath + " but the file does not exist");
      return;
    }
    // The edit count, the path and the file's time together name one saved state. The time is part
    // of it so that a file written again without an edit in between is read again.
    const auto stamp = fs::last_write_time(path, error);
    const std::tuple<int, std::string, fs::file_time_type> key{s.editCount, *s.filePath, stamp};
    if (key == checkedKey_) return;
    // Remembered before the comparison, so that a file that does not match is told once and not at
    // each following step.
    checkedKey_ = key;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    try {
      // Both sides are texts made by toText(), so the scenarios are compared and not the way the
      // file happens to be written.
      const std::string shown = s.scenario().toText();
      const std::string read = app::Scenario::parse(bytes.str()).toText();
      if (read != shown)
        findings_.add("the saved file " + *s.filePath + " reads back as another scenario than the one shown (" +
                      std::to_string(read.size()) + " against " + std::to_string(shown.size()) + " bytes)");
      else
        log_ << "  checked: " << *s.filePath << " holds the shown scenario" << std::endl;
    } catch (const std::exception& e) {
      findings_.add("the saved file " + *s.filePath + " does not read back: " + e.what());
    }
    // A saved file joins the answers of the open dialog, once, so that later steps can load what
    // the app itself wrote, even when the check above found fault with it.
    if (!std::count(dialogs_->choices.begin(), dialogs_->choices.end(), path)) dialogs_->choices.push_back(path);
  }

  std::mt19937_64 rng_;
  int actions_;
  std::ofstream& log_;
  fs::path folder_;
  app::CarvantaApp& window_;
  std::shared_ptr<MonkeyDialogs> dialogs_;
  Findings& findings_;
  QTimer timer_;
  int done_ = 0;
  // 1 while an action runs, otherwise 0; a tick that sees more than 0 is inside an event loop of
  // that action.
  int depth_ = 0;
  // The times in the log count from the building of the monkey.
  long long started_ = nowMs();
  std::optional<std::string> solveSeen_;
  long long solveSince_ = 0;
  bool solveTold_ = false;
  std::set<std::string> toldTexts_;
  // Kept for comparison only and not to be followed: the card may be gone by the next round.
  QWidget* lastStuck_ = nullptr;
  int stuckRounds_ = 0;
  std::tuple<int, std::string, fs::file_time_type> checkedKey_;
};

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace

// Reads the options, prepares a folder and the environment, runs the monkey, quits the app and
// judges the files left behind. The environment is set before the QApplication is built, as that
// is when Qt reads QT_QPA_PLATFORM. Unknown options, and a last option without its value, are
// passed over.
int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  int actions = 2000;
  std::string logPath;
  bool keep = false, localOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seed" && i + 1 < argc)
      seed = std::stoull(argv[++i]);
    else if (a == "--actions" && i + 1 < argc)
      actions = std::stoi(argv[++i]);
    else if (a == "--log" && i + 1 < argc)
      logPath = argv[++i];
    else if (a == "--keep")
      keep = true;
    else if (a == "--local-only")
      localOnly = true;
  }
  std::string root = (fs::temp_directory_path() / "app_monkey_XXXXXX").string();
  // mkdtemp() writes the real name over the Xs in place, so root holds the folder's path from here
  // on. Exit code 2 tells a run that could not start from one with findings.
  if (!::mkdtemp(root.data())) return 2;
  const fs::path folder(root);
  if (logPath.empty()) logPath = (folder / "monkey.log").string();
  ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  ::setenv("HOME", root.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("CARV_STDIO", RUNNER_STDIO, 1);
  ::setenv("CARV_STDIO_ARGS", " --noMatrixCache  --osmConfig= ", 1);
  ::setenv("CARV_LOG_DIR", root.c_str(), 1);
  ::setenv("CARV_TILE_URL", "", 1);
  std::ofstream log(logPath);
  log << "seed " << seed << ", " << actions << " actions, folder " << root << std::endl;
  std::cerr << "seed " << seed << ", log " << logPath << std::endl;

  // Declared outside the block below, like the log, because the window, the handlers and the
  // monkey write to it until the block ends.
  Findings findings;
  findings.log = &log;
  int code = 0;
  {
    // The block ends the application before the folder is removed, so nothing of the app is left
    // to write into it.
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // a closed window is shown again
    // Set before the handler is installed, so that no warning is missed between the two lines.
    gFindings = &findings;
    qInstallMessageHandler(onQtMessage);
    std::set_terminate([] {
      std::cerr << "FINDING at step " << gStep.load() << ": terminate (an uncaught exception)" << std::endl;
      std::abort();
    });

    // Files to open: an example, a broken one, an empty one and the older formats.
    std::mt19937_64 fileRng(seed ^ 0x9e3779b97f4a7c15ULL);
    auto dialogs = std::make_shared<MonkeyDialogs>();
    // The file answers have a generator of their own: how often the app asks for a file does not
    // use up the numbers the monkey picks its actions from.
    dialogs->rng = &fileRng;
    dialogs->folder = folder;
    dialogs->log = &log;
    const std::string example = *app::resourceAssets()("assets/examples/brandenburg.crva");
    writeFile(folder / "example.crva", example);
    writeFile(folder / "broken.crva", example.substr(0, example.size() / 2));
    writeFile(folder / "empty.crva", "");
    writeFile(folder / "list.crva", "[1,2,3]");
    dialogs->choices = {folder / "example.crva", folder / "broken.crva", folder / "empty.crva", folder / "list.crva"};
    for (const auto& entry : fs::directory_iterator(LEGACY_DIR))
      if (entry.is_regular_file() && entry.path().extension() != ".crva") {
        // Copied into the run's folder, so that a save over an opened file leaves the source
        // folder as it was.
        fs::copy_file(entry.path(), folder / entry.path().filename());
        dialogs->choices.push_back(folder / entry.path().filename());
      }

    auto windows = std::make_shared<NoWindows>();
    windows->log = &log;
    auto browser = std::make_shared<NoBrowser>();
    browser->log = &log;
    app::AppScreens screens =
        app::AppScreens::studio([dialogs, windows, browser, localOnly](app::MainScreenParts& parts) {
          if (localOnly) parts.showSettings = nullptr;
          parts.fileOps = [dialogs](QWidget* context, app::AppState& state) {
            app::FileServices services;
            services.dialogs = dialogs;
            services.generator = [](QWidget* at, app::AppState& s) { return app::showGeneratorDialog(at, s); };
            return app::FileOps(context, state, std::move(services));
          };
          parts.launcher = windows;
          parts.showAbout = [browser](QWidget* context, app::AppState& state) {
            (void)app::showAbout(context, state, {.launcher = browser});
          };
        });
    screens.showAbout = nullptr;  // the host's menu is not driven

    app::ChannelHost host;
    // Starts with no scenario named and with preferences and secrets that belong to this run, so
    // the user's own settings neither change it nor are changed by it.
    auto window = app::main({}, host, screens,
                            {.preferencesFile = QString::fromStdString((folder / "prefs.ini").string()),
                             .secrets = std::make_unique<app::MemorySecretStore>()});
    window->resize(1200, 800);
    window->show();

    // The watchdog: the loop beats every 100 ms; 60 s without a beat is a freeze.
    QTimer beat;
    // The timer also fires inside nested event loops, so an open menu is no freeze; only code that
    // does not return to any loop stops the beat.
    QObject::connect(&beat, &QTimer::timeout, &beat, [] { gBeat = nowMs(); });
    beat.start(100);
    // The first beat is set by hand before the watchdog starts: against the initial 0 the steady
    // clock could already be more than 60 s ahead.
    gBeat = nowMs();
    std::atomic<bool> stop{false};
    // Taken here on the main thread; inside the lambda pthread_self() would name the watchdog.
    const pthread_t mainThread = pthread_self();
    // Looks once a second, so a freeze is noticed 60 to about 61 s after the last beat. It writes
    // to stderr directly, as Findings belongs to the main thread.
    std::thread watchdog([&] {
      while (!stop) {
        std::this_thread::sleep_for(1s);
        if (nowMs() - gBeat.load() > 60000) {
          std::cerr << "FINDING at step " << gStep.load() << ": the event loop is frozen (60 s without a turn)"
                    << std::endl;
          pthread_kill(mainThread, SIGABRT);  // the sanitizer prints where the main thread is
          return;
        }
      }
    });

    Monkey monkey(seed, actions, log, folder, *window, dialogs, findings);
    monkey.start();
    // Returns through the exit() that the last step schedules.
    application.exec();
    log << "quitting" << std::endl;
    // The end of the window: the backend is closed; nothing may hang.
    bool quitDone = false;
    // exec() has ended, so the loop below processes the events that quitting needs. It also keeps
    // the beat going, which stops the watchdog from taking a slow quit for a freeze.
    auto quit = window->state().quit();
    QDeadlineTimer deadline(60s);
    while (!quit.isDone() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    quitDone = quit.isDone();
    if (!quitDone) findings.add("quitting did not end in 60 s");
    // The steps that quitting woke (a solve failed by the stopped backend) end.
    QDeadlineTimer rest(2s);
    while (!rest.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Destroyed while gFindings is still set, so that Qt's warnings from taking the window down
    // count as well.
    window.reset();
    // The window's end completes what still waited on it (an error dialog that a
    // solve failed by the stopped backend opened): those steps resume from the
    // event loop and end.
    QDeadlineTimer after(500ms);
    while (!after.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Every solution and workbook written must be whole: a JSON document, a zip package.
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string ext = entry.path().extension().string();
      // Looks at the files directly in the folder, where the save dialog's names lead. A document
      // cut off in writing fails to parse, and a workbook must begin with the four bytes of a zip
      // entry.
      if (ext != ".crvs" && ext != ".xlsx") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      try {
        if (ext == ".crvs" && !app::readJson(bytes.str()).isObject())
          findings.add(entry.path().string() + " is no object");
      } catch (const std::exception& e) {
        findings.add(entry.path().string() + " does not read: " + e.what());
      }
      if (ext == ".xlsx" && bytes.str().rfind("PK\x03\x04", 0) != 0)
        findings.add(entry.path().string() + " is no zip package");
      log << "written: " << entry.path().filename().string() << " (" << bytes.str().size() << " bytes)" << std::endl;
    }
    // Before the thread object goes out of scope it must be joined, or std::terminate is called.
    // The join takes up to a second, until the watchdog wakes and sees the flag.
    stop = true;
    watchdog.join();
    // Messages from the end of the application are from now on printed but no longer counted, as
    // the sum is drawn up next.
    gFindings = nullptr;
    std::cerr << "seed " << seed << ": " << monkey.done() << " actions, " << findings.items.size() << " findings"
              << std::endl;
    for (const std::string& f : findings.items) std::cerr << "  " << f << std::endl;
    if (!findings.items.empty()) std::cerr << "the actions are in " << logPath << std::endl;
    code = findings.items.empty() ? 0 : 1;
  }
  // With findings the folder stays for a look at its files. Otherwise the log goes with it, unless
  // --log put it elsewhere or --keep was given.
  if (!keep && code == 0) fs::remove_all(folder);
  return code;
}
