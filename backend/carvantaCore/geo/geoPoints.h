#pragma once
// The points and point indices of a matrix request, checked before any use: the
// request items leave the elements of these lists unchecked.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/json.h"

namespace carvantaCore {

struct LatLon {
  double lat = 0;  // degrees
  double lon = 0;  // degrees
};

// The points of a list of [lat, lon] (further values after the first two are
// ignored). Refuses with CarvCoreException 400 a value that is not a list, and a
// point that is not a list of two finite numbers with |lat| <= 90 and |lon| <= 180.
std::vector<LatLon> readPoints(const base::Json& coordinates);

// The indices of `indices` (null: 0 .. count-1). Refuses with CarvCoreException 400
// a value that is neither null nor a list, and an element that is not an integer
// from 0 to count-1. `what` names the list in the message ("source", "destination").
std::vector<std::int64_t> readIndices(const base::Json& indices, std::size_t count, const char* what);

}  // namespace carvantaCore
