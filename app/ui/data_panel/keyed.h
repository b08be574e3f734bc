#pragma once
// The keyed child list of a panel that is built again on every change of the
// state: each child is asked for by a key, and the child made for that key in
// the previous build is handed back, with its typed text, focus and scroll
// position, instead of a new one. Children not asked for in a build are deleted
// when the build ends. A child keeps its parent as long as its key does, so no
// focused input is moved between windows or containers by a rebuild.
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <set>

namespace app {

class KeyedChildren {
 public:
  KeyedChildren() = default;
  KeyedChildren(const KeyedChildren&) = delete;
  KeyedChildren& operator=(const KeyedChildren&) = delete;
  ~KeyedChildren() = default;  // the children belong to their parents

  // Starts a build: no child is in use.
  void begin() { used_.clear(); }
  // Ends a build: deletes the children that were not asked for.
  void sweep();

  // The child of `key`, made by `make` (with `parent`) when there is none. A
  // child found under another parent is moved to `parent`.
  template <class W>
  W* get(const QString& key, QWidget* parent, const std::function<W*(QWidget*)>& make) {
    used_.insert(key);
    auto found = items_.find(key);
    if (found != items_.end() && found->second) {
      if (W* w = qobject_cast<W*>(found->second.data())) {
        if (w->parentWidget() != parent) w->setParent(parent);
        return w;
      }
      found->second->deleteLater();
    }
    W* made = make(parent);
    items_[key] = made;
    return made;
  }
  // A plain text label of `key` showing `text` (set only when it differs).
  QLabel* label(const QString& key, QWidget* parent, const QString& text);
  int size() const { return static_cast<int>(items_.size()); }

 private:
  std::map<QString, QPointer<QWidget>> items_;
  std::set<QString> used_;
};

// Takes every item out of `layout` (and out of its nested layouts) without
// deleting any widget, so that a build can add them again in its order.
void emptyLayout(QLayout* layout);

}  // namespace app
