/*
 * Presents a map widget to assistive technology as a pane whose children are its child widgets
 * followed by the node symbols. Qt reaches the pane through the installed factory, and the pane
 * creates a symbol's interface on first request, keeping its registration id under the node's id.
 * A symbol stores only the map and that node id, and looks its button up again for each answer
 * about name, place or state.
 */
#include "app/ui/map_view/map_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <unordered_map>

#include "app/ui/map_view/map_widget.h"

namespace app::map {

namespace {

// A node symbol: it has no widget of its own, so it asks the map for its
// button by the node's id each time, and is invalid once the node is gone.
class SymbolAccessible : public QAccessibleInterface {
 public:
  SymbolAccessible(MapWidget* map, std::string id) : map_(map), id_(std::move(id)) {}
  bool isValid() const override { return map_ && button(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return map_ ? map_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return map_ ? QAccessible::queryAccessibleInterface(map_) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    const SymbolButton* b = button();
    return b && t == QAccessible::Name ? b->name : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  // The button's box is in map coordinates but Qt expects screen coordinates, so the corner is
  // mapped; a node that is gone gives an empty rectangle.
  QRect rect() const override {
    const SymbolButton* b = button();
    return b ? QRect(map_->mapToGlobal(b->rect.topLeft()), b->rect.size()) : QRect();
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s;
    const SymbolButton* b = button();
    s.invisible = !b;
    s.selectable = true;
    s.selected = b && b->selected;
    return s;
  }
  const std::string& id() const { return id_; }

 private:
  const SymbolButton* button() const { return map_ ? map_->symbolButton(id_) : nullptr; }
  // Turns null when the map is destroyed, which Qt's hold on this interface may outlast.
  QPointer<MapWidget> map_;
  std::string id_;
};

// The map: its child widgets first, then its node symbols in drawing order.
class MapAccessible : public QAccessibleWidget {
 public:
  explicit MapAccessible(MapWidget* map) : QAccessibleWidget(map, QAccessible::Pane) {}
  // Registered interfaces belong to Qt's cache, so they are deleted by id here; otherwise they
  // would outlive the pane.
  ~MapAccessible() override {
    for (const auto& [id, registered] : symbols_) QAccessible::deleteAccessibleInterface(registered);
  }
  int childCount() const override {
    return QAccessibleWidget::childCount() + static_cast<int>(map()->symbolButtons().size());
  }
  // With 3 child widgets and 2 symbols, index 3 is the first symbol, 4 the second, and 5 gives
  // null.
  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    const auto& buttons = map()->symbolButtons();
    const auto at = static_cast<std::size_t>(index - widgets);
    return at < buttons.size() ? symbol(buttons[at].id) : nullptr;
  }
  // The inverse of child(), matching symbols by node id; a symbol whose button is no longer listed
  // gives -1.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* s = dynamic_cast<const SymbolAccessible*>(child);
    if (!s) return QAccessibleWidget::indexOfChild(child);
    const auto& buttons = map()->symbolButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i].id == s->id()) return QAccessibleWidget::childCount() + static_cast<int>(i);
    return -1;
  }
  // Takes screen coordinates. Child widgets lie over the symbols, so they are tried first.
  QAccessibleInterface* childAt(int x, int y) const override {
    if (QAccessibleInterface* w = QAccessibleWidget::childAt(x, y)) return w;
    const QPoint p = map()->mapFromGlobal(QPoint(x, y));
    const auto& buttons = map()->symbolButtons();
    for (std::size_t i = buttons.size(); i-- > 0;)  // the topmost first
      if (buttons[i].rect.contains(p)) return symbol(buttons[i].id);
    return nullptr;
  }

 private:
  MapWidget* map() const { return static_cast<MapWidget*>(widget()); }
  // Repeated requests for one id give the same registered interface, not a new one. An entry stays
  // when its node goes, and turns valid again if that id comes back.
  QAccessibleInterface* symbol(const std::string& id) const {
    auto it = symbols_.find(id);
    if (it == symbols_.end())
      it = symbols_.emplace(id, QAccessible::registerAccessibleInterface(new SymbolAccessible(map(), id))).first;
    return QAccessible::accessibleInterface(it->second);
  }
  mutable std::unordered_map<std::string, QAccessible::Id> symbols_;
};

QAccessibleInterface* mapFactory(const QString& className, QObject* object) {
  // The class name is what justifies the static_cast below; for other classes null tells Qt to
  // look elsewhere.
  if (className == QLatin1String("app::map::MapWidget") && object && object->isWidgetType())
    return new MapAccessible(static_cast<MapWidget*>(object));
  return nullptr;
}

}  // namespace

void installMapAccessibility() { QAccessible::installFactory(mapFactory); }

}  // namespace app::map
