#include "carvantaCore/host/core.h"

#include <gtest/gtest.h>

#include <functional>

#include "carvantaCore/common/exception.h"

namespace carvantaCore {
namespace {

using base::Json;

// The facade's own tests run no jobs, so they start no solver processes.
const Json NO_SOLVERS = {{"maxProblems", 0}};

TEST(CarvantaCore, ConfKeepsDefaultsAndReplacesGivenSectionsWhole) {
  CarvantaCore core(CoreOptions{.conf = Json{{"maxProblems", 0}, {"tpp", {{"solverLogFile", "/l/HiGHS.log"}}}}});
  const Json& conf = core.conf();
  EXPECT_EQ(conf["maxProblems"], 0);
  EXPECT_EQ(conf["maxQueueSize"], 50);
  EXPECT_EQ(conf["serviceIntervall"], 30);
  EXPECT_EQ(conf["defaultMaxRunTime"], 600);
  EXPECT_EQ(conf["tpp"], (Json{{"solverLogFile", "/l/HiGHS.log"}}));
  EXPECT_TRUE(conf["matrixCacheFile"].is_null());  // no workDir
  for (const char* kind : PROBLEM_KINDS) {
    ASSERT_TRUE(conf.contains(kind)) << kind;
    EXPECT_TRUE(conf[kind].is_object()) << kind;
  }
  EXPECT_EQ(std::size(PROBLEM_KINDS), 16u);
}

TEST(CarvantaCore, MatrixCacheFileDefaultsIntoWorkDir) {
  CarvantaCore withWorkDir(CoreOptions{.conf = Json{{"maxProblems", 0}, {"workDir", "/var/logs"}}});
  EXPECT_EQ(withWorkDir.conf()["matrixCacheFile"], "/var/logs/matrixCache.sqlite");

  CarvantaCore given(
      CoreOptions{.conf = Json{{"maxProblems", 0}, {"workDir", "/var/logs"}, {"matrixCacheFile", "/c/cache.sqlite"}}});
  EXPECT_EQ(given.conf()["matrixCacheFile"], "/c/cache.sqlite");
}

TEST(CarvantaCore, DefaultLoggerAcceptsEveryCall) {
  CarvantaCore core(CoreOptions{.conf = NO_SOLVERS});
  core.logger().info("core", "x");
  core.logger().debug("core", "x");
  core.shutdown();
}

TEST(CarvantaCore, OperationsWithoutTheirServiceAreRefusedWith501) {
  CarvantaCore core(CoreOptions{.conf = NO_SOLVERS});
  const Json file = {{"fileName", "C:\\data\\old.tspx"}, {"content", "x"}};
  const std::pair<std::string, std::function<void()>> cases[] = {
      {"convert is not available yet", [&] { core.convert(file); }},
  };
  for (const auto& [message, call] : cases) {
    try {
      call();
      ADD_FAILURE() << "no refusal: " << message;
    } catch (const CarvCoreException& e) {
      EXPECT_EQ(e.httpStatus(), 501);
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

TEST(CarvantaCore, UnknownGeoServiceIsRefusedBeforeAnythingElse) {
  CarvantaCore core(CoreOptions{.conf = NO_SOLVERS});
  try {
    core.geo("elevation", Json::object());
    FAIL() << "no refusal";
  } catch (const CarvCoreException& e) {
    EXPECT_EQ(e.httpStatus(), 400);
    EXPECT_STREQ(e.what(), "unknown service elevation");
  }
}

}  // namespace
}  // namespace carvantaCore
