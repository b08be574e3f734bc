/*
 * Checks how index texts become keys, and that a family finds its elements by the value of a key
 * while it keeps the order of first insertion.
 */
#include "pyModra/ElementFamily.h"

#include <gtest/gtest.h>

#include "pyModra/ModraSolution.h"

namespace pyModra {
namespace {

using base::Json;

// The rows cover signs, leading zeros, blanks around a number, bare dots, exponents and empty
// items, each with the expected value and kind.
TEST(IndexKey, ItemsBecomeIntegersRealsOrTexts) {
  const struct {
    const char* indices;
    Json key;
  } cases[] = {
      {"3", 3},
      {"1,2", Json::array({1, 2})},
      {"1,a", Json::array({1, "a"})},
      {"2.5", 2.5},
      {"-4", -4},
      {"007", 7},
      {" 7 ", 7},
      {".5", 0.5},
      {"3.", 3.0},
      {"-0.25", -0.25},
      {"1e3", "1e3"},
      {"inf", "inf"},
      {"nan", "nan"},
      {"1.2.3", "1.2.3"},  // passes the character test, is no number: stays a text
      {"-", "-"},
      {"1-2", "1-2"},
      {"", ""},
      {"1,", Json::array({1, ""})},
      {"a, b", Json::array({"a", " b"})},
  };
  for (const auto& c : cases) {
    const Json key = detail::indexKey(c.indices);
    EXPECT_EQ(key, c.key) << c.indices;
    // Json equality takes 3 and 3.0 for the same, so the kind needs its own check: "3." must give
    // a real, "007" an integer.
    EXPECT_EQ(key.is_number_integer(), c.key.is_number_integer()) << c.indices;
  }
}

TEST(ElementFamily, KeysCompareByValueAndKeepTheirFirstPlace) {
  ElementFamily family;
  auto a = std::make_shared<ModraSolElement>();
  auto b = std::make_shared<ModraSolElement>();
  auto c = std::make_shared<ModraSolElement>();
  family.insert(3.0, a);
  family.insert(Json::array({1, 2}), b);
  family.insert(3, c);  // replaces a in its place
  ASSERT_EQ(family.size(), 2u);
  EXPECT_EQ(family.entries()[0].second, c);
  EXPECT_EQ(family.at(3), c);
  EXPECT_EQ(family.at(3.0), c);
  EXPECT_EQ(family.at({1, 2}), b);
  // The comparison by value reaches into lists too.
  EXPECT_EQ(family.at(Json::array({1.0, 2})), b);
  // The order of the indices counts, and on the next line a text does not match the equal-looking
  // number.
  EXPECT_THROW(family.at({2, 1}), std::out_of_range);
  EXPECT_THROW(family.at("3"), std::out_of_range);
  EXPECT_EQ(family.find(4), nullptr);
  EXPECT_TRUE(family.contains(3));
}

}  // namespace
}  // namespace pyModra
