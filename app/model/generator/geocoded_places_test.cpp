/*
 * Runs withGeocodedPlaces() against a scripted geocoder and checks which nodes move, which
 * addresses gain a postcode and when the look-ups stop. A test fills a scenario through city(),
 * scripts the answers in FakeGeocoder and waits with await() until the run has ended. Only then
 * does it read the nodes and the geocoder's counters.
 */
#include "app/model/generator/geocoded_places.h"

#include <gtest/gtest.h>

#include <map>

#include "app/base/async_testing.h"
#include "app/model/generator/generator_steps.h"

namespace app {
namespace {

using testing::await;

std::string label(const std::string& code) { return code == "DE" ? "Deutschland" : code; }

// A geocoder the test scripts: per address a place, none or a failure; it answers
// later from the event loop and counts what is in flight.
struct FakeGeocoder {
  // An entry of nullopt is an answer without a place and counts as a success; only a missing entry
  // counts towards a failed batch.
  std::map<std::string, std::optional<Place>> places;  // absent: the look-up fails
  std::vector<std::string> asked;
  int inFlight = 0, mostInFlight = 0;

  // The look-ups keep a pointer to this geocoder, so it must outlive the run; the tests await the
  // run while it is in scope.
  PlaceLookup lookup() {
    return [this](std::string address, std::optional<GeoPoint>) {
      asked.push_back(address);
      mostInFlight = std::max(mostInFlight, ++inFlight);
      Completer<std::optional<Place>> answer;
      const auto it = places.find(address);
      const bool known = it != places.end();
      const std::optional<Place> place = known ? it->second : std::nullopt;
      delay(std::chrono::milliseconds(5)).then([this, answer, known, place]() mutable {
        // Counted down before the answer goes out, since answering may resume the run and start
        // the next batch, which would push the peak above six.
        --inFlight;
        if (known)
          answer.complete(place);
        else
          answer.failWith(TimeoutError());
      });
      return answer.task();
    };
  }
};

// Sets both an address and address details, as a node without either is not looked up.
Node city(Scenario& s, const std::string& name, GeoPoint at) {
  Node n = s.addNode(at, {});
  n.setAddress(name + ", Deutschland");
  JsonObject details;
  details.set("city", name);
  details.set("country", "DE");
  JsonObject(n.data()).set("addressDetails", details);
  return n;
}

TEST(GeocodedPlaces, NodesMoveToTheirPlacesWithPostcodes) {
  Scenario s = Scenario::empty();
  const GeoPoint at{52.0, 13.0};
  // Due north: 0.45 degrees of latitude are 50 km, 0.459 are 51 km.
  ASSERT_EQ(km_(at, {52.45, 13.0}), 50);
  ASSERT_EQ(km_(at, {52.459, 13.0}), 51);
  Node near = city(s, "Near", at), far = city(s, "Far", at), bare = city(s, "Bare", at), none = city(s, "None", at);
  Node other = s.addNode(at, {});  // no address: not looked up
  FakeGeocoder geo;
  // The spaces must be gone from both the address and the stored postcode.
  geo.places["Near, Deutschland"] = Place{{52.45, 13.0}, " 12345 "};
  geo.places["Far, Deutschland"] = Place{{52.459, 13.0}, "99999"};
  geo.places["Bare, Deutschland"] = Place{{52.1, 13.1}, std::nullopt};
  geo.places["None, Deutschland"] = std::nullopt;
  await(withGeocodedPlaces(s, geo.lookup(), label));

  EXPECT_EQ(near.position(), (GeoPoint{52.45, 13.0}));
  EXPECT_EQ(*near.address(), "12345 Near, Deutschland");
  EXPECT_EQ(near.data().get("addressDetails").asObject().get("postcode").asString(), "12345");
  // A place too far away is dropped whole, its postcode included.
  EXPECT_EQ(far.position(), at);
  EXPECT_EQ(*far.address(), "Far, Deutschland");
  EXPECT_EQ(bare.position(), (GeoPoint{52.1, 13.1}));  // moved, but no postcode: the address stays
  EXPECT_EQ(*bare.address(), "Bare, Deutschland");
  EXPECT_FALSE(bare.data().get("addressDetails").asObject().contains("postcode"));
  EXPECT_EQ(none.position(), at);
  EXPECT_EQ(geo.asked.size(), 4u);
  EXPECT_FALSE(other.address());
}

// With 13 nodes and only node 5 answered, the first batch has five errors out of six and the run
// goes on; nodes 6 to 11 all fail, so node 12 is never asked. With 5, 8 and 12 answered, each
// batch has one success.
TEST(GeocodedPlaces, SixAtATimeAndAFailedBatchEndsIt) {
  struct Case {
    int nodes;
    std::set<int> answered;  // the others fail
    std::size_t asked;
  } cases[] = {
      {7, {}, 6},     // the first batch fails whole: the seventh is never asked
      {13, {5}, 12},  // one answer keeps it going until the second batch fails
      {13, {5, 8, 12}, 13},
  };
  for (const Case& c : cases) {
    Scenario s = Scenario::empty();
    FakeGeocoder geo;
    for (int i = 0; i < c.nodes; ++i) {
      city(s, "C" + std::to_string(i), {50, 10.0 + i});
      if (c.answered.count(i)) geo.places["C" + std::to_string(i) + ", Deutschland"] = std::nullopt;
    }
    await(withGeocodedPlaces(s, geo.lookup(), label));
    EXPECT_EQ(geo.asked.size(), c.asked) << c.nodes;
    EXPECT_LE(geo.mostInFlight, 6);
    // Every case has at least six nodes, so the first batch is full.
    EXPECT_EQ(geo.mostInFlight, 6) << "a batch starts all of its look-ups at once";
  }
}

TEST(GeocodedPlaces, AddressWithPostcode) {
  Scenario s = Scenario::empty();
  Node n = city(s, "Cottbus", {51.76, 14.33});
  // The postcode stays text, which keeps its leading zero.
  EXPECT_EQ(addressWithPostcode(n, " 03046 ", label), "03046 Cottbus, Deutschland");
  EXPECT_FALSE(addressWithPostcode(n, "  ", label));
  // A country that is not a string gives no address, just as missing details do.
  n.data().get("addressDetails").asObject().set("country", 7);
  EXPECT_FALSE(addressWithPostcode(n, "03046", label));
  JsonObject(n.data()).remove("addressDetails");
  EXPECT_FALSE(addressWithPostcode(n, "03046", label));
}

}  // namespace
}  // namespace app
