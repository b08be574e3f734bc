/*
 * Builds the card that dialogs fill, and ties its life to the window's dialog host. The
 * constructor lays out title, scrolling content and action row but leaves the card hidden; open
 * pushes it onto the host. Closing by call, by dismissal or by destruction ends in finish_, which
 * runs the closing callback at most once. The host places the card by sizeHint, so a dialog whose
 * content changes must call contentChanged.
 */
#include "app/ui/dialogs/dialog_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/messages.h"
#include "app/ui/theme.h"

namespace app {

namespace {

constexpr int kPadding = 24;
constexpr int kEdge = 24;  // least space between a card and the window's edges

}  // namespace

DialogCard::DialogCard(QWidget* context, int width, const QString& title, int height)
    : QFrame(nullptr), host_(DialogHost::of(context)), width_(width), height_(height) {
  styleAsCard(*this);
  setParent(host_);
  // An explicit hide keeps the card out of sight when the host itself is shown; without it the
  // card could appear before open.
  hide();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, 16);
  column->setSpacing(16);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("dialogTitle"));
  title_->setTextFormat(Qt::PlainText);
  title_->setWordWrap(true);
  title_->setText(title);
  title_->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600;"));
  title_->setVisible(!title.isEmpty());
  column->addWidget(title_);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("dialogContent"));
  content_->setStyleSheet(QStringLiteral("QWidget#dialogContent { background: #ffffff; }"));
  body_ = new QVBoxLayout(content_);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(12);
  scroll_->setWidget(content_);
  column->addWidget(scroll_, 1);
  actions_ = new QHBoxLayout;
  actions_->setSpacing(8);
  // The stretch is item 0 of the row and pushes the buttons to the right. Code that inserts
  // something before the buttons has to use index 1.
  actions_->addStretch(1);
  column->addLayout(actions_);
}

DialogCard::~DialogCard() { finish_(); }

void DialogCard::finish_() {
  closed_ = true;
  // The callback is moved out before it runs, so a callback that closes or destroys something
  // leading back here finds none left and cannot run twice.
  if (auto done = std::move(onClosed_)) {
    onClosed_ = nullptr;
    done();
  }
}

QPushButton* DialogCard::addTextButton(const QString& text) {
  auto* button = new QPushButton(text, this);
  button->setProperty("flat", true);
  actions_->addWidget(button);
  return button;
}

QPushButton* DialogCard::addFilledButton(const QString& text) {
  auto* button = new QPushButton(text, this);
  button->setDefault(true);
  actions_->addWidget(button);
  return button;
}

void DialogCard::open(bool dismissible, std::function<void()> onDismiss) {
  if (!host_) return;
  host_->push(this, dismissible, [this, onDismiss = std::move(onDismiss)] {
    // Set before onDismiss, so that a close() made from inside it returns at once.
    closed_ = true;
    if (onDismiss) onDismiss();
    finish_();
  });
}

void DialogCard::close() {
  if (closed_) return;
  // The callback runs before the host lets go of the card, so it can still read the card's
  // widgets.
  finish_();
  if (host_) host_->close(this);
}

void DialogCard::setDismissible(bool dismissible) {
  if (host_) host_->setDismissible(this, dismissible);
}

void DialogCard::contentChanged() {
  updateGeometry();
  if (host_ && !closed_) host_->relayout();
}

QSize DialogCard::sizeHint() const {
  const QSize room = host_ ? host_->size() - QSize(2 * kEdge, 2 * kEdge) : QSize(width_, 10'000);
  // For a 520 px card in a 1000 px window the room is 952 and the width stays 520; in a 400 px
  // window it shrinks to 352.
  const int w = std::max(0, std::min(width_, room.width()));
  int h = height_;
  if (h <= 0) {
    const QMargins m = layout()->contentsMargins();
    const int inner = w - m.left() - m.right();
    const int spacing = layout()->spacing();
    const int contentHeight =
        body_->hasHeightForWidth() ? body_->totalHeightForWidth(inner) : content_->sizeHint().height();
    h = m.top() + m.bottom() + contentHeight + spacing + actions_->sizeHint().height() + 2;
    // isHidden tells whether the title was hidden on purpose. isVisible would be false for a card
    // not yet shown and would leave the title out of the height.
    if (!title_->isHidden()) h += title_->heightForWidth(inner) + spacing;
  }
  return {w, std::max(0, std::min(h, room.height()))};
}

// Lets the card become smaller than its content, which the scroll area then takes up.
QSize DialogCard::minimumSizeHint() const { return {0, 0}; }

QLabel* secondaryLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setText(text);
  label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(QColor::fromRgba(colors::muted).name()));
  return label;
}

void retirePart(QPointer<QWidget>& retired, QWidget* part, QVBoxLayout* column) {
  delete retired;
  retired = part;
  if (!part) return;
  part->hide();
  column->removeWidget(part);
  // Without a parent nothing else deletes the part, so the owner of `retired` must delete the last
  // one itself.
  part->setParent(nullptr);
}

QLabel* sectionHeading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text.toUpper());
  QFont font = label->font();
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  font.setLetterSpacing(QFont::PercentageSpacing, 108);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colors::muted).name()));
  return label;
}

}  // namespace app
