#pragma once
// A clickable text that opens an address in the browser.
#include <QLabel>
#include <QUrl>
#include <memory>

#include "app/ui/url_launcher.h"

namespace app {

class TextLink : public QLabel {
  Q_OBJECT

 public:
  // `address` is resolved against `base` (an absolute address stays as it is).
  TextLink(const QString& text, const QString& address,
           std::shared_ptr<UrlLauncher> launcher = std::make_shared<DesktopUrlLauncher>(), const QUrl& base = QUrl(),
           QWidget* parent = nullptr);
  QUrl address() const { return address_; }
  // The text as given (the label itself holds break points after slashes).
  const QString& shownText() const { return shown_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setUnderlined_(bool on);
  void open_();
  QUrl address_;
  QString shown_;
  std::shared_ptr<UrlLauncher> launcher_;
};

}  // namespace app
