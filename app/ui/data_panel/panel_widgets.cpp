/*
 * Builds the styled labels, rows and buttons of the data tabs, and runs two flows that outlive the
 * call that starts them: a confirmation and a line of waiting notes. The buttons and the close
 * handler of a confirmation share one flag, so its callback hears a single answer. Waiting notes
 * sit in a queue object owned by the window, which moves on when a text is added or when the note
 * it watches is destroyed.
 */
#include "app/ui/data_panel/panel_widgets.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <deque>
#include <memory>

#include "app/ui/dialogs/dialog_card.h"
#include "app/ui/messages.h"
#include "app/ui/theme.h"

namespace app {

QLabel* makeNote(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QStringLiteral("panelNote"));
  // Plain text keeps QLabel from reading a text with tags in it as rich text, which its default
  // format may do.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setContentsMargins(16, 16, 16, 16);
  styleText(l, colors::muted, 14);
  return l;
}

CheckRow::CheckRow(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  box = new QCheckBox(this);
  label = new QLabel(this);
  label->setTextFormat(Qt::PlainText);
  styleText(label, colors::text, 13);
  row->addWidget(box);
  row->addWidget(label, 1);
  setCursor(Qt::PointingHandCursor);
}

// Presses on the box are handled by the check box and don't arrive here, while those on the label
// pass through to the row. `box` stays as it is, and an unset `onRowTap` makes the row inert.
void CheckRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onRowTap) onRowTap();
}

// Replaces the label's whole style sheet, so repeated calls don't add up. name() drops the alpha
// part: 0xFFC0362C at 13 px gives "color: #c0362c; font-size: 13px;".
void styleText(QLabel* label, QRgb color, int pixels, bool bold) {
  label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;%3")
                           .arg(QColor::fromRgba(color).name())
                           .arg(pixels)
                           .arg(bold ? QStringLiteral(" font-weight: 600;") : QString()));
}

QWidget* makeTitleRow(QWidget* parent, const QString& mainName, int pixels) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* main = new QLabel(row);
  main->setObjectName(mainName);
  main->setTextFormat(Qt::PlainText);
  main->setWordWrap(true);
  styleText(main, colors::text, pixels, true);
  auto* detail = new QLabel(row);
  detail->setObjectName(QStringLiteral("detail"));
  detail->setTextFormat(Qt::PlainText);
  styleText(detail, colors::muted, 13);
  layout->addWidget(main, 0, Qt::AlignBottom);
  layout->addWidget(detail, 1, Qt::AlignBottom);
  return row;
}

QPushButton* makeIconButton(const QString& glyph, const QString& tooltip, QWidget* parent) {
  auto* b = new QPushButton(glyph, parent);
  b->setProperty("outlined", true);
  b->setToolTip(tooltip);
  b->setAccessibleName(tooltip);
  b->setFixedSize(40, 40);
  b->setStyleSheet(QStringLiteral("QPushButton { padding: 0; }"));
  return b;
}

QPushButton* makeIconButton(IconKind icon, const QString& tooltip, QWidget* parent) {
  QPushButton* b = makeIconButton(QString(), tooltip, parent);
  b->setIcon(paintedIcon(icon, QColor::fromRgba(colors::text), 18));
  b->setIconSize(QSize(18, 18));
  return b;
}

QPushButton* makeOutlinedButton(const QString& glyph, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(glyph + QStringLiteral("  ") + text, parent);
  b->setProperty("outlined", true);
  b->setAccessibleName(text);
  return b;
}

// The key joins identity and language: identity 4096 in "de" gives "4096|de", no selection gives
// "none|de". `noteName` and `noteKey` aren't part of it, so a change in them alone keeps the old
// note. The replaced widget isn't deleted here, and a new note has no parent until the caller
// places it.
QWidget* FormOrNote::update(std::optional<std::uintptr_t> identity, const Strings& strings,
                            const std::function<QWidget*()>& makeForm, const QString& noteName,
                            const std::string& noteKey) {
  const QString key = (identity ? QString::number(static_cast<qulonglong>(*identity)) : QStringLiteral("none")) +
                      QStringLiteral("|") + q(strings.language());
  // `widget_` turns null when the widget is deleted elsewhere; the same key then builds a new one.
  if (widget_ && key == key_) return widget_;
  key_ = key;
  if (identity) {
    widget_ = makeForm();
  } else {
    QLabel* note = makeNote(nullptr);
    note->setObjectName(noteName);
    note->setText(q(strings.call(noteKey)));
    widget_ = note;
  }
  return widget_;
}

void askConfirm(QWidget* context, const Strings& strings, const std::string& title,
                const std::vector<std::string>& lines, const std::string& note, const std::string& confirm,
                std::function<void(bool)> answer) {
  auto done = std::make_shared<bool>(false);
  auto once = [done, answer](bool yes) {
    // The flag is shared by the copies of `once` and set before `answer` runs, so a callback that
    // closes the card brings no second answer.
    if (*done) return;
    *done = true;
    answer(yes);
  };
  auto* card = new DialogCard(context, 480, q(title));
  card->setObjectName(QStringLiteral("confirmDialog"));
  for (const std::string& line : lines) {
    auto* l = new QLabel(q("• " + line), card->content());
    l->setObjectName(QStringLiteral("dialogLine"));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    card->body()->addWidget(l);
  }
  if (!note.empty()) {
    card->body()->addSpacing(8);
    card->body()->addWidget(secondaryLabel(q(note), card->content()));
  }
  QPushButton* no = card->addTextButton(q(strings.call("ui.cancel")));
  no->setObjectName(QStringLiteral("cancelButton"));
  QPushButton* yes = card->addFilledButton(q(confirm));
  yes->setObjectName(QStringLiteral("confirmButton"));
  QPointer<DialogCard> guard(card);
  QObject::connect(no, &QPushButton::clicked, card, [guard, once] {
    once(false);
    if (guard) guard->close();
  });
  // The answer goes out before the close, otherwise the close handler would report false first.
  // The guard covers a callback that deletes the card.
  QObject::connect(yes, &QPushButton::clicked, card, [guard, once] {
    once(true);
    if (guard) guard->close();
  });
  card->setOnClosed([once] { once(false); });
  card->open(true);
}

namespace {

// The notes waiting in one window, shown one after the other.
class NoteQueue : public QObject {
 public:
  explicit NoteQueue(QWidget* window) : QObject(window), window_(window) { setObjectName(QStringLiteral("noteQueue")); }
  void add(const std::string& text) {
    waiting_.push_back(text);
    next_();
  }

 private:
  // Shows the front text if no note is up; otherwise it watches the note showing, once, and
  // returns. With A and B added to an idle window, A shows at once, B finds A and waits, and the
  // end of A calls this again to show B. The call after showNote sets up the watch when more texts
  // wait.
  void next_() {
    if (waiting_.empty() || !window_) return;
    if (QLabel* showing = currentNote(window_)) {
      if (!watched_ || watched_ != showing) {
        watched_ = showing;
        // A note telling of its end is half destroyed: drop it before comparing.
        connect(showing, &QObject::destroyed, this, [this] {
          watched_.clear();
          next_();
        });
      }
      return;
    }
    const std::string text = waiting_.front();
    waiting_.pop_front();
    showNote(window_, text);
    next_();
  }

  QPointer<QWidget> window_;
  QPointer<QLabel> watched_;
  std::deque<std::string> waiting_;
};

}  // namespace

void queueNote(QWidget* context, const std::string& text) {
  if (!context || !context->isVisible()) return;
  QWidget* window = context->window();
  // The queue is found by the object name its constructor sets, so the two names must stay equal.
  auto* queue = window->findChild<NoteQueue*>(QStringLiteral("noteQueue"), Qt::FindDirectChildrenOnly);
  if (!queue) queue = new NoteQueue(window);
  queue->add(text);
}

}  // namespace app
