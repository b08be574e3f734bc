#pragma once
// The program's one top-level window, which hosts the app's root.
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QWidget>

namespace runner {

// A window whose screen offers at most this much room (logical pixels, both
// bounds inclusive) is shown maximised.
constexpr double kSmallWidth = 1600, kSmallHeight = 1000;
bool showsMaximised(QSizeF available);

class HostWindow : public QWidget {
 public:
  // Hidden until showFirst(), at `origin` with `size` in logical pixels.
  HostWindow(const QString& title, QPoint origin, QSize size);
  // Takes `content` as the window's whole client area (the window owns it).
  void setContent(QWidget* content);
  // Shows the window, maximised on a small screen, else at its place and size.
  void showFirst();
};

}  // namespace runner
