/*
 * Runs scaleLoads on JSON texts and compares both scaled lists and the factor, then checks that
 * fractional input comes out as JSON integers.
 */
#include "pyCarvanta/loads.h"

#include <gtest/gtest.h>

namespace pyCarvanta {
namespace {

using base::Json;
using base::parseJson;

TEST(LoadsTest, ScalesByOneCommonPowerOfTen) {
  struct {
    const char* demands;
    const char* capacities;
    const char* scaledDemands;
    const char* scaledCapacities;
    std::int64_t factor;
  } cases[] = {
      {"[0, 2.5, 2.5, 2.5, 2.5]", "[9]", "[0, 25, 25, 25, 25]", "[90]", 10},  // four of 2.5 do not fit 9
      {"[0, 1, true]", "[3, 4]", "[0, 1, true]", "[3, 4]", 1},                // whole numbers stay as they are
      {"[0, 3.0, -2.0]", "[5.0]", "[0, 3.0, -2.0]", "[5.0]", 1},
      {"[0.1, 0.25]", "[0.3]", "[10, 25]", "[30]", 100},
      {"[1.5, -1.5]", "[2]", "[15, -15]", "[20]", 10},
      {"[0.3333333333]", "[1]", "[333333]", "[1000000]", 1000000},  // finer than the finest scale: rounded there
      {"[1e17, 0.5]", "[2e17]", "[1000000000000000000, 5]", "[2000000000000000000]", 10},
      {"[null, 0.5, \"x\"]", "[1]", "[null, 5, \"x\"]", "[10]", 10},  // no numbers: left for the checks
  };
  // The input text is streamed into each check because the table entries have no names. Both lists
  // are compared, since a decimal in one of them must also scale the other.
  for (const auto& c : cases) {
    ScaledLoads s = scaleLoads(parseJson(c.demands), parseJson(c.capacities));
    EXPECT_EQ(s.factor, c.factor) << c.demands;
    EXPECT_EQ(s.demands, parseJson(c.scaledDemands)) << c.demands;
    EXPECT_EQ(s.capacities, parseJson(c.scaledCapacities)) << c.demands;
  }
}

TEST(LoadsTest, WholeResultsPassTheModelsChecks) {
  // 1.25 needs two decimals, so 2.5 and 3 are multiplied by 100 as well and become 250 and 300.
  ScaledLoads s = scaleLoads(parseJson("[0, 0.5, 1.25]"), parseJson("[2.5, 3]"));
  // Checks the JSON type as well as the value: a real number holding 50.0 would fail here.
  for (const auto& v : s.demands) EXPECT_TRUE(v.is_number_integer());
  for (const auto& v : s.capacities) EXPECT_TRUE(v.is_number_integer());
  EXPECT_EQ(s.factor, 100);
}

}  // namespace
}  // namespace pyCarvanta
