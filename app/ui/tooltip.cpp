/*
 * Opens a plain-text tooltip once the pointer has rested on a widget. A TooltipArea filters its
 * target's events; rest_ stores the point and starts a single-shot timer, and show_ asks for that
 * point's text and passes it to the window's TooltipBox. The areas of one window share that box,
 * so each keeps in shown_ the text it put there and closes the box only while shown_ is set.
 * setTooltip reuses an area the widget already has.
 */
#include "app/ui/tooltip.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ui/theme.h"

namespace app {

namespace {

constexpr int kShadow = 8;  // room around the box for its soft shadow

}  // namespace

TooltipBox* TooltipBox::of(QWidget* context) {
  QWidget* window = context->window();
  if (auto* box = window->findChild<TooltipBox*>(QString(), Qt::FindDirectChildrenOnly)) return box;
  return new TooltipBox(window);
}

TooltipBox::TooltipBox(QWidget* window) : QWidget(window, Qt::ToolTip | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("tooltipBox"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  // A box that took the mouse could come under the pointer and make the target see a Leave, which
  // would close it again.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kShadow + 10, kShadow + 6, kShadow + 10, kShadow + 6);
  label_ = new QLabel(this);
  label_->setTextFormat(Qt::PlainText);
  label_->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; background: transparent;")
                            .arg(QColor::fromRgba(colors::text).name()));
  layout->addWidget(label_);
  hide();
}

QString TooltipBox::text() const { return label_->text(); }

void TooltipBox::showText(QPoint globalPos, const QString& text) {
  label_->setText(text);
  adjustSize();
  // The painted box, not the widget, goes 2 px right of and 18 px below the pointer: for 100,100
  // the widget starts at 94,110 and its box at 102,118.
  QPoint at = globalPos + QPoint(2, 18) - QPoint(kShadow, kShadow);
  if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
    const QRect room = screen->availableGeometry();
    if (at.x() + width() > room.right()) at.setX(room.right() - width());
    // With no room below, the painted box ends 4 px above the pointer.
    if (at.y() + height() > room.bottom()) at.setY(globalPos.y() - height() - 4 + kShadow);
    at.setX(std::max(at.x(), room.left()));
    at.setY(std::max(at.y(), room.top()));
  }
  move(at);
  show();
  raise();
}

void TooltipBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
  // A soft shadow 2 px down: a few widening, fading rounded rectangles.
  painter.setPen(Qt::NoPen);
  for (int i = kShadow; i > 0; i -= 2) {
    // The alpha grows inwards: 2, 4, 6 and 8 for i = 8, 6, 4 and 2. The widest shape reaches 4 px
    // out plus 2 px down, which stays within kShadow.
    painter.setBrush(QColor(0, 0, 0, 0x22 * (kShadow - i + 2) / (kShadow * 4)));
    painter.drawRoundedRect(box.adjusted(-i / 2.0, -i / 2.0 + 2, i / 2.0, i / 2.0 + 2), 6 + i / 2.0, 6 + i / 2.0);
  }
  painter.setBrush(QColor::fromRgba(colors::surface));
  painter.setPen(QPen(QColor::fromRgba(colors::divider), 1));
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

TooltipArea::TooltipArea(QWidget* target, TextAt textAt, std::chrono::milliseconds delay)
    : QObject(target), target_(target), textAt_(std::move(textAt)) {
  setObjectName(QStringLiteral("tooltipArea"));
  timer_.setSingleShot(true);
  timer_.setInterval(delay);
  connect(&timer_, &QTimer::timeout, this, &TooltipArea::show_);
  // Without tracking, moves arrive only while a button is held.
  target->setMouseTracking(true);
  target->installEventFilter(this);
}

TooltipArea* TooltipArea::of(QWidget* target) {
  return target->findChild<TooltipArea*>(QStringLiteral("tooltipArea"), Qt::FindDirectChildrenOnly);
}

bool TooltipArea::showing() const {
  auto* box = target_->window()->findChild<TooltipBox*>(QString(), Qt::FindDirectChildrenOnly);
  // The box may be open for another widget of the window, so its visibility alone is not enough.
  return box && box->isVisible() && !shown_.isEmpty();
}

bool TooltipArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched != target_) return false;
  switch (event->type()) {
    case QEvent::ToolTip: return true;  // ours instead of the toolkit's
    case QEvent::Enter: rest_(target_->mapFromGlobal(QCursor::pos())); break;
    case QEvent::MouseMove: rest_(static_cast<QMouseEvent*>(event)->position().toPoint()); break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::Hide:
    case QEvent::KeyPress:
      timer_.stop();
      hide_();
      break;
    default: break;
  }
  return false;
}

void TooltipArea::rest_(QPoint pos) {
  pos_ = pos;
  if (!shown_.isEmpty()) {
    // Moving within the same text keeps the tooltip; another text starts afresh.
    if (textAt_ && textAt_(pos) == shown_) return;
    hide_();
  }
  // Starting a running timer begins its wait anew, so the delay counts from the last move.
  timer_.start();
}

void TooltipArea::show_() {
  const QString text = textAt_ ? textAt_(pos_) : QString();
  if (text.isEmpty() || !target_->isVisible()) return;
  shown_ = text;
  TooltipBox::of(target_)->showText(target_->mapToGlobal(pos_), text);
}

void TooltipArea::hide_() {
  // When this area shows nothing, the shared box may hold another area's text and must stay.
  if (shown_.isEmpty()) return;
  shown_.clear();
  if (auto* box = target_->window()->findChild<TooltipBox*>(QString(), Qt::FindDirectChildrenOnly)) box->hide();
}

void setTooltip(QWidget* target, TooltipArea::TextAt textAt, std::chrono::milliseconds delay) {
  // A second area would add a second filter and timer for the same widget.
  if (TooltipArea* area = TooltipArea::of(target)) {
    area->setTextAt(std::move(textAt));
    area->setDelay(delay);
    return;
  }
  new TooltipArea(target, std::move(textAt), delay);
}

void setTooltip(QWidget* target, const QString& text, std::chrono::milliseconds delay) {
  setTooltip(
      target, [text](QPoint) { return text; }, delay);
  target->setAccessibleDescription(text);
}

}  // namespace app
