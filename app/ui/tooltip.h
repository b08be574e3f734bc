#pragma once
// Tooltips of our own: plain text (a name is never read as markup) in a white
// box with a thin border, opened when the pointer rests on a widget for a
// while. A widget's text may depend on the point under the pointer (table
// cells, map symbols).
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>

class QLabel;

namespace app {

// How long the pointer rests before a tooltip opens: 600 ms in general, 300 ms
// on map symbols.
inline constexpr std::chrono::milliseconds kTooltipDelay{600};
inline constexpr std::chrono::milliseconds kMapTooltipDelay{300};

// The one tooltip box of a window, made on first use.
class TooltipBox : public QWidget {
  Q_OBJECT

 public:
  static TooltipBox* of(QWidget* context);
  // Shows `text` with its top-left corner near `globalPos`, kept on the screen.
  void showText(QPoint globalPos, const QString& text);
  QString text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit TooltipBox(QWidget* window);
  QLabel* label_;
};

// Watches one widget: after the pointer rests `delay` on it, shows the text for
// that point (none or an empty text shows nothing); moving to a point with
// another text, leaving, pressing a button or scrolling hides it. The widget's
// own tooltip events are taken, so the toolkit's tooltip never opens there.
class TooltipArea : public QObject {
  Q_OBJECT

 public:
  using TextAt = std::function<QString(QPoint)>;
  TooltipArea(QWidget* target, TextAt textAt, std::chrono::milliseconds delay = kTooltipDelay);
  // The area of `target`, if it has one.
  static TooltipArea* of(QWidget* target);
  void setTextAt(TextAt textAt) { textAt_ = std::move(textAt); }
  void setDelay(std::chrono::milliseconds delay) { timer_.setInterval(delay); }
  bool showing() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rest_(QPoint pos);
  void show_();
  void hide_();

  QWidget* target_;
  TextAt textAt_;
  QTimer timer_;
  QPoint pos_;
  QString shown_;
};

// A fixed tooltip text for `target` (an empty text removes it), or one that
// follows the point under the pointer.
void setTooltip(QWidget* target, const QString& text, std::chrono::milliseconds delay = kTooltipDelay);
void setTooltip(QWidget* target, TooltipArea::TextAt textAt, std::chrono::milliseconds delay = kTooltipDelay);

}  // namespace app
