/*
 * Building blocks of the app's panels: a two-pane split with a draggable band, field labels with
 * help and undo icons, grid and flow layouts, a list-over-mask pane, filter chips, a spinner and a
 * merged refresh. Widgets that are fed from outside compare new values with what they show and
 * touch only the differences. The split does not move itself: band input goes out through
 * callbacks, and the panes follow when setRatio brings the new share back. The layouts share one
 * scheme, a place_ pass that either only measures the height or also sets the geometry.
 */
#include "app/ui/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/ui/row_table.h"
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
  const SplitView& split() const { return split_; }
  // One step of the keys or of assistive technology: reported as a finished change.
  void step(double delta) { split_.step_(delta); }
  // A value set by assistive technology, in percent.
  void changeTo(double percent) {
    // Callers speak in percent and the callbacks in shares, so 35 becomes 0.35.
    if (split_.callbacks_.onChangeEnd) split_.callbacks_.onChangeEnd(percent / 100);
  }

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
    // moved_ tells a drag from a plain click; a click must not report a finished change.
    moved_ = false;
    event->accept();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!pressed_) return;
    moved_ = true;
    // The band itself moves during a drag, so the point is taken in the split's coordinates, which
    // stay still.
    split_.dragTo_(mapTo(&split_, event->position().toPoint()));
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // Reports the share the split holds now, that is, the last one given to setRatio during the
    // drag, not the pointer's last position.
    if (moved_ && split_.callbacks_.onChangeEnd) split_.callbacks_.onChangeEnd(split_.ratio());
    moved_ = false;
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    // The second press of a double click arrives here instead of in mousePressEvent; with pressed_
    // off, the release that follows reports nothing after the reset.
    pressed_ = false;
    if (split_.callbacks_.onReset) split_.callbacks_.onReset();
  }

  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      // Both pairs of arrows work whatever the axis: right and down enlarge the first pane, left
      // and up shrink it.
      case Qt::Key_Right:
      case Qt::Key_Down: step(SplitView::kStep); break;
      case Qt::Key_Left:
      case Qt::Key_Up: step(-SplitView::kStep); break;
      default: QWidget::keyPressEvent(event);
    }
  }

 private:
  SplitView& split_;
  bool pressed_ = false;
  bool moved_ = false;
};

namespace {

// The band for assistive technology: a slider from 0 to 100 % whose increase
// and decrease actions move it by one step; each action's description is the
// value it leads to.
class SplitBandAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit SplitBandAccessible(SplitBand* band) : QAccessibleWidget(band, QAccessible::Slider) {}

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Value ? split().valueText() : QAccessibleWidget::text(t);
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The value interface is a second base class, so the pointer must be cast to that base before
    // it becomes a void pointer.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // Shares become percent on the way out, and changeTo divides by 100 on the way in: 0.25 is
  // reported as 25.
  QVariant currentValue() const override { return split().ratio() * 100; }
  void setCurrentValue(const QVariant& value) override { band()->changeTo(value.toDouble()); }
  QVariant maximumValue() const override { return 100.0; }
  QVariant minimumValue() const override { return 0.0; }
  QVariant minimumStepSize() const override { return SplitView::kStep * 100; }

  QStringList actionNames() const override {
    // The band's two actions come before those that QAccessibleWidget offers; doAction and the
    // descriptions fall back to the base class in the same way.
    return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
  }
  QString localizedActionDescription(const QString& name) const override {
    if (name == increaseAction()) return split().valueText(SplitView::kStep);
    if (name == decreaseAction()) return split().valueText(-SplitView::kStep);
    return QAccessibleWidget::localizedActionDescription(name);
  }
  void doAction(const QString& name) override {
    if (name == increaseAction()) {
      band()->step(SplitView::kStep);
    } else if (name == decreaseAction()) {
      band()->step(-SplitView::kStep);
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

 private:
  // The constructor takes only a SplitBand, which makes this static cast valid.
  SplitBand* band() const { return static_cast<SplitBand*>(widget()); }
  const SplitView& split() const { return band()->split(); }
};

// Qt offers each object to the factory by class name. SplitBand has no Q_OBJECT and so no name of
// its own, hence the dynamic_cast; null leaves the object to other factories.
QAccessibleInterface* splitBandAccessible(const QString&, QObject* object) {
  auto* band = dynamic_cast<SplitBand*>(object);
  return band ? new SplitBandAccessible(band) : nullptr;
}

}  // namespace

SplitView::SplitView(Axis axis, double ratio, Callbacks callbacks, const QString& label, QWidget* first,
                     QWidget* second, QWidget* parent)
    : QWidget(parent), axis_(axis), ratio_(ratio), callbacks_(std::move(callbacks)), first_(first), second_(second) {
  // The static initialiser runs once per process, so the factory is installed once however many
  // splits are made.
  static const bool accessible = (QAccessible::installFactory(&splitBandAccessible), true);
  (void)accessible;
  // The split becomes the parent of both panes and places them by hand in layoutPanes_, without a
  // QLayout.
  first_->setParent(this);
  second_->setParent(this);
  auto* band = new SplitBand(*this);
  band->setAccessibleName(label);
  band->updateCursor();
  band_ = band;
  layoutPanes_();
}

void SplitView::setAxis(Axis axis) {
  if (axis_ == axis) return;
  axis_ = axis;
  static_cast<SplitBand*>(band_)->updateCursor();
  layoutPanes_();
  band_->update();
}

// Moves the panes without calling back, so an owner may pass a share from onChanged straight back
// here without starting a loop.
void SplitView::setRatio(double ratio) {
  if (ratio_ == ratio) return;
  ratio_ = ratio;
  layoutPanes_();
  // The event is built only while assistive technology listens; it carries percent, as
  // currentValue does.
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(band_, ratio_ * 100);
    QAccessible::updateAccessibility(&event);
  }
}

// The sum is rounded, not its parts: a share of 0.476 reads "48 %". A delta other than zero gives
// the text of the value a step would lead to.
QString SplitView::valueText(double delta) const {
  return QString::number(static_cast<long long>(std::llround(ratio_ * 100 + delta * 100))) + QStringLiteral(" %");
}

void SplitView::resizeEvent(QResizeEvent*) { layoutPanes_(); }

// The length the two panes share, without the band; it is 0 when the split is shorter than the
// band, and dragTo_ relies on that to avoid a division by zero.
int SplitView::freeLength_() const { return std::max(0, (axis_ == Axis::horizontal ? width() : height()) - kBand); }

void SplitView::layoutPanes_() {
  const int free = freeLength_();
  // Clamped before it becomes an integer: a stored share far beyond the ends
  // would not fit one.
  const int firstLength = static_cast<int>(std::clamp(std::floor(free * ratio_), 0.0, static_cast<double>(free)));
  // The second pane takes what is left, so rounding loses no pixel: 401 free pixels at 0.5 give
  // 200 and 201.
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
  // Half the band is taken off so that its middle, not its edge, follows the pointer. The share
  // may fall below 0 or above 1 when the pointer leaves the split; layoutPanes_ limits only the
  // drawn length.
  callbacks_.onChanged((position - kBand / 2.0) / free);
}

void SplitView::step_(double delta) {
  // A step is reported as finished at once, without onChanged before it, and the sum is not
  // limited to 0 to 1 here.
  if (callbacks_.onChangeEnd) callbacks_.onChangeEnd(ratio_ + delta);
}

Section::Section(QWidget* child, int padding, QWidget* parent) : QFrame(parent), child_(child) {
  // The style sheet selects by this name; a bare QFrame rule would also put the border on frames
  // inside the section.
  setObjectName(QStringLiteral("section"));
  setStyleSheet(QStringLiteral("QFrame#section { background: #ffffff; border: 1px solid %1; border-radius: 8px; }")
                    .arg(QColor::fromRgba(colors::divider).name()));
  auto* layout = new QVBoxLayout(this);
  // The style sheet's border already keeps its pixel free: inside it, the padding.
  layout->setContentsMargins(padding, padding, padding, padding);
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

constexpr int kFieldIconSide = 18;

// A small painted icon: the information circle or the undo arrow.
class FieldIcon : public QWidget {
 public:
  enum class Kind { info, undo };
  FieldIcon(Kind kind, QColor colour, QWidget* parent) : QWidget(parent), kind_(kind), colour_(colour) {
    setFixedSize(kFieldIconSide, kFieldIconSide);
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
      // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: the arc
      // starts at the top, at 9.5,4, and runs 250 degrees clockwise. Both strokes of the arrow
      // head meet at that start.
      painter.drawArc(QRectF(4, 4, 11, 10), 90 * 16, -250 * 16);
      painter.drawLine(QPointF(9.5, 4), QPointF(6.5, 2));
      painter.drawLine(QPointF(9.5, 4), QPointF(7, 6.8));
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Like a button, it acts on release, and only if the pointer is still over the icon, so a
    // press can be taken back by dragging away.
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
  // As tall as its icons with or without them, so that the labels of a row of
  // inputs stand on one line.
  setMinimumHeight(kFieldIconSide);
  setValues(label, std::move(help), std::move(reset));
}

// Brings the label to the given state and may be called again at will: an icon is made or deleted
// only when its part appears or goes, and otherwise kept with a new tooltip. A reset also makes
// the text bold and gives it the variant colour.
void FieldLabel::setValues(const QString& label, std::optional<QString> help, std::optional<ValueReset> reset) {
  auto* row = static_cast<QHBoxLayout*>(layout());
  if (text_->text() != label) text_->setText(label);
  const QString style =
      reset ? QStringLiteral("font-size: 12px; font-weight: bold; color: %1;")
                  .arg(QColor::fromRgba(colors::variant).name())
            : QStringLiteral("font-size: 12px; color: %1;").arg(QColor::fromRgba(colors::secondary).name());
  // Setting a style sheet makes Qt work out the widget's style again, so an equal one is skipped.
  if (text_->styleSheet() != style) text_->setStyleSheet(style);
  if (help && !helpIcon_) {
    helpIcon_ = new FieldIcon(FieldIcon::Kind::info, QColor::fromRgba(colors::muted), this);
    // Index 1 is right after the text, so the help icon stays before the undo icon even when that
    // one was there first.
    row->insertWidget(1, helpIcon_);
  } else if (!help && helpIcon_) {
    delete helpIcon_;
    helpIcon_ = nullptr;
  }
  if (helpIcon_) setTooltip(helpIcon_, *help);
  if (reset && !resetIcon_) {
    auto* icon = new FieldIcon(FieldIcon::Kind::undo, QColor::fromRgba(colors::variant), this);
    icon->setCursor(Qt::PointingHandCursor);
    // Reads onReset_ at the time of the click, so setValues can change the action without making a
    // new icon.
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

ItemListLayout::ItemListLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

// The list owns its layout items, though not the widgets in them, which belong to their parent
// widget.
ItemListLayout::~ItemListLayout() {
  for (QLayoutItem* item : items_) delete item;
}

void ItemListLayout::addItem(QLayoutItem* item) {
  items_.push_back(item);
  invalidate();
}

QLayoutItem* ItemListLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

// Hands the item over: the caller must delete it. An index out of range gives null, which Qt's
// layout code uses to find the end.
QLayoutItem* ItemListLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<size_t>(index)];
  items_.erase(items_.begin() + index);
  return item;
}

// A trial run of place_ that moves nothing; the margins come off the width first and are added to
// the height afterwards.
int ItemListLayout::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  return place_(QRect(0, 0, std::max(0, width - m.left() - m.right()), 0), false) + m.top() + m.bottom();
}

void ItemListLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place_(rect.marginsRemoved(contentsMargins()), true);
}

// At least one column, since place_ divides by the number of columns.
FieldGridLayout::FieldGridLayout(int columns, QWidget* parent)
    : ItemListLayout(parent), columns_(std::max(1, columns)) {}

void FieldGridLayout::addWidget(QWidget* widget, bool fullWidth) {
  // Gives the widget the layout's parent widget as its parent; a QWidgetItem alone would not.
  addChildWidget(widget);
  auto* item = new QWidgetItem(widget);
  if (fullWidth) fullWidth_.push_back(item);
  addItem(item);
}

QLayoutItem* FieldGridLayout::takeAt(int index) {
  QLayoutItem* item = ItemListLayout::takeAt(index);
  // The pointer must leave fullWidth_ too, or a later item at the same address would count as full
  // width.
  std::erase(fullWidth_, item);
  return item;
}

QSize FieldGridLayout::sizeHint() const { return {kMinWideWidth, heightForWidth(kMinWideWidth)}; }

// The minimum width is 0, so a narrow parent can squeeze the grid to one column; the minimum
// height is that of the wide arrangement.
QSize FieldGridLayout::minimumSize() const { return {0, heightForWidth(kMinWideWidth)}; }

int FieldGridLayout::place_(const QRect& rect, bool apply) const {
  const int width = rect.width();
  // Below kMinWideWidth the fields stand in one column, whatever number was asked for.
  const int n = width >= kMinWideWidth ? columns_ : 1;
  const int cell = std::max(0, (width - (n - 1) * kGap) / n);
  // Rows of (item, width); a full-width child stands alone.
  std::vector<std::vector<std::pair<QLayoutItem*, int>>> rows;
  int used = 0;
  for (QLayoutItem* item : items()) {
    // Hidden widgets count as empty and leave no hole in the grid.
    if (item->isEmpty()) continue;
    if (std::find(fullWidth_.begin(), fullWidth_.end(), item) != fullWidth_.end()) {
      rows.push_back({{item, width}});
      // Marks the row as full so that the next field opens a new one. With two columns, A, B, a
      // full-width C and D give the rows A B, C and D.
      used = n;
      continue;
    }
    if (rows.empty() || used >= n) {
      rows.emplace_back();
      used = 0;
    }
    rows.back().push_back({item, cell});
    ++used;
  }
  // Each row is measured before it is placed, as its tallest item decides where the others go.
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
        // With heights of 60 and 44 in one row, the lower item starts 16 px further down, so
        // inputs line up even when the labels above them differ in height.
        item->setGeometry(QRect(x, y + rowHeight - h, w, h));  // on the row's bottom edge
        x += w + kGap;
      }
    }
    // The gap goes between rows only, so the last row adds none to the height.
    y += rowHeight + (r + 1 < rows.size() ? kGap : 0);
  }
  return y - rect.y();
}

FieldGrid::FieldGrid(int columns, QWidget* parent) : QWidget(parent), layout_(new FieldGridLayout(columns, this)) {}

void FieldGrid::add(QWidget* child, bool fullWidth) { layout_->addWidget(child, fullWidth); }

WrapLabel::WrapLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

// Asks for the width of the whole text on one line, up to the maximum width, and then for the
// height the text needs at that width. QLabel's own hint for wrapped text may choose a narrower,
// taller block.
QSize WrapLabel::sizeHint() const {
  const QMargins m = contentsMargins();
  const int oneLine = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin() + 2;
  const int width = std::min(maximumWidth(), oneLine);
  return {width, std::min(heightForWidth(width), maximumHeight())};
}

FlowLayout::FlowLayout(QWidget* parent, int spacing, bool centreRows)
    : ItemListLayout(parent), gap_(spacing), centreRows_(centreRows) {}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

// Only as wide as the widest item's minimum and as high as the highest one's; the height of the
// wrapped rows is known only for a given width, through heightForWidth.
QSize FlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items()) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::place_(const QRect& rect, bool apply) const {
  int x = rect.x(), y = rect.y(), lineHeight = 0;
  std::vector<std::pair<QLayoutItem*, QRect>> line;  // the row being filled
  // Places a row once it is complete, because centring needs its final height: beside an item of
  // 44 px, one of 30 px moves down by 7. It must run before lineHeight is set back to 0.
  auto endLine = [&] {
    if (apply)
      for (auto& [item, place] : line) {
        if (centreRows_) place.translate(0, (lineHeight - place.height()) / 2);
        item->setGeometry(place);
      }
    line.clear();
  };
  for (QLayoutItem* item : items()) {
    if (item->isEmpty()) continue;
    QSize hint = item->sizeHint();
    if (hint.width() > rect.width() && rect.width() > 0) {
      // An item wider than the whole row gets the row's width (a wrapping text its height for it).
      hint.setWidth(rect.width());
      if (item->hasHeightForWidth())
        hint.setHeight(std::min(item->heightForWidth(rect.width()), item->maximumSize().height()));
    }
    // QRect::right() is the last pixel inside, hence the + 1: in a width of 100 with a gap of 8,
    // two items of 46 px just fit. The first item of a row never wraps, so a wide one leaves no
    // empty row above it.
    if (x > rect.x() && x + hint.width() > rect.right() + 1) {
      endLine();
      x = rect.x();
      y += lineHeight + gap_;
      lineHeight = 0;
    }
    line.emplace_back(item, QRect(QPoint(x, y), hint));
    x += hint.width() + gap_;
    lineHeight = std::max(lineHeight, hint.height());
  }
  // The last row has no successor to close it.
  endLine();
  return y + lineHeight - rect.y();
}

namespace {

QScrollArea* verticalArea(QWidget* parent) {
  auto* area = new QScrollArea(parent);
  // The content follows the width of the pane, which is why the horizontal bar can stay off.
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  area->viewport()->setAutoFillBackground(false);
  return area;
}

QPropertyAnimation* animateTo(QScrollBar* bar, int value, int ms, QObject* owner) {
  // The range is the one at the time of the call, so the layout must be up to date by then.
  value = std::clamp(value, bar->minimum(), bar->maximum());
  auto* animation = new QPropertyAnimation(bar, "value", owner);
  animation->setDuration(ms);
  animation->setEndValue(value);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  // The animation deletes itself when it ends or is stopped, so a kept pointer is good only until
  // then.
  animation->start(QAbstractAnimation::DeleteWhenStopped);
  return animation;
}

}  // namespace

ListAndMask::ListAndMask(Values values, QWidget* parent) : QWidget(parent), values_(std::move(values)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Made without a parent; the SplitView adopts both areas below. Its callbacks read values_ when
  // they run, so handlers replaced by setValues take effect without new wiring.
  listArea_ = verticalArea(nullptr);
  maskArea_ = verticalArea(nullptr);
  split_ = new SplitView(SplitView::Axis::vertical, values_.ratio,
                         SplitView::Callbacks{
                             .onChanged =
                                 [this](double r) {
                                   if (values_.onRatioChanged) values_.onRatioChanged(r);
                                 },
                             .onChangeEnd =
                                 [this](double r) {
                                   if (values_.onRatioChangeEnd) values_.onRatioChangeEnd(r);
                                 },
                             .onReset =
                                 [this] {
                                   if (values_.onRatioReset) values_.onRatioReset();
                                 },
                         },
                         values_.splitLabel, listArea_, maskArea_, this);
  if (values_.header) column->addWidget(values_.header);
  column->addWidget(split_, 1);
  place_(listArea_, values_.list);
  place_(maskArea_, values_.mask);
  // Waits for the event loop, as sizes and scroll ranges are not settled inside the constructor.
  // With this as the context, the call is dropped if the widget goes first.
  if (values_.selection.isValid()) QTimer::singleShot(0, this, &ListAndMask::scrollToSelected_);
}

// Takes a whole new set of values. A widget that is replaced is deleted here, so the caller must
// not use the old header, list or mask again; passing the same pointer keeps it in place.
void ListAndMask::setValues(Values values) {
  // Must be worked out before values_ is overwritten. Without it, each update would scroll back to
  // the selection and undo the user's own scrolling.
  const bool moved = values.selection != values_.selection;
  if (values.header != values_.header) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (values_.header) {
      // Deletion waits for the event loop, so the old header is hidden at once.
      values_.header->hide();
      values_.header->deleteLater();
    }
    if (values.header) column->insertWidget(0, values.header);
  }
  if (values.list != values_.list) place_(listArea_, values.list);
  if (values.mask != values_.mask) place_(maskArea_, values.mask);
  values_ = std::move(values);
  split_->setRatio(values_.ratio);
  if (moved && values_.selection.isValid()) QTimer::singleShot(0, this, &ListAndMask::scrollToSelected_);
}

void ListAndMask::place_(QScrollArea* area, QWidget* widget) {
  // takeWidget gives up the area's ownership, so the old widget has to be deleted here.
  if (QWidget* old = area->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  if (widget) area->setWidget(widget);
}

void ListAndMask::scrollToSelected_() {
  // Runs a turn after it was asked for, so it checks the values of that moment; the row may have
  // gone in the meantime.
  if (!values_.selectedRow || !values_.list) return;
  auto* table = qobject_cast<RowTable*>(values_.list);
  // The list may be the table itself or a widget that contains it.
  if (!table) table = values_.list->findChild<RowTable*>();
  if (!table || *values_.selectedRow < 0 || *values_.selectedRow >= table->rows().count) return;
  const int row = *values_.selectedRow;
  // A table with a scroll range of its own does the scrolling itself.
  if (table->verticalScrollBar()->maximum() > 0) {
    table->scrollToRow(row, kSelectedAt, kScrollMs);
    return;
  }
  // A table as tall as its rows: the list pane scrolls.
  QWidget* content = listArea_->widget();
  if (!content) return;
  const int y = table->viewport()->mapTo(content, QPoint(0, table->rowViewportPosition(row))).y();
  // Two animations on one bar would pull it to different places.
  if (scrolling_) scrolling_->stop();
  // Aims to put the row's top at kSelectedAt of the pane's height from the pane's top; near the
  // ends of the list, animateTo clamps this.
  scrolling_ = animateTo(listArea_->verticalScrollBar(),
                         y - static_cast<int>(listArea_->viewport()->height() * kSelectedAt), kScrollMs, this);
}

PartChooser::PartChooser(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  flow_ = new FlowLayout(this, 8);
  caption_ = new QLabel(this);
  caption_->setTextFormat(Qt::PlainText);
  caption_->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(QColor::fromRgba(colors::muted).name()));
  flow_->addWidget(caption_);
  setStyleSheet(
      QStringLiteral("QPushButton[chip=\"true\"][selected=\"true\"] { font-weight: bold; border: 1px solid %1;"
                     " background: %2; }")
          .arg(QColor::fromRgba(colors::accent).name(), QColor::fromRgba(colors::chipSelected).name()));
  refresh();
}

// Rebuilds the chips only when an id or a label has changed, then marks the selected one. The
// chips show a changed selection only after this has run, as a click does no more than tell the
// state.
void PartChooser::refresh() {
  const Strings& strings = state_.strings();
  const ModuleSpec* spec = state_.spec();
  // The caption speaks of modes only if the module has modes and no commodities; without a module
  // it is the one for commodities.
  const bool perMode = spec && !spec->usesCommodities && spec->usesModes;
  caption_->setText(QString::fromStdString(strings.call(perMode ? "ui.sol.perMode" : "ui.sol.perCommodity")));
  // The first chip has no id and stands for all parts. A record without a name is labelled with
  // its id.
  std::vector<std::pair<std::optional<std::string>, QString>> parts{
      {std::nullopt, QString::fromStdString(strings.call("ui.filter.all"))}};
  for (const JsonObject& record : state_.solutionParts()) {
    const Json id = record.get("id");
    const Json name = record.get("name");
    const std::string idText = id.isString() ? id.asString() : std::string();
    const std::string label = name.isString() && !name.asString().empty() ? name.asString() : idText;
    parts.emplace_back(idText, QString::fromStdString(label));
  }
  if (parts != shown_) {
    for (QPushButton* chip : chips_) delete chip;
    chips_.clear();
    for (const auto& [id, label] : parts) {
      auto* chip = new QPushButton(this);
      chip->setProperty("chip", true);
      chip->setText(QString(label).replace(u'&', QStringLiteral("&&")));  // no mnemonics in names
      chip->setCursor(Qt::PointingHandCursor);
      connect(chip, &QPushButton::clicked, this, [this, id = id] { state_.setSolutionPart(id); });
      flow_->addWidget(chip);
      chips_.push_back(chip);
    }
    shown_ = std::move(parts);
  }
  for (size_t i = 0; i < chips_.size(); ++i) {
    const bool selected = state_.solutionPart == shown_[i].first;
    // A new chip has no such property, and a missing one also reads as false; the isValid test
    // makes sure that it is set once in either case.
    if (chips_[i]->property("selected").toBool() == selected && chips_[i]->property("selected").isValid()) continue;
    chips_[i]->setProperty("selected", selected);
    // Qt matches property selectors when a widget is polished, so without these two calls the chip
    // would keep its old look.
    chips_[i]->style()->unpolish(chips_[i]);
    chips_[i]->style()->polish(chips_[i]);
  }
}

Spinner::Spinner(int size, QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
  setFixedSize(size, size);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Twelve steps of 30 degrees make a full turn.
    angle_ = (angle_ + 30) % 360;
    update();
  });
  timer_.start(kStepMs);
}

void Spinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, frame(width(), colour_, angle_, devicePixelRatioF()));
}

// Draws one step of the turn as a picture. The pixmap has size times pixelRatio device pixels, 48
// for a size of 24 at a ratio of 2, while the painter goes on counting in logical pixels.
QPixmap Spinner::frame(int size, QColor colour, int angle, qreal pixelRatio) {
  QPixmap pixmap(QSize(size, size) * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal pen = std::max(1.5, size / 8.0);
  painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
  // Keeps the round pen inside the picture: a size of 24 gives a pen of 3, an inset of 3.5 and an
  // arc box of 17.
  const qreal inset = pen / 2 + size / 12.0;
  // Qt's angles grow anticlockwise, so the minus sign makes the arc turn clockwise.
  painter.drawArc(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), -angle * 16, 270 * 16);
  return pixmap;
}

TurnRefresh::TurnRefresh(QObject* owner, std::function<void()> refresh) : QObject(owner), refresh_(std::move(refresh)) {
  timer_.setSingleShot(true);
  // A wait of 0 ms fires when control is back in the event loop, after the code that asked has
  // finished.
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, [this] { refresh_(); });
}

void TurnRefresh::request() {
  // Several requests in one turn lead to a single refresh. A request made during the refresh
  // starts another one, because a single-shot timer is no longer active when it fires.
  if (!timer_.isActive()) timer_.start();
}

}  // namespace app
