// The geo requests of the core through the osm_data client, against the fake
// web services named in a configuration file, as the host starts with it.
#include "carvantaCore/geo/osmClientImpl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/geo/geoService.h"
#include "carvantaCore/geo/geoTestFakes.h"
#include "osm_data/exception.h"
#include "osm_data/testing/fakeServices.h"
#include "osm_data/testing/testSupport.h"
#include "osm_data/tools.h"

namespace carvantaCore {
namespace {

using base::Json;
namespace fakes = osm_data::testing;

// Runs requests through handleGeo, the real osm_data client and fake HTTP servers. The fakes are
// members, so they already exist when SetUp writes their addresses into the configuration file.
class OsmDataClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakePlacesOf(photon_);
    const std::string file = (folder_ / "carvanta.yml").string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before buildOsmConfiguration reads it.
    std::ofstream(file) << "servers:\n"
                        << "  matrix: [{type: ors, url: '" << ors_.baseUrl() << "/ors/v2/matrix', api_key: K}]\n"
                        << "  routing: [{type: ors, url: '" << ors_.baseUrl() << "/ors/v2/directions', api_key: K}]\n"
                        << "  geocoding: [{type: photon, url: '" << photon_.baseUrl() << "/photon'}]\n"
                        << "proxies: {}\nlogging: true\n";
    buildOsmConfiguration(file, (folder_ / "carvanta.log").string());
  }
  // The dump lies at one fixed place and not in the test's folder, so a leftover would give the
  // next test the addresses of servers that are gone. Removing a file that is already missing is
  // no error.
  void TearDown() override { std::filesystem::remove(osm_data::dumpFile()); }
  static void FakePlacesOf(fakes::FakePhoton& photon) {
    fakes::FakePlace berlin;
    berlin.lat = 52.517;
    berlin.lon = 13.389;
    berlin.name = "Berlin";
    berlin.city = "Berlin";
    berlin.country = "Deutschland";
    berlin.countrycode = "de";
    photon.setPlaces({berlin});
  }
  // Gives {0, ""} when the request succeeds, so a missing refusal fails the comparison.
  std::pair<int, std::string> refusal(const std::string& service, const Json& request) {
    try {
      handleGeo(service, request, log_, matrices_);
    } catch (const CarvCoreException& e) {
      return {e.httpStatus(), e.what()};
    }
    return {0, ""};
  }

  fakes::TempFolder folder_;
  fakes::FakeOrs ors_;
  fakes::FakePhoton photon_;
  testing::RecordingLogger log_;
  // Has no cache file and is new for each test, so no matrix carries over from one test to the
  // next.
  MatrixService matrices_{MatrixService::Options{osmDataClient(), {}, {}}};
};

TEST_F(OsmDataClientTest, MatricesComeFromTheConfiguredServers) {
  const Json answer =
      handleGeo("matrix", {{"coordinates", {{52.5, 13.4}, {52.52, 13.45}}}, {"matrixMode", "both"}, {"rounded", true}},
                log_, matrices_);
  EXPECT_EQ(answer["message"], "time and distance matrix received");
  EXPECT_EQ(answer["matrixInfo"]["source"], "osm");
  EXPECT_EQ(answer["matrixInfo"]["status"], "exact");
  EXPECT_EQ(answer["matrixInfo"]["osmDate"], "2024-02-12T20:21:43Z");
  // The fake measures between [lon, lat] points, while the request has [lat, lon], hence the
  // swapped numbers.
  const double metres = fakes::fakeRoadDistance(Json::array({13.4, 52.5}), Json::array({13.45, 52.52}));
  // The request asks for rounded values, so up to one metre or one second of difference is
  // allowed. The duration is checked on the way back, for which the fake has the same length.
  EXPECT_NEAR(answer["distances"][0][1].get<double>(), metres, 1.0);
  EXPECT_NEAR(answer["durations"][1][0].get<double>(), fakes::fakeRoadDuration(metres), 1.0);
  // The api_key of the configuration must reach the server as the Authorization header.
  EXPECT_EQ(ors_.lastRequest().header("Authorization"), "K");
}

TEST_F(OsmDataClientTest, RoutesAndGeocodingComeFromTheConfiguredServers) {
  const Json route = handleGeo("routing", {{"coordinates", {{52.5, 13.4}, {52.52, 13.45}}}}, log_, matrices_);
  EXPECT_EQ(route["message"], "route received");
  EXPECT_EQ(route["route"].front(), Json::array({52.5, 13.4}));
  EXPECT_EQ(route["route"].back(), Json::array({52.52, 13.45}));
  // The route starts and ends exactly at the requested points, so no point was moved and the field
  // is left out altogether.
  EXPECT_FALSE(route.contains("shifted"));

  const Json found = handleGeo("coordinates", {{"adresses", {"Berlin"}}, {"limit", 1}}, log_, matrices_);
  // The geocoder's hit is the place set in FakePlacesOf, given back as [lat, lon].
  EXPECT_EQ(found["coordinates"], Json::array({Json::array({52.517, 13.389})}));
  EXPECT_EQ(found["hits"][0][0]["name"], "Berlin");
  EXPECT_EQ(handleGeo("search", {{"adress", "Berlin"}}, log_, matrices_)["results"][0]["server"], "photon");
  EXPECT_EQ(handleGeo("reverse", {{"coordinate", {52.517, 13.389}}}, log_, matrices_)["results"][0]["city"], "Berlin");
}

// Follows failures from three places to the caller: a travel mode that the client refuses, an
// error answer from the server, and a configuration dump that cannot be read.
TEST_F(OsmDataClientTest, FailuresKeepTheClientsMessageAndStatus) {
  EXPECT_EQ(
      refusal("routing", {{"coordinates", {{52.5, 13.4}, {52.52, 13.45}}}, {"travelmode", "truck"}}),
      (std::pair<int, std::string>{400, "Wrong travelmode truck - 'car', 'bike', 'foot' or 'wheelchair' expected."}));
  // The data-version check asks first, then the table request: both are refused.
  ors_.script(400, Json{{"error", {{"code", 6004}, {"message", "too many routes"}}}}, 2);
  // The refused version check does not end the request by itself; the error that arrives is the
  // one from the table request, with the server's code and text in it.
  EXPECT_EQ(refusal("matrix", {{"coordinates", {{52.5, 13.4}, {52.52, 13.45}}}}),
            (std::pair<int, std::string>{
                400, "Something went wrong while getting OSM distances : (400, 6004, 'too many routes') "}));
  // Loaders read the dump when they are created, so deleting it now breaks the next request
  // although the start went well.
  std::filesystem::remove(osm_data::dumpFile());
  const auto missing = refusal("search", {{"adress", "Berlin"}});
  EXPECT_EQ(missing.first, 500);
  // Only the start is compared, because what follows names the kind of the underlying error.
  EXPECT_THAT(missing.second, ::testing::StartsWith("Something went wrong while reading configuration to dump file: "));
  EXPECT_THROW(osmDataClient()->readConf(), OsmClientError);
}

// The dump is removed first, so its absence afterwards proves that an empty file name writes
// nothing. A bad file throws the package's own exception and not an OsmClientError.
TEST(BuildOsmConfiguration, DoesNothingWithoutAFileAndFailsTheStartWithABadOne) {
  std::filesystem::remove(osm_data::dumpFile());
  buildOsmConfiguration("", "");
  EXPECT_FALSE(std::filesystem::exists(osm_data::dumpFile()));
  EXPECT_THROW(buildOsmConfiguration("/nonexistent/carvanta.yml", ""), osm_data::OsmException);
}

}  // namespace
}  // namespace carvantaCore
