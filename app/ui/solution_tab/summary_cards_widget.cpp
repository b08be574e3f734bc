/*
 * Shows summary cards in a grid whose number of columns follows the width. Each card keeps its
 * full texts and, on every resize, cuts the label and shrinks the value anew from them. The row
 * uses cardLayout both for the height it reports and for placing the cards, so the two must go on
 * using the same layout and spacing. Parent layouts learn the height through Qt's height-for-width
 * calls.
 */
#include "app/ui/solution_tab/summary_cards_widget.h"

#include <QVBoxLayout>
#include <cmath>

#include "app/ui/theme.h"
#include "app/ui/tooltip.h"

namespace app {

namespace {
constexpr QRgb kObjectiveBackground = 0xFFEAF1FD;
constexpr int kValuePixels = 18;
constexpr std::chrono::milliseconds kLabelTooltipDelay{400};
}  // namespace

SummaryCardWidget::SummaryCardWidget(const SummaryCard& card, const QString& objectiveTag, QWidget* parent)
    : QFrame(parent), card_(card) {
  // The style sheet below selects by this name, which keeps the border and background off the
  // child labels.
  setObjectName(QStringLiteral("summaryCard"));
  const QString border = QColor::fromRgba(card.objective ? colors::accent : colors::divider).name();
  const QString background = QColor::fromRgba(card.objective ? kObjectiveBackground : colors::surface).name();
  setStyleSheet(QStringLiteral("#summaryCard { border: 1px solid %1; border-radius: 8px; background: %2; }")
                    .arg(border, background));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->setSpacing(2);
  // Starts without text; fit_ sets the cut label once the card gets its size.
  label_ = new QLabel(this);
  label_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                            .arg(QColor::fromRgba(colors::muted).name()));
  // The full label, after the pointer rests a little on the cut one.
  const QString full = QString::fromStdString(card.label);
  new TooltipArea(
      label_, [full](QPoint) { return full; }, kLabelTooltipDelay);
  value_ = new QLabel(QString::fromStdString(card.value), this);
  QFont f = value_->font();
  f.setPixelSize(kValuePixels);
  f.setBold(true);
  value_->setFont(f);
  value_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                            .arg(QColor::fromRgba(card.warn ? colors::warning : colors::text).name()));
  layout->addWidget(label_);
  layout->addWidget(value_);
  if (card.objective) {
    tag_ = new QLabel(objectiveTag, this);
    tag_->setStyleSheet(QStringLiteral("background: %1; color: #ffffff; font-size: 10px; border-radius: 4px;"
                                       " padding: 1px 5px;")
                            .arg(QColor::fromRgba(colors::accent).name()));
    // The tag is not in the layout, so it has to size itself; fit_ needs its width to shorten the
    // label and to place it.
    tag_->adjustSize();
  }
}

void SummaryCardWidget::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  fit_();
}

void SummaryCardWidget::fit_() {
  // The 20 pixels are the layout's left and right margins. A card 160 wide has room for 140;
  // beside a tag 50 wide the label gets 86.
  const int room = std::max(10, width() - 20);
  const QString label = QString::fromStdString(card_.label);
  label_->setText(label_->fontMetrics().elidedText(label, Qt::ElideRight, room - (tag_ ? tag_->width() + 4 : 0)));
  // The value is scaled down until it fits.
  QFont f = value_->font();
  // Starting again from the full size lets the value grow back when the card widens. Shrinking
  // stops at 9 pixels, so a very long value can still be wider than the room.
  f.setPixelSize(kValuePixels);
  const QString value = QString::fromStdString(card_.value);
  while (f.pixelSize() > 9 && QFontMetrics(f).horizontalAdvance(value) > room) f.setPixelSize(f.pixelSize() - 1);
  value_->setFont(f);
  if (tag_) tag_->move(width() - tag_->width() - 6, 6);
}

SummaryCardsRow::SummaryCardsRow(const std::vector<SummaryCard>& cards, const QString& objectiveTag, QWidget* parent)
    : QWidget(parent) {
  for (const SummaryCard& c : cards) cards_.push_back(new SummaryCardWidget(c, objectiveTag, this));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int SummaryCardsRow::heightForWidth(int width) const {
  if (cards_.empty()) return 0;
  const CardLayout l = cardLayout(width);
  // Division rounded up: 7 cards in 3 columns take (7 + 2) / 3 = 3 lines, with two gaps between
  // them.
  const int lines = (static_cast<int>(cards_.size()) + l.columns - 1) / l.columns;
  return lines * kCardHeight + (lines - 1) * kCardGap;
}

QSize SummaryCardsRow::sizeHint() const { return {400, heightForWidth(400)}; }
QSize SummaryCardsRow::minimumSizeHint() const { return {2 * kCardStep, heightForWidth(2 * kCardStep)}; }

void SummaryCardsRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place_();
}

void SummaryCardsRow::place_() {
  const CardLayout l = cardLayout(width());
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const int column = static_cast<int>(i) % l.columns, line = static_cast<int>(i) / l.columns;
    // The product is rounded down, not the width before it, so rounding does not add up across the
    // columns.
    const int x = static_cast<int>(std::floor(column * (l.width + kCardGap)));
    cards_[i]->setGeometry(x, line * (kCardHeight + kCardGap), static_cast<int>(std::floor(l.width)), kCardHeight);
  }
  // Asks for a new layout only when the given height does not match the width; asking on every
  // resize would cause needless layout passes.
  if (height() != heightForWidth(width())) updateGeometry();
}

}  // namespace app
