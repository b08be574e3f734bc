/*
 * Checks the rules that users of the JSON values rely on: copies are handles to shared data, deep
 * copies are separate, and members keep their order. It also covers the typed reads and comparison
 * by value. The cases reach both ways of finding a member, the scan in small objects and the index
 * in large ones.
 */
#include "app/base/json_value.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(JsonValue, CopiesAliasAndDeepCopySharesNothing) {
  JsonObject inner;
  inner.set("demand", 20);
  JsonObject outer;
  outer.set("node", inner);

  Json alias = outer.get("node");
  // asObject returns a temporary handle, yet the change lands in the object that inner and outer
  // share.
  alias.asObject().set("demand", 40);
  EXPECT_EQ(inner.get("demand").asInt(), 40);

  Json copy = Json(outer).deepCopy();
  copy.asObject().get("node").asObject().set("demand", 1);
  EXPECT_EQ(inner.get("demand").asInt(), 40);
  EXPECT_FALSE(copy.asObject().get("node").asObject().sameAs(inner));
}

TEST(JsonValue, AStaleHandleKeepsItsObjectAlive) {
  JsonArray list;
  {
    JsonObject node;
    node.set("id", "N1");
    list.push(node);
  }
  JsonObject kept = list[0].asObject();
  // The list drops its reference, and kept is now the only owner of the node.
  list.erase(0);
  EXPECT_EQ(kept.get("id").asString(), "N1");
}

TEST(JsonValue, MembersKeepTheirPlaceAndLargeObjectsFindByIndex) {
  JsonObject o;
  o.set("b", 1);
  o.set("a", 2);
  o.set("b", 3);
  std::vector<std::string> keys;
  for (const auto& [k, v] : o) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(o.get("b").asInt(), 3);
  EXPECT_TRUE(o.get("missing").isNull());

  JsonObject big;
  for (int i = 0; i < 100; ++i) big.set("k" + std::to_string(i), i);
  EXPECT_EQ(big.get("k77").asInt(), 77);
  // By now the index is in use. Removing k10 moves k99 from position 99 to 98, so the lookups
  // below succeed only if the index is rebuilt.
  EXPECT_TRUE(big.remove("k10"));
  EXPECT_FALSE(big.contains("k10"));
  EXPECT_EQ(big.get("k99").asInt(), 99);
  big.set("k10", -1);
  EXPECT_EQ(big.get("k10").asInt(), -1);
  EXPECT_EQ(big.size(), 100u);
}

TEST(JsonValue, TypedReadsRefuseOtherTypes) {
  EXPECT_THROW(Json("x").asNumber(), JsonTypeError);
  EXPECT_THROW(Json(1.5).asInt(), JsonTypeError);
  EXPECT_THROW(Json().asObject(), JsonTypeError);
  EXPECT_THROW(Json(1).asString(), JsonTypeError);
  EXPECT_EQ(Json(3).asNumber(), 3.0);
  EXPECT_TRUE(Json("x").isString());  // a literal text never turns into a truth value
}

TEST(JsonValue, DeepEqualityComparesNumbersByValue) {
  JsonArray a, b;
  a.push(1);
  a.push("x");
  b.push(1.0);
  b.push("x");
  EXPECT_TRUE(deepEquals(a, b));
  // A null element still counts towards the length, so the lists now differ.
  b.push(nullptr);
  EXPECT_FALSE(deepEquals(a, b));
  JsonObject x, y;
  x.set("p", 1);
  x.set("q", a);
  // The copy shares no handle with a, and q is set before p here, so equality must rest on content
  // and not on identity or order.
  y.set("q", a.size() ? Json(a).deepCopy() : Json());
  y.set("p", 1.0);
  EXPECT_TRUE(deepEquals(x, y));
  EXPECT_FALSE(deepEquals(Json(1), Json(1.5)));
  EXPECT_FALSE(deepEquals(Json(1), Json("1")));
  // The integer is 2^53 + 1, which a conversion to double would round to the real on the right.
  EXPECT_FALSE(deepEquals(Json(std::int64_t{9007199254740993}), Json(9007199254740992.0)));
}

}  // namespace
}  // namespace app
