#pragma once
// What assistive technology learns of the map: besides the boxes over it, every
// node symbol in view is a button named after its node, selected while the
// node is (or, while an edge is drawn, while it is the edge's start).
#include <QRect>
#include <QString>
#include <string>

namespace app::map {

// One node symbol as assistive technology sees it.
struct SymbolButton {
  std::string id;
  QString name;
  QRect rect;  // the symbol's 44 x 44 box in the map's coordinates
  bool selected = false;
};

// Lets the toolkit describe map widgets this way; installing it again does nothing.
void installMapAccessibility();

}  // namespace app::map
