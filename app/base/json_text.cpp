/*
 * Turns JSON text into Json values and back. Reading is a recursive descent over one string view
 * with a single position: each read method starts at the first character of its value and leaves
 * the position just after it, and errors are thrown as JsonFormatError with the place reached.
 * Writing appends to one output string, either indented, compact or as plain text for display. The
 * line reader differs from the strict one only in first turning the words for non-finite numbers
 * into null.
 */
#include "app/base/json_text.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "app/base/real_text.h"
#include "base/utf8.h"

namespace app {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // Accepts exactly one value with blanks around it. Empty text fails in readValue, and a second
  // value, as in "1 2", fails at the check for leftover text.
  Json document() {
    skipBlanks();
    Json value = readValue(0);
    skipBlanks();
    if (pos_ < s_.size()) fail("unexpected text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < pos_ && i < s_.size(); ++i) {
      if (s_[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(s_[i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    throw JsonFormatError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
  }

  void skipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
  }

  bool take(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Checks only the letters themselves; in "nullx" the x is left for the caller, which rejects it.
  void word(std::string_view w) {
    if (s_.substr(pos_, w.size()) != w) fail("unexpected character");
    pos_ += w.size();
  }

  // depth is the number of arrays and objects already open around this value. The callers skip
  // blanks first, since a blank here is an unexpected character.
  Json readValue(int depth) {
    if (pos_ >= s_.size()) fail("a value expected, found the end of the text");
    switch (s_[pos_]) {
      case '{': return readObject(depth + 1);
      case '[': return readArray(depth + 1);
      case '"': return Json(readString());
      case 't': word("true"); return Json(true);
      case 'f': word("false"); return Json(false);
      case 'n': word("null"); return Json();
      default:
        if (s_[pos_] == '-' || (s_[pos_] >= '0' && s_[pos_] <= '9')) return readNumber();
        fail("unexpected character");
    }
  }

  Json readObject(int depth) {
    // The limit bounds the recursion through readValue, and so the stack that deeply nested input
    // can use. Checking before the bracket is consumed makes the error point at it.
    if (depth > kMaxJsonNesting) fail("nesting deeper than " + std::to_string(kMaxJsonNesting) + " levels");
    ++pos_;
    JsonObject object;
    skipBlanks();
    // An empty object is accepted only here. After a comma the loop insists on a name, so
    // "{\"a\":1,}" fails.
    if (take('}')) return object;
    for (;;) {
      skipBlanks();
      if (pos_ >= s_.size() || s_[pos_] != '"') fail("a member name expected");
      std::string key = readString();
      skipBlanks();
      if (!take(':')) fail("\":\" expected");
      skipBlanks();
      object.set(key, readValue(depth));
      skipBlanks();
      if (take('}')) return object;
      if (!take(',')) fail("\",\" or \"}\" expected");
    }
  }

  Json readArray(int depth) {
    if (depth > kMaxJsonNesting) fail("nesting deeper than " + std::to_string(kMaxJsonNesting) + " levels");
    ++pos_;
    JsonArray array;
    skipBlanks();
    // As with objects, a closing bracket right after a comma is refused: "[1,]" fails in readValue
    // at the bracket.
    if (take(']')) return array;
    for (;;) {
      skipBlanks();
      array.push(readValue(depth));
      skipBlanks();
      if (take(']')) return array;
      if (!take(',')) fail("\",\" or \"]\" expected");
    }
  }

  unsigned hex4() {
    // Checked once up front so that the loop can index without looking for the end.
    if (pos_ + 4 > s_.size()) fail("four hexadecimal digits expected");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<unsigned>(c - 'A' + 10);
      else
        fail("four hexadecimal digits expected");
    }
    return v;
  }

  // Returns the decoded text without its quotes. pos_ must be at the opening quote, which the
  // callers have checked.
  std::string readString() {
    ++pos_;  // the opening quote
    std::string out;
    for (;;) {
      if (pos_ >= s_.size()) fail("unterminated text");
      unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c < 0x20) fail("control character in a text");
      if (c == '\\') {
        ++pos_;
        if (pos_ >= s_.size()) fail("unterminated text");
        char e = s_[pos_++];
        switch (e) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            char32_t cp = hex4();
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              if (s_.substr(pos_, 2) != "\\u") fail("lone surrogate in a text");
              pos_ += 2;
              char32_t low = hex4();
              if (low < 0xDC00 || low > 0xDFFF) fail("lone surrogate in a text");
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
              fail("lone surrogate in a text");
            }
            base::appendUtf8(out, cp);
            break;
          }
          // Steps back so that the error points at the letter after the backslash.
          default: --pos_; fail("unknown escape");
        }
        continue;
      }
      if (c < 0x80) {
        out += static_cast<char>(c);
        ++pos_;
        continue;
      }
      char32_t cp;
      std::size_t length;
      // Decoding serves only to check the sequence and find its length; the bytes are copied as
      // they are.
      if (!base::decodeUtf8(s_, pos_, &cp, &length)) fail("bad UTF-8");
      out.append(s_.substr(pos_, length));
      pos_ += length;
    }
  }

  // Scans the number by JSON's own grammar first, because strtod_l alone would also take forms
  // such as "0x10" or "inf".
  Json readNumber() {
    std::size_t start = pos_;
    bool whole = true;
    take('-');
    auto digits = [&] {
      std::size_t from = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    // A leading zero stands alone: "01" ends after the 0, and the caller then fails on the 1.
    if (pos_ < s_.size() && s_[pos_] == '0') {
      ++pos_;
    } else if (digits() == 0) {
      fail("digits expected");
    }
    if (take('.')) {
      whole = false;
      if (digits() == 0) fail("digits expected after \".\"");
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      whole = false;
      ++pos_;
      if (!take('+')) take('-');
      if (digits() == 0) fail("digits expected in the exponent");
    }
    std::string_view text = s_.substr(start, pos_ - start);
    // Whole numbers stay exact integers while they fit in 64 bits. 9223372036854775808 is one too
    // large, so it falls through and becomes a real.
    if (whole) {
      std::int64_t i;
      auto r = std::from_chars(text.data(), text.data() + text.size(), i);
      if (r.ec == std::errc() && r.ptr == text.data() + text.size()) return Json(i);
    }
    // strtod_l with the C locale: the application sets the user's locale, whose
    // decimal mark may not be the point.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // strtod_l needs a terminating zero, which a view into the middle of the text does not have.
    std::string copy(text);
    double d = strtod_l(copy.c_str(), nullptr, cLocale);
    // A number such as 1e400 overflows to infinity. pos_ goes back so that the error names the
    // number's start, not its end.
    if (!std::isfinite(d)) {
      pos_ = start;
      fail("number out of range");
    }
    return Json(d);
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

void writeString(std::string& out, const std::string& s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    // Where char is signed, UTF-8 bytes are negative and would pass the c < 0x20 test below;
    // unsigned, they are copied unescaped.
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void indent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

// Writes value at the current end of out, without indenting its first line, since the caller has
// already done so. level is the depth of the line it stands on: items go one level deeper, and the
// closing bracket returns to level.
void write(std::string& out, const Json& value, int level) {
  switch (value.type()) {
    case JsonType::null: out += "null"; return;
    case JsonType::boolean: out += value.asBool() ? "true" : "false"; return;
    case JsonType::integer: out += std::to_string(value.asInt()); return;
    case JsonType::real: {
      double d = value.asNumber();
      // JSON has no form for NaN or the infinities, so they are written as null and read back as
      // null, not as a number.
      out += std::isfinite(d) ? realText(d) : "null";
      return;
    }
    case JsonType::text: writeString(out, value.asString()); return;
    case JsonType::array: {
      JsonArray array = value.asArray();
      if (array.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      bool first = true;
      for (const Json& item : array) {
        if (!first) out += ",\n";
        first = false;
        indent(out, level + 1);
        write(out, item, level + 1);
      }
      out += '\n';
      indent(out, level);
      out += ']';
      return;
    }
    case JsonType::object: {
      JsonObject object = value.asObject();
      if (object.empty()) {
        out += "{}";
        return;
      }
      out += "{\n";
      bool first = true;
      for (const auto& [key, item] : object) {
        if (!first) out += ",\n";
        first = false;
        indent(out, level + 1);
        writeString(out, key);
        out += ": ";
        write(out, item, level + 1);
      }
      out += '\n';
      indent(out, level);
      out += '}';
      return;
    }
  }
}

// Adds no blanks or line breaks; those inside texts are escaped by writeString. Scalars go to
// write, where level plays no part for them.
void writeCompact(std::string& out, const Json& value) {
  switch (value.type()) {
    case JsonType::array: {
      out += '[';
      bool first = true;
      for (const Json& item : value.asArray()) {
        if (!first) out += ',';
        first = false;
        writeCompact(out, item);
      }
      out += ']';
      return;
    }
    case JsonType::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.asObject()) {
        if (!first) out += ',';
        first = false;
        writeString(out, key);
        out += ':';
        writeCompact(out, item);
      }
      out += '}';
      return;
    }
    default: write(out, value, 0);
  }
}

// The words NaN, Infinity and -Infinity outside texts become null.
std::string withoutNonFiniteWords(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inText = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inText) {
      out += c;
      // The character after a backslash is copied along with it, so an escaped quote does not end
      // the text.
      if (c == '\\' && i + 1 < text.size())
        out += text[++i];
      else if (c == '"')
        inText = false;
      continue;
    }
    if (c == '"') inText = true;
    std::string_view rest = text.substr(i);
    std::size_t skip = 0;
    if (rest.starts_with("NaN"))
      skip = 3;
    else if (rest.starts_with("Infinity"))
      skip = 8;
    else if (rest.starts_with("-Infinity"))
      skip = 9;
    if (skip != 0) {
      out += "null";
      // The loop's own ++i supplies the last step: NaN at index 4 sets i to 6, and reading goes on
      // at 7.
      i += skip - 1;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

Json readJson(std::string_view text) { return Reader(text).document(); }

// For display, not for reading back: texts and names appear without quotes or escapes, so
// {"a":[1,"b"]} becomes {a: [1, b]}.
std::string plainText(const Json& value) {
  switch (value.type()) {
    case JsonType::null: return "null";
    case JsonType::boolean: return value.asBool() ? "true" : "false";
    case JsonType::integer: return std::to_string(value.asInt());
    case JsonType::real: return realText(value.asNumber());
    case JsonType::text: return value.asString();
    case JsonType::array: {
      std::string out = "[";
      bool first = true;
      for (const Json& item : value.asArray()) {
        if (!first) out += ", ";
        first = false;
        out += plainText(item);
      }
      return out + "]";
    }
    case JsonType::object: {
      std::string out = "{";
      bool first = true;
      for (const auto& [key, item] : value.asObject()) {
        if (!first) out += ", ";
        first = false;
        out += key + ": " + plainText(item);
      }
      return out + "}";
    }
  }
  return "";
}

std::string writeJson(const Json& value) {
  std::string out;
  write(out, value, 0);
  return out;
}

std::string writeJsonLine(const Json& value) {
  std::string out;
  writeCompact(out, value);
  return out;
}

Json readJsonLine(std::string_view text) {
  // Spares the usual line a copy. "Infinity" also finds "-Infinity", and a match inside a text
  // only costs the slower path, which leaves texts alone. On that path, error columns refer to the
  // rewritten text.
  if (text.find("NaN") == std::string_view::npos && text.find("Infinity") == std::string_view::npos)
    return readJson(text);
  return readJson(withoutNonFiniteWords(text));
}

}  // namespace app
