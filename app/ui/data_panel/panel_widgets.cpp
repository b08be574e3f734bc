#include "app/ui/data_panel/panel_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <deque>
#include <memory>

#include "app/ui/messages.h"
#include "app/ui/theme.h"

namespace app {

QLabel* makeNote(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QStringLiteral("panelNote"));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setContentsMargins(16, 16, 16, 16);
  styleText(l, colors::muted, 14);
  return l;
}

void styleText(QLabel* label, QRgb color, int pixels, bool bold) {
  label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;%3")
                           .arg(QColor::fromRgba(color).name())
                           .arg(pixels)
                           .arg(bold ? QStringLiteral(" font-weight: 600;") : QString()));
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

QPushButton* makeOutlinedButton(const QString& glyph, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(glyph + QStringLiteral("  ") + text, parent);
  b->setProperty("outlined", true);
  b->setAccessibleName(text);
  return b;
}

QFrame* makeCard(QWidget* context, const QString& name) {
  DialogHost* host = DialogHost::of(context);
  auto* card = new QFrame(host);
  card->setObjectName(name);
  card->setStyleSheet(QStringLiteral("QFrame#%1 { background: #ffffff; border: 1px solid %2; border-radius: 12px; }")
                          .arg(name, QColor::fromRgba(colors::divider).name()));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(8);
  card->hide();
  return card;
}

void showCard(QFrame* card, std::function<void()> onDismiss) {
  DialogHost::of(card)->push(card, true, std::move(onDismiss));
}

QVBoxLayout* cardColumn(QFrame* card) { return static_cast<QVBoxLayout*>(card->layout()); }

void closeCard(QWidget* card) {
  if (!card) return;
  DialogHost::of(card)->close(card);
}

QPushButton* addCardButtons(QFrame* card, const QString& cancel, const QString& confirm,
                            const std::function<void(bool)>& answer) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* no = new QPushButton(cancel, card);
  no->setObjectName(QStringLiteral("cancelButton"));
  no->setProperty("flat", true);
  auto* yes = new QPushButton(confirm, card);
  yes->setObjectName(QStringLiteral("confirmButton"));
  row->addWidget(no);
  row->addWidget(yes);
  cardColumn(card)->addSpacing(8);
  cardColumn(card)->addLayout(row);
  QPointer<QFrame> guard(card);
  QObject::connect(no, &QPushButton::clicked, card, [guard, answer] {
    closeCard(guard);
    answer(false);
  });
  QObject::connect(yes, &QPushButton::clicked, card, [guard, answer] {
    closeCard(guard);
    answer(true);
  });
  return yes;
}

void askConfirm(QWidget* context, const Strings& strings, const std::string& title,
                const std::vector<std::string>& lines, const std::string& note, const std::string& confirm,
                std::function<void(bool)> answer) {
  auto done = std::make_shared<bool>(false);
  auto once = [done, answer](bool yes) {
    if (*done) return;
    *done = true;
    answer(yes);
  };
  QFrame* card = makeCard(context, QStringLiteral("confirmDialog"));
  card->setMaximumWidth(520);
  auto* heading = new QLabel(q(title), card);
  heading->setObjectName(QStringLiteral("dialogTitle"));
  heading->setWordWrap(true);
  styleText(heading, colors::text, 18, true);
  cardColumn(card)->addWidget(heading);
  for (const std::string& line : lines) {
    auto* l = new QLabel(q("• " + line), card);
    l->setObjectName(QStringLiteral("dialogLine"));
    l->setWordWrap(true);
    cardColumn(card)->addWidget(l);
  }
  if (!note.empty()) {
    cardColumn(card)->addSpacing(8);
    auto* n = new QLabel(q(note), card);
    n->setWordWrap(true);
    styleText(n, colors::muted, 12);
    cardColumn(card)->addWidget(n);
  }
  addCardButtons(card, q(strings.call("ui.cancel")), q(confirm), once);
  showCard(card, [once] { once(false); });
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
  void next_() {
    if (waiting_.empty() || !window_) return;
    if (QLabel* showing = currentNote(window_)) {
      if (!watched_ || watched_ != showing) {
        watched_ = showing;
        connect(showing, &QObject::destroyed, this, [this] { next_(); });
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
  auto* queue = window->findChild<NoteQueue*>(QStringLiteral("noteQueue"), Qt::FindDirectChildrenOnly);
  if (!queue) queue = new NoteQueue(window);
  queue->add(text);
}

}  // namespace app
