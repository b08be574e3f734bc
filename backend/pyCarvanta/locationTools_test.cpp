// The shared pieces of the location models: option texts, time left, the
// private model copy, and the covering maps.
#include "pyCarvanta/locationTools.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/paths.h"
#include "pyCarvanta/locationTestSupport.h"

namespace pyCarvanta {
namespace {

using base::Json;

TEST(LocationTools, OptionTexts) {
  const double small = 1e-05, usual = 0.001, sum = 0.1 + 0.2;
  EXPECT_EQ(solverOptions(10, nullptr), (std::vector<std::string>{"-solver highs", "-opt highs time_limit=10"}));
  EXPECT_EQ(solverOptions(300, &usual).back(), "-opt highs mip_rel_gap=0.001");
  EXPECT_EQ(solverOptions(300, &small).back(), "-opt highs mip_rel_gap=1e-05");
  EXPECT_EQ(solverOptions(300, &sum).back(), "-opt highs mip_rel_gap=0.30000000000000004");
}

// Every run gets the seconds left, rounded, at least one.
TEST(LocationTools, SecondsLeft) {
  const std::vector<std::tuple<std::int64_t, double, std::int64_t>> table = {
      {10, 0.0, 10}, {10, 0.4, 10}, {10, 0.6, 9},  {10, 1.5, 8},
      {10, 9.2, 1},  {10, 10.0, 1}, {10, 12.0, 1}, {60, 5.0, 55}};
  for (const auto& [budget, elapsed, left] : table) EXPECT_EQ(secondsLeft(budget, elapsed), left) << elapsed;
}

TEST(LocationTools, ModelCopyIsPrivateAndGoesWithItsOwner) {
  testing::ModraEnv env(false);
  std::string path;
  {
    ModelCopy a(CARVANTA_LOCATION_MODELS, "pMedian.modra");
    ModelCopy b(CARVANTA_LOCATION_MODELS, "pMedian.modra");
    path = a.path();
    EXPECT_NE(a.path(), b.path());
    EXPECT_EQ(std::filesystem::path(a.path()).filename(), "pMedian.modra");
    EXPECT_TRUE(std::filesystem::exists(a.path()));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_THROW(ModelCopy(CARVANTA_LOCATION_MODELS, "missing.modra"), std::filesystem::filesystem_error);
  EXPECT_TRUE(env.leftNothing());
}

TEST(LocationTools, UniformDraws) {
  for (int i = 0; i < 1000; ++i) {
    const double r = processUniform();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

// Open sources 1 and 3 of three: numbers, not positions; the first of equal
// distances; distances of 1000000000 or more never name the nearest.
TEST(LocationTools, CoveringMaps) {
  const Json distances = base::parseJson("[[4, 6, 1000000000], [1, 1, 1], [4, 9, 1000000000]]");
  const Json covering = base::parseJson("[[1, 1, 1], [1, 1, 1], [1, 1, 1]]");
  const CoveringMaps maps = coveringMaps(distances, covering, {1, 0, 1}, 3);
  EXPECT_EQ(maps.destSourceMapping, base::parseJson("[[1, 3], [1, 3], [1, 3]]"));
  EXPECT_EQ(maps.destSourceMappingSingleSource, base::parseJson("[1, 1, -1]"));
  const CoveringMaps none = coveringMaps(distances, covering, {0, 0, 0}, 3);
  EXPECT_EQ(none.destSourceMapping, base::parseJson("[[], [], []]"));
  EXPECT_EQ(none.destSourceMappingSingleSource, base::parseJson("[-1, -1, -1]"));
}

}  // namespace
}  // namespace pyCarvanta
