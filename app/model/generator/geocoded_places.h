#pragma once
// After generation: the generated nodes move to the geocoded place of their city
// and get its postcode, six look-ups at a time.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/base/async.h"
#include "app/model/generator/generator.h"
#include "app/model/scenario.h"

namespace app {

// A place for an address near a position: its position and postcode, or none.
using Place = std::pair<GeoPoint, std::optional<std::string>>;
using PlaceLookup = std::function<Task<std::optional<Place>>(std::string address, std::optional<GeoPoint> near)>;

// Looks the nodes up in batches of 6 (at most 6 in flight) and stops after a
// batch whose every look-up failed; a place more than 50 km away is ignored.
// Changes the scenario's nodes in place.
Task<void> withGeocodedPlaces(Scenario scenario, PlaceLookup placeOf, CountryLabel countryLabel);

// "<postcode> <city>, <country label>", or none without a postcode or without the
// node's address details.
std::optional<std::string> addressWithPostcode(const Node& node, std::string_view postcode,
                                               const CountryLabel& countryLabel);

}  // namespace app
