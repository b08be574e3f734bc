#pragma once
// JSON values with reference semantics.
//
// Lists and objects are shared: copying a Json, JsonArray or JsonObject copies a
// handle, so every copy sees (and makes) the same changes (a copy of a const
// handle is a way to change the shared value, as the views' creating reads do), and a view that holds a
// handle keeps its list or object alive after the document has dropped it. A
// separate copy is made only by deepCopy(). Objects keep their members in
// insertion order; a member that is set again keeps its place. Integers and reals
// stay apart (13 and 13.0 are different values that compare equal by value).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/errors.h"

namespace app {

// A value read or used as a type it does not have (a text where a list is
// expected, ...). Reaching the user, it reads like a refused file.
class JsonTypeError : public base::StatusError {
 public:
  explicit JsonTypeError(const std::string& message) : base::StatusError(message, 422) {}
};

class Json;

namespace detail {
struct ArrayData;
struct ObjectData;
}  // namespace detail

// A shared list of values.
class JsonArray {
 public:
  JsonArray();  // a new empty list
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  const Json& operator[](std::size_t index) const;  // throws std::out_of_range
  Json& operator[](std::size_t index);
  void push(Json value);
  void insert(std::size_t index, Json value);  // index <= size()
  void erase(std::size_t index);               // throws std::out_of_range
  std::vector<Json>::const_iterator begin() const;
  std::vector<Json>::const_iterator end() const;
  // True when both handles name the same list.
  bool sameAs(const JsonArray& other) const { return d_ == other.d_; }

 private:
  std::shared_ptr<detail::ArrayData> d_;
};

// A shared, insertion-ordered map from texts to values.
class JsonObject {
 public:
  using Member = std::pair<std::string, Json>;

  JsonObject();  // a new empty object
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  bool contains(std::string_view key) const;
  // The member's value or nullptr; valid until the object changes.
  const Json* find(std::string_view key) const;
  Json* find(std::string_view key);
  // The member's value, or null when it is absent.
  Json get(std::string_view key) const;
  // Replaces the value of an existing member in place, else appends the member.
  void set(std::string_view key, Json value);
  // Removes the member; false when there was none.
  bool remove(std::string_view key);
  std::vector<Member>::const_iterator begin() const;
  std::vector<Member>::const_iterator end() const;
  bool sameAs(const JsonObject& other) const { return d_ == other.d_; }
  // A number that differs between distinct live objects (keys of screen inputs).
  std::uintptr_t identity() const { return reinterpret_cast<std::uintptr_t>(d_.get()); }

 private:
  std::shared_ptr<detail::ObjectData> d_;
};

enum class JsonType { null, boolean, integer, real, text, array, object };

class Json {
 public:
  Json() = default;  // null
  Json(std::nullptr_t) {}
  Json(bool value) : v_(value) {}
  Json(int value) : v_(std::int64_t{value}) {}
  Json(std::int64_t value) : v_(value) {}
  Json(double value) : v_(value) {}
  Json(const char* value) : v_(std::string(value)) {}
  Json(std::string value) : v_(std::move(value)) {}
  Json(std::string_view value) : v_(std::string(value)) {}
  Json(JsonArray value) : v_(std::move(value)) {}
  Json(JsonObject value) : v_(std::move(value)) {}

  JsonType type() const { return static_cast<JsonType>(v_.index()); }
  bool isNull() const { return type() == JsonType::null; }
  bool isBool() const { return type() == JsonType::boolean; }
  bool isInt() const { return type() == JsonType::integer; }
  bool isReal() const { return type() == JsonType::real; }
  bool isNumber() const { return isInt() || isReal(); }
  bool isString() const { return type() == JsonType::text; }
  bool isArray() const { return type() == JsonType::array; }
  bool isObject() const { return type() == JsonType::object; }

  // Typed reads; each throws JsonTypeError for a value of another type.
  bool asBool() const;
  std::int64_t asInt() const;
  double asNumber() const;  // an integer or a real
  const std::string& asString() const;
  JsonArray asArray() const;    // the shared list itself
  JsonObject asObject() const;  // the shared object itself

  // A copy that shares nothing with this value.
  Json deepCopy() const;

 private:
  std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, JsonArray, JsonObject> v_{nullptr};
};

// Deep equality: lists element by element, objects by their members regardless of
// order, numbers by value (1 equals 1.0), everything else by plain equality.
bool deepEquals(const Json& a, const Json& b);

// The name of a value's type in messages ("a text", "a list", ...).
std::string typeText(const Json& value);

// A map of key-value pairs: makeObject("id", id, "status", status). (Used instead
// of braced lists, which GCC 12 miscompiles inside coroutines.)
inline void addMembers(JsonObject&) {}
template <class V, class... Rest>
void addMembers(JsonObject& o, std::string_view key, V&& value, Rest&&... rest) {
  o.set(key, Json(std::forward<V>(value)));
  addMembers(o, std::forward<Rest>(rest)...);
}
template <class... Args>
JsonObject makeObject(Args&&... args) {
  JsonObject o;
  addMembers(o, std::forward<Args>(args)...);
  return o;
}

}  // namespace app
