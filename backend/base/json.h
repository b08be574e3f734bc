#pragma once
// JSON values and the texts the system writes of them.
//
// Values are nlohmann::ordered_json (member order kept, integers and reals apart).
// The reader and the writers are our own, because the protocol and the hashes fix
// texts that the library does not produce (NaN words, ", " separators, the real
// number layout, ASCII escapes).
#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace base {

using Json = nlohmann::ordered_json;

// A fault in JSON text: what was expected, and where (1-based line and column,
// 0-based character position).
class JsonParseError : public std::runtime_error {
 public:
  JsonParseError(const std::string& what, std::size_t line, std::size_t column, std::size_t position);
  std::size_t line() const noexcept { return line_; }
  std::size_t column() const noexcept { return column_; }
  std::size_t position() const noexcept { return position_; }

 private:
  std::size_t line_, column_, position_;
};

// Reads one JSON value (the whole text; white space around it allowed).
// Accepts the words NaN, Infinity and -Infinity. Integers that fit int64 (or
// uint64) stay integers; every other number is a real. Nesting deeper than
// kMaxJsonDepth is refused as a fault, never a stack overflow.
inline constexpr int kMaxJsonDepth = 1000;
Json parseJson(std::string_view text);

// The protocol text: one line, items separated by ", ", keys by ": ", characters
// outside ASCII written as they are, non-finite reals as NaN / Infinity / -Infinity.
std::string writeProtocol(const Json& value);

// The same text for a value that is no longer needed, in pieces of about
// pieceSize bytes (their concatenation is writeProtocol(value)). Every part of
// the value is released once written, so a large answer is held neither twice
// nor as one string that grows by doubling.
inline constexpr std::size_t kProtocolPieceSize = std::size_t{1} << 20;
std::vector<std::string> writeProtocolPieces(Json&& value, std::size_t pieceSize = kProtocolPieceSize);

// The compact text of hashes and cache keys: separators "," and ":", characters
// outside ASCII as lower-case \uXXXX escapes (surrogate pairs above the BMP),
// members sorted by key when sortKeys is set, else in their order.
std::string writeCanonical(const Json& value, bool sortKeys);
// The same text added at the end of out; appendCanonicalKey adds a member's key
// as the canonical text writes it (without the ":" that follows).
void appendCanonical(std::string& out, const Json& value, bool sortKeys);
void appendCanonicalKey(std::string& out, const std::string& key);

// The text of a JSON file that people read: members in their order, each item on
// its own line indented by 2 blanks per level, keys followed by ": ", empty lists
// and mappings as [] and {}, reals as formatReal writes them (non-finite ones as
// NaN / Infinity / -Infinity), characters outside ASCII as they are, and one line
// break after the value.
std::string writeIndented(const Json& value);

// The shortest text that reads back as the same double: positional with at least
// one fraction digit when the decimal exponent is in [-4, 16), else d.ddde±XX.
// Examples: 1.0 -> "1.0", 1e-05, 1e+16, 100.0, -0.0, nan, inf, -inf.
std::string formatReal(double value);
// formatReal(value) appended to out.
void appendReal(std::string& out, double value);

// The printed form of a value inside messages: True, False, None, 2.0, 'a' for a
// text inside a list or mapping (a bare text prints as is), [1, 'a'], {'k': 1}.
std::string textOf(const Json& value);

// The JSON type name used in messages and checks ("object", "array", "string",
// "integer", "number", "boolean", "null").
std::string typeName(const Json& value);

// The keys of an object in their order (none for any other value).
std::vector<std::string> keysOf(const Json& object);

// The member `key` of an object; null when the value is not an object or has no
// such member. The reference lives as long as `object` (or for ever, for null).
const Json& memberOrNull(const Json& object, std::string_view key);

}  // namespace base
