#pragma once
// A geographic position in degrees; in documents and messages the list [lat, lon].

namespace app {

struct GeoPoint {
  double lat = 0;
  double lon = 0;
  bool operator==(const GeoPoint&) const = default;
};

}  // namespace app
