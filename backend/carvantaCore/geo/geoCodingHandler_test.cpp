/*
 * Checks the handler against a scripted geocoder, without any web service. The fixture's client
 * builds a new FakeGeocoder for each handler, whose callbacks record the arguments of the last
 * load in the fixture and answer by the input: "nowhere" has no hit, other addresses lie at 1, 2.
 * As a handler does its work in the constructor, each test sets the fixture's switches first,
 * constructs, and then reads the getters.
 */
#include "carvantaCore/geo/geoCodingHandler.h"

#include <gtest/gtest.h>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/geo/geoTestFakes.h"

namespace carvantaCore {
namespace {

using testing::FakeGeocoder;
using testing::FakeOsmClient;
using testing::RecordingLogger;

// A full hit record in which only the position and the name vary; the other fields are fixed, so
// tests can tell records apart by name.
base::Json hit(double lat, double lon, const std::string& name) {
  return {{"coordinates", {lat, lon}}, {"name", name},  {"city", ""},        {"postcode", ""},    {"street", ""},
          {"addresstype", "city"},     {"country", ""}, {"countrycode", ""}, {"server", "photon"}};
}

class GeoCodingHandlerTest : public ::testing::Test {
 protected:
  GeoCodingHandlerTest() {
    // Captures the fixture, not a copy of confError, so a test can switch the failure on between
    // two handlers.
    client.onGeocoder = [this]() -> std::unique_ptr<Geocoder> {
      if (confError)
        throw OsmClientError("Something went wrong while reading configuration to dump file: FileNotFoundError", 500);
      auto g = std::make_unique<FakeGeocoder>();
      g->onLoad = [this](const base::Json& a, std::int64_t limit, const base::Json& cc, const base::Json& near) {
        lastLimit = limit;
        lastCountrycodes = cc;
        lastNear = near;
        GeoResult r;
        for (const base::Json& address : a) {
          // An address without a hit still adds one entry to both lists, null and an empty list,
          // which keeps them aligned with the addresses by index.
          if (address == "nowhere") {
            r.coordinates.push_back(nullptr);
            r.hits.push_back(base::Json::array());
          } else {
            r.coordinates.push_back({1.0, 2.0});
            r.hits.push_back({hit(1, 2, address.get<std::string>())});
          }
        }
        return r;
      };
      g->onSearch = [](const base::Json& a) {
        GeoResult r;
        if (a != "nowhere") r.results.push_back(hit(1, 2, a.get<std::string>()));
        return r;
      };
      g->onReverse = [](const base::Json& c) -> GeoResult {
        // Stands in for the geocoder's own input check, since the handler passes the coordinate on
        // unchecked.
        if (c.size() != 2)
          throw OsmClientError("OsmTools error: Wrong coordinates list. Contains more than just 2-tuples.", 400);
        GeoResult r;
        r.results.push_back(hit(c[0].get<double>(), c[1].get<double>(), "here"));
        return r;
      };
      return g;
    };
  }
  FakeOsmClient client;
  RecordingLogger log;
  bool confError = false;
  std::int64_t lastLimit = 0;
  base::Json lastCountrycodes, lastNear;
};

TEST_F(GeoCodingHandlerTest, CoordinatesGiveTheFirstHitOrNullPerAddress) {
  base::Json item = {{"adresses", {"Berlin", "nowhere", "Köln"}},
                     {"limit", nullptr},
                     {"countrycodes", {"DE"}},
                     {"near", {52.5, 13.4}}};
  GeoCodingHandler h(item, log, "coordinates", client);
  EXPECT_EQ(h.status(), "ok");
  EXPECT_EQ(h.message(), "geoData received");
  EXPECT_EQ(h.results(), base::parseJson("[[1.0, 2.0], null, [1.0, 2.0]]"));
  // Three addresses give three hit lists; the one at index 1 belongs to "nowhere" and is empty.
  ASSERT_EQ(h.hits().size(), 3u);
  EXPECT_TRUE(h.hits()[1].empty());
  EXPECT_EQ(lastLimit, 1);  // a null limit asks for one hit
  EXPECT_EQ(lastCountrycodes, base::parseJson("[\"DE\"]"));
  EXPECT_EQ(lastNear, base::parseJson("[52.5, 13.4]"));
}

TEST_F(GeoCodingHandlerTest, SearchAndReverseGiveTheHitRecords) {
  // A search that finds nothing is a success with an empty list, which callers can tell from the
  // null of a failure.
  GeoCodingHandler none({{"adress", "nowhere"}}, log, "search", client);
  EXPECT_EQ(none.message(), "geoData received");
  EXPECT_EQ(none.results(), base::Json::array());
  EXPECT_TRUE(none.hits().is_null());
  // The fake echoes the requested point in its hit, under the name "here".
  GeoCodingHandler reverse({{"coordinate", {52.5, 13.4}}}, log, "reverse", client);
  EXPECT_EQ(reverse.results()[0]["name"], "here");
  GeoCodingHandler other({{"adress", "Berlin"}}, log, "geocode", client);  // an unknown mode works as search
  EXPECT_EQ(other.modus(), "search");
  EXPECT_EQ(other.results().size(), 1u);
}

TEST_F(GeoCodingHandlerTest, EmptyInputIsRefusedBeforeAnyRequest) {
  // The constructor then records the 500 of the failed geocoder first, yet getData() still throws
  // for the empty input, so the 400 wins.
  confError = true;  // the empty list is refused first even then
  auto message = [&](const base::Json& item, const std::string& mode) {
    try {
      GeoCodingHandler h(item, log, mode, client);
    } catch (const CarvCoreException& e) {
      // Status and text are joined into one string, so a single comparison covers both; "not
      // refused" marks a constructor that returned.
      return std::to_string(e.httpStatus()) + " " + e.what();
    }
    return std::string("not refused");
  };
  EXPECT_EQ(message({{"adresses", base::Json::array()}, {"limit", 1}}, "coordinates"), "400 no adresses available");
  EXPECT_EQ(message({{"adress", ""}}, "search"), "400 no adress available");
}

TEST_F(GeoCodingHandlerTest, FailuresKeepTheGeocodersStatusNeverA200) {
  // Three values instead of two make the fake throw its 400. The 95 plays no part, as neither the
  // handler nor the fake looks at the range.
  GeoCodingHandler wrong({{"coordinate", {95, 13.4, 1}}}, log, "reverse", client);
  EXPECT_EQ(wrong.status(), "error");
  EXPECT_EQ(wrong.httpStatus(), 400);
  EXPECT_TRUE(wrong.results().is_null());
  // The prefix is the module name that getData() logs under in every mode, hence "coordinates" for
  // a reverse request.
  EXPECT_EQ(log.messages("error"),
            (std::vector<std::string>{
                "coordinates: OsmTools error: Wrong coordinates list. Contains more than just 2-tuples."}));

  // From here on the geocoder cannot be created: the constructor records the 500, and getData()
  // returns early without touching it.
  confError = true;
  GeoCodingHandler noConf({{"adress", "Berlin"}}, log, "search", client);
  EXPECT_EQ(noConf.status(), "error");
  EXPECT_EQ(noConf.httpStatus(), 500);
  EXPECT_EQ(noConf.message(), "Something went wrong while reading configuration to dump file: FileNotFoundError");
  EXPECT_TRUE(noConf.results().is_null());

  GeoCodingHandler unavailable({{"adress", "Berlin"}}, log, "search", *unavailableOsmClient());
  EXPECT_EQ(unavailable.httpStatus(), 503);
  EXPECT_EQ(unavailable.message(), "web services are not available");
}

}  // namespace
}  // namespace carvantaCore
