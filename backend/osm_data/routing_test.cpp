// Routes from the fake services: steps that share a point, the services'
// waypoint limit, thinning, failures and the shifting of unroutable points.
#include "osm_data/routing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "osm_data/testing/fakeServices.h"
#include "osm_data/testing/testSupport.h"

namespace osm_data {
namespace {

using base::Json;
using ::testing::ElementsAre;
using testing::LogLine;

// Latitude grows by 0.001 per point, so no two points coincide, while longitude cycles through
// five values and makes the line a zigzag. Point 3 is (47.003, 8.0045) and point 5 is back at
// longitude 8.0.
Json pointsAlong(int n) {
  Json points = Json::array();
  for (int i = 0; i < n; ++i) points.push_back(Json::array({47.0 + 0.001 * i, 8.0 + 0.0015 * (i % 5)}));
  return points;
}

// Gives a test its own folder for the log and one fake of each service. GoogleTest builds a new
// fixture for each test, so recorded requests and scripted answers do not carry over; within one
// test they add up unless cleared.
class RoutingTest : public ::testing::Test {
 protected:
  // The configuration names a single server, so the entry passed in decides which service's format
  // the test exercises.
  std::shared_ptr<Json> conf(const Json& server) {
    return std::make_shared<Json>(testing::configurationOf({}, {server}, {}, logFile()));
  }
  std::string logFile() const { return (folder_ / "carvanta.log").string(); }
  // Number of points in each recorded request, in the order of arrival. For openrouteservice they
  // are counted in the JSON body; for OSRM they stand in the path separated by semicolons, so 49
  // semicolons mean 50 points.
  std::vector<std::size_t> requestSizes(const testing::FakeServer& fake, bool ors) const {
    std::vector<std::size_t> sizes;
    for (const auto& rq : fake.requests()) {
      if (ors)
        sizes.push_back(rq.json()["coordinates"].size());
      else
        sizes.push_back(std::count(rq.path.begin(), rq.path.end(), ';') + 1);
    }
    return sizes;
  }

  testing::TempFolder folder_;
  testing::FakeOrs ors_;
  testing::FakeOsrm osrm_;
};

TEST_F(RoutingTest, LoadsLongRoutesInStepsThatShareOnePoint) {
  struct Case {
    int points;
    std::vector<std::size_t> sizes;
  };
  // The sizes follow from a limit of 50 points. 50 points just fit; with 51 the second step starts
  // at point 49 and holds only points 49 and 50; 120 points need starts at 0, 49 and 98.
  for (const Case& c : std::vector<Case>{{50, {50}}, {51, {50, 2}}, {120, {50, 50, 22}}}) {
    SCOPED_TRACE(c.points);
    // The fake outlives the single case, so requests of the case before would otherwise be counted
    // again.
    osrm_.clearRequests();
    const Json points = pointsAlong(c.points);
    Routing routing(points, conf(osrm_.routingEntry()));
    EXPECT_EQ(routing.loadRoute("car", "simplified").message, "OK");
    EXPECT_EQ(requestSizes(osrm_, false), c.sizes);
    // OSRM's simplified geometry is the waypoints: the shared points stand twice.
    Json expected = Json::array();
    std::size_t first = 0;
    for (std::size_t size : c.sizes) {
      for (std::size_t i = first; i < first + size; ++i) expected.push_back(points[i]);
      // The next step begins on the last point of this one, hence size - 1. For 120 points the
      // expected list has 50 + 50 + 22 = 122 entries, two of them repeats.
      first += size - 1;
    }
    EXPECT_EQ(routing.route(), expected);
    EXPECT_EQ(routing.shifted(), Json::array());
  }
}

TEST_F(RoutingTest, StepsNeverExceedTheServicesWaypointLimit) {
  ors_.setMaxWaypoints(50);  // openrouteservice's public limit
  Routing routing(pointsAlong(120), conf(ors_.routingEntry()));
  EXPECT_EQ(routing.loadRoute("foot").status, 200);
  // A fourth entry would mean that a step was refused and sent again, or that the route was cut
  // differently.
  EXPECT_THAT(requestSizes(ors_, true), ElementsAre(50u, 50u, 22u));
  const Json body = ors_.lastRequest().json();
  // The last step starts at 2 * 49 = 98. The comparison goes through transformCoords because the
  // request carries [lon, lat].
  EXPECT_EQ(body["coordinates"][std::size_t{0}], transformCoords(pointsAlong(120))[98]);
  // payload_ sets the travel mode for the scheduler, but it must not appear in the body that
  // reaches openrouteservice.
  EXPECT_FALSE(body.contains("travelmode"));
}

TEST_F(RoutingTest, ThinsOpenrouteserviceRoutesExceptOnFootAndInWheelchairs) {
  const Json line = Json::array({Json::array({47.0, 8.0}), Json::array({47.1, 8.0})});
  // Puts 40 points between the two ends without any sideways offset, so a route has 42 points and
  // all the inner ones are superfluous to thinning.
  ors_.setPointsPerLeg(40, 0.0);
  Routing car(line, conf(ors_.routingEntry()));
  car.loadRoute("car", "full");
  // Asking for the full geometry only changes what the service is told. The thinning in getRoute
  // depends on service and travel mode, so the car route still shrinks to two points.
  EXPECT_EQ(ors_.lastRequest().json()["geometry_simplify"], "false");
  EXPECT_EQ(car.route(), line);  // a straight line keeps its two ends
  for (const char* mode : {"foot", "wheelchair"}) {
    Routing walk(line, conf(ors_.routingEntry()));
    walk.loadRoute(mode);
    // All 42 points remain although they lie on a straight line, which shows that thinning was
    // skipped and not merely without effect.
    EXPECT_EQ(walk.route().size(), 42u) << mode;
  }
  Routing osrm(line, conf(osrm_.routingEntry()));
  osrm.loadRoute("car", "full");
  EXPECT_EQ(osrm_.lastRequest().param("overview"), "full");
  EXPECT_EQ(osrm.route().size(), 5u);  // OSRM geometries stay as they come
}

TEST_F(RoutingTest, LongRoutesAreThinnedMore) {
  // A zigzag 0.0003 degrees off the line: kept below 1000 points, dropped from 1000 on.
  const Json line = Json::array({Json::array({47.0, 8.0}), Json::array({47.5, 8.0})});
  // 997 points between two ends make 999, just below the change of tolerance. The offset of 0.0003
  // exceeds 0.0001, so the zigzag survives.
  ors_.setPointsPerLeg(997, 0.0003);
  Routing shorter(line, conf(ors_.routingEntry()));
  shorter.loadRoute("car");
  // A loose bound: the test is about the zigzag being kept, not about exactly which of its points
  // are.
  EXPECT_GT(shorter.route().size(), 500u);
  // One point more makes 1000, and the tolerance becomes 0.0006. That is above the offset of
  // 0.0003, so only the two ends are left.
  ors_.setPointsPerLeg(998, 0.0003);
  Routing longer(line, conf(ors_.routingEntry()));
  longer.loadRoute("car");
  EXPECT_EQ(longer.route().size(), 2u);
}

TEST(Simplify, KeepsThePointsFartherThanTheToleranceFromTheirChord) {
  // The last point is doubled on purpose: its first copy is an inner point at distance 0 from the
  // end and has to go, while the end itself stays.
  const Json points = Json::array({Json::array({0, 0}), Json::array({0.5, 0.00005}), Json::array({1, 0}),
                                   Json::array({1.5, 0.001}), Json::array({2, 0}), Json::array({2, 0})});
  // The point at 1.5 is 0.001 off the first chord and splits it. On the left, the point at 1 is
  // about 0.00067 from the new chord and is kept; the one at 0.5 is then only 0.00005 off and is
  // dropped.
  EXPECT_EQ(detail::simplify(points, 0.0001),
            (Json::array({Json::array({0, 0}), Json::array({1, 0}), Json::array({1.5, 0.001}), Json::array({2, 0})})));
  // Nothing is farther than 0.01 from the first chord, so there is no split and just the ends
  // remain.
  EXPECT_EQ(detail::simplify(points, 0.01), (Json::array({Json::array({0, 0}), Json::array({2, 0})})));
  // A route that turns back is measured to the segment, so the turn stays.
  const Json back = Json::array({Json::array({0, 0}), Json::array({1, 0}), Json::array({0.5, 0})});
  EXPECT_EQ(detail::simplify(back, 0.0001), back);
  // Below three points there is nothing to drop, and the input comes back as it is.
  EXPECT_EQ(detail::simplify(Json::array({Json::array({1, 2})}), 1.0).size(), 1u);
}

TEST_F(RoutingTest, RefusesWrongModesAndReportsTheServicesErrors) {
  Routing truck(pointsAlong(3), conf(ors_.routingEntry()));
  // The mode is checked before the first step, so the status is 400 and no request is made.
  OsmException e = testing::osmFailure([&] { truck.loadRoute("truck"); });
  EXPECT_STREQ(e.what(), "Wrong travelmode truck - 'car', 'bike', 'foot' or 'wheelchair' expected.");
  EXPECT_EQ(e.statusCode(), 400);
  // nullptr arrives as JSON null, which the message shows as None.
  e = testing::osmFailure([&] { truck.loadRoute(nullptr); });
  EXPECT_STREQ(e.what(), "Wrong travelmode None - 'car', 'bike', 'foot' or 'wheelchair' expected.");
  // The mode passes the check in loadRoute this time, and the failure comes from the scheduler.
  // Its OsmException must reach the caller with its own text.
  EXPECT_THAT(testing::osmFailure([&] { truck.loadRoute("bike"); }).what(),
              ::testing::StartsWith("Something went wrong while getting OSM data: OsmException for server "));
  // Covers the three calls above together: none of them got as far as the service.
  EXPECT_EQ(ors_.requestCount(), 0u);
  EXPECT_STREQ(testing::osmFailure([&] { Routing(Json::array(), conf(ors_.routingEntry())).loadRoute(); }).what(),
               "No coordinates available. Cannot generate distance or time matrix ");
  // Longitude 181 is refused by the constructor; loadRoute is not even called.
  EXPECT_EQ(testing::osmFailure([&] {
              Routing(Json::array({Json::array({0, 181})}), conf(ors_.routingEntry()));
            }).statusCode(),
            400);

  // Status 200 with an empty object is still a failure, because the answer is tested for emptiness
  // before the status. No status is passed to that exception, and 500 is what it then reports.
  ors_.script(200, Json::object());
  e = testing::osmFailure([&] { Routing(pointsAlong(3), conf(ors_.routingEntry())).loadRoute(); });
  EXPECT_STREQ(e.what(), "Something went wrong while getting OSM routes ");
  EXPECT_EQ(e.statusCode(), 500);

  ors_.clearRequests();
  // The fake accepts fewer points than the configuration allows, so the four points go out as one
  // step and are refused with code 2004.
  ors_.setMaxWaypoints(3);
  Routing refused(pointsAlong(4), conf(ors_.routingEntry()));
  e = testing::osmFailure([&] { refused.loadRoute(); });
  EXPECT_STREQ(e.what(),
               "Something went wrong while getting OSM routes : (2004, 'Request parameters exceed the server "
               "configuration limits. The specified number of waypoints must not be greater than 3.') ");
  EXPECT_EQ(e.statusCode(), 400);
  EXPECT_EQ(ors_.requestCount(), 1u);  // no shifting for other errors

  // OSRM's code is a word and appears in quotes in the message, unlike the bare number above.
  // unroutablePair reads only openrouteservice errors, so this one is final.
  osrm_.script(400, Json{{"code", "NoRoute"}, {"message", "Impossible route between points"}});
  e = testing::osmFailure([&] { Routing(pointsAlong(3), conf(osrm_.routingEntry())).loadRoute(); });
  EXPECT_STREQ(e.what(),
               "Something went wrong while getting OSM routes : ('NoRoute', 'Impossible route between points') ");
  EXPECT_EQ(e.statusCode(), 400);

  // A success without routes: at(0) on the empty list throws, and the caller sees only the kind of
  // exception.
  osrm_.script(200, Json{{"code", "Ok"}, {"routes", Json::array()}});
  e = testing::osmFailure([&] { Routing(pointsAlong(3), conf(osrm_.routingEntry())).loadRoute(); });
  EXPECT_STREQ(e.what(), "Something went wrong while getting OSM routes: out_of_range");
}

TEST_F(RoutingTest, AGeometryThatIsNoListOfPointsFailsTheLoad) {
  // Such a route was once reported as loaded, and its points failed whoever read them.
  struct Case {
    bool ors;
    const char* travelmode;
    std::string geometry;
  };
  // One defect per case: coordinates as text, a point with a single number, NaN, a point with
  // three numbers, and an object in place of the list. The foot case matters because such a route
  // is not thinned, so simplify would not come across the bad point either.
  for (const Case& c : std::vector<Case>{{true, "car", R"([[8.0, 47.0], ["8.1", "47.1"], [8.2, 47.2]])"},
                                         {true, "foot", R"([[8.0, 47.0], [8.1], [8.2, 47.2]])"},
                                         {false, "car", R"([[8.0, 47.0], [NaN, 47.1]])"},
                                         {false, "car", R"([[8.0, 47.0], [8.1, 47.1, 3]])"},
                                         {false, "car", R"({"a": 1})"}}) {
    SCOPED_TRACE(c.geometry);
    // The body is put together as text because NaN cannot be written in standard JSON. The
    // geometry is set into the place where loadRoute looks for it in the answer of the service
    // concerned.
    const std::string body = c.ors ? R"({"features": [{"geometry": {"coordinates": )" + c.geometry + "}}]}"
                                   : R"({"code": "Ok", "routes": [{"geometry": {"coordinates": )" + c.geometry + "}}]}";
    // The cast gives both branches the common base type, without which the conditional expression
    // would not compile.
    testing::FakeServer& fake = c.ors ? static_cast<testing::FakeServer&>(ors_) : osrm_;
    fake.script(testing::ScriptedAnswer{200, body});
    Routing routing(pointsAlong(2), conf(c.ors ? ors_.routingEntry() : osrm_.routingEntry()));
    const OsmException e = testing::osmFailure([&] { routing.loadRoute(c.travelmode); });
    // All five defects must end in the checks of loadRoute. Another kind, such as out_of_range,
    // would mean that the geometry was not found at all.
    EXPECT_STREQ(e.what(), "Something went wrong while getting OSM routes: invalid_argument");
    EXPECT_EQ(e.statusCode(), 500);
  }
}

TEST_F(RoutingTest, MovesAnUnreachablePointToTheNearestReachablePlace) {
  const Json points = pointsAlong(5);
  const double lat3 = points[3][0], lon3 = points[3][1];
  // Blocks only the exact position of point 3, so a place ten metres away can already be reached.
  ors_.block(lat3, lon3);
  Routing routing(points, conf(ors_.routingEntry()));
  const LoadResult result = routing.loadRoute("wheelchair");
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.message, "OK - unreachable points shifted");

  // Point 3 moves first (the second point the error names), towards point 2.
  const LatLon to = *shiftCandidates(lat3, lon3, points[2][0], points[2][1]).next();
  const Json shifted = routing.shifted();
  ASSERT_EQ(shifted.size(), 1u);
  // Index 3 counts from 0 in the caller's list, and both positions are [lat, lon], unlike in the
  // requests checked below.
  EXPECT_EQ(shifted[0], (Json{{"index", 3}, {"coordinates", points[3]}, {"shiftedTo", Json::array({to.lat, to.lon})}}));

  const auto requests = ors_.requests();
  ASSERT_EQ(requests.size(), 3u);  // the step, one reachability test, the step again
  // The test request holds only the pair, with point 2 in front because it comes first on the
  // route.
  EXPECT_EQ(requests[1].json()["coordinates"],
            (Json::array({transformCoords(points)[2], Json::array({to.lon, to.lat})})));
  EXPECT_EQ(requests[2].json()["coordinates"][3], Json::array({to.lon, to.lat}));

  char shiftedTo[64];
  std::snprintf(shiftedTo, sizeof shiftedTo, "shifted to (%.6f;%.6f)", to.lat, to.lon);
  const std::string url = ors_.baseUrl() + "/ors/v2/directions";
  // The "routing" lines stand for the three requests: the refused step, the test of the new place
  // and the repeated step. The note about the shift is written between the last two, once the
  // place has proved reachable.
  EXPECT_THAT(
      testing::logLines(logFile()),
      ElementsAre(LogLine{"getRoute", "request 1 of 1", "start"}, LogLine{"routing", url, "failed"},
                  LogLine{"routing", url, "ok"},
                  LogLine{"getRoute",
                          "point 3 (" + base::textOf(points[3][0]) + ";" + base::textOf(points[3][1]) + ") unreachable",
                          shiftedTo},
                  LogLine{"routing", url, "ok"}, LogLine{"getRoute", "request 1 of 1", "done"}));
}

// An error body in openrouteservice's form, with code and message nested under "error", where
// unroutablePair looks for them.
Json notFound(const std::string& message) {
  return Json{{"error", {{"code", ORS_ROUTE_NOT_FOUND}, {"message", message}}}};
}

TEST_F(RoutingTest, GivesUpAfterAsManyShiftsAsTheStepHasPoints) {
  // The geometry is empty, yet this counts as reachable: routable_ looks at the status and at
  // whether the answer as a whole is empty, not at the points.
  const Json ok = Json{{"features", Json::array({{{"geometry", {{"coordinates", Json::array()}}}}})}};
  // The message names no points, so the pair is (0, 1) in both rounds. The first round moves point
  // 1; in the second it is already in shifted_, and point 0 is moved.
  for (int i = 0; i < 2; ++i) {
    ors_.script(404, notFound("Route could not be found"));
    ors_.script(200, ok);
  }
  // The different text shows that the error thrown comes from the last refusal and not from the
  // first.
  ors_.script(404, notFound("Route could not be found - last"));
  Routing routing(pointsAlong(2), conf(ors_.routingEntry()));
  const OsmException e = testing::osmFailure([&] { routing.loadRoute(); });
  EXPECT_STREQ(e.what(), "Something went wrong while getting OSM routes : (2009, 'Route could not be found - last') ");
  EXPECT_EQ(e.statusCode(), 404);
  // Three attempts at the step and two reachability tests.
  EXPECT_EQ(ors_.requestCount(), 5u);
}

TEST_F(RoutingTest, FailsWhenNoPlaceNearbyIsReachable) {
  // With 0 as the last argument the one scripted answer serves all 65 requests of this test.
  ors_.script(404, notFound("Route could not be found"), 0);
  Routing routing(pointsAlong(2), conf(ors_.routingEntry()));
  const OsmException e = testing::osmFailure([&] { routing.loadRoute(); });
  EXPECT_EQ(e.statusCode(), 404);
  // 4 radii times 8 directions are 32 places for each point, after the one request for the step
  // itself.
  EXPECT_EQ(ors_.requestCount(), 1u + 2 * 32);  // every candidate of both points
  // A candidate is entered in shifted_ only after it has proved reachable, so the failed search
  // leaves no trace.
  EXPECT_EQ(routing.shifted(), Json::array());
}

TEST(UnroutablePair, ReadsThePositionsOfTheErrorMessage) {
  struct Case {
    std::string type;
    Json data;
    std::int64_t points;
    std::optional<std::pair<std::int64_t, std::int64_t>> pair;
  };
  const std::string forward =
      "Route could not be found - Unable to find a route between points 3 (8.6 49.4) and 4 (8.7 49.4).";
  // The same two points in reverse. The result must be reversed as well, because shiftPoint_ tries
  // to move the second one first.
  const std::string backward = "Unable to find a route between points 4 (8.7 49.4) and 3 (8.6 49.4).";
  // Read as counting from 1, position 0 becomes -1 and is out of range. Only a request of two
  // points still gets a pair, through the fallback.
  const std::string zero = "Unable to find a route between points 0 (8.7 49.4) and 1 (8.6 49.4).";
  using P = std::pair<std::int64_t, std::int64_t>;
  // The number of points decides what a name is worth: "3 and 4" gives (2, 3) among 5 points,
  // nothing among 3 because index 3 is out of range, and (0, 1) among 2. The number of twenty
  // nines gives nothing even for two points, as unreadable numbers end the reading before the
  // fallback.
  const std::vector<Case> cases = {
      {"ors", notFound(forward), 5, P{2, 3}},
      {"ors", notFound(backward), 5, P{3, 2}},
      {"ors", notFound(forward), 3, std::nullopt},
      {"ors", notFound(forward), 2, P{0, 1}},
      {"ors", notFound(zero), 2, P{0, 1}},
      {"ors", notFound(zero), 4, std::nullopt},
      {"ors", notFound("no positions"), 2, P{0, 1}},
      {"ors", notFound("between points 3 (a) and 3 (b)"), 5, std::nullopt},
      {"ors", notFound("between points 99999999999999999999 (a) and 1 (b)"), 2, std::nullopt},
      // The pattern's reading: digits and a blank, then the first " and " and digits on the same line.
      {"ors", notFound("between points 3 and 4 (b)"), 5, std::nullopt},
      {"ors", notFound("between points 3x (a) and 4 (b); between points 1 (a) and 2 (b)"), 5, P{0, 1}},
      {"ors", notFound("between points 3 (a) and x, and 4 (b)"), 5, P{2, 3}},
      {"ors", notFound("between points 3 (a)\nand 4 (b)"), 5, std::nullopt},
      {"ors", notFound("between points 3 (a) and 4 (b)\n"), 5, P{2, 3}},
      // A message of a million characters is read without recursion per character.
      {"ors", notFound("between points 3 " + std::string(1000000, 'x') + " and 4 (b)"), 5, P{2, 3}},
      {"ors", notFound("between points 3 " + std::string(1000000, ' ') + "(b)"), 5, std::nullopt},
      {"ors", Json{{"error", {{"code", 2010}, {"message", forward}}}}, 5, std::nullopt},
      {"ors", Json{{"error", {{"code", 2009.0}, {"message", forward}}}}, 5, P{2, 3}},
      {"osrm", notFound(forward), 5, std::nullopt},
      {"ors", Json{{"error", "Access to this API has been disallowed"}}, 2, std::nullopt},
      {"ors", Json{{"error", {{"code", 2009}}}}, 2, std::nullopt},
      {"ors", Json::array(), 2, std::nullopt},
  };
  // The body is printed with a failure, since the cases carry no names.
  for (const Case& c : cases) EXPECT_EQ(detail::unroutablePair(c.type, c.data, c.points), c.pair) << c.data;
}

TEST(ShiftCandidates, CircleThePointStartingTowardsItsPartner) {
  // The partner lies due east on the equator, so the starting angle is 0 and degrees of latitude
  // and longitude have the same length.
  ShiftCandidates east = shiftCandidates(0.0, 0.0, 0.0, 1.0);
  EXPECT_EQ(east.size(), 32u);
  // 10 m / 111320 is 0.0000898311 degrees, and the diagonals have 0.7071 of that on both axes. The
  // order is east, north-east, south-east, north, south, north-west, south-west, west; the ninth
  // entry opens the 20 m circle.
  const std::vector<std::pair<double, double>> first = {
      {0.0, 0.0000898311},  {0.0000635202, 0.0000635202},  {-0.0000635202, 0.0000635202},  {0.0000898311, 0.0},
      {-0.0000898311, 0.0}, {0.0000635202, -0.0000635202}, {-0.0000635202, -0.0000635202}, {0.0, -0.0000898311},
      {0.0, 0.0001796622}};
  std::vector<LatLon> all;
  while (auto c = east.next()) all.push_back(*c);
  ASSERT_EQ(all.size(), 32u);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_NEAR(all[i].lat, first[i].first, 1e-10) << i;
    EXPECT_NEAR(all[i].lon, first[i].second, 1e-10) << i;
  }
  // Entries 16 and 24 open the third and fourth circles: 35 / 111320 and 50 / 111320 degrees to
  // the east.
  EXPECT_NEAR(all[16].lon, 0.0003144089, 1e-10);
  EXPECT_NEAR(all[24].lon, 0.0004491556, 1e-10);
  // The loop above has already received one nullopt; asking again must not start over.
  EXPECT_FALSE(east.next());

  const LatLon same = *shiftCandidates(10.0, 20.0, 10.0, 20.0).next();  // no bearing: due east
  EXPECT_DOUBLE_EQ(same.lat, 10.0);
  EXPECT_GT(same.lon, 20.0);
  // With one direction the loop in the constructor does not run, and each of the two radii gives
  // only the place towards the partner.
  ShiftCandidates one = shiftCandidates(0, 0, 1, 0, {10, 20}, 1);
  EXPECT_EQ(one.size(), 2u);
  EXPECT_GT(one.next()->lat, 0.0);  // towards the partner, due north
  // Half a turn to the left and to the right is the same direction, so it is produced once.
  ShiftCandidates two = shiftCandidates(0, 0, 1, 0, {10}, 2);
  EXPECT_GT(two.next()->lat, 0.0);
  EXPECT_LT(two.next()->lat, 0.0);  // and away from it
  // An odd number has no opposite direction to leave out: 0, 1, -1, 2, -2 make five.
  ShiftCandidates five = shiftCandidates(0, 0, 1, 0, {10}, 5);
  EXPECT_EQ(five.size(), 5u);
}

TEST_F(RoutingTest, TheRequestLogFramesEveryStep) {
  Routing routing(pointsAlong(120), conf(osrm_.routingEntry()));
  routing.loadRoute();
  const std::string url = osrm_.baseUrl() + "/osrm/route/v1";
  std::vector<LogLine> expected;
  // A step without shifts makes one request, so its "routing" line stands directly between start
  // and done. Numbering in the log starts at 1, and the total is known from the first line on.
  for (int k = 1; k <= 3; ++k) {
    const std::string request = "request " + std::to_string(k) + " of 3";
    expected.push_back({"getRoute", request, "start"});
    expected.push_back({"routing", url, "ok"});
    expected.push_back({"getRoute", request, "done"});
  }
  EXPECT_EQ(testing::logLines(logFile()), expected);
}

}  // namespace
}  // namespace osm_data
