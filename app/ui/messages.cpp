/*
 * Puts messages over a window, either as modal cards on a shaded layer or as a brief note near the
 * bottom edge. Each window gets one DialogHost, found or created on demand, which keeps the open
 * cards as a stack: the newest holds the focus and takes Escape and presses beside it. The error
 * and question functions build a card, push it onto the host and return at once with a task,
 * completed later by a button, a dismissal or the card's destruction. With no visible context they
 * complete that task straight away and show nothing. A busy card has no task of its own and stays
 * until closeBusyCard. All of it touches widgets, so it belongs on the GUI thread.
 */
#include "app/ui/messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/theme.h"
#include "app/ui/widgets.h"

namespace app {

namespace {

// A white card with rounded corners and a thin border.
QWidget* makeCard(QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("dialogCard"));
  styleAsCard(*card);
  return card;
}

QString q(const std::string& text) { return QString::fromStdString(text); }

// Null counts as off screen, so a QPointer whose widget has been deleted can be passed directly. A
// widget inside a hidden parent is off screen as well.
bool onScreen(const QWidget* context) { return context && context->isVisible(); }

// The scrolling area of a message: as wide as its longest line up to
// `maxWidth`, and as high as the message wrapped to that width up to
// `maxHeight`, beyond which it scrolls. (A scroll area measures a wrapped text
// by the label's own guess, a narrow column.)
class MessageArea : public QScrollArea {
 public:
  MessageArea(QLabel* text, int maxWidth, int maxHeight, QWidget* parent)
      : QScrollArea(parent), text_(text), maxWidth_(maxWidth), maxHeight_(maxHeight) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the label, so `text_` lives as long as the area does
    // unless the label is deleted separately.
    setWidget(text);
  }
  QSize sizeHint() const override {
    // A style sheet may change the label's font when it is polished; measuring earlier would use
    // the wrong metrics.
    text_->ensurePolished();
    const QFontMetrics metrics(text_->font());
    int longest = 0;
    for (const QString& line : text_->text().split(QLatin1Char('\n')))
      longest = std::max(longest, metrics.horizontalAdvance(line));
    const QMargins margins = text_->contentsMargins();
    const int frame = 2 * frameWidth();
    // With a `maxWidth_` of 512 and no frame or margins, a longest line of 300 gives 302, while
    // one of 900 gives 512 and wraps.
    const int width = std::min(maxWidth_ - frame, longest + margins.left() + margins.right() + 2);
    // Too high: the text scrolls beside the bar within the same width.
    const int height = std::min(text_->heightForWidth(width), maxHeight_ - frame);
    return {width + frame, height + frame};
  }
  // Three lines at least, or the whole message when it is shorter. The zero width lets a narrow
  // window squeeze the area.
  QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), 3 * fontMetrics().height())}; }

 private:
  QLabel* text_;
  int maxWidth_, maxHeight_;
};

// A message longer than this is shown in a text view: a wrapped label lays out
// the whole text each time the dialog is measured, several times while it is
// placed, seconds for a message of hundreds of kilobytes; the view lays out a
// paragraph once at its width and draws only the lines in sight.
constexpr qsizetype longMessage = 4000;

// A long message: read-only, selectable and copyable in full, wrapped at the
// view's width and scrolling inside it, on the card's background. It takes
// the whole width and height the dialog allows, which a text of this length
// fills in any case.
class LongMessageView : public QPlainTextEdit {
 public:
  LongMessageView(const QString& text, int maxWidth, int maxHeight, QWidget* parent)
      : QPlainTextEdit(parent), maxWidth_(maxWidth), maxHeight_(maxHeight) {
    setFrameShape(QFrame::NoFrame);
    setReadOnly(true);
    // Set after setReadOnly, which replaces the interaction flags with its own choice.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // With no horizontal bar, a long unbroken word such as a path would run out of reach unless it
    // may break anywhere.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setPlainText(text);
  }
  // A fixed answer, so measuring the dialog never has to lay out the text.
  QSize sizeHint() const override { return {maxWidth_, maxHeight_}; }
  QSize minimumSizeHint() const override { return {0, 3 * fontMetrics().height()}; }

 private:
  int maxWidth_, maxHeight_;
};

}  // namespace

// The sheet is inherited by the card's children, and QLabel is itself a QFrame, so a plain QFrame
// rule would put a border around each label. The selector therefore asks for the property, which
// is set first because changing a property later does not restyle a widget by itself.
void styleAsCard(QFrame& card) {
  card.setProperty("dialogCard", true);
  card.setStyleSheet(
      QStringLiteral("QFrame[dialogCard=\"true\"] { background: #ffffff; border: 1px solid %1; border-radius: 12px; }")
          .arg(QColor::fromRgba(colors::divider).name()));
}

// `context` must not be null. The host is a direct child of the top-level window, which owns it;
// searching direct children is enough to find it again on the next call.
DialogHost* DialogHost::of(QWidget* context) {
  QWidget* window = context->window();
  if (auto* host = window->findChild<DialogHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
  return new DialogHost(window);
}

DialogHost::DialogHost(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("dialogHost"));
  setAttribute(Qt::WA_NoSystemBackground);
  // The window's resize events reach eventFilter this way, which keeps the shade covering the
  // whole window.
  window->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepFocus_(now); });
  hide();
}

// The focus moves while the window's widgets go: no call may reach a host that
// is being destroyed.
DialogHost::~DialogHost() { disconnect(qApp, nullptr, this, nullptr); }

QWidget* DialogHost::top() const {
  for (auto it = cards_.rbegin(); it != cards_.rend(); ++it)
    if (it->widget) return it->widget;
  return nullptr;
}

// The host becomes the card's parent, and the card goes on top of the stack. `onDismiss` runs for
// Escape or a press beside the card, not when close is called directly.
void DialogHost::push(QWidget* card, bool dismissible, std::function<void()> onDismiss) {
  card->setParent(this);
  cards_.push_back({card, dismissible, std::move(onDismiss)});
  card->installEventFilter(this);
  // Key presses go to whichever widget has the focus, so Escape is watched for application-wide,
  // from the first card until close empties the stack.
  if (cards_.size() == 1) qApp->installEventFilter(this);
  place_();
  show();
  raise();
  card->show();
  card->raise();
  // The first enabled child that Tab can reach gets the focus, or else the card itself. In a
  // confirmation that is the cancel button, since its labels take no focus.
  QWidget* first = card;
  for (QWidget* child : card->findChildren<QWidget*>())
    if (child->focusPolicy() & Qt::TabFocus && child->isEnabled()) {
      first = child;
      break;
    }
  card->setFocusPolicy(Qt::StrongFocus);
  first->setFocus(Qt::PopupFocusReason);
}

void DialogHost::setDismissible(QWidget* card, bool dismissible) {
  for (Card& c : cards_)
    if (c.widget == card) c.dismissible = dismissible;
}

// Does nothing for a card no longer on the stack, so closing twice is harmless.
void DialogHost::close(QWidget* card) {
  auto it = std::find_if(cards_.begin(), cards_.end(), [card](const Card& c) { return c.widget == card; });
  if (it == cards_.end()) return;
  // Erased before hiding: hiding a focused card moves the focus, and keepFocus_ would otherwise
  // still see this card as the top one and pull the focus back.
  cards_.erase(it);
  card->hide();
  // Deletion is deferred because close is called from the click handlers of the card's own
  // buttons, which must outlive their signal.
  card->deleteLater();
  if (cards_.empty()) {
    qApp->removeEventFilter(this);
    hide();
  } else if (QWidget* next = top()) {
    next->setFocus(Qt::PopupFocusReason);
  }
}

void DialogHost::dismissTop_() {
  if (cards_.empty() || !cards_.back().dismissible) return;
  // A copy, since `onDismiss` may itself close or push cards and so invalidate a reference into
  // `cards_`. The widget is checked again afterwards for the same reason.
  Card card = cards_.back();
  if (card.onDismiss) card.onDismiss();
  if (card.widget) close(card.widget);
}

// Returns the focus to the top card when it lands elsewhere in the same window, on the screen
// behind or on a lower card. Other windows, and the application losing the focus altogether (`now`
// is null), are left alone.
void DialogHost::keepFocus_(QWidget* now) {
  QWidget* card = top();
  if (!card || !now || now->window() != window()) return;
  if (card == now || card->isAncestorOf(now)) return;
  card->setFocus(Qt::PopupFocusReason);
}

// Centres the cards, leaving at least 16 pixels on each side. In a window of 800 by 600 the room
// is 768 by 568, and a card of 560 by 300 goes to (120, 150). The room is applied last, so it wins
// over a card's minimum size.
void DialogHost::place_() {
  setGeometry(parentWidget()->rect());
  for (const Card& card : cards_) {
    if (!card.widget) continue;
    const QSize room = size() - QSize(32, 32);
    const QSize cardSize = card.widget->sizeHint().expandedTo(card.widget->minimumSizeHint()).boundedTo(room);
    card.widget->setGeometry(
        QRect(QPoint((width() - cardSize.width()) / 2, (height() - cardSize.height()) / 2), cardSize));
  }
}

bool DialogHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    place_();
  } else if (event->type() == QEvent::KeyPress && !cards_.empty()) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // The application filter also sees objects that are not widgets and keys meant for other
    // windows; those pass through. Escape is swallowed even when the top card cannot be dismissed.
    if (key->key() == Qt::Key_Escape && widget && widget->window() == window()) {
      dismissTop_();
      return true;  // Escape never reaches the screen behind a dialog
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DialogHost::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // An alpha of 0x66 is 102 of 255, so the window behind is darkened by 40 percent.
  painter.fillRect(rect(), QColor(0, 0, 0, 0x66));
}

void DialogHost::mousePressEvent(QMouseEvent* event) {
  // Accepting the event stops the press from travelling on to the window behind.
  event->accept();
  // A press on a card that its children left unhandled reaches the host too:
  // only a press beside the top card dismisses it.
  QWidget* card = top();
  if (card && card->geometry().contains(event->position().toPoint())) return;
  dismissTop_();
}

void showNote(QWidget* context, const std::string& text, const MessageTimings& timings) {
  if (!onScreen(context)) return;
  QWidget* window = context->window();
  if (QLabel* old = currentNote(window)) {
    old->hide();
    old->deleteLater();
    // deleteLater leaves the old label among the window's children for now; without its name,
    // currentNote cannot find it in place of the new one.
    old->setObjectName(QString());
  }
  auto* note = new QLabel(window);
  note->setObjectName(QStringLiteral("note"));
  note->setTextFormat(Qt::PlainText);
  note->setWordWrap(true);
  note->setText(q(text));
  note->setStyleSheet(
      QStringLiteral("QLabel { background: %1; color: #ffffff; border-radius: 6px; padding: 12px 16px; }")
          .arg(QColor::fromRgba(colors::text).name()));
  note->setMaximumWidth(std::min(560, window->width() - 32));
  // Sized once the text, style and maximum width are set, because the position below depends on
  // the final size.
  note->adjustSize();
  note->move((window->width() - note->width()) / 2, window->height() - note->height() - 24);
  note->show();
  note->raise();
  // The note is the timer's context object, so the callback is dropped if a newer note has already
  // replaced and deleted this one.
  QTimer::singleShot(timings.note, note, [note] {
    note->setObjectName(QString());
    note->deleteLater();
  });
}

QLabel* currentNote(QWidget* context) {
  if (!context) return nullptr;
  return context->window()->findChild<QLabel*>(QStringLiteral("note"), Qt::FindDirectChildrenOnly);
}

// Not a coroutine: the card is built during the call, and `strings` is not used after it returns.
// The copies of `done` in the handlers all complete the one returned task.
Task<void> showError(QPointer<QWidget> context, const Strings& strings, std::string message) {
  Completer<void> done;
  if (!onScreen(context)) {
    done.complete();
    return done.task();
  }
  DialogHost* host = DialogHost::of(context);
  QWidget* card = makeCard(host);
  card->setObjectName(QStringLiteral("errorDialog"));
  card->setMaximumWidth(560);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 24, 24, 16);
  auto* titleRow = new QHBoxLayout;
  auto* icon = new QLabel(QStringLiteral("\u26A0"), card);
  icon->setStyleSheet(QStringLiteral("color: #c0362c; font-size: 22px;"));
  auto* title = new QLabel(card);
  title->setTextFormat(Qt::PlainText);
  title->setText(q(strings.call("ui.status.error")));
  title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
  titleRow->addWidget(icon);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  const QMargins margins = column->contentsMargins();
  // 560 less 24 on each side leaves 512 for the text.
  const int textWidth = 560 - margins.left() - margins.right();
  const QString shown = q(message);
  // The size counts UTF-16 units; a message of exactly 4000 still goes into the label.
  if (shown.size() > longMessage) {
    auto* view = new LongMessageView(shown, textWidth, 360, card);
    view->setObjectName(QStringLiteral("errorText"));
    view->setMaximumHeight(360);
    column->addWidget(view, 1);
  } else {
    auto* text = new QLabel(card);
    text->setObjectName(QStringLiteral("errorText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setText(shown);
    auto* scroll = new MessageArea(text, textWidth, 360, card);
    scroll->setMaximumHeight(360);
    column->addWidget(scroll, 1);
  }
  auto* close = new QPushButton(q(strings.call("ui.close")), card);
  column->addWidget(close, 0, Qt::AlignRight);
  QObject::connect(close, &QPushButton::clicked, card, [host, card, done]() mutable {
    host->close(card);
    done.complete();
  });
  // Covers a card deleted without being closed or dismissed, for instance along with its window. A
  // normal close arrives here too once the deferred deletion runs, hence the check.
  QObject::connect(card, &QObject::destroyed, host, [done]() mutable {
    if (!done.isCompleted()) done.complete();
  });
  host->push(card, true, [done]() mutable { done.complete(); });
  return done.task();
}

namespace {

// The names a question's card gives its parts, so that screens and tests find them.
struct QuestionNames {
  QString card, title, text;
};

// Shows a question: the title (when given) above the plain text and the
// buttons at the right, in order. `answer` runs with the chosen index, or with
// none once the card is dismissed or deleted; its first call counts. Returns
// the buttons.
std::vector<QPushButton*> openQuestion(QWidget* context, const QuestionNames& names, const std::string& title,
                                       const std::string& text, const std::vector<DialogButton>& buttons,
                                       std::function<void(std::optional<int>)> answer) {
  DialogHost* host = DialogHost::of(context);
  QWidget* card = makeCard(host);
  card->setObjectName(names.card);
  card->setMaximumWidth(560);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(16);
  if (!title.empty()) {
    auto* heading = new QLabel(card);
    heading->setObjectName(names.title);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setText(q(title));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    column->addWidget(heading);
  }
  auto* body = new QLabel(card);
  body->setObjectName(names.text);
  body->setTextFormat(Qt::PlainText);
  body->setWordWrap(true);
  body->setText(q(text));
  column->addWidget(body);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  std::vector<QPushButton*> made;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto* button = new QPushButton(q(buttons[i].label), card);
    if (!buttons[i].filled) button->setProperty("flat", true);
    row->addWidget(button);
    made.push_back(button);
    // The card leaves the stack before the answer is given. Its later destruction calls `answer`
    // again with none, so `answer` must keep its first value.
    QObject::connect(button, &QPushButton::clicked, card, [host, card, answer, i] {
      host->close(card);
      answer(static_cast<int>(i));
    });
  }
  column->addLayout(row);
  QObject::connect(card, &QObject::destroyed, host, [answer] { answer(std::nullopt); });
  host->push(card, true, [answer] { answer(std::nullopt); });
  return made;
}

}  // namespace

Task<bool> askConfirmation(QPointer<QWidget> context, const Strings& strings, std::string text, std::string confirmKey,
                           std::string title) {
  Completer<bool> answer;
  if (!onScreen(context)) {
    answer.complete(false);
    return answer.task();
  }
  // The order of the buttons fixes the result: index 1 confirms. Cancel gives 0, and a dismissal
  // gives an empty optional, which does not equal 1, so both end as false.
  const std::vector<QPushButton*> buttons = openQuestion(
      context, {QStringLiteral("confirmDialog"), QStringLiteral("confirmTitle"), QStringLiteral("confirmText")}, title,
      text, {{strings.call("ui.cancel"), false}, {strings.call(confirmKey), true}},
      [answer](std::optional<int> chosen) mutable { answer.complete(chosen == 1); });
  buttons[0]->setObjectName(QStringLiteral("confirmCancel"));
  buttons[1]->setObjectName(QStringLiteral("confirmYes"));
  buttons[1]->setDefault(true);
  return answer.task();
}

// An empty result means the card was dismissed or deleted, or that the context was not on screen;
// otherwise it is the index into `buttons`.
Task<std::optional<int>> askChoice(QPointer<QWidget> context, std::string title, std::string text,
                                   std::vector<DialogButton> buttons) {
  Completer<std::optional<int>> answer;
  if (!onScreen(context)) {
    answer.complete(std::optional<int>());
    return answer.task();
  }
  openQuestion(context, {QStringLiteral("choiceDialog"), QStringLiteral("choiceTitle"), QStringLiteral("choiceText")},
               title, text, buttons, [answer](std::optional<int> chosen) mutable { answer.complete(chosen); });
  return answer.task();
}

QWidget* choiceCard(QWidget* context) {
  if (!context) return nullptr;
  QWidget* shown = nullptr;  // closed cards are hidden until they are deleted
  // With several choices open the last one found wins; raise moves a card to the end of its
  // siblings, so that is the uppermost.
  for (QWidget* card : context->window()->findChildren<QWidget*>(QStringLiteral("choiceDialog")))
    if (card->isVisible()) shown = card;
  return shown;
}

namespace detail {

// Unlike the functions above, this makes no check of `context`, which must not be null. `onCancel`
// must hold a function.
QWidget* openBusyCard(QWidget* context, const std::string& text, const std::string& cancelLabel,
                      std::function<void()> onCancel) {
  DialogHost* host = DialogHost::of(context);
  QWidget* card = makeCard(host);
  card->setObjectName(QStringLiteral("busyDialog"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 24, 24, 16);
  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  row->addWidget(new Spinner(24, QColor::fromRgba(colors::accent), card));
  auto* label = new QLabel(card);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setText(q(text));
  row->addWidget(label, 1);
  column->addLayout(row);
  auto* cancel = new QPushButton(q(cancelLabel), card);
  cancel->setObjectName(QStringLiteral("busyCancel"));
  cancel->setProperty("flat", true);
  column->addWidget(cancel, 0, Qt::AlignRight);
  // Cancelling only notifies the caller; the card stays up until closeBusyCard.
  QObject::connect(cancel, &QPushButton::clicked, card, [onCancel] { onCancel(); });
  // Not dismissible, so Escape and presses beside the card are absorbed without effect.
  host->push(card, false);
  return card;
}

void closeBusyCard(const std::shared_ptr<BusyRun>& run) {
  if (!run->card) return;
  QWidget* card = run->card;
  // Cleared before closing, so a repeated call returns at the first line.
  run->card = nullptr;
  if (auto* host = qobject_cast<DialogHost*>(card->parentWidget())) host->close(card);
}

// Keeps a quick run's card from merely flashing up: with a minimum of 500 ms and 180 ms elapsed it
// waits another 320, and past the minimum not at all. The parameters are taken by value because
// the coroutine may outlive the caller's arguments while suspended.
Task<void> restBusy(std::shared_ptr<BusyRun> run, MessageTimings timings) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(timings.now() - run->started);
  if (elapsed < timings.busyMinimum) co_await delay(timings.busyMinimum - elapsed);
}

}  // namespace detail

}  // namespace app
