/*
 * Runs the handler against a real MatrixService whose web-service client is a fake, so both the
 * answer and the number of downloads can be checked. Each test changes a few fields of a default
 * matrix item, builds a handler from it and reads the outcome. The tests cover modes, rounding,
 * point selection and the ways a request can fail.
 */
#include "carvantaCore/geo/matrixHandler.h"

#include <gtest/gtest.h>

#include "carvantaCore/common/exception.h"
#include "carvantaCore/geo/geoTestFakes.h"

namespace carvantaCore {
namespace {

using base::keysOf;
using testing::FakeOsmClient;
using testing::LogLine;
using testing::RecordingLogger;

// The dump of a matrix item with its defaults, changed by `fields`.
base::Json item(const base::Json& fields) {
  base::Json dump = base::parseJson(
      "{\"costPerKm\": null, \"costPerHour\": null, \"travelmode\": \"car\", \"matrixSource\": \"osm\","
      " \"detourFactor\": 1.0, \"averageSpeed\": null, \"timeFactor\": 1.0, \"noCache\": false,"
      " \"coordinates\": [[0, 0], [1, 0], [2, 0]], \"matrixMode\": \"distances\", \"sources\": null,"
      " \"destinations\": null, \"rounded\": false}");
  // Given fields replace the defaults; item({}) leaves them as they are.
  for (auto& [k, v] : fields.items()) dump[k] = v;
  return dump;
}

// GoogleTest builds a new fixture for each test, so the call count and the recent list do not
// carry over. The service is never configured here and therefore works without a cache file.
class MatrixHandlerTest : public ::testing::Test {
 protected:
  // Declared before the service, because members are initialised in this order and the service
  // takes the client.
  std::shared_ptr<FakeOsmClient> client = std::make_shared<FakeOsmClient>();
  MatrixService service{MatrixService::Options{client, {}, {}}};
  RecordingLogger log;
};

TEST_F(MatrixHandlerTest, EachModeMakesItsMatricesUnderItsKeys) {
  struct Case {
    base::Json mode;
    std::vector<std::string> keys;
    base::Json kinds;
    std::string message;
  };
  const Case cases[] = {
      {"distances", {"distances", "matrixInfo"}, {"distances"}, "distance matrix received"},
      {nullptr, {"distances", "matrixInfo"}, {"distances"}, "distance matrix received"},
      {"durations", {"durations", "matrixInfo"}, {"times"}, "duration matrix received"},
      {"costs", {"costs", "matrixInfo"}, {"costs"}, "cost matrix received"},
      {"both", {"distances", "durations", "matrixInfo"}, {"distances", "times"}, "time and distance matrix received"},
      {"all",
       {"distances", "durations", "costs", "matrixInfo"},
       {"distances", "times", "costs"},
       "distance, time and cost matrix received"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::textOf(c.mode));
    // The rate is needed by "costs" and "all", which are refused without one. noCache keeps a case
    // from being answered out of the recent list that earlier cases filled, which would make the
    // source "cache".
    MatrixHandler h(item({{"matrixMode", c.mode}, {"costPerHour", 10}, {"noCache", true}}), log, service);
    EXPECT_EQ(h.status(), "ok");
    EXPECT_EQ(h.httpStatus(), 200);
    EXPECT_EQ(h.message(), c.message);
    EXPECT_EQ(keysOf(h.content()), c.keys);
    EXPECT_EQ(h.content()["matrixInfo"]["matrices"], c.kinds);
    EXPECT_EQ(h.content()["matrixInfo"]["source"], "osm");  // the first matrix was downloaded
  }
}

TEST_F(MatrixHandlerTest, BothDownloadsOnceAndIsNotRoundedByDefault) {
  MatrixHandler h(item({{"matrixMode", "both"}, {"timeFactor", 2.0}}), log, service);
  // The times reuse the raw matrix that the distances put into the recent list, since both kinds
  // have the same key.
  EXPECT_EQ(client->matrixCalls, 1);
  EXPECT_EQ(h.content()["distances"][0][1], 1000.0);
  EXPECT_EQ(h.content()["durations"][0][1], 200.0);  // 100 s times 2
  EXPECT_TRUE(h.content()["durations"][0][1].is_number_float());
  EXPECT_EQ(h.content()["matrixInfo"]["timeFactor"], 2.0);

  MatrixHandler rounded(item({{"matrixMode", "all"}, {"costPerKm", 1.234}, {"rounded", true}}), log, service);
  EXPECT_TRUE(rounded.content()["durations"][0][1].is_number_integer());
  // 1000 m are 1 km, times 1.234 gives 1.234, rounded to 2 places 1.23; the missing hourly rate
  // counts as 0.
  EXPECT_EQ(rounded.content()["costs"][0][1], 1.23);
}

TEST_F(MatrixHandlerTest, SourcesAndDestinationsShapeEveryMatrix) {
  // One source and two destinations give one row of two values. Points 0 and 2 both lie one step
  // from point 1, hence the equal numbers.
  MatrixHandler h(item({{"matrixMode", "both"}, {"sources", {1}}, {"destinations", {0, 2}}}), log, service);
  EXPECT_EQ(h.content()["distances"], base::parseJson("[[1010.0, 1010.0]]"));
  EXPECT_EQ(h.content()["durations"], base::parseJson("[[101.0, 101.0]]"));
}

TEST_F(MatrixHandlerTest, CostsWithoutRatesFailAfterTheOtherMatrices) {
  MatrixHandler h(item({{"matrixMode", "all"}}), log, service);
  EXPECT_EQ(h.status(), "error");
  EXPECT_EQ(h.httpStatus(), 400);
  EXPECT_EQ(h.message(), "matrixMode costs needs costPerKm and/or costPerHour");
  // The matrices made before the refusal stay, but "matrixInfo" is missing because it is stored
  // only after the last one.
  EXPECT_EQ(keysOf(h.content()), (std::vector<std::string>{"distances", "durations"}));
  // The one download served distances and durations; the costs are refused before raw matrices are
  // asked for.
  EXPECT_EQ(client->matrixCalls, 1);
  EXPECT_EQ(log.lines(),
            (std::vector<LogLine>{{"debug", "matrix", "init"},
                                  {"error", "matrix", "matrixMode costs needs costPerKm and/or costPerHour"},
                                  {"debug", "matrix", "done"}}));
}

TEST_F(MatrixHandlerTest, AnEmptyPointListIsRefusedBeforeAnyMatrix) {
  try {
    MatrixHandler h(item({{"coordinates", base::Json::array()}}), log, service);
    // Reached only if the constructor returns, which would mean that the empty list was accepted.
    ADD_FAILURE() << "not refused";
  } catch (const CarvCoreException& e) {
    EXPECT_STREQ(e.what(), "no coordinates available");
    EXPECT_EQ(e.httpStatus(), 400);
  }
  EXPECT_EQ(client->matrixCalls, 0);
  // The exception leaves the constructor before its last log line, so "done" is missing here,
  // unlike after a recorded failure.
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{"debug", "matrix", "init"}}));
}

TEST_F(MatrixHandlerTest, FailuresOfTheWebServicesAndBadIndicesBecomeTheStatus) {
  // The client's own error type must arrive as the handler's status with its code 503 kept, which
  // needs the translation in baseMatrix.
  client->onMatrix = [](const base::Json&, const std::vector<std::int64_t>&, const std::vector<std::int64_t>&,
                        const std::string&) -> MatrixTable { throw OsmClientError("server refused", 503); };
  MatrixHandler failed(item({}), log, service);
  EXPECT_EQ(failed.status(), "error");
  EXPECT_EQ(failed.httpStatus(), 503);
  EXPECT_EQ(failed.message(), "server refused");

  // Three points allow the indices 0 to 2. Indices are checked before the source is chosen, so the
  // bee line refuses them as well.
  MatrixHandler badIndex(item({{"sources", {0, 3}}, {"matrixSource", "beeline"}}), log, service);
  EXPECT_EQ(badIndex.status(), "error");
  EXPECT_EQ(badIndex.httpStatus(), 400);
  EXPECT_EQ(badIndex.message(), "wrong source index 3 - 0 to 2 expected");

  // The fake still throws on a download, so "ok" also shows that the bee line does without the web
  // services.
  MatrixHandler bee(item({{"matrixSource", "beeline"}}), log, service);
  EXPECT_EQ(bee.status(), "ok");
  EXPECT_EQ(bee.content()["matrixInfo"]["source"], "beeline");
}

}  // namespace
}  // namespace carvantaCore
