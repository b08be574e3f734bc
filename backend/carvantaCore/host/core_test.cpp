/*
 * Tests what the facade does itself: merging the configuration, deriving the matrix cache file,
 * and turning failed conversions and unknown services into CarvCoreException. Each test builds a
 * real CarvantaCore with maxProblems 0 and no web-service configuration, and submits no job.
 */
#include "carvantaCore/host/core.h"

#include <gtest/gtest.h>

#include <functional>

#include "carvantaCore/common/exception.h"

namespace carvantaCore {
namespace {

using base::Json;

// The facade's own tests run no jobs, so they start no solver processes.
const Json NO_SOLVERS = {{"maxProblems", 0}};

// The merge goes by top-level key and not deeper: the given "tpp" object replaces the default
// section as a whole, while keys that are not given keep their defaults.
TEST(CarvantaCore, ConfKeepsDefaultsAndReplacesGivenSectionsWhole) {
  CarvantaCore core(CoreOptions{.conf = Json{{"maxProblems", 0}, {"tpp", {{"solverLogFile", "/l/HiGHS.log"}}}}});
  const Json& conf = core.conf();
  EXPECT_EQ(conf["maxProblems"], 0);
  EXPECT_EQ(conf["maxQueueSize"], 50);
  EXPECT_EQ(conf["serviceIntervall"], 30);
  EXPECT_EQ(conf["defaultMaxRunTime"], 600);
  EXPECT_EQ(conf["tpp"], (Json{{"solverLogFile", "/l/HiGHS.log"}}));
  EXPECT_EQ(conf["contpmedian"], (Json{{"maxNodes", 1000}}));
  EXPECT_EQ(conf["contpcentre"], (Json{{"maxNodes", 1000}}));
  EXPECT_TRUE(conf["matrixCacheFile"].is_null());  // no workDir
  // The constructor adds an empty object for each kind that has no section yet, so code reading
  // conf[name] finds an object for every kind.
  for (const ProblemKind& kind : PROBLEM_KINDS) {
    const std::string name(kind.name);
    ASSERT_TRUE(conf.contains(name)) << name;
    EXPECT_TRUE(conf[name].is_object()) << name;
  }
}

// The file name is derived from workDir only while matrixCacheFile is unset (missing, null or
// empty); a given path is kept.
TEST(CarvantaCore, MatrixCacheFileDefaultsIntoWorkDir) {
  CarvantaCore withWorkDir(CoreOptions{.conf = Json{{"maxProblems", 0}, {"workDir", "/var/logs"}}});
  EXPECT_EQ(withWorkDir.conf()["matrixCacheFile"], "/var/logs/matrixCache.sqlite");

  CarvantaCore given(
      CoreOptions{.conf = Json{{"maxProblems", 0}, {"workDir", "/var/logs"}, {"matrixCacheFile", "/c/cache.sqlite"}}});
  EXPECT_EQ(given.conf()["matrixCacheFile"], "/c/cache.sqlite");
}

// The folder part of a Windows path is dropped, and the target name has its extension in lower
// case, while the scenario's source keeps the spelling. The refusals cover a format that is
// skipped (422), a file that fails to convert (400) and a request without content (422), which is
// refused before any conversion starts.
TEST(CarvantaCore, ConvertAnswersTheScenarioOrRefusesWithItsStatus) {
  CarvantaCore core(CoreOptions{.conf = NO_SOLVERS});
  const std::string tsp = "TSPX 1.0\nOPTIONS\nStartNode\tA\nNODES\n1\nID\tx\ty\nA\t6.08\t50.77\n";
  const Json answer = core.convert({{"fileName", "C:\\old\\tour.TSPX"}, {"content", tsp}});
  EXPECT_EQ(answer["fileName"], "tour.tspx.crva");
  EXPECT_EQ(answer["scenario"]["source"], "tour.TSPX (TSPX 1.0)");

  const std::pair<Json, std::pair<int, std::string>> cases[] = {
      {{{"fileName", "route.TSP"}, {"content", "x"}},
       {422,
        "not converted: route.TSP: TSP is a format of Carvanta 4 (or older) with planar coordinates and own "
        "matrices - it cannot be converted, only TPPX, TSPX, CLPX, DLPX, NWFX, VRPX"}},
      {{{"fileName", "tour.TSPX"}, {"content", "TSPX 1.0\nOPTIONS\n"}},
       {400, "tour.TSPX cannot be converted: tour.TSPX: no table NODES"}},
      {{{"fileName", "tour.TSPX"}}, {422, "fileName and content are needed"}},
  };
  for (const auto& [request, expected] : cases) {
    try {
      core.convert(request);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "no refusal: " << expected.second;
    } catch (const CarvCoreException& e) {
      EXPECT_EQ(e.httpStatus(), expected.first);
      EXPECT_EQ(std::string(e.what()), expected.second);
    }
  }
}

// The name is looked up in GEO_SERVICES before the request is validated, so the empty request
// object plays no part and the message is about the service.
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
