#pragma once
// The generator's city list: one real city per line of the asset
// "assets/data/cities.tsv" (name, latitude, longitude, country code, separated by
// TAB), and the choice of cities by country and map section.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/generator/generator_plan.h"
#include "app/model/geo_point.h"

namespace app {

struct City {
  std::string name;
  GeoPoint position;
  std::string country;
};

// Skips empty lines, lines beginning with "#" and lines without exactly four
// fields; a latitude or longitude that is no number fails the whole list with
// JsonFormatError naming the text.
std::vector<City> parseCities(std::string_view text);

// The cities of the given countries (all for an empty set) inside the section
// (its borders included), in list order. Longitudes go round the globe: a section
// beyond ±180°, as the sideways repeating map shows one, holds the cities of the
// part of the world it covers.
std::vector<City> citiesIn(const std::vector<City>& cities, const std::set<std::string>& countries,
                           const std::optional<GeoSection>& section);

}  // namespace app
