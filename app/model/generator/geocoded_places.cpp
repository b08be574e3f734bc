#include "app/model/generator/geocoded_places.h"

#include <memory>
#include <vector>

#include "app/model/generator/generator_steps.h"
#include "base/text.h"

namespace app {
namespace {

constexpr std::size_t kBatch = 6;
constexpr double kFarthestKm = 50;

bool takesPart(const Node& node) {
  const Json* address = node.data().find("address");
  const Json* details = node.data().find("addressDetails");
  return address && address->isString() && details && details->isObject();
}

void moveTo(Node node, const Place& place, const CountryLabel& countryLabel) {
  if (km_(node.position(), place.first) > kFarthestKm) return;
  node.setPosition(place.first);
  const std::string postcode(base::trim(place.second.value_or("")));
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
  const std::string_view code = base::trim(postcode);
  if (!city.isString() || !country.isString() || code.empty()) return std::nullopt;
  return std::string(code) + " " + city.asString() + ", " + countryLabel(country.asString());
}

namespace {

// A look-up that fails at once is a failed look-up like any other.
Task<std::optional<Place>> start(const PlaceLookup& placeOf, const Node& node) {
  try {
    return placeOf(*node.address(), node.position());
  } catch (...) {
    return failed<std::optional<Place>>(std::current_exception());
  }
}

// One run over the nodes. Its steps are member coroutines, since clang 14 cannot
// build free coroutine functions with the fuzzer's coverage ("cannot represent a
// difference across sections"); each step holds the run alive.
class PlaceRun {
 public:
  PlaceRun(PlaceLookup placeOf, CountryLabel countryLabel)
      : placeOf_(std::move(placeOf)), countryLabel_(std::move(countryLabel)) {}

  Task<void> run(std::vector<Node> nodes, std::shared_ptr<PlaceRun> self) {
    for (std::size_t first = 0; first < nodes.size(); first += kBatch) {
      std::vector<Task<bool>> lookups;
      for (std::size_t i = first; i < std::min(nodes.size(), first + kBatch); ++i)
        if (takesPart(nodes[i])) lookups.push_back(settle(nodes[i], start(placeOf_, nodes[i]), self));
      std::size_t errors = 0;
      for (const Task<bool>& lookup : lookups)
        if (!co_await lookup) ++errors;
      if (!lookups.empty() && errors == lookups.size()) co_return;
    }
  }

 private:
  // True when the look-up ended without an error (with or without a place).
  Task<bool> settle(Node node, Task<std::optional<Place>> lookup, std::shared_ptr<PlaceRun> self) {
    bool answered = false;
    try {
      const std::optional<Place> place = co_await lookup;
      if (place) moveTo(node, *place, self->countryLabel_);
      answered = true;
    } catch (...) {
      // A failed or timed-out look-up leaves its node as generated.
    }
    co_return answered;
  }

  PlaceLookup placeOf_;
  CountryLabel countryLabel_;
};

}  // namespace

Task<void> withGeocodedPlaces(Scenario scenario, PlaceLookup placeOf, CountryLabel countryLabel) {
  auto run = std::make_shared<PlaceRun>(std::move(placeOf), std::move(countryLabel));
  return run->run(scenario.nodes(), run);
}

}  // namespace app
