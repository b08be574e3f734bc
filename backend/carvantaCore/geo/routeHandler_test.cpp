/*
 * Runs RouteHandler against a fake client whose onRoute records its arguments and answers from the
 * fixture's fields. A test must set these fields, or replace onRoute, before it builds a handler,
 * because the constructor already makes the call. Results are then read from the accessors, the
 * recorded calls and the log.
 */
#include "carvantaCore/geo/routeHandler.h"

#include <gtest/gtest.h>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/geo/geoTestFakes.h"

namespace carvantaCore {
namespace {

using testing::FakeOsmClient;
using testing::LogLine;
using testing::RecordingLogger;

const base::Json kItem = base::parseJson(
    "{\"coordinates\": [[52.5, 13.4], [52.6, 13.5]], \"travelmode\": \"car\", \"details\": \"simplified\"}");

class RouteHandlerTest : public ::testing::Test {
 protected:
  RouteHandlerTest() {
    // Captures this and reads answer and shifted at the time of the call, so values set later in a
    // test body still take effect.
    client.onRoute = [this](const base::Json& c, const base::Json& t, const base::Json& d) {
      calls.push_back({c, t, d});
      RouteResult r;
      r.load = answer;
      r.route = base::parseJson("[[52.5, 13.4], [52.55, 13.45], [52.6, 13.5]]");
      r.shifted = shifted;
      return r;
    };
  }
  FakeOsmClient client;
  RecordingLogger log;
  LoadStatus answer{200, "OK"};
  base::Json shifted = base::Json::array();
  std::vector<std::tuple<base::Json, base::Json, base::Json>> calls;
};

TEST_F(RouteHandlerTest, GivesTheRouteOfTheLoader) {
  RouteHandler h(kItem, log, client);
  EXPECT_EQ(h.status(), "ok");
  EXPECT_EQ(h.httpStatus(), 200);
  EXPECT_EQ(h.message(), "route received");
  EXPECT_EQ(h.route().size(), 3u);
  EXPECT_TRUE(h.shifted().empty());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::get<1>(calls[0]), "car");
  EXPECT_EQ(std::get<2>(calls[0]), "simplified");
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{"debug", "route", "init"}, {"debug", "route", "done"}}));
}

TEST_F(RouteHandlerTest, PassesMovedPointsAndKeepsItsOwnMessage) {
  answer = {200, "OK - unreachable points shifted"};
  shifted = base::parseJson("[{\"index\": 1, \"coordinates\": [52.6, 13.5], \"shiftedTo\": [52.61, 13.5]}]");
  // kItem is const and shared by the tests, so a changed item starts from a copy.
  base::Json item = kItem;
  item["details"] = nullptr;  // passed on; the loader asks for the full geometry then
  item["travelmode"] = "foot";
  RouteHandler h(item, log, client);
  // On status 200 the handler puts its own message in place of the loader's longer one.
  EXPECT_EQ(h.message(), "route received");
  EXPECT_EQ(h.shifted(), shifted);
  EXPECT_EQ(std::get<1>(calls[0]), "foot");
  EXPECT_TRUE(std::get<2>(calls[0]).is_null());
}

TEST_F(RouteHandlerTest, FailuresOfTheLoaderBecomeTheStatus) {
  // Replaces the fixture's answer; the handler must take over the text and code of the exception
  // unchanged.
  client.onRoute = [](const base::Json&, const base::Json&, const base::Json&) -> RouteResult {
    throw OsmClientError("Wrong coordinate: (95;13.4)", 400);
  };
  RouteHandler h(kItem, log, client);
  EXPECT_EQ(h.status(), "error");
  EXPECT_EQ(h.httpStatus(), 400);
  EXPECT_EQ(h.message(), "Wrong coordinate: (95;13.4)");
  EXPECT_TRUE(h.route().is_null());
  EXPECT_EQ(log.messages("error"), (std::vector<std::string>{"route: Wrong coordinate: (95;13.4)"}));

  // The returned pointer lives until the end of this declaration, which is enough: the handler
  // uses the client only during construction.
  RouteHandler unavailable(kItem, log, *unavailableOsmClient());
  EXPECT_EQ(unavailable.httpStatus(), 503);
  EXPECT_EQ(unavailable.message(), "web services are not available");
}

TEST_F(RouteHandlerTest, AnEmptyPointListIsRefusedAfterBothLines) {
  base::Json item = kItem;
  item["coordinates"] = base::Json::array();
  // The constructor logs first and checks the points before it calls the client, hence two log
  // lines but no recorded call.
  EXPECT_THROW(RouteHandler(item, log, client), CarvCoreException);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{"debug", "route", "init"}, {"debug", "route", "done"}}));
}

}  // namespace
}  // namespace carvantaCore
