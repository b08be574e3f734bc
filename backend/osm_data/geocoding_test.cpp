// Geocoding against the Photon and Nominatim fakes: batch look-ups, search,
// reverse look-ups, the two answer shapes and their failures.
#include "osm_data/geocoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "osm_data/testing/fakeServices.h"
#include "osm_data/testing/testSupport.h"

namespace osm_data {
namespace {

using base::Json;
using ::testing::ElementsAre;
using testing::FakePlace;
using testing::LogLine;

// Builds a place with the fields the tests vary; postcode and country are the same for every
// place, even the Austrian and Swiss ones, so only the country code tells the countries apart.
FakePlace place(double lat, double lon, std::string name, std::string street, std::string number, std::string city,
                std::string countrycode) {
  FakePlace p;
  p.lat = lat;
  p.lon = lon;
  p.name = std::move(name);
  p.street = std::move(street);
  p.housenumber = std::move(number);
  p.postcode = "12345";
  p.city = std::move(city);
  p.country = "Deutschland";
  p.countrycode = std::move(countrycode);
  return p;
}

// The shared stock of both fakes. Houses 7 and 17 in one street test the ranking by number, two
// entries share number 7 with and without a name, and the codes de, at and ch serve the country
// filter.
const std::vector<FakePlace>& places() {
  static const std::vector<FakePlace> list = {
      place(52.5, 13.4, "Feldhausen", "", "", "Feldhausen", "de"),
      place(52.51, 13.41, "Gasthof Birke", "Birkenallee", "7", "Feldhausen", "de"),
      place(52.52, 13.42, "", "Birkenallee", "7", "Feldhausen", "de"),
      place(52.53, 13.43, "", "Birkenallee", "17", "Feldhausen", "at"),
      place(47.0, 8.0, "Birkenhof", "", "", "Zug", "ch"),
  };
  return list;
}

// Shortens each hit to "street|name": a house without a name reads "Birkenallee 7|", a place
// without a street "|Feldhausen".
std::vector<std::string> streetsAndNames(const Json& hits) {
  std::vector<std::string> out;
  for (const Json& h : hits) out.push_back(h["street"].get<std::string>() + "|" + h["name"].get<std::string>());
  return out;
}

// Gives each test its own folder and a Photon and a Nominatim fake holding the same places, so one
// expectation can be checked against both answer shapes. folder_ is declared first and so is
// destroyed last, after the fakes.
class GeocodingTest : public ::testing::Test {
 protected:
  GeocodingTest() {
    photon_.setPlaces(places());
    nominatim_.setPlaces(places());
  }
  std::shared_ptr<Json> conf(const Json& server) {
    return std::make_shared<Json>(testing::configurationOf({}, {}, {server}, logFile()));
  }
  std::string logFile() const { return (folder_ / "carvanta.log").string(); }

  testing::TempFolder folder_;
  testing::FakePhoton photon_;
  testing::FakeNominatim nominatim_;
};

// Runs the whole batch path for each server: a text with a typing slip still finds its house, a
// second address finds nothing, and both keep their index.
TEST_F(GeocodingTest, FindsRanksAndKeepsTheBestHitsPerAddress) {
  for (const Json& server : {photon_.entry(), nominatim_.entry()}) {
    SCOPED_TRACE(server["type"].get<std::string>());
    Geocoding geocoding(conf(server));
    const LoadResult result = geocoding.loadCoordinates(Json::array({"Birkenalle 7, 12345 Feldhausen", "Nowhere"}), 2);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.message, "OK");
    ASSERT_EQ(geocoding.hits().size(), 2u);
    // Limit 2 keeps the two entries with number 7, the one without a name first; house 17 is cut
    // off.
    EXPECT_THAT(streetsAndNames(geocoding.hits()[0]), ElementsAre("Birkenallee 7|", "Birkenallee 7|Gasthof Birke"));
    EXPECT_EQ(geocoding.coordinates()[0], Json::array({52.52, 13.42}));
    EXPECT_EQ(geocoding.hits()[1], Json::array());  // no hit: null and an empty list
    EXPECT_TRUE(geocoding.coordinates()[1].is_null());
    const Json& best = geocoding.hits()[0][0];
    std::vector<std::string> keys;
    for (const auto& item : best.items()) keys.push_back(item.key());
    EXPECT_THAT(keys, ElementsAre("coordinates", "name", "city", "postcode", "street", "addresstype", "country",
                                  "countrycode", "server"));
    EXPECT_EQ(best["server"], server["type"]);
    EXPECT_EQ(best["postcode"], "12345");
    EXPECT_EQ(best["city"], "Feldhausen");
    EXPECT_EQ(geocoding.addresses(), Json::array());  // the hit list is emptied after a batch
    EXPECT_THAT(testing::logLines(logFile()).front(), (LogLine{"getCoordinates", "number of requests:  2", "start"}));
    // Both servers log to the same file; removing it makes front() the first line of the next run.
    std::filesystem::remove(logFile());
  }
  EXPECT_EQ(photon_.requests()[0].param("limit"), "6");
  EXPECT_EQ(nominatim_.requests()[0].param("limit"), "6");
}

TEST_F(GeocodingTest, AsksForMoreHitsThanItKeeps) {
  Geocoding geocoding(conf(photon_.entry()));
  // Limit 1 is raised from 3 to 5, limits 2 and 3 give 6 and 9, and from 4 on the bound of 10
  // holds, as 12 and 30 exceed it.
  for (const auto& [limit, fetched] :
       std::vector<std::pair<int, std::string>>{{1, "5"}, {2, "6"}, {3, "9"}, {4, "10"}, {10, "10"}}) {
    geocoding.loadCoordinates(Json::array({"Feldhausen"}), limit);
    EXPECT_EQ(photon_.lastRequest().param("limit"), fetched) << limit;
    // Four of the five stock places lie in Feldhausen, so limit 10 still yields 4 hits.
    EXPECT_EQ(geocoding.hits()[0].size(), std::min<std::size_t>(static_cast<std::size_t>(limit), 4u)) << limit;
  }
}

TEST_F(GeocodingTest, CountryCodesFilterTheHitsOfBothServers) {
  for (const Json& server : {photon_.entry(), nominatim_.entry()}) {
    Geocoding geocoding(conf(server));
    // The codes are given in capitals while the places hold small letters, so the match depends on
    // lowering them.
    geocoding.loadCoordinates(Json::array({"Birkenallee Birkenhof Feldhausen"}), 10, Json::array({"DE", "CH"}));
    for (const Json& hit : geocoding.hits()[0]) EXPECT_NE(hit["countrycode"].get<std::string>().size(), 0u);
    EXPECT_EQ(geocoding.hits()[0].size(), 4u) << server;  // the Austrian house is dropped
  }
  // Photon gets no countrycodes, so its hits were filtered after the answer; Nominatim gets the
  // lowered codes joined by a comma.
  EXPECT_FALSE(photon_.lastRequest().hasParam("countrycodes"));
  EXPECT_EQ(nominatim_.lastRequest().param("countrycodes"), "de,ch");
  Geocoding geocoding(conf(nominatim_.entry()));
  // An empty list means no filter: all three Birkenallee entries come back, the Austrian one
  // included.
  geocoding.loadCoordinates(Json::array({"Birkenallee"}), 10, Json::array());
  EXPECT_FALSE(nominatim_.lastRequest().hasParam("countrycodes"));
  EXPECT_EQ(geocoding.hits()[0].size(), 3u);
}

TEST_F(GeocodingTest, PassesTheLocationToPreferHitsNearIt) {
  Geocoding photon(conf(photon_.entry()));
  photon.loadCoordinates(Json::array({"Feldhausen"}), 1, nullptr, Json::array({48.0, 11.0}));
  EXPECT_EQ(photon_.lastRequest().param("lat"), "48.0");
  EXPECT_EQ(photon_.lastRequest().param("zoom"), "10");
  Geocoding nominatim(conf(nominatim_.entry()));
  nominatim.loadCoordinates(Json::array({"Feldhausen"}), 1, nullptr, Json::array({48.0, 11.0}));
  // Nominatim gets a box around the point instead of a position, longitude first: 11.0 plus and
  // minus 0.4, 48.0 plus and minus 0.25.
  EXPECT_EQ(nominatim_.lastRequest().param("viewbox"), "10.6,48.25,11.4,47.75");
  // Latitude 91 is refused by the argument check with status 400, which the batch look-up does not
  // rewrap.
  EXPECT_EQ(testing::osmFailure([&] {
              nominatim.loadCoordinates(Json::array({"x"}), 1, nullptr, Json::array({91, 0}));
            }).statusCode(),
            400);
  EXPECT_STREQ(testing::osmFailure([&] {
                 nominatim.loadCoordinates(Json::array({"x", 5}));
               }).what(),
               "OsmTools error: Wrong vector. Contains more than just strings.");
}

TEST_F(GeocodingTest, ReadsPhotonFeatures) {
  // The first feature lacks a postcode and the second has no property but a house number, so the
  // defaults for missing properties show.
  const Json answer = {
      {"type", "FeatureCollection"},
      {"features", Json::array({{{"geometry", {{"coordinates", Json::array({13.4, 52.5})}, {"type", "Point"}}},
                                 {"properties",
                                  {{"name", "Schule"},
                                   {"street", "Lindenweg"},
                                   {"city", "Feldhausen"},
                                   {"district", "Altstadt"},
                                   {"osm_key", "amenity"},
                                   {"countrycode", "DE"},
                                   {"country", "Deutschland"}}}},
                                {{"geometry", {{"coordinates", Json::array({13.5, 52.6})}}},
                                 {"properties", {{"housenumber", "5"}}}}})}};
  photon_.script(200, answer);
  Geocoding geocoding(conf(photon_.entry()));
  geocoding.search("Schule Altstadt");
  const Json& hits = geocoding.results();
  ASSERT_EQ(hits.size(), 2u);
  // Comparing the whole hit proves the swap from [13.4, 52.5] to [52.5, 13.4], the empty postcode
  // and the absence of _district.
  EXPECT_EQ(hits[0], (Json{{"coordinates", Json::array({52.5, 13.4})},
                           {"name", "Schule"},
                           {"city", "Feldhausen"},
                           {"postcode", ""},
                           {"street", "Lindenweg"},
                           {"addresstype", "amenity"},
                           {"country", "Deutschland"},
                           {"countrycode", "DE"},
                           {"server", "photon"}}));
  EXPECT_EQ(hits[1]["street"], "");  // a house number without a street is dropped
  EXPECT_FALSE(hits[1].contains("_district"));
  EXPECT_EQ(geocoding.address(),
            (Json::array({52.5, 13.4, "Schule", "Feldhausen", "", "Lindenweg", "Deutschland", "DE"})));
  photon_.script(200, Json{{"type", "FeatureCollection"}, {"features", Json::array()}});
  geocoding.search("x");
  EXPECT_EQ(geocoding.results(), Json::array());
  EXPECT_TRUE(geocoding.address().is_null());
}

TEST_F(GeocodingTest, ReadsNominatimPlaces) {
  // Gives the coordinates as texts, as Nominatim does, so the parser has to turn them into
  // numbers.
  const auto placeWith = [](const Json& address) {
    return Json{
        {"lat", "52.5"}, {"lon", "13.4"}, {"name", "Rathaus"}, {"addresstype", "building"}, {"address", address}};
  };
  // Village with city, village alone and city alone cover three forms of the city text.
  nominatim_.script(200, Json::array({placeWith({{"village", "Au"},
                                                 {"city", "Zug"},
                                                 {"road", "Dorfstrasse"},
                                                 {"house_number", "3"},
                                                 {"country_code", "ch"}}),
                                      placeWith({{"village", "Au"}}), placeWith({{"city", "Zug"}, {"road", "Weg"}})}));
  Geocoding geocoding(conf(nominatim_.entry()));
  geocoding.reverse(Json::array({52.5, 13.4}));  // keeps the server's order
  const Json& hits = geocoding.results();
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0]["coordinates"], Json::array({52.5, 13.4}));
  // A plain literal 0 could also be taken as a null key pointer, so the index is given as
  // std::size_t.
  EXPECT_TRUE(hits[0]["coordinates"][std::size_t{0}].is_number_float());
  EXPECT_EQ(hits[0]["city"], "Au,Zug");
  EXPECT_EQ(hits[0]["street"], "Dorfstrasse 3");
  EXPECT_EQ(hits[0]["countrycode"], "ch");
  EXPECT_EQ(hits[0]["addresstype"], "building");
  EXPECT_EQ(hits[1]["city"], "Au,");
  EXPECT_EQ(hits[2]["city"], "Zug");
  EXPECT_EQ(hits[2]["street"], "Weg");
}

TEST_F(GeocodingTest, ReverseLooksUpThePlacesAtAPoint) {
  for (const Json& server : {photon_.entry(), nominatim_.entry()}) {
    Geocoding geocoding(conf(server));
    // The point is 0.0001 degrees off the inn in both directions, near enough for the fakes to
    // find it.
    EXPECT_EQ(geocoding.reverse(Json::array({52.5101, 13.4101})).status, 200);
    ASSERT_EQ(geocoding.results().size(), 1u) << server;  // Nominatim answers one mapping
    EXPECT_EQ(geocoding.results()[0]["name"], "Gasthof Birke");
    EXPECT_EQ(geocoding.results()[0]["street"], "Birkenallee 7");
    EXPECT_FALSE(geocoding.results()[0].contains("_district"));
    EXPECT_EQ(geocoding.addresses().size(), 1u);
    geocoding.reverse(Json::array({10.0, 10.0}));  // nothing there; Nominatim says so with status 200
    EXPECT_EQ(geocoding.results(), Json::array());
  }
  EXPECT_EQ(nominatim_.lastRequest().param("lat"), "10.0");
  // The log escapes the comma inside a field with a backslash. The first line stems from the
  // Photon pass, since the file is not removed between passes.
  EXPECT_THAT(testing::logLines(logFile()).front(),
              (LogLine{"reverse", " for coordinates:  [52.5101\\, 13.4101]", "start"}));
}

TEST_F(GeocodingTest, FailuresCarryTheServersErrorAndTheirStatus) {
  // The second of three addresses is refused: the first stays, the third is not sent.
  photon_.script(
      200, Json{{"type", "FeatureCollection"}, {"features", Json::array({testing::FakePhoton::feature(places()[0])})}});
  // Scripted answers are used in order, one per request: the first address succeeds, the second is
  // refused.
  photon_.script(400, Json{{"message", "missing search term 'q': /?q=berlin"}});
  Geocoding geocoding(conf(photon_.entry()));
  OsmException e = testing::osmFailure([&] { geocoding.loadCoordinates(Json::array({"Feldhausen", "", "Zug"})); });
  // For Photon the pair starts with the HTTP status; the message holds single quotes and is
  // therefore written in double ones.
  EXPECT_STREQ(e.what(),
               "Something went wrong while getting OSM routes : (400, \"missing search term 'q': /?q=berlin\") ");
  EXPECT_EQ(e.statusCode(), 400);
  // The entries of the first address stay readable after the failure, and two requests prove that
  // the third address was never sent.
  EXPECT_EQ(geocoding.hits().size(), 1u);
  EXPECT_EQ(geocoding.coordinates().size(), 1u);
  EXPECT_EQ(photon_.requestCount(), 2u);

  nominatim_.script(400, Json{{"error", {{"code", 400}, {"message", "Need coordinates or OSM object to lookup."}}}});
  Geocoding reverse(conf(nominatim_.entry()));
  e = testing::osmFailure([&] { reverse.reverse(Json::array({1, 2})); });
  EXPECT_STREQ(
      e.what(),
      "Something went wrong while reverse searching OSM data : (400, 'Need coordinates or OSM object to lookup.') ");
  // Reverse reports 500 although the server answered 400.
  EXPECT_EQ(e.statusCode(), 500);

  // A status of 200 without "features" is no refusal: at() throws while parsing, and the message
  // names the kind of that error.
  photon_.script(200, Json{{"type", "nothing"}});
  e = testing::osmFailure([&] { geocoding.loadCoordinates(Json::array({"Feldhausen"})); });
  EXPECT_STREQ(e.what(), "Something went wrong while getting OSM coordinates: out_of_range");
  photon_.script(200, Json{{"type", "nothing"}});
  EXPECT_STREQ(testing::osmFailure([&] {
                 geocoding.reverse(Json::array({1, 2}));
               }).what(),
               "Something went wrong while reverse searching OSM data: out_of_range");
}

TEST_F(GeocodingTest, SearchRanksEveryHitAndFailsWithStatus500) {
  Geocoding geocoding(conf(photon_.entry()));
  EXPECT_EQ(geocoding.search("Birkenalle 7, 12345 Feldhausen").status, 200);
  // No limit applies, so all five places come back, house 7 ahead of 17 and the places without a
  // street last.
  EXPECT_THAT(streetsAndNames(geocoding.results()), ElementsAre("Birkenallee 7|", "Birkenallee 7|Gasthof Birke",
                                                                "Birkenallee 17|", "|Feldhausen", "|Birkenhof"));
  EXPECT_EQ(photon_.lastRequest().params, (testing::Fields{{"q", "Birkenalle 7, 12345 Feldhausen"}}));
  // The request's own line stands between start and done, so exactly these three lines are
  // expected in this order.
  EXPECT_THAT(testing::logLines(logFile()),
              ElementsAre(LogLine{"search", " for address:  Birkenalle 7\\, 12345 Feldhausen", "start"},
                          LogLine{"geoSearch", photon_.baseUrl() + "/photon", "ok"},
                          LogLine{"search", " for address:  Birkenalle 7\\, 12345 Feldhausen", "done"}));

  // A number is refused before any request is made; the five hits of the earlier search must be
  // gone afterwards.
  OsmException e = testing::osmFailure([&] { geocoding.search(5); });
  EXPECT_STREQ(e.what(), "Something went wrong while getting OSM coordinates: no address given");
  EXPECT_EQ(geocoding.results(), Json::array());

  photon_.script(400, Json{{"message", "bad"}});
  e = testing::osmFailure([&] { geocoding.search("x"); });
  EXPECT_STREQ(e.what(), "Something went wrong while searching OSM data : (400, 'bad') ");
  // The refusal's 400 shows only in the text, as search raises with the default status.
  EXPECT_EQ(e.statusCode(), 500);

  nominatim_.script(400, Json{{"error", {{"code", 400}, {"message", "Nothing to search for."}}}});
  Geocoding other(conf(nominatim_.entry()));
  e = testing::osmFailure([&] { other.search("x"); });
  EXPECT_STREQ(e.what(), "Something went wrong while searching OSM data : (400, 'Nothing to search for.') ");

  // An unreadable answer already fails inside openUrl with an OsmException, whose text passes
  // through without the search wording in front.
  photon_.setBehaviour(testing::Behaviour::Broken);
  e = testing::osmFailure([&] { geocoding.search("x"); });
  EXPECT_THAT(e.what(),
              ::testing::StartsWith("Something went wrong while getting OSM data: JsonParseError for server"));
  EXPECT_EQ(e.statusCode(), 500);
}

}  // namespace
}  // namespace osm_data
