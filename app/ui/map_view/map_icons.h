#pragma once
// The painted icons of the map's buttons and tools.
#include <QColor>
#include <QIcon>

namespace app::map {

enum class MapIcon { fit, plus, minus, layers, addLocation, polyline, close, target };

QIcon mapIcon(MapIcon kind, QColor colour, int size = 20);

}  // namespace app::map
