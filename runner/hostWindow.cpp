#include "runner/hostWindow.h"

#include <QScreen>
#include <QVBoxLayout>

#include "runner/programIcon.h"

namespace runner {

bool showsMaximised(QSizeF available) { return available.width() <= kSmallWidth || available.height() <= kSmallHeight; }

HostWindow::HostWindow(const QString& title, QPoint origin, QSize size) {
  setWindowTitle(title);
  setWindowIcon(programIcon());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Qt's geometry is in logical pixels: the screen's scale turns it into the
  // physical size.
  move(origin);
  resize(size);
}

void HostWindow::setContent(QWidget* content) {
  layout()->addWidget(content);
  content->setFocus();
}

void HostWindow::showFirst() {
  const QScreen* screen = this->screen();
  if (screen && showsMaximised(screen->availableGeometry().size().toSizeF())) {
    showMaximized();
  } else {
    show();
  }
}

}  // namespace runner
