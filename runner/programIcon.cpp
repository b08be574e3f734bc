/*
 * Draws the icon in code, once per entry of kIconSizes, with measures scaled to the edge length.
 * QPixmap needs the application object to exist first.
 */
#include "runner/programIcon.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace runner {

namespace {

QPixmap paintedIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  QPainterPath square;
  square.addRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
  painter.fillPath(square, QColor(0x1f, 0x4e, 0x79));
  const QPointF a(s * 0.25, s * 0.70), b(s * 0.50, s * 0.28), c(s * 0.76, s * 0.62);
  // At 16 pixels s * 0.06 is 0.96, so the minimum of 1.0 applies.
  painter.setPen(QPen(QColor(0xf2, 0xb1, 0x34), std::max(1.0, s * 0.06), Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(a, b);
  painter.drawLine(b, c);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  // Drawn after the lines, the discs cover their ends.
  for (const QPointF& p : {a, b, c}) painter.drawEllipse(p, s * 0.10, s * 0.10);
  painter.end();
  return QPixmap::fromImage(image);
}

}  // namespace

QIcon programIcon() {
  QIcon icon;
  for (int size : kIconSizes) icon.addPixmap(paintedIcon(size));
  return icon;
}

}  // namespace runner
