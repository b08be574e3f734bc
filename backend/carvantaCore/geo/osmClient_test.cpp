/*
 * Checks that the client given by unavailableOsmClient answers each of the four calls tried here
 * with an OsmClientError of the same text and status 503.
 */
#include "carvantaCore/geo/osmClient.h"

#include <gtest/gtest.h>

namespace carvantaCore {
namespace {

TEST(UnavailableOsmClient, RefusesEveryCallWithAClearStatus) {
  std::shared_ptr<OsmClient> client = unavailableOsmClient();
  auto expectRefusal = [](const std::function<void()>& call) {
    try {
      call();
      // Reached only when the call returned normally; an exception of another type passes the
      // handler and fails the test by itself.
      ADD_FAILURE() << "no refusal";
    } catch (const OsmClientError& e) {
      EXPECT_STREQ(e.what(), "web services are not available");
      EXPECT_EQ(e.statusCode(), 503);
    }
  };
  const base::Json points = base::parseJson("[[0, 0], [1, 0]]");
  expectRefusal([&] { client->loadMatrix(points, {0, 1}, {0, 1}, "car"); });
  expectRefusal([&] { client->loadRoute(points, "car", "simplified"); });
  expectRefusal([&] { client->makeGeocoder(); });
  expectRefusal([&] { client->readConf(); });
}

}  // namespace
}  // namespace carvantaCore
