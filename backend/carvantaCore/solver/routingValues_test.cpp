/*
 * Checks rounding, number texts, numeric kinds and truth values on literal inputs, without a
 * scenario or a backend.
 */
#include "carvantaCore/solver/routingValues.h"

#include <gtest/gtest.h>

namespace carvantaCore {
namespace {

using base::Json;

TEST(RoutingValues, roundsHalvesToTheEvenInteger) {
  // 0.125 and 0.375 are exact in binary, so the products are true halves: 12.5 goes down to 12 and
  // 37.5 up to 38.
  const std::pair<double, std::int64_t> cases[] = {{2.5, 2},          {3.5, 4},       {-2.5, -2},  {0.125 * 100, 12},
                                                   {0.375 * 100, 38}, {1.5 * 60, 90}, {2.4999, 2}, {-0.5, 0}};
  for (const auto& [value, rounded] : cases) EXPECT_EQ(roundEven(value), rounded) << value;
}

TEST(RoutingValues, writesNumbersInTheGeneralForm) {
  const std::pair<double, const char*> cases[] = {{12.0, "12"},           {7.5, "7.5"},         {0.00001, "1e-05"},
                                                  {2500000.0, "2.5e+06"}, {123456.7, "123457"}, {10, "10"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(generalNumber(value), text);
}

TEST(RoutingValues, sumsKeepTheNumericKind) {
  // The kind is tested separately because JSON equality compares integers and reals by value: 4
  // equals 4.0.
  EXPECT_TRUE(addNumbers(2, 3).is_number_integer());
  EXPECT_TRUE(addNumbers(2, 0.5).is_number_float());
  EXPECT_EQ(negated(Json(4)), Json(-4));
  EXPECT_TRUE(sumOf(Json::array()).is_number_integer());
  EXPECT_EQ(sumOf(Json::array({1.5, 2.5})), Json(4.0));
  EXPECT_EQ(maxOf({Json(1), Json(3.5), Json(3.5)}, 0), Json(3.5));
  EXPECT_EQ(maxOf({}, 0), Json(0));
}

TEST(RoutingValues, truthValuesOfParameters) {
  for (const Json& v : {Json(nullptr), Json(false), Json(0), Json(0.0), Json(""), Json::array(), Json::object()})
    EXPECT_FALSE(truthy(v)) << v.dump();
  // A list of two nulls counts as given, since only the length of a list matters and not its
  // entries.
  for (const Json& v : {Json(true), Json(1), Json("N1"), Json::array({nullptr, nullptr})})
    EXPECT_TRUE(truthy(v)) << v.dump();
}

}  // namespace
}  // namespace carvantaCore
