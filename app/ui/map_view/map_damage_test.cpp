// Which items two renders of the map drew differently: the boxes to paint again.
#include "app/ui/map_view/map_damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace app::map {
namespace {

// Items keyed by `keys`, item k in a box at (k, 0) of width 1.
DrawnLayer layerOf(const std::vector<std::uint64_t>& keys, bool apart) {
  DrawnLayer layer{{}, apart};
  for (std::uint64_t k : keys) layer.items.push_back({k, QRectF(static_cast<double>(k), 0, 1, 1), {}, 0});
  return layer;
}

std::vector<std::uint64_t> range(std::uint64_t from, std::uint64_t to) {
  std::vector<std::uint64_t> keys;
  for (std::uint64_t k = from; k < to; ++k) keys.push_back(k);
  return keys;
}

// The keys of the changed items, sorted, or none.
std::optional<std::vector<std::uint64_t>> changedKeys(const std::vector<std::uint64_t>& before,
                                                      const std::vector<std::uint64_t>& after, bool apart,
                                                      std::uint64_t wholeAfter = 0) {
  const auto changed =
      changedItems(DrawnScene{0, {layerOf(before, apart)}}, DrawnScene{wholeAfter, {layerOf(after, apart)}});
  if (!changed) return std::nullopt;
  std::vector<std::uint64_t> keys;
  for (const DrawnItem& item : *changed) keys.push_back(item.key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(MapDamage, TheItemsThatCameWentChangedOrMovedAreToBePaintedAgain) {
  std::vector<std::uint64_t> many = range(0, 300), reversed(many.rbegin(), many.rend());
  std::vector<std::uint64_t> halfChanged = many;
  for (std::size_t k = 0; k < halfChanged.size(); k += 2) halfChanged[k] += 1000;  // more than a walk in step takes
  std::vector<std::uint64_t> oneFirst{150};                                        // item 150 drawn first
  for (std::uint64_t k : many)
    if (k != 150) oneFirst.push_back(k);
  struct Case {
    const char* what;
    std::vector<std::uint64_t> before, after;
    bool apart;
    std::optional<std::vector<std::uint64_t>> changed;
  };
  std::vector<std::uint64_t> everyOther;
  for (std::uint64_t k = 0; k < 300; k += 2) everyOther.push_back(k), everyOther.push_back(k + 1000);
  std::sort(everyOther.begin(), everyOther.end());
  const std::vector<Case> cases{
      {"nothing changed", many, many, false, std::vector<std::uint64_t>{}},
      {"one changed in place", {1, 2, 3}, {1, 9, 3}, false, std::vector<std::uint64_t>{2, 9}},
      {"one came, one went", {1, 2, 3, 4}, {1, 3, 4, 5}, false, std::vector<std::uint64_t>{2, 5}},
      {"all went", {1, 2}, {}, false, std::vector<std::uint64_t>{1, 2}},
      {"half changed in place", many, halfChanged, false, everyOther},
      {"two items swapped: both painted again", many,
       [&] {
         auto v = many;
         std::swap(v[10], v[200]);
         return v;
       }(),
       false, std::vector<std::uint64_t>{10, 10, 200, 200}},
      {"lines in reverse", many, reversed, false, std::nullopt},
      {"one label moved to the front", many, oneFirst, true, std::vector<std::uint64_t>{150, 150}},
      {"labels in reverse", many, reversed, true,
       [&] {
         std::vector<std::uint64_t> v;
         for (std::uint64_t k = 0; k < 300; ++k)
           if (k != 0) v.push_back(k), v.push_back(k);  // all but one of a longest run in order
         std::sort(v.begin(), v.end());
         return v;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto changed = changedKeys(c.before, c.after, c.apart);
    ASSERT_EQ(changed.has_value(), c.changed.has_value());
    if (c.changed) {
      EXPECT_EQ(*changed, *c.changed);
    }
  }
  // Another camera, image or shared look: everything.
  EXPECT_FALSE(changedKeys(many, many, false, 1));
}

// A slanted line counts in each strip only where it crosses it.
TEST(MapDamage, ALineDamagesTheColumnsItCrossesInEachStrip) {
  DrawnItem line{1, QRectF(0, 0, 320, 60), QPolygonF({QPointF(0, 0), QPointF(320, 60)}), 2};
  DrawnItem symbol{2, QRectF(600, 40, 10, 10), {}, 0};
  const auto columns = damagedColumns({line, symbol}, 640, 96, 1, 32, 8);
  ASSERT_EQ(columns.size(), 3u);
  ASSERT_EQ(columns[0].size(), 1u);
  EXPECT_LE(columns[0][0].first, 0);
  EXPECT_GE(columns[0][0].second, 34 * 320 / 60);  // where the line leaves the strip, and its reach
  EXPECT_LT(columns[0][0].second, 34 * 320 / 60 + 4);
  ASSERT_EQ(columns[1].size(), 2u);  // the line's columns and the symbol's, apart
  EXPECT_GT(columns[1][0].first, 30 * 320 / 60 - 4);
  EXPECT_LE(columns[1][0].first, 30 * 320 / 60 - 2);
  EXPECT_GE(columns[1][0].second, 322);
  EXPECT_EQ(columns[1][1], std::make_pair(600, 610));
  EXPECT_TRUE(columns[2].empty());
}

}  // namespace
}  // namespace app::map
