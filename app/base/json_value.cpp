/*
 * Implements the shared lists and objects behind the JSON handles, the typed reads, deep copying
 * and comparison by value. Each handle points to an ArrayData or ObjectData, and its methods work
 * directly on that shared data, so a change through one handle shows in all its copies. Object
 * lookups go through ObjectData::position, which scans small objects and uses a hash index for
 * larger ones; set and remove must keep that index in step with the member order.
 */
#include "app/base/json_value.h"

#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace app {

namespace detail {
// Defined here because the header knows Json only as an incomplete type where the handles are
// declared.
struct ArrayData {
  std::vector<Json> items;
};

// Members in order; a hash index is built for large objects (result maps keyed by
// node id) and dropped whenever a member is removed.
struct ObjectData {
  static constexpr std::size_t kIndexFrom = 12;
  std::vector<JsonObject::Member> members;
  // Maps a key to its position in members; its content counts only while indexed is true.
  std::unordered_map<std::string, std::size_t> index;
  bool indexed = false;

  // Keys are short: a loop over their bytes is quicker than a library compare.
  static bool sameKey(const std::string& member, std::string_view key) {
    if (member.size() != key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
      if (member[i] != key[i]) return false;
    return true;
  }

  // Returns the member's position or -1. Handles reach this non-const data even from their const
  // methods, so a mere lookup may build the index and thus write to the shared object.
  std::ptrdiff_t position(std::string_view key) {
    if (members.size() < kIndexFrom) {
      for (std::size_t i = 0; i < members.size(); ++i)
        if (sameKey(members[i].first, key)) return static_cast<std::ptrdiff_t>(i);
      return -1;
    }
    // The index is built by the first lookup that finds 12 or more members, and again by the first
    // such lookup after a removal.
    if (!indexed) {
      index.clear();
      for (std::size_t i = 0; i < members.size(); ++i) index.emplace(members[i].first, i);
      indexed = true;
    }
    // The map is keyed by std::string without a transparent hash, so the view has to be copied for
    // the search.
    auto it = index.find(std::string(key));
    return it == index.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
  }
};
}  // namespace detail

// A new handle always owns data; one that was moved from has none and must be assigned again
// before use.
JsonArray::JsonArray() : d_(std::make_shared<detail::ArrayData>()) {}
std::size_t JsonArray::size() const { return d_->items.size(); }
const Json& JsonArray::operator[](std::size_t index) const { return d_->items.at(index); }
Json& JsonArray::operator[](std::size_t index) { return d_->items.at(index); }
void JsonArray::push(Json value) { d_->items.push_back(std::move(value)); }
void JsonArray::insert(std::size_t index, Json value) {
  // An index equal to the size is allowed and appends; beyond that the iterator arithmetic would
  // be undefined.
  if (index > d_->items.size()) throw std::out_of_range("list index out of range");
  d_->items.insert(d_->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
}
void JsonArray::erase(std::size_t index) {
  if (index >= d_->items.size()) throw std::out_of_range("list index out of range");
  d_->items.erase(d_->items.begin() + static_cast<std::ptrdiff_t>(index));
}
// Adding or removing elements through any handle of this list can invalidate these iterators, so a
// loop must not change the list it walks.
std::vector<Json>::const_iterator JsonArray::begin() const { return d_->items.cbegin(); }
std::vector<Json>::const_iterator JsonArray::end() const { return d_->items.cend(); }

JsonObject::JsonObject() : d_(std::make_shared<detail::ObjectData>()) {}
std::size_t JsonObject::size() const { return d_->members.size(); }
bool JsonObject::contains(std::string_view key) const { return d_->position(key) >= 0; }
const Json* JsonObject::find(std::string_view key) const {
  auto at = d_->position(key);
  return at < 0 ? nullptr : &d_->members[static_cast<std::size_t>(at)].second;
}
Json* JsonObject::find(std::string_view key) {
  auto at = d_->position(key);
  return at < 0 ? nullptr : &d_->members[static_cast<std::size_t>(at)].second;
}
Json JsonObject::get(std::string_view key) const {
  const Json* v = find(key);
  return v ? *v : Json();
}
void JsonObject::set(std::string_view key, Json value) {
  // Assigning in place leaves the member's position alone, so an existing index stays right.
  if (Json* v = find(key)) {
    *v = std::move(value);
    return;
  }
  d_->members.emplace_back(std::string(key), std::move(value));
  // The new member is last: with 100 members before, it gets position 100. Without this entry an
  // indexed lookup would miss it.
  if (d_->indexed) d_->index.emplace(d_->members.back().first, d_->members.size() - 1);
}
bool JsonObject::remove(std::string_view key) {
  auto at = d_->position(key);
  if (at < 0) return false;
  d_->members.erase(d_->members.begin() + at);
  // Every member behind the removed one has moved up by one, so the stored positions are stale.
  d_->indexed = false;
  d_->index.clear();
  return true;
}
std::vector<JsonObject::Member>::const_iterator JsonObject::begin() const { return d_->members.cbegin(); }
std::vector<JsonObject::Member>::const_iterator JsonObject::end() const { return d_->members.cend(); }

std::string typeText(const Json& value) {
  switch (value.type()) {
    case JsonType::null: return "null";
    case JsonType::boolean: return "a truth value";
    case JsonType::integer:
    case JsonType::real: return "a number";
    case JsonType::text: return "a text";
    case JsonType::array: return "a list";
    case JsonType::object: return "an object";
  }
  return "a value";
}

namespace {
// Builds messages such as "an integer expected, found a number", which is what asInt gives for
// 1.5, since typeText does not tell integers from reals.
[[noreturn]] void wrongType(const Json& value, const char* expected) {
  throw JsonTypeError(std::string(expected) + " expected, found " + typeText(value));
}
}  // namespace

bool Json::asBool() const {
  if (!isBool()) wrongType(*this, "a truth value");
  return std::get<bool>(v_);
}
std::int64_t Json::asInt() const {
  if (!isInt()) wrongType(*this, "an integer");
  return std::get<std::int64_t>(v_);
}
double Json::asNumber() const {
  // Integers beyond 2^53 may be rounded here: 9007199254740993 becomes 9007199254740992.0.
  if (isInt()) return static_cast<double>(std::get<std::int64_t>(v_));
  if (!isReal()) wrongType(*this, "a number");
  return std::get<double>(v_);
}
const std::string& Json::asString() const {
  if (!isString()) wrongType(*this, "a text");
  return std::get<std::string>(v_);
}
JsonArray Json::asArray() const {
  if (!isArray()) wrongType(*this, "a list");
  return std::get<JsonArray>(v_);
}
JsonObject Json::asObject() const {
  if (!isObject()) wrongType(*this, "an object");
  return std::get<JsonObject>(v_);
}

// Copies recursively, keeping element and member order. A list held in two places becomes two
// separate lists, and a value must not contain itself, or the recursion would not end.
Json Json::deepCopy() const {
  if (isArray()) {
    JsonArray copy;
    for (const Json& item : asArray()) copy.push(item.deepCopy());
    return copy;
  }
  if (isObject()) {
    JsonObject copy;
    for (const auto& [key, item] : asObject()) copy.set(key, item.deepCopy());
    return copy;
  }
  return *this;
}

namespace {
// Compares on the integer side, because turning the integer into a double could round it into a
// false match.
bool intEqualsReal(std::int64_t i, double d) {
  if (!std::isfinite(d) || d != std::trunc(d)) return false;
  // The cast below is undefined outside the 64-bit range. The lower bound -2^63 is itself a valid
  // integer, but 2^63 is one too many, hence < there and >= here.
  if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
  return static_cast<std::int64_t>(d) == i;
}
}  // namespace

bool deepEquals(const Json& a, const Json& b) {
  // Numbers come before the type check, which would otherwise part 1 from 1.0. Two reals follow
  // the double comparison, so NaN equals nothing and 0.0 equals -0.0.
  if (a.isNumber() && b.isNumber()) {
    if (a.isInt() && b.isInt()) return a.asInt() == b.asInt();
    if (a.isReal() && b.isReal()) return a.asNumber() == b.asNumber();
    return a.isInt() ? intEqualsReal(a.asInt(), b.asNumber()) : intEqualsReal(b.asInt(), a.asNumber());
  }
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case JsonType::null: return true;
    case JsonType::boolean: return a.asBool() == b.asBool();
    case JsonType::text: return a.asString() == b.asString();
    case JsonType::array: {
      JsonArray x = a.asArray(), y = b.asArray();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!deepEquals(x[i], y[i])) return false;
      return true;
    }
    case JsonType::object: {
      JsonObject x = a.asObject(), y = b.asObject();
      // Keys are unique within an object, so with equal sizes it is enough to find each member of
      // x in y.
      if (x.size() != y.size()) return false;
      for (const auto& [key, value] : x) {
        const Json* other = y.find(key);
        if (!other || !deepEquals(value, *other)) return false;
      }
      return true;
    }
    // Integers and reals do not get here; they were compared above.
    default: return false;
  }
}

}  // namespace app
