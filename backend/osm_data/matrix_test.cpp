// Distance and duration tables from the fake services: steps, limits, failures
// and the plausibility check.
#include "osm_data/matrix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "osm_data/testing/fakeServices.h"
#include "osm_data/testing/testSupport.h"

namespace osm_data {
namespace {

using base::Json;
using ::testing::ElementsAre;
using testing::LogLine;

// The latitude repeats after seven points but the longitude keeps growing, so no two points
// coincide. Point 8, for example, lies at 47.01, 8.104 with the default start.
Json pointsAlong(int n, double lat0 = 47.0, double lon0 = 8.0) {
  Json points = Json::array();
  for (int i = 0; i < n; ++i) points.push_back(Json::array({lat0 + 0.01 * (i % 7), lon0 + 0.013 * i}));
  return points;
}

// Includes from and excludes to: indices(100, 120) gives the 20 numbers 100 to 119.
Json indices(int from, int to) {
  Json out = Json::array();
  for (int i = from; i < to; ++i) out.push_back(i);
  return out;
}

class MatrixTest : public ::testing::Test {
 protected:
  // Builds a new configuration per call, so that no two Matrix objects share one, while all of
  // them write to the same log file.
  std::shared_ptr<Json> orsConf() {
    return std::make_shared<Json>(testing::configurationOf({ors_.matrixEntry()}, {}, {}, logFile()));
  }
  std::shared_ptr<Json> osrmConf() {
    return std::make_shared<Json>(testing::configurationOf({osrm_.matrixEntry()}, {}, {}, logFile()));
  }
  std::string logFile() const { return (folder_ / "carvanta.log").string(); }
  // The ORS answer of a table request, with the given rows.
  void scriptTable(const Json& distances, const Json& durations) {
    // Replaces the roads that the fake service would compute, so that a test can choose the
    // numbers the check works on.
    ors_.script(200, Json{{"distances", distances}, {"durations", durations}});
  }

  // Declared before the servers and therefore destroyed after them, so the folder outlives both.
  testing::TempFolder folder_;
  testing::FakeOrs ors_;
  testing::FakeOsrm osrm_;
};

TEST_F(MatrixTest, LoadsTheTableOfTheRequestedRowsAndColumns) {
  struct Case {
    int points;
    Json sources, destinations;
    std::vector<int> rows, columns;
  };
  // A null list stands for all points. The order and repetitions of a given list are kept, as in
  // 2, 0 and 1, 1, and true is accepted as the index 1.
  const std::vector<Case> cases = {
      {1, nullptr, nullptr, {0}, {0}},
      {3, Json::array({2, 0}), nullptr, {2, 0}, {0, 1, 2}},
      {3, nullptr, Json::array({1}), {0, 1, 2}, {1}},
      {3, Json::array({1, 1}), Json::array({true, 2}), {1, 1}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    const Json points = pointsAlong(c.points);
    Matrix matrix(points, c.sources, c.destinations, orsConf());
    const LoadResult result = matrix.loadMatrix("car");
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.message, "OK");
    // The request shows what was sent: the resolved indices, and the points turned to the order
    // the service expects.
    const Json request = ors_.lastRequest().json();
    EXPECT_EQ(request["sources"], Json(c.rows));
    EXPECT_EQ(request["destinations"], Json(c.columns));
    EXPECT_EQ(request["locations"], transformCoords(points));
    const Json& distances = matrix.distanceMatrix();
    ASSERT_EQ(distances.size(), c.rows.size());
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      ASSERT_EQ(distances[r].size(), c.columns.size());
      for (std::size_t k = 0; k < c.columns.size(); ++k) {
        // The points are turned around here by hand, so that the expected value does not rely on
        // transformCoords.
        const double expected =
            testing::fakeRoadDistance(Json::array({points[c.rows[r]][1], points[c.rows[r]][0]}),
                                      Json::array({points[c.columns[k]][1], points[c.columns[k]][0]}));
        EXPECT_NEAR(distances[r][k].get<double>(), expected, 0.01);
        EXPECT_NEAR(matrix.timeMatrix()[r][k].get<double>(), testing::fakeRoadDuration(expected), 0.01);
      }
    }
    // The computed roads are plausible, so the check fills nothing and the factors stay null.
    EXPECT_EQ(matrix.matrixStatus(), "exact");
    EXPECT_TRUE(matrix.fillFactors().is_null());
  }
}

TEST_F(MatrixTest, SendsRowsInStepsOfAtMostMaxTableSizeCells) {
  // 120 sources x 25 destinations: 100 rows per step.
  const Json points = pointsAlong(120);
  // 2500 cells divided by 25 columns give 100 rows, so the 120 sources need a second step with the
  // remaining 20.
  Matrix matrix(points, indices(0, 120), indices(0, 25), orsConf());
  matrix.loadMatrix("car");
  const auto requests = ors_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].json()["sources"], indices(0, 100));
  EXPECT_EQ(requests[1].json()["sources"], indices(100, 120));
  EXPECT_EQ(requests[1].json()["locations"].size(), 120u);  // every point in every step
  EXPECT_EQ(matrix.distanceMatrix().size(), 120u);
  // Row 119 is row 19 of the second answer, placed behind the 100 rows of the first.
  EXPECT_GT(matrix.distanceMatrix()[119][3].get<double>(), 0.0);
  // The "matrix" line is written during the scheduler's call and therefore stands between the
  // start and done lines of its step.
  EXPECT_THAT(testing::logLines(logFile()), ElementsAre(LogLine{"getMatrix", "request 1 of 2", "start"},
                                                        LogLine{"matrix", ors_.baseUrl() + "/ors/v2/matrix", "ok"},
                                                        LogLine{"getMatrix", "request 1 of 2", "done"},
                                                        LogLine{"getMatrix", "request 2 of 2", "start"},
                                                        LogLine{"matrix", ors_.baseUrl() + "/ors/v2/matrix", "ok"},
                                                        LogLine{"getMatrix", "request 2 of 2", "done"}));

  // 60 destinations: 41 rows per step, 100 sources in 3 steps.
  ors_.clearRequests();
  // 2500 / 60 is 41.67, and a step takes whole rows only.
  Matrix sixty(pointsAlong(100), indices(0, 100), indices(0, 60), orsConf());
  sixty.loadMatrix("car");
  std::vector<std::size_t> rows;
  for (const auto& rq : ors_.requests()) rows.push_back(rq.json()["sources"].size());
  EXPECT_THAT(rows, ElementsAre(41u, 41u, 18u));
}

TEST_F(MatrixTest, TheTableLimitIsTwoThousandFiveHundredColumns) {
  const Json points = pointsAlong(2501);
  // 2500 columns fill the limit exactly and leave room for one row per step.
  Matrix widest(points, Json::array({0, 1}), indices(0, 2500), orsConf());
  widest.loadMatrix("car");
  ASSERT_EQ(ors_.requestCount(), 2u);  // one source per step
  EXPECT_EQ(ors_.lastRequest().json()["sources"], Json::array({1}));
  EXPECT_EQ(widest.distanceMatrix()[1].size(), 2500u);

  // One column more is refused by the constructor, so the test needs no call of loadMatrix.
  const OsmException e = testing::osmFailure([&] { Matrix(points, Json::array({0}), indices(0, 2501), orsConf()); });
  EXPECT_STREQ(e.what(), "Size of request is to big. Max table size is 2500");
  EXPECT_EQ(e.statusCode(), 500);
}

TEST_F(MatrixTest, RefusesWrongArguments) {
  struct Case {
    Json points, sources, destinations;
    std::string message;
    int status;
  };
  const Json three = pointsAlong(3);
  // The status separates an invalid coordinate and an empty list (400) from indices that are out
  // of range or of the wrong type (500). 1.0 is refused although its value is whole, because it is
  // not stored as an integer.
  const std::vector<Case> cases = {
      {Json::array({Json::array({95, 0})}), nullptr, nullptr, "Wrong coordinate: (95;0)", 400},
      {three, Json::array({0, 3}), nullptr, "Wrong source indices - out of range", 500},
      {three, Json::array({-1}), nullptr, "Wrong source indices - out of range", 500},
      {three, nullptr, Json::array({0, 5}), "Wrong destinations indices - out of range", 500},
      {three, Json::array({0, 1.0}), nullptr, "OsmTools error: Wrong vector. Contains more than just integers.", 500},
      {three, Json::array(), nullptr, "Wrong source indices - no index given", 400},
      {three, nullptr, Json::array(), "Wrong destinations indices - no index given", 400},
  };
  for (const Case& c : cases) {
    const OsmException e = testing::osmFailure([&] { Matrix(c.points, c.sources, c.destinations, orsConf()); });
    EXPECT_EQ(e.what(), c.message);
    EXPECT_EQ(e.statusCode(), c.status);
  }
  Matrix matrix(three, nullptr, nullptr, orsConf());
  // Travel modes are compared with their case, so "Car" is not "car".
  OsmException car = testing::osmFailure([&] { matrix.loadMatrix("Car"); });
  EXPECT_STREQ(car.what(), "Wrong travelmode Car -'car', 'bike', 'foot' or 'wheelchair' expected.");
  EXPECT_EQ(car.statusCode(), 400);
  // bike passes the check and is refused by the scheduler, which serves it nowhere.
  OsmException bike = testing::osmFailure([&] { matrix.loadMatrix("bike"); });
  EXPECT_EQ(std::string(bike.what()).rfind("Something went wrong while getting OSM data: OsmException for server", 0),
            0u);
  // None of the refused arguments and modes led to a request.
  EXPECT_EQ(ors_.requestCount(), 0u);
  // The map-data services pass empty lists when there are no points.
  Matrix none(Json::array(), Json::array(), Json::array(), orsConf());
  // The empty lists pass the constructor because there are no points either; it is the load that
  // refuses them.
  EXPECT_STREQ(testing::osmFailure([&] { none.loadMatrix("car"); }).what(),
               "No coordinates available. Cannot generate distance or time matrix ");
}

TEST_F(MatrixTest, FailedAnswersGiveTheServicesErrorAndStatus) {
  const Json three = pointsAlong(3);
  struct Case {
    testing::ScriptedAnswer answer;
    std::string message;
    int status;
  };
  // In order: an empty object, an error with code and message, an error that is a bare text,
  // missing durations, and one row for three sources. Only the second keeps the status of the
  // service. The bare text has no members, so reading its code throws type_error; the last two
  // fail in at, with out_of_range. These three end as 500, and so does the empty object.
  const std::vector<Case> cases = {
      {{404, "{}"}, "Something went wrong while getting OSM distances ", 500},
      {{400, R"({"error": {"code": 6004, "message": "Only a total of 3500 routes are allowed."}})"},
       "Something went wrong while getting OSM distances : (400, 6004, 'Only a total of 3500 routes are allowed.') ",
       400},
      {{403, R"({"error": "Access to this API has been disallowed"})"},
       "Something went wrong while getting OSM data: type_error",
       500},
      {{200, R"({"distances": [[0, 1, 2], [1, 0, 1], [2, 1, 0]]})"},
       "Something went wrong while getting OSM data: out_of_range",
       500},
      {{200, R"({"distances": [[0, 1, 2]], "durations": [[0, 1, 2]]})"},
       "Something went wrong while getting OSM data: out_of_range",
       500},
  };
  for (const Case& c : cases) {
    ors_.script(c.answer);
    Matrix matrix(three, nullptr, nullptr, orsConf());
    const OsmException e = testing::osmFailure([&] { matrix.loadMatrix("car"); });
    EXPECT_EQ(e.what(), c.message) << c.answer.body;
    EXPECT_EQ(e.statusCode(), c.status) << c.answer.body;
  }
  // OSRM's error names its code as a text.
  osrm_.setMaxTableLocations(2);
  // Three points exceed the limit of two just set on the fake. The code and message stand at the
  // top level of OSRM's answer and not under "error", so this takes the other branch of the error
  // handling.
  Matrix matrix(three, nullptr, nullptr, osrmConf());
  const OsmException e = testing::osmFailure([&] { matrix.loadMatrix("car"); });
  EXPECT_STREQ(e.what(),
               "Something went wrong while getting OSM distances : (400, 'TooBig', 'Too many table coordinates') ");
  EXPECT_EQ(e.statusCode(), 400);
}

TEST_F(MatrixTest, OsrmTablesGoInTheUrl) {
  const Json points = pointsAlong(4);
  Matrix matrix(points, Json::array({3, 1}), nullptr, osrmConf());
  matrix.loadMatrix("car");
  const testing::RecordedRequest rq = osrm_.lastRequest();
  EXPECT_EQ(rq.method, "GET");
  // The indices are joined by semicolons in the order given, and the null destinations have become
  // all four points.
  EXPECT_EQ(rq.param("sources"), "3;1");
  EXPECT_EQ(rq.param("destinations"), "0;1;2;3");
  EXPECT_EQ(matrix.distanceMatrix().size(), 2u);
  // Row 1 is the second requested source, point 1, and column 1 is the same point as destination.
  EXPECT_EQ(matrix.distanceMatrix()[1][1], 0.0);
  EXPECT_EQ(matrix.matrixStatus(), "exact");
}

// Points on the equator, one degree of longitude apart; the scripted answers make
// the factors of the check easy to follow.
class PlausibilityTest : public MatrixTest {
 protected:
  const Json points = Json::array({Json::array({0, 0}), Json::array({0, 1}), Json::array({0, 2})});
  // About 111319 metres for one degree and 222639 for two; on the equator the second is twice the
  // first, up to rounding.
  const double g1 = greatCircleDistance(0, 0, 0, 1);
  const double g2 = greatCircleDistance(0, 0, 0, 2);
};

TEST_F(PlausibilityTest, OneDegreeOfLatitudeIsTheEquatorialRadiusTimesPiOver180) {
  // Along a meridian the distance depends on the difference in latitude alone, so the expected
  // value is a plain arc length.
  EXPECT_NEAR(greatCircleDistance(0, 7, 1, 7), 6378137.0 * M_PI / 180.0, 1e-6);
  EXPECT_NEAR(greatCircleDistance(0, 7, 1, 7), 111319.49, 0.01);
}

TEST_F(PlausibilityTest, FillsEmptyAndImplausibleCellsWithLearntFactors) {
  // Points 0 and 2 have no road in either direction. The four cells between neighbours are
  // plausible and supply the factors; the zeros on the diagonal add nothing to the sums.
  scriptTable(
      Json::array(
          {Json::array({0, 150000, nullptr}), Json::array({150000, 0, 140000}), Json::array({nullptr, 140000, 0})}),
      Json::array({Json::array({0, 6000, nullptr}), Json::array({6000, 0, 5000}), Json::array({nullptr, 5000, 0})}));
  Matrix matrix(points, nullptr, nullptr, orsConf());
  matrix.loadMatrix("car");
  // 580000 is twice 150000 plus twice 140000, and 22000 is twice 6000 plus twice 5000, both over
  // four great-circle distances of one degree.
  const double detour = 580000.0 / (4 * g1), time = 22000.0 / (4 * g1);
  EXPECT_EQ(matrix.matrixStatus(), "unexact");
  EXPECT_DOUBLE_EQ(matrix.fillFactors()["detourFactor"].get<double>(), detour);
  EXPECT_DOUBLE_EQ(matrix.fillFactors()["timeFactor"].get<double>(), time);
  EXPECT_EQ(matrix.fillFactors()["nrOfFilledValues"], 2);
  // Two degrees times the detour factor give about 290000 metres, and times the time factor about
  // 11000 seconds.
  EXPECT_DOUBLE_EQ(matrix.distanceMatrix()[0][2].get<double>(), g2 * detour);
  EXPECT_DOUBLE_EQ(matrix.timeMatrix()[2][0].get<double>(), g2 * time);
  EXPECT_EQ(matrix.distanceMatrix()[0][1], 150000);  // the service's values stay
  EXPECT_TRUE(matrix.distanceMatrix()[0][1].is_number_integer());
  EXPECT_EQ(matrix.distanceMatrix()[1][1], 0);  // a point with itself
}

TEST_F(PlausibilityTest, ARoadShorterThanTheBeeLineIsImplausibleWithOnePercentTolerance) {
  // The quotient may be off by a rounding error, so the two loops move it by single representable
  // values, first up and then down, until it is the smallest one that passes.
  double shortest = g1 / 1.01;  // the smallest distance d with d * 1.01 >= g1
  while (shortest * 1.01 < g1) shortest = std::nextafter(shortest, INFINITY);
  while (std::nextafter(shortest, 0.0) * 1.01 >= g1) shortest = std::nextafter(shortest, 0.0);
  // The next smaller representable value has to fail, which pins the limit down exactly.
  const double tooShort = std::nextafter(shortest, 0.0);
  const Json two = Json::array({points[0], points[1]});
  scriptTable(Json::array({Json::array({0, shortest}), Json::array({tooShort, 0})}),
              Json::array({Json::array({0, 7000}), Json::array({5000, 0})}));
  Matrix matrix(two, nullptr, nullptr, orsConf());
  matrix.loadMatrix("car");
  EXPECT_EQ(matrix.distanceMatrix()[0][1], shortest);
  EXPECT_EQ(matrix.fillFactors()["nrOfFilledValues"], 1);
  // The other direction is the only plausible cell, so the detour factor is its distance over g1,
  // and the filled cell gets practically the same distance.
  EXPECT_DOUBLE_EQ(matrix.distanceMatrix()[1][0].get<double>(), g1 * (shortest / g1));
  EXPECT_DOUBLE_EQ(matrix.timeMatrix()[1][0].get<double>(), g1 * (7000 / g1));  // the service's 5000 is replaced
}

TEST_F(PlausibilityTest, WithoutAPlausibleCellTheBeeLineItselfIsUsed) {
  // Skips the middle point, so the two points lie two degrees apart and g2 is their distance.
  const Json two = Json::array({points[0], points[2]});
  scriptTable(Json::array({Json::array({nullptr, nullptr}), Json::array({nullptr, nullptr})}),
              Json::array({Json::array({nullptr, nullptr}), Json::array({nullptr, nullptr})}));
  Matrix matrix(two, nullptr, nullptr, orsConf());
  matrix.loadMatrix("car");
  // The empty cells on the diagonal count as filled too, hence four. With nothing learnt both
  // factors are the integer 1.
  EXPECT_EQ(matrix.fillFactors(), (Json{{"detourFactor", 1}, {"timeFactor", 1}, {"nrOfFilledValues", 4}}));
  EXPECT_TRUE(matrix.fillFactors()["detourFactor"].is_number_integer());
  EXPECT_EQ(matrix.distanceMatrix()[0][1], g2);
  EXPECT_EQ(matrix.timeMatrix()[0][1], g2);  // seconds equal to metres
  // A point's distance to itself was empty and is filled with 0 times 1.
  EXPECT_EQ(matrix.distanceMatrix()[0][0], 0.0);
}

TEST_F(PlausibilityTest, ZeroDurationsBetweenDifferentPointsAreReplacedInAnExactTable) {
  // The zero duration belongs to a plausible distance, so it enters the sums: 4000 seconds over
  // two great-circle distances. The replaced cell therefore gets about 2000 seconds, half of the
  // other direction.
  scriptTable(Json::array({Json::array({0, 120000}), Json::array({130000, 0})}),
              Json::array({Json::array({0, 0}), Json::array({4000, 0})}));
  Matrix matrix(Json::array({points[0], points[1]}), nullptr, nullptr, orsConf());
  matrix.loadMatrix("car");
  // Replaced durations do not make a table unexact; only cells taken by the distance check do.
  EXPECT_EQ(matrix.matrixStatus(), "exact");
  EXPECT_TRUE(matrix.fillFactors().is_null());
  EXPECT_DOUBLE_EQ(matrix.timeMatrix()[0][1].get<double>(), g1 * (4000.0 / (2 * g1)));
  // Source and destination are the same index here, so the zero stays.
  EXPECT_EQ(matrix.timeMatrix()[1][1], 0);
}

TEST_F(PlausibilityTest, DifferentPointsAtOnePlaceKeepTheirZeroDistance) {
  // The points 0 and 2 have different indices but the same coordinates. The distance check goes by
  // the coordinates and the duration check by the indices, and this test needs both.
  const Json same = Json::array({points[0], points[1], Json::array({0.0, 0.0})});
  scriptTable(Json::array({Json::array({0, 150000, 0}), Json::array({150000, 0, 150000}), Json::array({0, 150000, 0})}),
              Json::array({Json::array({0, 6000, nullptr}), Json::array({6000, 0, 6000}), Json::array({0, 6000, 0})}));
  Matrix matrix(same, nullptr, nullptr, orsConf());
  matrix.loadMatrix("car");
  EXPECT_EQ(matrix.matrixStatus(), "exact");
  EXPECT_EQ(matrix.distanceMatrix()[0][2], 0);
  EXPECT_TRUE(matrix.timeMatrix()[0][2].is_null());  // an empty duration beside a zero distance stays
  EXPECT_EQ(matrix.timeMatrix()[2][0], 0.0);
  EXPECT_TRUE(matrix.timeMatrix()[2][0].is_number_float());  // 0 x timeFactor
}

TEST_F(PlausibilityTest, APlausibleDistanceWithoutDurationFailsTheLoad) {
  // The first road is plausible, so its duration is needed for the time factor. The empty value
  // cannot be read as a number, and the whole load fails instead of the cell being filled.
  scriptTable(Json::array({Json::array({0, 150000}), Json::array({150000, 0})}),
              Json::array({Json::array({0, nullptr}), Json::array({6000, 0})}));
  Matrix matrix(Json::array({points[0], points[1]}), nullptr, nullptr, orsConf());
  const OsmException e = testing::osmFailure([&] { matrix.loadMatrix("car"); });
  EXPECT_STREQ(e.what(), "Something went wrong while getting OSM data: invalid_argument");
}

TEST_F(MatrixTest, LoadersOnSeveralThreadsShareTheRequestLog) {
  std::vector<std::thread> threads;
  // Atomic because the four threads count in it at the same time.
  std::atomic<int> loaded{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        // The threads share the fake service and the log file, but no Matrix object.
        Matrix matrix(pointsAlong(3), nullptr, nullptr, orsConf());  // a configuration of its own
        if (matrix.loadMatrix("car").status == 200) ++loaded;
      }
    });
  }
  // The threads have to end before the log is read, or lines could still be missing from the
  // counts.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(loaded, 20);
  const auto lines = testing::logLines(logFile());  // every line whole: five fields
  // Each load fits into one step and writes three lines: start, the scheduler's own line, and
  // done.
  EXPECT_EQ(lines.size(), 20u * 3);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), LogLine{"getMatrix", "request 1 of 1", "done"}), 20);
}

TEST_F(MatrixTest, WithoutAConfigurationTheDumpIsRead) {
  // Writes the dump that a Matrix without a configuration reads, so the load below still reaches
  // the fake service.
  dumpConf(*orsConf());
  Matrix matrix(pointsAlong(2));
  EXPECT_EQ(matrix.loadMatrix("foot").status, 200);
  // The path proves that the dumped configuration was used and shows the service's own name for
  // the mode "foot".
  EXPECT_EQ(ors_.lastRequest().path, "/ors/v2/matrix/foot-walking");
  // Without the dump the constructor itself fails. Removing it also keeps this configuration away
  // from whatever runs later.
  std::filesystem::remove(dumpFile());
  // Only the start of the message is compared, since its end depends on the cause of the read
  // failure.
  EXPECT_THAT(testing::osmFailure([] { Matrix(pointsAlong(2)); }).what(),
              ::testing::StartsWith("Something went wrong while reading configuration to dump file: "));
}

}  // namespace
}  // namespace osm_data
