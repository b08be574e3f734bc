/*
 * Builds, fills and places two small framed boxes over the map, both of which let the mouse
 * through to what lies below. The hover card opens at once with the texts it is given. The tooltip
 * goes through a single-shot timer: a new key stores its text and starts the wait, and the timeout
 * opens the box at the last pointer position. Both are sized before they are moved, since the
 * clamping to the parent needs their final size.
 */
#include "app/ui/map_view/map_overlays.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/theme.h"

namespace app::map {

namespace {
// `name` must equal the object name of the box. QLabel is a QFrame too, so a rule without the name
// would also frame the labels inside.
QString boxStyle(const char* name) {
  return QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2; border-radius: 6px; }")
      .arg(QLatin1String(name), QColor::fromRgba(colors::divider).name());
}

// The soft shadow of cards and tooltips: 0x22000000, 2 px down, blur 8.
void addShadow(QWidget* box) {
  auto* shadow = new QGraphicsDropShadowEffect(box);
  shadow->setColor(QColor::fromRgba(0x22000000));
  shadow->setOffset(0, 2);
  shadow->setBlurRadius(8);
  box->setGraphicsEffect(shadow);
}

// Keeps a box of `size` at `at` inside the parent.
QPoint inside(const QWidget* parent, QPointF at, QSize size) {
  // With a parent 800 wide and a box of 200, x ends at 600 at most. A box larger than its parent
  // starts at 0; the inner max keeps the upper bound from going below the lower one, which
  // std::clamp does not allow.
  const int x = std::clamp(static_cast<int>(at.x()), 0, std::max(0, parent->width() - size.width()));
  const int y = std::clamp(static_cast<int>(at.y()), 0, std::max(0, parent->height() - size.height()));
  return {x, y};
}
}  // namespace

HoverCard::HoverCard(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("mapHoverCard"));
  setStyleSheet(boxStyle("mapHoverCard"));
  setAttribute(Qt::WA_TransparentForMouseEvents);  // never hides the line under it from the pointer
  setMaximumWidth(320);
  addShadow(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 6, 10, 6);
  column->setSpacing(2);
  title_ = new QLabel(this);
  detail_ = new QLabel(this);
  for (QLabel* l : {title_, detail_}) {
    l->setWordWrap(true);
    // Names from the document are shown literally, even if they contain markup.
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    column->addWidget(l);
  }
  QFont f = font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  title_->setFont(f);
  f.setPixelSize(12);
  f.setWeight(QFont::Normal);
  detail_->setFont(f);
  QPalette detailColours = detail_->palette();
  detailColours.setColor(QPalette::WindowText, QColor::fromRgba(colors::secondary));
  detail_->setPalette(detailColours);
  hide();
}

void HoverCard::showAt(const QString& title, const QString& detail, QPointF pointer) {
  title_->setText(title);
  detail_->setText(detail);
  // A hidden label takes no room in the layout, so a card without detail shrinks to its title.
  detail_->setVisible(!detail.isEmpty());
  adjustSize();
  move(inside(parentWidget(), pointer + QPointF(14, 14), size()));
  show();
  raise();
}

QString HoverCard::title() const { return title_->text(); }
QString HoverCard::detail() const {
  return detail_->isVisible() || !detail_->text().isEmpty() ? detail_->text() : QString();
}

MapTooltip::MapTooltip(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("mapTooltip"));
  setStyleSheet(boxStyle("mapTooltip"));
  addShadow(this);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 6, 10, 6);
  label_ = new QLabel(this);
  label_->setTextFormat(Qt::RichText);
  label_->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
  QFont f = font();
  f.setPixelSize(12);
  label_->setFont(f);
  column->addWidget(label_);
  timer_.setSingleShot(true);
  timer_.setInterval(delayMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { open(); });
  hide();
}

// The position is stored before the key is compared, so movement over the same thing neither
// restarts the wait nor moves an open box, yet a waiting one opens at the latest position.
void MapTooltip::hover(const QString& key, const std::function<QString()>& richText, QPointF pointer) {
  pointer_ = pointer;
  if (key == key_) return;  // still over the same thing
  key_ = key;
  hide();
  if (key.isEmpty()) {
    timer_.stop();
    return;
  }
  // The text is fetched now, not at the timeout, so the function need not outlive this call.
  // Starting a running timer begins the full delay again.
  pending_ = richText();
  timer_.start();
}

void MapTooltip::dismiss() {
  // Without clearing the key, the next hover over the same thing would return early and the
  // tooltip would not open again.
  key_.clear();
  timer_.stop();
  hide();
}

void MapTooltip::open() {
  label_->setText(pending_);
  adjustSize();
  move(inside(parentWidget(), pointer_ + QPointF(12, 18), size()));
  show();
  raise();
}

QString MapTooltip::text() const { return isVisible() ? label_->text() : QString(); }

}  // namespace app::map
