#pragma once
// The small boxes over the map that never take the pointer: the hover card of
// a line and the map's own tooltip, which opens after 300 ms.
#include <QFrame>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <functional>

#include "app/ui/tooltip.h"

class QLabel;

namespace app::map {

// A white card with a title and an optional detail, 14 px right of and below
// the pointer.
class HoverCard : public QFrame {
 public:
  explicit HoverCard(QWidget* parent);
  void showAt(const QString& title, const QString& detail, QPointF pointer);
  QString title() const;
  QString detail() const;

 private:
  QLabel* title_;
  QLabel* detail_;
};

// The map's tooltip: rich text (a name in bold over lines in their colours),
// shown once the pointer has rested `delayMs` over the same thing, hidden when
// it leaves. The shared tooltip of the windows shows plain text only.
class MapTooltip : public QFrame {
 public:
  static constexpr int delayMs = static_cast<int>(kMapTooltipDelay.count());
  explicit MapTooltip(QWidget* parent);
  // The pointer rests over something with this text (empty: over nothing).
  // The text is asked for only when the pointer comes to something new.
  void hover(const QString& key, const std::function<QString()>& richText, QPointF pointer);
  void dismiss();
  QString text() const;

 private:
  void open();
  QLabel* label_;
  QTimer timer_;
  QString key_, pending_;
  QPointF pointer_;
};

}  // namespace app::map
