// Request threads sharing one matrix service, its recent list and its cache file.
#include <gtest/gtest.h>

#include <thread>

#include "carvantaCore/geo/geoTestFakes.h"
#include "carvantaCore/geo/matrixService.h"

namespace carvantaCore {
namespace {

using testing::FakeOsmClient;
using testing::RecordingLogger;
using testing::TempDir;

TEST(MatrixServiceThreads, ConcurrentRequestsGetTheirOwnCorrectMatrices) {
  TempDir dir;
  RecordingLogger log;
  auto client = std::make_shared<FakeOsmClient>();
  MatrixService service(MatrixService::Options{client, {}, {}});
  service.configure({{"matrixCacheFile", dir.file("matrixCache.sqlite")}, {"matrixCacheMaxEntries", 5}}, &log);
  const base::Json points = base::parseJson("[[50, 8], [50.1, 8.1], [50.2, 8.2], [50.3, 8.3]]");

  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        int row = (t + i) % 4;  // eight raw matrices in turn, more than the recent list holds
        base::Json options = {{"noCache", i % 9 == 0}, {"travelmode", i % 2 ? "car" : "foot"}};
        MatrixResult r = service.matrix(points, options, i % 3 ? "distances" : "times", base::Json::array({row}));
        double expected = 1000.0 * std::abs(row - 3) + 10.0 * row;
        if (i % 3 == 0) expected /= 10;
        if (r.matrix[0][3] != static_cast<std::int64_t>(expected)) ++wrong;
        service.matrix(points, {{"matrixSource", "beeline"}, {"costPerKm", 1}}, "costs", nullptr, nullptr, false);
      }
    });
  }
  // A set-up while requests run replaces the cache safely.
  service.configure({{"matrixCacheFile", dir.file("other.sqlite")}}, &log);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(log.messages("warning").empty());
}

}  // namespace
}  // namespace carvantaCore
