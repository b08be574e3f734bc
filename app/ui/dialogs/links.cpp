/*
 * Shows a text as a link and passes its address, resolved once in the constructor, to the launcher
 * on a left click, Return, Enter or Space. Hovering only switches the underline.
 */
#include "app/ui/dialogs/links.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "app/ui/theme.h"

namespace app {

TextLink::TextLink(const QString& text, const QString& address, std::shared_ptr<UrlLauncher> launcher, const QUrl& base,
                   QWidget* parent)
    : QLabel(parent), launcher_(std::move(launcher)) {
  const QUrl url(address);
  // A relative address without a valid base stays relative.
  address_ = url.isRelative() && base.isValid() ? base.resolved(url) : url;
  setTextFormat(Qt::PlainText);
  // A long address wraps after its slashes.
  setWordWrap(true);
  QString shown = text;
  // The zero-width space lets the line break there without showing; shown_ keeps the text without
  // it.
  shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
  setText(shown);
  shown_ = text;
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setToolTip(address_.toString());
  setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colors::accent).name()));
}

void TextLink::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the label opens nothing, so a press can be taken back by dragging away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    open_();
    event->accept();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void TextLink::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    open_();
    return;
  }
  QLabel::keyPressEvent(event);
}

void TextLink::open_() {
  // Without a launcher, activating the link does nothing.
  if (launcher_) launcher_->openUrl(address_.toString().toStdString());
}

void TextLink::enterEvent(QEnterEvent* event) {
  setUnderlined_(true);
  QLabel::enterEvent(event);
}

void TextLink::leaveEvent(QEvent* event) {
  setUnderlined_(false);
  QLabel::leaveEvent(event);
}

void TextLink::setUnderlined_(bool on) {
  QFont f = font();
  f.setUnderline(on);
  setFont(f);
}

}  // namespace app
