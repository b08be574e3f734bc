#pragma once
// Reading and writing JSON text in the form of the scenario files.
#include <string>
#include <string_view>

#include "app/base/json_value.h"
#include "base/errors.h"

namespace app {

// Text that is no JSON (or no document the app can hold), with the place of the
// fault in its message ("line 3, column 7: ...").
class JsonFormatError : public base::StatusError {
 public:
  explicit JsonFormatError(const std::string& message) : base::StatusError(message, 422) {}
};

// The deepest nesting of lists and objects that the reader accepts.
inline constexpr int kMaxJsonNesting = 1000;

// Reads one JSON value; white space around it is allowed. A number written
// without fraction or exponent that fits 64 bits is an integer, every other number
// a real. Bad UTF-8, a number that is not finite as a double (1e999), an escaped
// lone surrogate and nesting deeper than kMaxJsonNesting are format errors. A
// member repeated in one object keeps its first place and its last value.
Json readJson(std::string_view text);

// The document form: two blanks of indentation per level, one member or element
// per line, "key": value, members in their stored order, [] and {} when empty,
// texts as raw UTF-8 with only the escapes JSON needs, reals by realText
// (non-finite reals, which no reader produces, as null). No final line break.
std::string writeJson(const Json& value);

// The one-line form of protocol messages: no white space between tokens,
// members in their stored order, no line break.
std::string writeJsonLine(const Json& value);

// Reads a protocol line. Besides JSON it accepts the words NaN, Infinity and
// -Infinity that the backend writes for numbers that are not finite; each is
// read as null, so an answer holding one still reaches its caller.
Json readJsonLine(std::string_view text);

// The plain text form of a value inside messages: a text as it is, integers in
// digits, reals by realText, true, false, null, lists as [a, b], objects as {k: v}.
std::string plainText(const Json& value);

}  // namespace app
