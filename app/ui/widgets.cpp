#include "app/ui/widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ui/theme.h"
#include "app/ui/tooltip.h"

namespace app {

// The divider band: a 1-px line across its middle with a small grip, the resize
// pointer, and every pointer event within its bounds.
class SplitBand : public QWidget {
 public:
  explicit SplitBand(SplitView& split) : QWidget(&split), split_(split) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
  }

  void updateCursor() { setCursor(split_.axis() == SplitView::Axis::horizontal ? Qt::SplitHCursor : Qt::SplitVCursor); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const bool across = split_.axis() == SplitView::Axis::horizontal;
    const QColor line = QColor::fromRgba(colors::divider);
    if (across) {
      painter.fillRect(QRect(width() / 2, 0, 1, height()), line);
    } else {
      painter.fillRect(QRect(0, height() / 2, width(), 1), line);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(colors::outline));
    const QRectF grip = across ? QRectF(width() / 2.0 - 2, height() / 2.0 - 16, 4, 32)
                               : QRectF(width() / 2.0 - 16, height() / 2.0 - 2, 32, 4);
    painter.drawRoundedRect(grip, 2, 2);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    moved_ = false;
    event->accept();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!pressed_) return;
    moved_ = true;
    split_.dragTo_(mapTo(&split_, event->position().toPoint()));
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (moved_ && split_.callbacks_.onChangeEnd) split_.callbacks_.onChangeEnd(split_.ratio());
    moved_ = false;
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = false;
    if (split_.callbacks_.onReset) split_.callbacks_.onReset();
  }

  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Right:
      case Qt::Key_Down: split_.step_(0.05); break;
      case Qt::Key_Left:
      case Qt::Key_Up: split_.step_(-0.05); break;
      default: QWidget::keyPressEvent(event);
    }
  }

 private:
  SplitView& split_;
  bool pressed_ = false;
  bool moved_ = false;
};

SplitView::SplitView(Axis axis, double ratio, Callbacks callbacks, const QString& label, QWidget* first,
                     QWidget* second, QWidget* parent)
    : QWidget(parent), axis_(axis), ratio_(ratio), callbacks_(std::move(callbacks)), first_(first), second_(second) {
  first_->setParent(this);
  second_->setParent(this);
  auto* band = new SplitBand(*this);
  band->setAccessibleName(label);
  band->updateCursor();
  band_ = band;
  band_->setAccessibleDescription(valueText());
  layoutPanes_();
}

void SplitView::setAxis(Axis axis) {
  if (axis_ == axis) return;
  axis_ = axis;
  static_cast<SplitBand*>(band_)->updateCursor();
  layoutPanes_();
  band_->update();
}

void SplitView::setRatio(double ratio) {
  if (ratio_ == ratio) return;
  ratio_ = ratio;
  band_->setAccessibleDescription(valueText());
  layoutPanes_();
}

QString SplitView::valueText() const {
  return QString::number(static_cast<long long>(std::llround(ratio_ * 100))) + QStringLiteral(" %");
}

void SplitView::resizeEvent(QResizeEvent*) { layoutPanes_(); }

int SplitView::freeLength_() const { return std::max(0, (axis_ == Axis::horizontal ? width() : height()) - kBand); }

void SplitView::layoutPanes_() {
  const int free = freeLength_();
  const int firstLength = std::clamp(static_cast<int>(std::floor(free * ratio_)), 0, free);
  if (axis_ == Axis::horizontal) {
    first_->setGeometry(0, 0, firstLength, height());
    band_->setGeometry(firstLength, 0, kBand, height());
    second_->setGeometry(firstLength + kBand, 0, width() - firstLength - kBand, height());
  } else {
    first_->setGeometry(0, 0, width(), firstLength);
    band_->setGeometry(0, firstLength, width(), kBand);
    second_->setGeometry(0, firstLength + kBand, width(), height() - firstLength - kBand);
  }
}

void SplitView::dragTo_(QPoint inSplit) {
  const int free = freeLength_();
  if (free <= 0 || !callbacks_.onChanged) return;
  const int position = axis_ == Axis::horizontal ? inSplit.x() : inSplit.y();
  callbacks_.onChanged((position - kBand / 2.0) / free);
}

void SplitView::step_(double delta) {
  if (callbacks_.onChangeEnd) callbacks_.onChangeEnd(ratio_ + delta);
}

Section::Section(QWidget* child, int padding, QWidget* parent) : QFrame(parent), child_(child) {
  setObjectName(QStringLiteral("section"));
  setStyleSheet(QStringLiteral("QFrame#section { background: #ffffff; border: 1px solid %1; border-radius: 8px; }")
                    .arg(QColor::fromRgba(colors::divider).name()));
  auto* layout = new QVBoxLayout(this);
  // One pixel of the border on each side, then the padding.
  layout->setContentsMargins(padding + 1, padding + 1, padding + 1, padding + 1);
  layout->addWidget(child_);
}

TypeBadge::TypeBadge(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setText(text);
  setStyleSheet(QStringLiteral("QLabel { font-size: 11px; font-weight: bold; color: %1; background: %2;"
                               " border-radius: 4px; padding: 2px 6px; }")
                    .arg(QColor::fromRgba(colors::accent).name(), QColor::fromRgba(colors::chipSelected).name()));
}

namespace {

// A small painted icon: the information circle or the undo arrow.
class FieldIcon : public QWidget {
 public:
  enum class Kind { info, undo };
  FieldIcon(Kind kind, QColor colour, QWidget* parent) : QWidget(parent), kind_(kind), colour_(colour) {
    setFixedSize(18, 18);
  }
  std::function<void()> onTap;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour_, 1.5));
    if (kind_ == Kind::info) {
      painter.drawEllipse(QRectF(2.5, 2.5, 13, 13));
      painter.drawLine(QPointF(9, 8), QPointF(9, 12.5));
      painter.drawPoint(QPointF(9, 5.8));
    } else {
      painter.drawArc(QRectF(4, 4, 11, 10), 90 * 16, -250 * 16);
      painter.drawLine(QPointF(9.5, 4), QPointF(6.5, 2));
      painter.drawLine(QPointF(9.5, 4), QPointF(7, 6.8));
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
  }

 private:
  Kind kind_;
  QColor colour_;
};

}  // namespace

FieldLabel::FieldLabel(const QString& label, std::optional<QString> help, std::optional<ValueReset> reset,
                       QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  text_ = new QLabel(this);
  text_->setTextFormat(Qt::PlainText);
  text_->setMinimumWidth(0);
  row->addWidget(text_, 1);
  setValues(label, std::move(help), std::move(reset));
}

void FieldLabel::setValues(const QString& label, std::optional<QString> help, std::optional<ValueReset> reset) {
  auto* row = static_cast<QHBoxLayout*>(layout());
  if (text_->text() != label) text_->setText(label);
  const QString style =
      reset ? QStringLiteral("font-size: 12px; font-weight: bold; color: %1;")
                  .arg(QColor::fromRgba(colors::variant).name())
            : QStringLiteral("font-size: 12px; color: %1;").arg(QColor::fromRgba(colors::secondary).name());
  if (text_->styleSheet() != style) text_->setStyleSheet(style);
  if (help && !helpIcon_) {
    helpIcon_ = new FieldIcon(FieldIcon::Kind::info, QColor::fromRgba(colors::muted), this);
    row->insertWidget(1, helpIcon_);
  } else if (!help && helpIcon_) {
    delete helpIcon_;
    helpIcon_ = nullptr;
  }
  if (helpIcon_) setTooltip(helpIcon_, *help);
  if (reset && !resetIcon_) {
    auto* icon = new FieldIcon(FieldIcon::Kind::undo, QColor::fromRgba(colors::variant), this);
    icon->setCursor(Qt::PointingHandCursor);
    icon->onTap = [this] {
      if (onReset_) onReset_();
    };
    resetIcon_ = icon;
    row->addWidget(icon);
  } else if (!reset && resetIcon_) {
    delete resetIcon_;
    resetIcon_ = nullptr;
  }
  if (resetIcon_) setTooltip(resetIcon_, reset->tooltip);
  onReset_ = reset ? reset->onReset : std::function<void()>();
  // The bare label takes its natural width; in a row it shrinks when space is short.
  const bool bare = !helpIcon_ && !resetIcon_;
  text_->setSizePolicy(bare ? QSizePolicy::Preferred : QSizePolicy::Ignored, QSizePolicy::Preferred);
}

FieldGridLayout::FieldGridLayout(int columns, QWidget* parent) : QLayout(parent), columns_(std::max(1, columns)) {
  setContentsMargins(0, 0, 0, 0);
}

FieldGridLayout::~FieldGridLayout() {
  for (Entry& entry : items_) delete entry.item;
}

void FieldGridLayout::addWidget(QWidget* widget, bool fullWidth) {
  addChildWidget(widget);
  items_.push_back({new QWidgetItem(widget), fullWidth});
  invalidate();
}

void FieldGridLayout::addItem(QLayoutItem* item) { items_.push_back({item, false}); }

QLayoutItem* FieldGridLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<size_t>(index)].item : nullptr;
}

QLayoutItem* FieldGridLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<size_t>(index)].item;
  items_.erase(items_.begin() + index);
  return item;
}

QSize FieldGridLayout::sizeHint() const { return {kMinWideWidth, heightForWidth(kMinWideWidth)}; }

QSize FieldGridLayout::minimumSize() const { return {0, heightForWidth(kMinWideWidth)}; }

int FieldGridLayout::heightForWidth(int width) const { return place_(QRect(0, 0, width, 0), false); }

void FieldGridLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place_(rect, true);
}

int FieldGridLayout::place_(const QRect& rect, bool apply) const {
  const int width = rect.width();
  const int n = width >= kMinWideWidth ? columns_ : 1;
  const int cell = std::max(0, (width - (n - 1) * kGap) / n);
  // Rows of (item, width); a full-width child stands alone.
  std::vector<std::vector<std::pair<QLayoutItem*, int>>> rows;
  int used = 0;
  for (const Entry& entry : items_) {
    if (entry.item->isEmpty()) continue;
    if (entry.fullWidth) {
      rows.push_back({{entry.item, width}});
      used = n;
      continue;
    }
    if (rows.empty() || used >= n) {
      rows.emplace_back();
      used = 0;
    }
    rows.back().push_back({entry.item, cell});
    ++used;
  }
  int y = rect.y();
  for (size_t r = 0; r < rows.size(); ++r) {
    int rowHeight = 0;
    for (auto& [item, w] : rows[r]) {
      const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
      rowHeight = std::max(rowHeight, h);
    }
    if (apply) {
      int x = rect.x();
      for (auto& [item, w] : rows[r]) {
        const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
        item->setGeometry(QRect(x, y + rowHeight - h, w, h));  // on the row's bottom edge
        x += w + kGap;
      }
    }
    y += rowHeight + (r + 1 < rows.size() ? kGap : 0);
  }
  return y - rect.y();
}

FieldGrid::FieldGrid(int columns, QWidget* parent) : QWidget(parent), layout_(new FieldGridLayout(columns, this)) {}

void FieldGrid::add(QWidget* child, bool fullWidth) { layout_->addWidget(child, fullWidth); }

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  for (QLayoutItem* item : items_) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<size_t>(index)];
  items_.erase(items_.begin() + index);
  return item;
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

int FlowLayout::heightForWidth(int width) const { return place_(QRect(0, 0, width, 0), false); }

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place_(rect, true);
}

int FlowLayout::place_(const QRect& rect, bool apply) const {
  int x = rect.x(), y = rect.y(), lineHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    if (x > rect.x() && x + hint.width() > rect.right() + 1) {
      x = rect.x();
      y += lineHeight + gap_;
      lineHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + gap_;
    lineHeight = std::max(lineHeight, hint.height());
  }
  return y + lineHeight - rect.y();
}

}  // namespace app
