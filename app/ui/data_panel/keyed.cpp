/*
 * Works at the two ends of a panel build: layouts are emptied while their widgets live on, and
 * children left unused are dropped afterwards.
 */
#include "app/ui/data_panel/keyed.h"

namespace app {

void KeyedChildren::sweep() {
  for (auto it = items_.begin(); it != items_.end();) {
    if (!it->second || !used_.contains(it->first)) {
      if (it->second) {
        // deleteLater() waits for the event loop, so the child is hidden now.
        it->second->hide();
        it->second->deleteLater();
      }
      it = items_.erase(it);
    } else {
      ++it;
    }
  }
}

QLabel* KeyedChildren::label(const QString& key, QWidget* parent, const QString& text) {
  QLabel* l = get<QLabel>(key, parent, [](QWidget* p) {
    auto* made = new QLabel(p);
    made->setTextFormat(Qt::PlainText);
    return made;
  });
  if (l->text() != text) l->setText(text);
  return l;
}

void emptyLayout(QLayout* layout) {
  if (!layout) return;
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QLayout* inner = item->layout()) {
      emptyLayout(inner);
      // A nested layout is its own item, so it is deleted once, here.
      delete inner;
      continue;
    }
    delete item;
  }
}

}  // namespace app
