/*
 * Runs whole requests through handleGeo() with real handlers and a real MatrixService over a fake
 * web-service client. The fixture scripts one answer per service: a route, one position, an empty
 * search and a reverse lookup that fails. The tests then check the answers, the statuses and
 * messages of refusals, and what happens when a MatrixService has been given no client.
 */
#include "carvantaCore/geo/geoService.h"

#include <gtest/gtest.h>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/geo/geoTestFakes.h"

namespace carvantaCore {
namespace {

using testing::FakeGeocoder;
using testing::FakeOsmClient;
using testing::RecordingLogger;

class GeoServiceTest : public ::testing::Test {
 protected:
  GeoServiceTest() {
    // Reads `shifted` from the fixture at call time, so a test can change it between two requests.
    client->onRoute = [this](const base::Json&, const base::Json&, const base::Json&) {
      RouteResult r;
      r.route = base::parseJson("[[0, 0], [0, 1]]");
      r.shifted = shifted;
      return r;
    };
    client->onGeocoder = [] {
      auto g = std::make_unique<FakeGeocoder>();
      g->onLoad = [](const base::Json&, std::int64_t, const base::Json&, const base::Json&) {
        GeoResult r;
        r.coordinates = base::parseJson("[[1.0, 2.0]]");
        r.hits = base::parseJson("[[]]");
        return r;
      };
      g->onSearch = [](const base::Json&) { return GeoResult{}; };
      // Fails on each call, which gives the refusal test an error that comes from the geocoder and
      // not from an input check.
      g->onReverse = [](const base::Json&) -> GeoResult {
        throw OsmClientError("Something went wrong while reverse searching OSM data", 500);
      };
      return std::unique_ptr<Geocoder>(std::move(g));
    };
  }
  // Gives status and message of the refusal, or 0 and an empty text when the request was answered.
  std::pair<int, std::string> refusal(const std::string& service, const base::Json& request) {
    try {
      handleGeo(service, request, log, matrices);
    } catch (const CarvCoreException& e) {
      return {e.httpStatus(), e.what()};
    }
    return {0, ""};
  }
  // Must stay declared before `matrices`: members are initialised in this order, and the options
  // take this pointer.
  std::shared_ptr<FakeOsmClient> client = std::make_shared<FakeOsmClient>();
  MatrixService matrices{MatrixService::Options{client, {}, {}}};
  RecordingLogger log;
  base::Json shifted = base::Json::array();
};

TEST_F(GeoServiceTest, AnswersBeginWithTheMessageFollowedByTheServicesFields) {
  // The points lie one degree of latitude apart, about 111195 m. At 50 km/h, which is 13.889 m/s,
  // that takes 8006 s, and `rounded` makes both whole numbers.
  base::Json matrix = handleGeo(
      "matrix",
      {{"coordinates", {{0, 0}, {1, 0}}}, {"matrixMode", "both"}, {"matrixSource", "beeline"}, {"rounded", true}}, log,
      matrices);
  // Compared as text, which also pins the order of the members and the number format.
  EXPECT_EQ(base::writeCanonical(matrix, false),
            "{\"message\":\"time and distance matrix received\",\"distances\":[[0,111195],[111195,0]],"
            "\"durations\":[[0,8006],[8006,0]],\"matrixInfo\":{\"source\":\"beeline\",\"status\":\"beeline\","
            "\"travelmode\":\"car\",\"matrices\":[\"distances\",\"times\"],\"detourFactor\":1.0,\"averageSpeed\":50}}");

  // `shifted` is still empty here, so the answer must not contain that field.
  EXPECT_EQ(handleGeo("routing", {{"coordinates", {{0, 0}, {0, 1}}}}, log, matrices),
            base::parseJson("{\"message\": \"route received\", \"route\": [[0, 0], [0, 1]]}"));
  shifted = base::parseJson("[{\"index\": 0, \"coordinates\": [0, 0], \"shiftedTo\": [0, 0.001]}]");
  EXPECT_EQ(handleGeo("routing", {{"coordinates", {{0, 0}, {0, 1}}}}, log, matrices)["shifted"], shifted);

  EXPECT_EQ(handleGeo("coordinates", {{"adresses", {"Berlin"}}, {"limit", 1}}, log, matrices),
            base::parseJson("{\"message\": \"geoData received\", \"coordinates\": [[1.0, 2.0]], \"hits\": [[]]}"));
  // The fake returns a default GeoResult, which counts as a success without hits.
  EXPECT_EQ(handleGeo("search", {{"adress", "x"}}, log, matrices),
            base::parseJson("{\"message\": \"geoData received\", \"results\": []}"));
}

TEST_F(GeoServiceTest, RefusalsCarryTheHandlersMessageAndStatus) {
  // GeoCodingHandler itself would treat "geocode" as a search; run() refuses the name before any
  // handler is made.
  EXPECT_EQ(refusal("geocode", {{"adress", "x"}}), (std::pair<int, std::string>{400, "unknown service geocode"}));
  EXPECT_EQ(refusal("matrix", {{"coordinates", base::Json::array()}}),
            (std::pair<int, std::string>{400, "no coordinates available"}));
  EXPECT_EQ(refusal("matrix", {{"coordinates", {{0, 0}}}, {"matrixMode", "costs"}, {"matrixSource", "beeline"}}),
            (std::pair<int, std::string>{400, "matrixMode costs needs costPerKm and/or costPerHour"}));
  // Here the handler records the failure in its status, and handleGeo() turns it into the
  // exception; the empty matrix request needs no web service to be refused.
  EXPECT_EQ(refusal("reverse", {{"coordinate", {1, 2}}}),
            (std::pair<int, std::string>{500, "Something went wrong while reverse searching OSM data"}));
  // Latitude 95 is beyond 90, and the message names the point and its index, counted from 0.
  EXPECT_EQ(refusal("matrix", {{"coordinates", {{95, 0}}}, {"matrixSource", "beeline"}}),
            (std::pair<int, std::string>{400, "wrong coordinate [95, 0] at index 0 - [lat, lon] in degrees expected"}));
}

TEST_F(GeoServiceTest, WithoutWebServicesEveryOtherSourceFailsClearly) {
  // Made without options, so no web-service client is handed over.
  MatrixService bare;
  // The matrix request names no matrixSource; with "beeline" it would need no web service and
  // would be answered.
  for (const auto& [service, request] :
       std::vector<std::pair<std::string, base::Json>>{{"matrix", {{"coordinates", {{0, 0}, {1, 0}}}}},
                                                       {"routing", {{"coordinates", {{0, 0}, {1, 0}}}}},
                                                       {"coordinates", {{"adresses", {"Berlin"}}}},
                                                       {"search", {{"adress", "Berlin"}}},
                                                       {"reverse", {{"coordinate", {0, 0}}}}}) {
    try {
      handleGeo(service, request, log, bare);
      // Records the failure without ending the test, so the remaining services are still tried.
      ADD_FAILURE() << service << " answered";
    } catch (const CarvCoreException& e) {
      EXPECT_STREQ(e.what(), "web services are not available") << service;
      EXPECT_EQ(e.httpStatus(), 503) << service;
    }
  }
}

}  // namespace
}  // namespace carvantaCore
