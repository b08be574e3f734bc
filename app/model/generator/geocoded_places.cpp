#include "app/model/generator/geocoded_places.h"

#include <vector>

#include "app/model/generator/generator_steps.h"

namespace app {
namespace {

constexpr std::size_t kBatch = 6;
constexpr double kFarthestKm = 50;

std::string_view trimmed(std::string_view text) {
  const char* blanks = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool takesPart(const Node& node) {
  const Json* address = node.data().find("address");
  const Json* details = node.data().find("addressDetails");
  return address && address->isString() && details && details->isObject();
}

void moveTo(Node node, const Place& place, const CountryLabel& countryLabel) {
  if (km_(node.position(), place.first) > kFarthestKm) return;
  node.setPosition(place.first);
  const std::string postcode(trimmed(place.second.value_or("")));
  const std::optional<std::string> address = addressWithPostcode(node, postcode, countryLabel);
  if (!address) return;
  node.setAddress(*address);
  node.data().get("addressDetails").asObject().set("postcode", postcode);
}

}  // namespace

std::optional<std::string> addressWithPostcode(const Node& node, std::string_view postcode,
                                               const CountryLabel& countryLabel) {
  const Json* details = node.data().find("addressDetails");
  if (!details || !details->isObject()) return std::nullopt;
  const Json city = details->asObject().get("city");
  const Json country = details->asObject().get("country");
  const std::string_view code = trimmed(postcode);
  if (!city.isString() || !country.isString() || code.empty()) return std::nullopt;
  return std::string(code) + " " + city.asString() + ", " + countryLabel(country.asString());
}

Task<void> withGeocodedPlaces(Scenario scenario, PlaceLookup placeOf, CountryLabel countryLabel) {
  const std::vector<Node> nodes = scenario.nodes();
  for (std::size_t start = 0; start < nodes.size(); start += kBatch) {
    std::vector<std::pair<Node, Task<std::optional<Place>>>> lookups;
    for (std::size_t i = start; i < std::min(nodes.size(), start + kBatch); ++i) {
      if (!takesPart(nodes[i])) continue;
      try {
        lookups.emplace_back(nodes[i], placeOf(*nodes[i].address(), nodes[i].position()));
      } catch (...) {
        lookups.emplace_back(nodes[i], failed<std::optional<Place>>(std::current_exception()));
      }
    }
    std::size_t errors = 0;
    for (auto& entry : lookups) {
      try {
        const std::optional<Place> place = co_await entry.second;
        if (place) moveTo(entry.first, *place, countryLabel);
      } catch (...) {
        ++errors;  // a failed or timed-out look-up leaves its node as generated
      }
    }
    if (!lookups.empty() && errors == lookups.size()) co_return;
  }
}

}  // namespace app
