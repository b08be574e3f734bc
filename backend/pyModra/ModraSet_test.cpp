/*
 * Checks ModraSet from outside: which names it takes, which kind, rank and elements follow from
 * each form of setValues, and what is left after a refusal. Two tables drive most of it, one of
 * accepted inputs and one of refused inputs with their messages, and every row works on a fresh
 * set. The last test covers the state that joins both sides, a range that was valid and then
 * refused.
 */
#include "pyModra/ModraSet.h"

#include <gtest/gtest.h>

#include "pyModra/ModraException.h"
#include "pyModra/testSupport.h"

namespace pyModra {
namespace {

using base::Json;

using testing::refusal;

TEST(ModraSet, NamesWithWhiteSpaceAreRefused) {
  EXPECT_EQ(refusal([] { ModraSet("a b"); }), "ERROR: set name a b contains whitespaces");
  EXPECT_EQ(refusal([] { ModraSet("a\tb"); }), "ERROR: set name a\tb contains whitespaces");
  // An empty name holds no white space and is accepted.
  EXPECT_EQ(refusal([] { ModraSet(""); }), "(accepted)");
}

TEST(ModraSet, KindsAndElements) {
  // Empty braces leave v2 or v3 absent, as if the argument had not been passed. rankAfter stands
  // apart from rank because a range resets it: the case 1..5 starts at rank 2 and ends at 1.
  const struct {
    int rank;
    Json v1;
    std::optional<Json> v2, v3;
    int type;
    int rankAfter;
    Json values;
  } cases[] = {
      {1, Json::array({1, 2, "a"}), {}, {}, ModraSet::ENUMERATION, 1, Json::array({1, 2, "a"})},
      {1, Json::array({3, 1, 3}), {}, {}, ModraSet::ENUMERATION, 1, Json::array({3, 1, 3})},
      {1, Json::array(), {}, {}, ModraSet::ENUMERATION, 1, Json::array()},
      {2, Json::array({{1, 2}, {2, 3}}), {}, {}, ModraSet::TUPLE_SET, 2, Json::array({{1, 2}, {2, 3}})},
      {2, Json::array({{1, 2}, 5}), {}, {}, ModraSet::TUPLE_SET, 2, Json::array({{1, 2}, {5}})},
      {1,
       Json::array({Json::array({1}), Json::array({2})}),
       {},
       {},
       ModraSet::TUPLE_SET,
       1,
       Json::array({Json::array({1}), Json::array({2})})},
      {2, 1, 5, {}, ModraSet::RANGE, 1, Json::array({1, 2, 3, 4, 5})},
      {1, 3, 3, {}, ModraSet::RANGE, 1, Json::array({3})},
      {1, 1, 2, 6, ModraSet::STEP_RANGE, 1, Json::array({1, 3, 5})},
      {1, 1, 2, 5, ModraSet::STEP_RANGE, 1, Json::array({1, 3, 5})},
      {1, 6, -2, 1, ModraSet::STEP_RANGE, 1, Json::array({6, 4, 2})},
      {1, 1, 5, 3, ModraSet::STEP_RANGE, 1, Json::array({1})},
  };
  for (const auto& c : cases) {
    ModraSet set("S", c.rank);
    set.setValues(c.v1, c.v2, c.v3);
    EXPECT_EQ(set.type(), c.type) << c.v1;
    EXPECT_EQ(set.rank(), c.rankAfter) << c.v1;
    EXPECT_EQ(set.values(), c.values) << c.v1;
    // For the ranges this compares the calculated length with the elements written out by hand: 1,
    // 2, 6 and 1, 2, 5 both give 3, whether or not the end value is hit.
    EXPECT_EQ(set.len(), static_cast<std::int64_t>(c.values.size())) << c.v1;
    EXPECT_EQ(set.count(), set.len());
  }
}

// The bounds must come back untouched: 6 stays in the list although the elements stop at 5.
TEST(ModraSet, ValueListKeepsWhatWasGiven) {
  ModraSet tuples("A", 2);
  tuples.setValues(Json::array({{1, 2}, {2, 3}}));
  EXPECT_EQ(tuples.valueList(), Json::array({{1, 2}, {2, 3}}));
  ModraSet range("R");
  range.setValues(1, 2, 6);
  EXPECT_EQ(range.valueList(), Json::array({1, 2, 6}));
}

TEST(ModraSet, RefusalsGiveTheirMessagesAndLeaveNoValues) {
  // The messages are compared whole, spacing included, so any change of wording in setValues shows
  // up here.
  const struct {
    int rank;
    Json v1;
    std::optional<Json> v2, v3;
    const char* message;
  } cases[] = {
      {2, Json::array(), {}, {}, "ERROR: incorrect definition of a tuple set S"},
      {1, 5, {}, {}, "ERROR: unexpected values for set S : 5 is not a list"},
      {2,
       Json::array({{1, 2, 3}}),
       {},
       {},
       "ERROR: Rank and number of indexing entries for set S : [1, 2, 3] don't match."},
      {1, Json::array({{1, 2}}), {}, {}, "ERROR: Rank and number of indexing entries for set S : [1, 2] don't match."},
      {1, 5, 3, {}, "ERROR: unexpected values for set S : end value 3 is less then start value 5"},
      {1, 1.0, 5, {}, "ERROR: unexpected values for set S : 1.0/5 is not an valid integer combination"},
      {1, true, 5, {}, "ERROR: unexpected values for set S : True/5 is not an valid integer combination"},
      {1, 1, {}, 5, "ERROR: unexpected values for set S : 1/None/5 is not an valid integer combination"},
      {1, 1, 1, 1,
       "ERROR: unexpected values for set S : end value 1 is less than or equal to start value 1 and the increment is "
       "positive 1"},
      {1, 1, -1, 5,
       "ERROR: unexpected values for set S : end value 5 is greater than or equal to start value 1 and the increment "
       "is "
       "negative -1"},
      {1, 1, 0, 5, "ERROR: unexpected values for the set S :  increment/decrement equals zero  "},
  };
  for (const auto& c : cases) {
    ModraSet set("S", c.rank);
    // A valid list that fits the rank goes in first; on a new set the emptiness check below would
    // pass without setValues clearing anything.
    set.setValues(c.rank > 1 ? Json::array({{7, 8}}) : Json::array({7, 8}));
    // This is TUPLE_SET for rank 2 and ENUMERATION for rank 1, so a refused range that had already
    // switched the kind would be noticed.
    const int typeBefore = set.type();
    EXPECT_EQ(refusal([&] { set.setValues(c.v1, c.v2, c.v3); }), c.message);
    EXPECT_TRUE(set.valueList().empty());
    EXPECT_EQ(set.type(), typeBefore);
    EXPECT_EQ(set.rank(), c.rank);
  }
}

// The start 4 lies above the end 1, so the second call fails after the bounds were emptied and the
// kind stays from 1..4. An emptied enumeration would report length 0, but a range then has no
// bounds to count from, and len() throws.
TEST(ModraSet, ARefusedRangeKeepsItsKindButHasNoElements) {
  ModraSet set("S");
  set.setValues(1, 4);
  EXPECT_THROW(set.setValues(4, 1), ModraException);
  EXPECT_EQ(set.type(), ModraSet::RANGE);
  EXPECT_THROW(set.len(), ModraException);
}

}  // namespace
}  // namespace pyModra
