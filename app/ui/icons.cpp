/*
 * Paints the toolbar and menu icons as vector strokes at any size. A pixmap is prepared with its
 * pixel ratio, the painter is scaled from the 24-unit grid to the requested size, and one switch
 * then draws the chosen shape. An icon for a button is made of two such pixmaps, one normal and
 * one fainter for the disabled state.
 */
#include "app/ui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace app {

namespace {

// Every icon is drawn on a 24 x 24 grid and scaled.
void draw(QPainter& p, IconKind kind, QColor colour) {
  // The width is in grid units and scales with the icon: at size 18 a stroke is 2 * 18 / 24 = 1.5
  // logical pixels wide.
  QPen pen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // There is no default case, so a new kind needs its own case here or its icon stays empty.
  switch (kind) {
    case IconKind::newDocument: {
      QPainterPath page;
      page.moveTo(6, 3);
      page.lineTo(14, 3);
      page.lineTo(19, 8);
      page.lineTo(19, 21);
      page.lineTo(6, 21);
      page.closeSubpath();
      p.drawPath(page);
      p.drawPolyline(QPolygonF({{14, 3}, {14, 8}, {19, 8}}));
      p.drawLine(QPointF(12.5, 11.5), QPointF(12.5, 17.5));
      p.drawLine(QPointF(9.5, 14.5), QPointF(15.5, 14.5));
      break;
    }
    case IconKind::openFolder: {
      p.drawPolygon(QPolygonF({{3, 6}, {9, 6}, {11, 8}, {19, 8}, {19, 10}, {7, 10}, {4, 19}, {3, 19}}));
      // The front flap shares the edge from (7, 10) to (4, 19) with the back, so the two outlines
      // join.
      p.drawPolygon(QPolygonF({{7, 10}, {22, 10}, {19, 19}, {4, 19}}));
      break;
    }
    case IconKind::disk: {
      p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
      p.drawRect(QRectF(8, 4, 8, 5));
      p.drawRect(QRectF(7.5, 13, 9, 7));
      break;
    }
    case IconKind::dots: {
      // Without the pen the dots keep their radius of 2; an outline would add one unit all round.
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      for (double x : {6.0, 12.0, 18.0}) p.drawEllipse(QPointF(x, 12), 2, 2);
      break;
    }
    case IconKind::play: {
      // The pen stays on here, so its round joins soften the corners of the filled triangle.
      p.setBrush(colour);
      p.drawPolygon(QPolygonF({{8, 5}, {19, 12}, {8, 19}}));
      break;
    }
    case IconKind::globe: {
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawEllipse(QPointF(12, 12), 4, 9);
      p.drawLine(QPointF(3, 12), QPointF(21, 12));
      break;
    }
    case IconKind::gear: {
      // Eight teeth, 45 degrees apart, run from the rim at radius 6.5 out to 9. For i = 0 the line
      // goes from (18.5, 12) to (21, 12).
      for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        p.drawLine(QPointF(12 + 6.5 * std::cos(a), 12 + 6.5 * std::sin(a)),
                   QPointF(12 + 9 * std::cos(a), 12 + 9 * std::sin(a)));
      }
      p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
      p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
      break;
    }
    case IconKind::help: {
      p.drawEllipse(QPointF(12, 12), 9, 9);
      QPainterPath hook;
      hook.moveTo(9.2, 9.5);
      hook.cubicTo(9.2, 6.5, 14.8, 6.5, 14.8, 9.5);
      hook.cubicTo(14.8, 11.5, 12, 11.5, 12, 14);
      p.drawPath(hook);
      // The dot is filled without an outline, so the pen is dropped only after the hook is drawn.
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      p.drawEllipse(QPointF(12, 17.2), 1.3, 1.3);
      break;
    }
    case IconKind::copy: {
      p.drawRoundedRect(QRectF(9, 9, 11, 11), 2, 2);
      p.drawPolyline(QPolygonF({{15, 5}, {5, 5}, {5, 15}}));
      break;
    }
    case IconKind::bin: {
      p.drawLine(QPointF(4, 7), QPointF(20, 7));
      p.drawPolyline(QPolygonF({{9, 7}, {9, 4}, {15, 4}, {15, 7}}));
      p.drawPolygon(QPolygonF({{6, 7}, {18, 7}, {17, 21}, {7, 21}}));
      p.drawLine(QPointF(10, 11), QPointF(10, 17));
      p.drawLine(QPointF(14, 11), QPointF(14, 17));
      break;
    }
    case IconKind::info: {
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
      // With a round cap, a single point comes out as a dot as wide as the pen, 2 units.
      p.drawPoint(QPointF(12, 7.5));
      break;
    }
    case IconKind::chevronDown: {
      p.drawPolyline(QPolygonF({{7, 10}, {12, 15}, {17, 10}}));
      break;
    }
    case IconKind::search: {
      p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
      p.drawLine(QPointF(15, 15), QPointF(20, 20));
      break;
    }
    case IconKind::paste: {
      p.drawRoundedRect(QRectF(5, 5, 14, 16), 2, 2);
      p.drawRoundedRect(QRectF(9, 3, 6, 4), 1, 1);
      p.drawLine(QPointF(9, 12), QPointF(15, 12));
      p.drawLine(QPointF(9, 16), QPointF(15, 16));
      break;
    }
    case IconKind::cross: {
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    }
    case IconKind::die: {
      p.drawRoundedRect(QRectF(4, 4, 16, 16), 3, 3);
      // Set after the frame is drawn, so the frame stays hollow and only the five dots are filled.
      p.setBrush(colour);
      for (const QPointF dot :
           {QPointF(8.5, 8.5), QPointF(15.5, 8.5), QPointF(12, 12), QPointF(8.5, 15.5), QPointF(15.5, 15.5)})
        p.drawEllipse(dot, 1.3, 1.3);
      break;
    }
  }
}

}  // namespace

QPixmap iconPixmap(IconKind kind, QColor colour, int size, qreal pixelRatio) {
  // The size is in logical pixels: 20 at a ratio of 2 gives 40 x 40 real ones. The ratio is set
  // before the painter starts, so the painter works in logical units and needs only the scale from
  // the grid.
  QPixmap pixmap(QSize(size, size) * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  // A new pixmap has undefined content, so it is cleared before drawing.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 24.0, size / 24.0);
  draw(painter, kind, colour);
  return pixmap;
}

QIcon paintedIcon(IconKind kind, QColor colour, int size) {
  QIcon icon;
  icon.addPixmap(iconPixmap(kind, colour, size), QIcon::Normal);
  QColor faint = colour;
  // Replaces the colour's own alpha with 40 percent. Without a pixmap for the disabled state, Qt
  // would derive one from the normal icon.
  faint.setAlphaF(0.4);
  icon.addPixmap(iconPixmap(kind, faint, size), QIcon::Disabled);
  return icon;
}

}  // namespace app
