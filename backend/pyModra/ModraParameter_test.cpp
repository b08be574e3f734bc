/*
 * Checks which values a parameter accepts for its sets, what it holds afterwards and the exact
 * text of its refusals. The cases go from ranks and dense lists over the overflow limit of the
 * combination count to scalars, maps and empty sets. Several cases reuse one parameter, so they
 * also show that a new call drops what the call before it left.
 */
#include "pyModra/ModraParameter.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/errors.h"
#include "pyModra/ModraSet.h"
#include "pyModra/testSupport.h"

namespace pyModra {
namespace {

using base::Json;

// The elements run from 1 to n, which is why the index keys in the map cases start at 1.
ModraSetPtr rangeSet(const std::string& name, std::int64_t n) {
  auto set = std::make_shared<ModraSet>(name);
  set->setValues(1, n);
  return set;
}

using testing::refusal;

// A set of pairs adds 2 to the rank but only its own 4 elements to the count, so four values fill
// the parameter. Two plain sets reach the same rank with one each.
TEST(ModraParameter, RankIsTheSumOfItsSetsRanks) {
  auto tuples = std::make_shared<ModraSet>("A", 2);
  tuples->setValues(Json::array({{1, 2}, {1, 3}, {2, 3}, {3, 1}}));
  ModraParameter overTuples("w", tuples);
  EXPECT_EQ(overTuples.rank(), 2);
  overTuples.setValues(Json::array({1, 2, 3, 4}));
  EXPECT_EQ(overTuples.len(), 4);
  ModraParameter two("c", {rangeSet("I", 2), rangeSet("J", 3)});
  EXPECT_EQ(two.rank(), 2);
  EXPECT_EQ(two.setList().size(), 2u);
  EXPECT_EQ(refusal([] { ModraParameter("c", {nullptr}); }), "ERROR: None is not a MODRA set ");
  EXPECT_EQ(refusal([] { ModraParameter("a b"); }), "ERROR: parameter name a b contains whitespaces");
}

// The three accepted lists hold 6 leaves for sets of 2 and 3 elements: properly nested, flat, and
// split as 2 + 4. The list is kept in the form it was given.
TEST(ModraParameter, DenseListsAreCountedNotShaped) {
  ModraParameter c("c", rangeSet("I", 2), rangeSet("J", 3));
  for (const Json& accepted :
       {Json::array({{1, 2, 3}, {4, 5, 6}}), Json::array({1, 2, 3, 4, 5, 6}), Json::array({{1, 2}, {3, 4, 5, 6}})}) {
    c.setValues(accepted);
    EXPECT_EQ(c.len(), 6) << accepted;
    EXPECT_EQ(c.values(), accepted);
  }
  EXPECT_EQ(refusal([&] {
              c.setValues(Json::array({{1, 2}, {3, 4}}));
            }),
            "ERROR: The dimension of the parameter <c> doesn't match the dimension of the set(s).");
  // The refused list has 4 leaves instead of 6. The values accepted before it are gone as well,
  // because the old ones are cleared before the new ones are checked.
  EXPECT_TRUE(c.values().empty());
  EXPECT_EQ(c.len(), 4);  // what was counted in the refused list
  EXPECT_EQ(refusal([&] { c.setValues(5); }), "ERROR: incompatible data for parameter array <c> : 5");
  // A level that starts with a list must hold lists only.
  EXPECT_THROW(c.setValues(Json::array({{1, 2, 3}, 4})), base::StatusError);
  EXPECT_TRUE(c.values().empty());
}

// Five sets of ten thousand elements give 10^20 combinations, more than 64 bits
// hold: the count saturates and no list or map of values can match it.
TEST(ModraParameter, CombinationsBeyond64BitsAreCountedWithoutOverflow) {
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  auto empty = std::make_shared<ModraSet>("C");
  empty->setValues(Json::array());
  // No sets give the empty product 1. 3037000499 squared is still just below the 64-bit limit and
  // must come out exact. In the last row three sets reach 10^27 before the empty one comes, and
  // the result still has to be 0.
  const std::vector<std::pair<std::vector<ModraSetPtr>, std::int64_t>> counts = {
      {{}, 1},
      {{rangeSet("I", 3), rangeSet("J", 4)}, 12},
      {{rangeSet("I", 3037000499), rangeSet("J", 3037000499)}, 3037000499LL * 3037000499LL},
      {{rangeSet("A", 10000), rangeSet("B", 10000), rangeSet("C", 10000), rangeSet("D", 10000), rangeSet("E", 10000)},
       most},
      {{rangeSet("A", 1000000000), rangeSet("B", 1000000000), rangeSet("D", 1000000000), empty}, 0},
  };
  for (const auto& [sets, count] : counts) EXPECT_EQ(combinationCount(sets), count) << sets.size();

  ModraParameter huge("h", {rangeSet("A", 10000), rangeSet("B", 10000), rangeSet("C", 10000), rangeSet("D", 10000),
                            rangeSet("E", 10000)});
  EXPECT_EQ(refusal([&] {
              huge.setValues(Json::array({1, 2, 3}));
            }),
            "ERROR: The dimension of the parameter <h> doesn't match the dimension of the set(s).");
  EXPECT_EQ(refusal([&] {
              // This map has one entry and no default, so its size is measured against the
              // saturated count and refused.
              huge.setValues(ModraMap{{Json::array({1, 1, 1, 1, 1}), 7}});
            }),
            "ERROR: The dimension of the parameter h doesn't match the dimension of the set(s).");
}

TEST(ModraParameter, Scalars) {
  ModraParameter b("b");
  b.setValues(10);
  EXPECT_EQ(b.value(), 10);
  EXPECT_EQ(b.values(), Json::array({10}));
  // A scalar accepts a default argument but does not keep it.
  b.setValues(5, 0);
  EXPECT_EQ(b.value(), 5);
  EXPECT_FALSE(b.defaultValue());
  b.setValues("text");
  EXPECT_EQ(b.value(), "text");
  EXPECT_EQ(refusal([&] {
              b.setValues(Json::array({1, 2}));
            }),
            "ERROR: incompatible data for scalar parameter <b> : [1, 2]");
  EXPECT_EQ(refusal([&] {
              b.setValues(ModraMap{{Json::array({1, "a"}), 5}});
            }),
            "ERROR: incompatible data for scalar parameter <b> : {(1, 'a'): 5}");
  // The two refused calls before this one removed the value "text", so there is nothing left to
  // return.
  EXPECT_THROW(b.value(), std::out_of_range);
}

// Two sets of 2 elements have 4 combinations. A map without a default has to have 4 entries, so 3
// are refused.
TEST(ModraParameter, MapsWithAndWithoutDefault) {
  ModraParameter d("d", rangeSet("I", 2), rangeSet("J", 2));
  const ModraMap full = {
      {Json::array({1, 1}), 1}, {Json::array({1, 2}), 2}, {Json::array({2, 1}), 3}, {Json::array({2, 2}), 4}};
  d.setValues(full);
  EXPECT_TRUE(d.isMap());
  EXPECT_EQ(d.len(), 4);
  EXPECT_EQ(refusal([&] { d.setValues(ModraMap(full.begin(), full.begin() + 3)); }),
            "ERROR: The dimension of the parameter d doesn't match the dimension of the set(s).");
  // The size is right here, so the refusal comes from the first value, which is a list.
  EXPECT_EQ(refusal([&] {
              d.setValues(ModraMap{{Json::array({1, 1}), Json::array({1})}, full[1], full[2], full[3]});
            }),
            "ERROR: Unexpected data type for parameter d");
  // One entry is enough for the 4 combinations once a default is given; an empty map passes too,
  // with a number or a text as default.
  d.setValues(ModraMap{{Json::array({1, 2}), 5}}, 0);
  EXPECT_EQ(d.defaultValue(), Json(0));
  d.setValues(ModraMap{}, 2.5);
  d.setValues(ModraMap{}, "none");
  // A boolean is refused explicitly although it is a single value.
  EXPECT_EQ(refusal([&] { d.setValues(ModraMap{}, true); }),
            "ERROR: Wrong type of the default value of the parameter <d> : True : boolean");
  // A second map without default clears the default of the first.
  d.setValues(ModraMap{{Json::array({1, 2}), 5}}, 0);
  d.setValues(full);
  EXPECT_FALSE(d.defaultValue());
}

// The product over an empty set is 0 and an empty list counts 0, so they match. The call succeeds,
// yet hasValues stays false because there is no entry.
TEST(ModraParameter, AnEmptySetTakesAnEmptyList) {
  auto empty = std::make_shared<ModraSet>("E");
  empty->setValues(Json::array());
  ModraParameter p("p", empty);
  p.setValues(Json::array());
  EXPECT_EQ(p.len(), 0);
  EXPECT_FALSE(p.hasValues());
}

}  // namespace
}  // namespace pyModra
