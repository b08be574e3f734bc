#pragma once
// The app's logo, painted at any size: a blue tile with two faint roads and a
// hub linked to three targets.
#include <QWidget>

class QPainter;

namespace app {

class LogoPainter {
 public:
  // Paints the logo into the square of side `size` at the painter's origin.
  void paint(QPainter& painter, double size) const;
  // A new painter never forces a repaint.
  bool shouldRepaint(const LogoPainter&) const { return false; }
};

class Logo : public QWidget {
  Q_OBJECT

 public:
  explicit Logo(double size, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double size_;
};

}  // namespace app
