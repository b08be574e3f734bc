#pragma once
// Sets of positions for checking the generator's distance searches against a look
// at every point: whole-kilometre ties are common in them, or the distance bounds
// are at their limits (near the poles, across the date line, at the antipode).
#include <limits>
#include <string>
#include <vector>

#include "app/base/assets.h"
#include "app/model/generator/cities.h"

namespace app::testing {

struct PointSet {
  std::string name;
  std::vector<GeoPoint> points;
};

// On the ellipsoid; `step` thins the city lists (1 keeps every city).
inline std::vector<PointSet> pointSets(std::size_t step) {
  const std::vector<City> cities = parseCities(*resourceAssets()("assets/data/cities.tsv"));
  const std::vector<City> german = citiesIn(cities, {"DE"}, std::nullopt);
  auto everyNth = [](const std::vector<City>& from, std::size_t n) {
    std::vector<GeoPoint> out;
    for (std::size_t i = 0; i < from.size(); i += n) out.push_back(from[i].position);
    return out;
  };
  std::vector<PointSet> sets;
  sets.push_back({"world cities", everyNth(cities, 12 * step)});
  sets.push_back({"German cities", everyNth(german, step)});
  PointSet lattice{"lattice on the equator", {}};
  for (int i = 0; i < 15; ++i)
    for (int j = 0; j < 15; ++j) lattice.points.push_back({0.05 * i, 0.05 * j});
  sets.push_back(lattice);
  PointSet places{"few places, each many times", {}};
  for (int i = 0; i < 60; ++i) places.points.push_back({50.0 + i % 3, 8.0 + (i % 5) * 1e-6});
  sets.push_back(places);
  PointSet edges{"poles, date line and antipodes", {}};
  for (double lat : {90.0, 89.99, 60.0, 0.0, -45.0, -89.99, -90.0})
    for (double lon : {-180.0, -179.99, 0.0, 0.5, 179.99, 180.0}) {
      edges.points.push_back({lat, lon});
      edges.points.push_back({-lat, lon + (lon > 0 ? -180 : 180) + 0.3});
    }
  sets.push_back(edges);
  return sets;
}

}  // namespace app::testing
