/*
 * Paints a line icon in the given colour on a transparent pixmap and returns it as a QIcon. Every
 * shape uses the same pen and the same 24-unit square, so the coordinates in a case do not depend
 * on the requested size.
 */
#include "app/ui/map_view/map_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace app::map {

QIcon mapIcon(MapIcon kind, QColor colour, int size) {
  // Two device pixels per logical pixel: size 20 allocates 40 x 40. The ratio is set before the
  // painter opens the pixmap, so painting works in logical units.
  constexpr qreal ratio = 2;
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 24.0, size / 24.0);  // drawn on a 24-unit square
  // The pen width scales with the shapes: at size 20 its 2 units are about 1.67 logical pixels.
  p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (kind) {
    case MapIcon::fit:
      p.drawEllipse(QPointF(12, 12), 3, 3);
      for (const QPolygonF& corner :
           {QPolygonF({{4, 9}, {4, 4}, {9, 4}}), QPolygonF({{15, 4}, {20, 4}, {20, 9}}),
            QPolygonF({{20, 15}, {20, 20}, {15, 20}}), QPolygonF({{9, 20}, {4, 20}, {4, 15}})})
        p.drawPolyline(corner);
      break;
    case MapIcon::plus:
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      p.drawLine(QPointF(12, 5), QPointF(12, 19));
      break;
    case MapIcon::minus: p.drawLine(QPointF(5, 12), QPointF(19, 12)); break;
    case MapIcon::layers:
      p.drawPolygon(QPolygonF({{12, 4}, {21, 9}, {12, 14}, {3, 9}}));
      p.drawPolyline(QPolygonF({{3, 13.5}, {12, 18.5}, {21, 13.5}}));
      break;
    case MapIcon::addLocation: {
      QPainterPath pin;
      pin.moveTo(12, 21);
      pin.cubicTo(7, 15, 5, 12, 5, 9);
      // Starts at (5, 9), where the first curve ended, and the negative sweep runs clockwise over
      // the top to (19, 9).
      pin.arcTo(QRectF(5, 2, 14, 14), 180, -180);
      pin.cubicTo(19, 12, 17, 15, 12, 21);
      p.drawPath(pin);
      p.drawLine(QPointF(9, 9), QPointF(15, 9));
      p.drawLine(QPointF(12, 6), QPointF(12, 12));
      break;
    }
    case MapIcon::polyline:
      p.drawPolyline(QPolygonF({{4, 18}, {10, 8}, {15, 15}, {20, 5}}));
      // Filled only for the two end dots.
      p.setBrush(colour);
      for (QPointF c : {QPointF(4, 18), QPointF(20, 5)}) p.drawEllipse(c, 1.5, 1.5);
      break;
    case MapIcon::close:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case MapIcon::target:
      p.drawEllipse(QPointF(12, 12), 7, 7);
      p.drawLine(QPointF(12, 2), QPointF(12, 7));
      p.drawLine(QPointF(12, 17), QPointF(12, 22));
      p.drawLine(QPointF(2, 12), QPointF(7, 12));
      p.drawLine(QPointF(17, 12), QPointF(22, 12));
      break;
  }
  // Ends painting before the pixmap is handed on.
  p.end();
  return QIcon(pixmap);
}

}  // namespace app::map
