/*
 * Draws the logo from shapes given in unit coordinates and scaled by the side length, so one set
 * of numbers serves every size. The widget fixes its own size from the requested side, rounded up,
 * and on a paint event hands the unrounded side to a painter object that holds no data. Later
 * shapes cover earlier ones, so the drawing order is part of the picture.
 */
#include "app/ui/logo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace app {

void LogoPainter::paint(QPainter& painter, double s) const {
  // Scales unit coordinates to the side: at side 200, (0.3, 0.68) becomes (60, 136).
  auto at = [s](double x, double y) { return QPointF(x * s, y * s); };
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath tile;
  tile.addRoundedRect(QRectF(0, 0, s, s), 0.225 * s, 0.225 * s);
  QLinearGradient gradient(at(0, 0), at(1, 1));
  gradient.setColorAt(0, QColor::fromRgba(0xFF3E86EC));
  gradient.setColorAt(1, QColor::fromRgba(0xFF173F9E));
  painter.fillPath(tile, gradient);
  // The roads run from -0.1 to 1.1, past the tile, so this clip cuts them at its rounded edge and
  // their round caps stay out of sight.
  painter.setClipPath(tile);
  painter.setBrush(Qt::NoBrush);

  QPen road(QColor::fromRgba(0x24FFFFFF), 0.035 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(road);
  QPainterPath roads;
  roads.moveTo(at(-0.1, 0.46));
  roads.cubicTo(at(0.25, 0.36), at(0.55, 0.56), at(1.1, 0.44));
  roads.moveTo(at(0.56, -0.1));
  roads.cubicTo(at(0.48, 0.3), at(0.62, 0.7), at(0.5, 1.1));
  painter.drawPath(roads);

  const QPointF hub = at(0.3, 0.68);
  const QPointF targets[] = {at(0.3, 0.28), at(0.72, 0.3), at(0.76, 0.7)};
  const QPointF controls[] = {at(0.2, 0.47), at(0.42, 0.4), at(0.53, 0.78)};
  painter.setPen(QPen(QColor::fromRgba(0xF2FFFFFF), 0.055 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  for (int i = 0; i < 3; ++i) {
    QPainterPath link;
    link.moveTo(hub);
    link.quadTo(controls[i], targets[i]);
    painter.drawPath(link);
  }
  // The discs are painted after the links and cover their ends. Without a pen no outline widens
  // them.
  painter.setPen(Qt::NoPen);
  for (const QPointF& target : targets) {
    painter.setBrush(Qt::white);
    painter.drawEllipse(target, 0.095 * s, 0.095 * s);
    painter.setBrush(QColor::fromRgba(0xFF45C784));
    painter.drawEllipse(target, 0.068 * s, 0.068 * s);
  }
  auto square = [&](double side, double radius, QColor colour) {
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(hub.x() - side * s / 2, hub.y() - side * s / 2, side * s, side * s), radius * s,
                            radius * s);
  };
  square(0.22, 0.04, Qt::white);
  square(0.11, 0.02, QColor::fromRgba(0xFF173F9E));
  painter.restore();
}

Logo::Logo(double size, QWidget* parent) : QWidget(parent), size_(size) {
  setFixedSize(sizeHint());
  setAttribute(Qt::WA_TranslucentBackground);
}

QSize Logo::sizeHint() const {
  // Rounding up keeps a fractional side inside the widget: 22.5 gives 23 pixels.
  const int side = static_cast<int>(std::ceil(size_));
  return {side, side};
}

void Logo::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  LogoPainter().paint(painter, size_);
}

}  // namespace app
