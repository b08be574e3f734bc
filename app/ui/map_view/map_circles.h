#pragma once
// The covering radius around candidate locations of covering problems, drawn
// to scale on the ground: faint around every candidate, stronger around the
// open ones once a solution says which are open.
#include <QColor>
#include <vector>

#include "app/model/geo_point.h"

namespace app {
class AppState;
}

namespace app::map {

struct CoverCircle {
  GeoPoint center;
  double radiusMetres = 0;
  QColor fill, border;
  double borderWidth = 1.5;
};

std::vector<CoverCircle> coverCircles(AppState& state, bool showSolution);

}  // namespace app::map
