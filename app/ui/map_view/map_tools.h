#pragma once
// The boxes over the map share one look; the tools box at the top left shows
// the buttons that switch the add-node and draw-edge tools on, or the active
// tool's hint with a button that ends it.
#include <QFrame>
#include <QString>

#include "app/ui/map_view/map_icons.h"

class QToolButton;

namespace app {
class AppState;
}

namespace app::map {

// A white box with a thin border, as all boxes over the map. A click on a box
// stays with it: it never reaches the map below as a tap on the ground.
QFrame* mapBox(QWidget* parent, const char* name);
// A 40 x 40 button with an icon and a tooltip.
QToolButton* mapButton(QWidget* parent, MapIcon icon, const QString& tip);

class MapTools : public QFrame {
 public:
  MapTools(AppState& state, QWidget* parent);
  // Follows the state's tools; made again only when what it shows changes.
  void refresh();

 private:
  QString text(const char* key) const;
  AppState& state_;
  QString shown_;
};

}  // namespace app::map
