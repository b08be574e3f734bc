#pragma once
// The painted icons of the toolbars and menus (the app ships no image files).
#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace app {

enum class IconKind {
  newDocument,
  openFolder,
  disk,
  dots,
  play,
  globe,
  gear,
  help,
  copy,
  bin,
  chevronDown,
  search,
  paste,
  cross,
  die,
  info
};

// The icon drawn in `colour` on a square of `size` logical pixels.
QPixmap iconPixmap(IconKind kind, QColor colour, int size, qreal pixelRatio = 2.0);
QIcon paintedIcon(IconKind kind, QColor colour, int size = 20);

}  // namespace app
