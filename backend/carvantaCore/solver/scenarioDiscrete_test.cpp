#include <gtest/gtest.h>

#include <limits>

#include "carvantaCore/solver/scenario.h"

namespace carvantaCore {
namespace {

using base::Json;

TEST(Count, readsWholeNumbersOnly) {
  const std::pair<Json, std::optional<long long>> cases[] = {
      {5, 5},
      {5.0, 5},
      {-1, -1},
      {0.0, 0},
      {-3.0, -3},
      {5.5, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {-std::numeric_limits<double>::infinity(), std::nullopt},
      {1e300, std::nullopt},
      {Json(18446744073709551615ULL), std::nullopt},
      {"5", std::nullopt},
      {true, std::nullopt},
      {false, std::nullopt},
      {nullptr, std::nullopt},
      {Json::array({5}), std::nullopt},
  };
  for (const auto& [v, want] : cases) {
    SCOPED_TRACE(v.dump());
    EXPECT_EQ(ScenarioSolver::count_(v), want);
  }
}

}  // namespace
}  // namespace carvantaCore
