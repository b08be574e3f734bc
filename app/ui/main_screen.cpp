/*
 * Builds the window's main widget from replaceable parts and ties it to the shared state. State
 * changes lead to a gathered refresh of the header, divider and status bar, while dragging the
 * divider writes its ratio back to the state. Event filters feed two paths: key presses of this
 * window become shortcuts, and a close over unsaved changes becomes a question whose answer may
 * close the window again. The file operations must exist before the header and the data pane,
 * which both receive them.
 */
#include "app/ui/main_screen.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/ui/map_view/map_widget.h"
#include "app/ui/solve_command.h"
#include "app/ui/status_bar.h"
#include "app/ui/widgets.h"

namespace app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Whether the arrow keys belong to a text cursor: the widget is a text-editing
// field or lies inside one (the line edit of a spin box).
bool editsText(const QWidget* widget) {
  // A null widget gives false, as the loop does not run. The walk tests the window itself and then
  // stops, so a parent window's fields do not count.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
      return true;
    // A combo box without an editable text has no cursor to move, so it does not count.
    if (auto* combo = qobject_cast<const QComboBox*>(w); combo && combo->isEditable()) return true;
    if (w->isWindow()) break;
  }
  return false;
}

// The limit itself counts as wide: 900 gives horizontal, 899 vertical.
SplitView::Axis axisFor(int width) {
  return width >= MainScreen::kSideBySideFrom ? SplitView::Axis::horizontal : SplitView::Axis::vertical;
}

}  // namespace

MainScreen::MainScreen(AppState& state, MainScreenParts parts, QWidget* parent)
    : QWidget(parent), state_(state), parts_(std::move(parts)) {
  setObjectName(QStringLiteral("mainScreen"));
  setFocusPolicy(Qt::StrongFocus);
  // newWindow_ calls the launcher without testing it, so a default must be in place here.
  if (!parts_.launcher) parts_.launcher = std::make_shared<ProcessWindowLauncher>();
  fileOps_.emplace(parts_.fileOps ? parts_.fileOps(this, state_) : FileOps(this, state_));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new Header(state_, headerActions_(), this);
  column->addWidget(header_);
  map_ = parts_.map ? parts_.map(state_, nullptr) : new map::MapWidget(state_);
  if (auto* map = qobject_cast<map::MapWidget*>(map_)) {
    // What the map refuses (an edge it cannot draw) is told in a note.
    connect(map, &map::MapWidget::note, this,
            [this](const QString& key) { showNote(this, state_.strings().call(key.toStdString()), parts_.timings); });
  }
  if (parts_.dataPane) {
    data_ = parts_.dataPane(state_, *fileOps_, nullptr);
  } else {
    data_ = new Section(new QWidget);
    data_->setObjectName(QStringLiteral("dataPanePlaceholder"));
  }
  // During a drag the ratio only changes in the state; the end of a drag and a reset pass true,
  // which also stores it.
  split_ = new SplitView(axisFor(width()), state_.splitRatio,
                         {.onChanged =
                              [this](double ratio) {
                                // The divider is set from the state after the call, so it shows
                                // the ratio the state holds and not the raw one from the mouse.
                                state_.setSplitRatio(ratio);
                                split_->setRatio(state_.splitRatio);
                              },
                          .onChangeEnd = [this](double ratio) { state_.setSplitRatio(ratio, true); },
                          .onReset = [this] { state_.setSplitRatio(kDefaultSplit, true); }},
                         q(state_.strings().call("ui.split")), map_, data_, this);
  column->addWidget(split_, 1);
  statusBar_ = new StatusBar(state_, this);
  column->addWidget(statusBar_);

  refresh_ = new TurnRefresh(this, [this] { refresh(); });
  connect(&state_, &AppState::changed, refresh_, &TurnRefresh::request);
  // The shortcuts see every key event of the window before its widgets do.
  qApp->installEventFilter(this);
}

MainScreen::~MainScreen() {
  qApp->removeEventFilter(this);
  // The pointer is null here if the window was destroyed first.
  if (guarded_) guarded_->removeEventFilter(this);
}

// The file actions capture a copy of the file operations, the others this screen. An action whose
// part is absent stays empty, which the header takes as a disabled control.
HeaderActions MainScreen::headerActions_() {
  HeaderActions a;
  const FileOps ops = *fileOps_;
  a.newScenario = [ops] { ops.newScenario(); };
  a.open = [ops] { ops.open(); };
  a.save = [ops] { ops.save(false); };
  a.saveAs = [ops] { ops.save(true); };
  a.importOld = [ops] { ops.importOld(); };
  a.openExample = [ops] { ops.openExample(); };
  if (parts_.canGenerate) a.generateProblem = [ops] { ops.generateProblem(); };
  a.exportSolution = [ops] { ops.exportSolution(); };
  a.openRecent = [ops](const std::string& path) { ops.openPath(path); };
  a.newWindow = [this] { newWindow_(); };
  a.solve = [this] { solve(this, state_, parts_.timings); };
  if (parts_.showHelp) a.help = [this] { help_(); };
  if (parts_.showSettings) a.settings = [this] { parts_.showSettings(this, state_); };
  if (parts_.showAbout) a.about = [this] { parts_.showAbout(this, state_); };
  return a;
}

void MainScreen::refresh() {
  header_->refresh();
  split_->setRatio(state_.splitRatio);
  // The name is looked up again on each refresh, so it follows a change of the strings.
  split_->band()->setAccessibleName(q(state_.strings().call("ui.split")));
  statusBar_->refresh();
}

void MainScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  split_->setAxis(axisFor(width()));
}

void MainScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The exit guard watches the window the screen lies in now.
  if (window() != guarded_) {
    // There is no earlier window on the first show. Later the screen may have been moved into
    // another one, and the old one then loses its filter.
    if (guarded_) guarded_->removeEventFilter(this);
    guarded_ = window();
    guarded_->installEventFilter(this);
  }
  if (!focused_) {
    // The shortcuts work before the user clicks anywhere.
    focused_ = true;
    // A widget of this window that already has the focus keeps it.
    if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != window()) setFocus();
  }
}

// Popups and modal widgets are known to Qt. The app's own dialogs lie in a host directly under the
// window, which may exist without a dialog, so its depth decides.
bool MainScreen::dialogUp_() const {
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return true;
  auto* host = window()->findChild<DialogHost*>(QString(), Qt::FindDirectChildrenOnly);
  return host && host->depth() > 0;
}

bool MainScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && watched == guarded_ && !closing_) {
    if (!state_.unsaved || !isVisible()) return false;
    // Ignoring the event keeps the window open, and returning true keeps it from the window's own
    // handler. A further close while the question is up is swallowed without a second question.
    event->ignore();
    if (!asking_) exitRequested_();
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    // The application filter also sees other windows and objects that are not widgets; both are
    // passed on.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == window() && key_(static_cast<QKeyEvent*>(event))) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Returns true when the key is used up; false lets it travel on to the widget it was meant for.
bool MainScreen::key_(QKeyEvent* event) {
  if (!isVisible() || dialogUp_()) return false;
  // An arrow key may carry the keypad bit, so it is left out of the comparisons and kept apart for
  // Return.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  // The match is exact: Ctrl+Shift+O fails command() because of the extra Shift, and Ctrl with
  // Meta fails too.
  auto command = [&](Qt::KeyboardModifiers extra = {}) {
    return mods == (Qt::ControlModifier | extra) || mods == (Qt::MetaModifier | extra);
  };
  // "?" with Ctrl or Meta and without Alt, whatever else typing it needs.
  if ((event->key() == Qt::Key_Question || event->text() == QStringLiteral("?")) &&
      (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier)) {
    help_();
    return true;
  }
  switch (event->key()) {
    case Qt::Key_O:
      if (!command()) return false;
      fileOps_->open();
      return true;
    case Qt::Key_S:
      if (!command()) return false;
      fileOps_->save(false);
      return true;
    case Qt::Key_Return:
      if (keypad || !command()) return false;
      solve(this, state_, parts_.timings);
      return true;
    case Qt::Key_F1:
      if (mods != Qt::NoModifier) return false;
      help_();
      return true;
    case Qt::Key_N:
      if (!command(Qt::ShiftModifier)) return false;
      // One window per press: a held key does not open one per repeat.
      if (!event->isAutoRepeat()) newWindow_();
      // A repeat opens nothing but still counts as used up.
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // The divider steps by itself; a text field moves its cursor.
      QWidget* focus = QApplication::focusWidget();
      if (mods != Qt::NoModifier || editsText(focus) || focus == split_->band()) return false;
      state_.moveSelection(event->key() == Qt::Key_Down ? 1 : -1);
      return true;
    }
    default: return false;
  }
}

void MainScreen::help_() {
  if (parts_.showHelp) parts_.showHelp(this, state_, std::nullopt, std::nullopt);
}

// An await is not allowed inside a catch handler, so the message is carried out of it first. The
// screen may have been hidden during the wait, hence the visibility test.
Task<void> MainScreen::newWindow_() {
  std::optional<std::string> failure;
  try {
    co_await parts_.launcher->openNewWindow();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure && isVisible()) co_await showError(this, state_.strings(), *failure);
}

Task<void> MainScreen::exitRequested_() {
  asking_ = true;
  const Strings& strings = state_.strings();
  JsonObject args;
  args.set("file", state_.fileName ? *state_.fileName : strings.call("ui.untitled"));
  // The answer is an index into this list: 0 cancel, 1 discard, 2 save. Reordering the buttons
  // changes what the tests below mean.
  std::vector<DialogButton> buttons;
  buttons.push_back({strings.call("ui.cancel"), false});
  buttons.push_back({strings.call("ui.quit.discard"), false});
  buttons.push_back({strings.call("ui.quit.save"), true});
  const std::optional<int> answer =
      co_await askChoice(this, strings.call("ui.quit.title", args), strings.call("ui.quit.text"), std::move(buttons));
  if (answer == 2) co_await fileOps_->save(false);
  asking_ = false;
  // A cancelled save leaves the state unsaved, so the window stays. No answer, as after Escape,
  // matches neither case.
  if (answer == 1 || (answer == 2 && !state_.unsaved)) exit_();
}

void MainScreen::exit_() {
  if (!guarded_) return;
  // close() delivers its event before it returns, so the flag is needed just around the call. It
  // lets the close pass even though discarded changes still count as unsaved.
  closing_ = true;
  guarded_->close();
  closing_ = false;
}

}  // namespace app
