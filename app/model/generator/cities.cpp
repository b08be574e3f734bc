#include "app/model/generator/cities.h"

#include <charconv>
#include <cmath>

#include "app/base/json_text.h"
#include "base/text.h"

namespace app {
namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

double degrees(std::string_view text, std::size_t line) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty() || !std::isfinite(value))
    throw JsonFormatError("city list line " + std::to_string(line) + ": no number: " + std::string(text));
  return value;
}

// The map repeats sideways, so the section it shows may reach beyond ±180° (a
// view across the date line, or a copy of the world beside the first one): a
// longitude is inside when it or one of its copies 360° apart lies between the
// bounds, and a section 360° wide or wider holds every longitude.
bool withinLongitudes(double lon, double west, double east) {
  if (west <= lon && lon <= east) return true;
  if (!(west <= east) || !std::isfinite(lon)) return false;
  if (east - west >= 360) return true;
  const double copy = lon + 360 * std::ceil((west - lon) / 360);  // the first copy east of the west bound
  return west <= copy && copy <= east;
}

}  // namespace

std::vector<City> parseCities(std::string_view text) {
  std::vector<City> cities;
  std::size_t number = 0;
  for (std::string_view line : split(text, '\n')) {
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> fields = split(line, '\t');
    if (fields.size() != 4) continue;
    cities.push_back(
        {std::string(fields[0]), {degrees(fields[1], number), degrees(fields[2], number)}, base::trimmed(fields[3])});
  }
  return cities;
}

std::vector<City> citiesIn(const std::vector<City>& cities, const std::set<std::string>& countries,
                           const std::optional<GeoSection>& section) {
  std::vector<City> out;
  for (const City& c : cities) {
    if (!countries.empty() && !countries.count(c.country)) continue;
    if (section) {
      const auto& [sw, ne] = *section;
      // Comparisons with NaN are false, so a position that is no number is outside.
      const bool inside =
          sw.lat <= c.position.lat && c.position.lat <= ne.lat && withinLongitudes(c.position.lon, sw.lon, ne.lon);
      if (!inside) continue;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace app
