/*
 * Reads JSON text into Json values and writes them back in several forms. parseJson runs Reader, a
 * recursive descent over the text with a single cursor that each method leaves just after what it
 * read. The writers meet in writeValue, whose style picks separators, escapes and key order;
 * PieceWriter uses it for single values while it takes a large value apart. textOf has a form of
 * its own, with None, True and quoted strings. Finite real numbers are laid out by appendReal in
 * every form.
 */
#include "base/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "base/utf8.h"

namespace base {

JsonParseError::JsonParseError(const std::string& what, std::size_t line, std::size_t column, std::size_t position)
    : std::runtime_error(what), line_(line), column_(column), position_(position) {}

namespace {

// ---------------------------------------------------------------- UTF-8

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not valid.
std::size_t utf8Length(std::string_view s, std::size_t i, std::uint32_t* cp = nullptr) {
  char32_t v = 0;
  std::size_t n = 0;
  // cp is written only on success, so a caller has to choose its own character for a bad sequence,
  // as writeString does.
  if (!decodeUtf8(s, i, &v, &n)) return 0;
  if (cp) *cp = v;
  return n;
}

// ---------------------------------------------------------------- reader

class Reader {
 public:
  // Only a view is kept: the text has to outlive the reader.
  explicit Reader(std::string_view text) : s_(text) {}

  Json readDocument() {
    skipBlanks();
    Json value = readValue(0);
    skipBlanks();
    // One value is the whole document: "1 2" fails at character 2.
    if (i_ != s_.size()) fail("Extra data", i_);
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what, std::size_t at) const {
    // Line, column and position count characters, not bytes.
    std::size_t line = 1, column = 1, position = 0;
    for (std::size_t k = 0; k < at && k < s_.size();) {
      std::size_t n = utf8Length(s_, k);
      if (n == 0) n = 1;
      if (s_[k] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
      ++position;
      k += n;
    }
    throw JsonParseError(what + ": line " + std::to_string(line) + " column " + std::to_string(column) + " (char " +
                             std::to_string(position) + ")",
                         line, column, position);
  }

  void skipBlanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }

  // Needs i_ to be within the text or at its end, as substr throws beyond it. A text that ends too
  // early gives a shorter piece, which simply does not match. What follows the word is left to the
  // caller, so "truex" fails there.
  bool startsWith(std::string_view word) const { return s_.substr(i_, word.size()) == word; }

  Json readValue(int depth) {
    // Every nested array or object comes through here with a depth one higher, so this check
    // bounds the recursion and with it the stack. The outermost value has depth 0.
    if (depth > kMaxJsonDepth) fail("Nesting too deep", i_);
    if (i_ >= s_.size()) fail("Expecting value", i_);
    char c = s_[i_];
    switch (c) {
      case '{': return readObject(depth);
      case '[': return readArray(depth);
      case '"': return Json(readString());
      case 't':
        if (startsWith("true")) {
          i_ += 4;
          return Json(true);
        }
        break;
      case 'f':
        if (startsWith("false")) {
          i_ += 5;
          return Json(false);
        }
        break;
      case 'n':
        if (startsWith("null")) {
          i_ += 4;
          return Json(nullptr);
        }
        break;
      case 'N':
        // NaN and the two infinities are not standard JSON, but writeNumberWord writes them, so
        // they have to be readable again.
        if (startsWith("NaN")) {
          i_ += 3;
          return Json(std::numeric_limits<double>::quiet_NaN());
        }
        break;
      case 'I':
        if (startsWith("Infinity")) {
          i_ += 8;
          return Json(std::numeric_limits<double>::infinity());
        }
        break;
      case '-':
        // Has to be tried before readNumber, which accepts nothing but a digit after the minus.
        if (startsWith("-Infinity")) {
          i_ += 9;
          return Json(-std::numeric_limits<double>::infinity());
        }
        return readNumber();
      default:
        if (c >= '0' && c <= '9') return readNumber();
    }
    fail("Expecting value", i_);
  }

  Json readObject(int depth) {
    // Kept so that an object without an end is reported at its opening brace and not at the end of
    // the text.
    std::size_t start = i_;
    ++i_;  // '{'
    // The members are gathered with keys that can move and put into the object
    // once, at its size: the object's own members have constant keys, so each
    // time their storage grew, every member read so far was copied, deeply.
    std::vector<std::pair<std::string, Json>> members;
    auto finished = [&members] {
      Json obj = Json::object();
      auto& out = obj.get_ref<Json::object_t&>();
      out.reserve(members.size());
      for (auto& [key, value] : members) out.emplace_back(std::move(key), std::move(value));
      return obj;
    };
    // The positions of the keys, once the object is too large to look a key up by
    // walking its members: that walk for every key made an object of many members
    // take time with the square of their number.
    constexpr std::size_t kIndexFrom = 16;
    std::unordered_map<std::string, std::size_t> positions;
    skipBlanks();
    if (i_ < s_.size() && s_[i_] == '}') {
      ++i_;
      return finished();
    }
    for (;;) {
      skipBlanks();
      // After a comma this also rejects a closing brace, so {"a":1,} is an error.
      if (i_ >= s_.size() || s_[i_] != '"') fail("Expecting property name enclosed in double quotes", i_);
      std::string key = readString();
      skipBlanks();
      if (i_ >= s_.size() || s_[i_] != ':') fail("Expecting ':' delimiter", i_);
      ++i_;
      skipBlanks();
      Json value = readValue(depth + 1);
      // Runs once, when 16 different keys are stored and one more member has been read. From then
      // on positions is not empty, and every new key is added to it below.
      if (members.size() == kIndexFrom && positions.empty())
        for (auto it = members.begin(); it != members.end(); ++it)
          positions.emplace(it->first, static_cast<std::size_t>(it - members.begin()));
      auto same = members.end();
      if (positions.empty()) {
        same = std::find_if(members.begin(), members.end(), [&key](const auto& m) { return m.first == key; });
      } else if (auto known = positions.find(key); known != positions.end()) {
        // The index holds numbers, not iterators: members may move its storage when it grows, but
        // entries never change their place.
        same = members.begin() + static_cast<std::ptrdiff_t>(known->second);
      }
      if (same != members.end()) {
        // For {"a":1,"b":2,"a":3} the result is a = 3 and then b = 2.
        same->second = std::move(value);  // the last of duplicate keys wins, in the first's place
      } else {
        // The key has to be copied into the index before the next line moves it away.
        // members.size() is the place it is about to get.
        if (!positions.empty()) positions.emplace(key, members.size());
        members.emplace_back(std::move(key), std::move(value));
      }
      skipBlanks();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < s_.size() && s_[i_] == '}') {
        ++i_;
        return finished();
      }
      // The end of the text is blamed on the opening brace, a wrong character on its own place.
      if (i_ >= s_.size()) fail("Unterminated object starting at", start);
      fail("Expecting ',' delimiter", i_);
    }
  }

  Json readArray(int depth) {
    std::size_t start = i_;
    ++i_;  // '['
    Json arr = Json::array();
    auto& items = arr.get_ref<Json::array_t&>();
    skipBlanks();
    if (i_ < s_.size() && s_[i_] == ']') {
      ++i_;
      return arr;
    }
    for (;;) {
      skipBlanks();
      // A closing bracket after a comma ends up here and fails as a missing value, so [1,] is
      // rejected.
      items.push_back(readValue(depth + 1));
      skipBlanks();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < s_.size() && s_[i_] == ']') {
        ++i_;
        return arr;
      }
      if (i_ >= s_.size()) fail("Unterminated array starting at", start);
      fail("Expecting ',' delimiter", i_);
    }
  }

  std::uint32_t readHex4(std::size_t at) {
    if (at + 4 > s_.size()) fail("Invalid \\uXXXX escape", at);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      char h = s_[at + k];
      // Each digit makes room for itself in the low 4 bits: "00e9" gives 0xE9.
      v <<= 4;
      if (h >= '0' && h <= '9')
        v |= static_cast<std::uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f')
        v |= static_cast<std::uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        v |= static_cast<std::uint32_t>(h - 'A' + 10);
      else
        fail("Invalid \\uXXXX escape", at - 1);
    }
    return v;
  }

  // Called with i_ on the opening quote; returns with i_ behind the closing one. The result holds
  // decoded text, and as each branch adds whole characters, it is valid UTF-8.
  std::string readString() {
    std::size_t start = i_;
    ++i_;  // '"'
    std::string out;
    for (;;) {
      if (i_ >= s_.size()) fail("Unterminated string starting at", start);
      auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return out;
      }
      // Control characters have to come as escapes, line breaks and tabs included. DEL (0x7F) is
      // allowed as it is.
      if (c < 0x20) fail("Invalid control character at", i_);
      if (c == '\\') {
        if (i_ + 1 >= s_.size()) fail("Unterminated string starting at", start);
        char e = s_[i_ + 1];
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
            std::uint32_t cp = readHex4(i_ + 2);
            // Moves behind the whole escape before looking for a second half, so the checks below
            // see the character that follows.
            i_ += 6;
            if (cp >= 0xD800 && cp <= 0xDBFF && i_ + 1 < s_.size() && s_[i_] == '\\' && s_[i_ + 1] == 'u') {
              std::uint32_t low = readHex4(i_ + 2);
              if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i_ += 6;
              }
            }
            // A lone surrogate has no UTF-8 form: it becomes the replacement character.
            if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
            appendUtf8(out, cp);
            // i_ is already behind the escape, so the step of 2 for the short escapes has to be
            // skipped.
            continue;
          }
          default: fail("Invalid \\escape", i_);
        }
        i_ += 2;
        continue;
      }
      std::size_t n = utf8Length(s_, i_);
      if (n == 0) fail("Invalid UTF-8 byte", i_);
      out.append(s_.data() + i_, n);
      i_ += n;
    }
  }

  Json readNumber() {
    std::size_t start = i_;
    bool integral = true;
    if (s_[i_] == '-') ++i_;
    if (i_ >= s_.size() || !(s_[i_] >= '0' && s_[i_] <= '9')) fail("Expecting value", start);
    // A leading zero stands alone: "012" reads as 0, and the caller then fails on the "1".
    if (s_[i_] == '0') {
      ++i_;
    } else {
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    }
    // The point is taken only with a digit behind it. "1." reads as 1 and leaves the point for the
    // caller to reject.
    if (i_ + 1 < s_.size() && s_[i_] == '.' && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9') {
      integral = false;
      ++i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      // Looks ahead with k and moves i_ only once a digit is found, so "1e+" reads as 1 and leaves
      // "e+" behind.
      std::size_t k = i_ + 1;
      if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
      if (k < s_.size() && s_[k] >= '0' && s_[k] <= '9') {
        integral = false;
        i_ = k;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      }
    }
    const char* first = s_.data() + start;
    const char* last = s_.data() + i_;
    // Whole numbers keep their exact value where 64 bits allow it: signed first, then unsigned for
    // 9223372036854775808 and above. From 18446744073709551616 on, neither fits and the number
    // becomes a double.
    if (integral) {
      std::int64_t v = 0;
      auto r = std::from_chars(first, last, v);
      if (r.ec == std::errc() && r.ptr == last) return Json(v);
      std::uint64_t u = 0;
      auto ru = std::from_chars(first, last, u);
      if (ru.ec == std::errc() && ru.ptr == last) return Json(u);
    }
    double d = 0;
    auto rd = std::from_chars(first, last, d);
    // std::from_chars leaves d untouched in this case and does not say which way the number went,
    // so strtod decides: 1e400 gives infinity. It needs a text ending in NUL, hence the copy.
    if (rd.ec == std::errc::result_out_of_range) {
      // Out of range of a double: an overflow reads as infinity, an underflow as zero.
      d = (std::strtod(std::string(first, last).c_str(), nullptr));
    } else if (rd.ec != std::errc() || rd.ptr != last) {
      fail("Expecting value", start);
    }
    return Json(d);
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// ---------------------------------------------------------------- writers

enum class Style { Protocol, Canonical, CanonicalSorted };

void writeString(std::string& out, const std::string& s, bool ascii) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        ++i;
        continue;
      case '\\':
        out += "\\\\";
        ++i;
        continue;
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      case '\b':
        out += "\\b";
        ++i;
        continue;
      case '\f':
        out += "\\f";
        ++i;
        continue;
      default: break;
    }
    // Writes one 16-bit unit as four digits; a larger code point has to be split by the caller.
    auto escape = [&](std::uint32_t u) {
      out += "\\u";
      out += hex[(u >> 12) & 0xF];
      out += hex[(u >> 8) & 0xF];
      out += hex[(u >> 4) & 0xF];
      out += hex[u & 0xF];
    };
    // The ASCII texts keep only the printable characters: DEL is escaped as well.
    if (c < 0x20 || (ascii && c == 0x7F)) {
      escape(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::uint32_t cp = 0;
    std::size_t n = utf8Length(s, i, &cp);
    if (n == 0) {
      // Not UTF-8 (only possible for texts built in code): written as U+FFFD.
      cp = 0xFFFD;
      n = 1;
      if (!ascii) {
        out += "\xEF\xBF\xBD";
        i += n;
        continue;
      }
    }
    if (!ascii) {
      out.append(s, i, n);
    } else if (cp >= 0x10000) {
      std::uint32_t v = cp - 0x10000;
      escape(0xD800 + (v >> 10));
      escape(0xDC00 + (v & 0x3FF));
    } else {
      escape(cp);
    }
    i += n;
  }
  out += '"';
}

// appendReal would write "nan" and "inf", which the reader refuses, so these values get the words
// that it knows.
void writeNumberWord(std::string& out, double d) {
  if (std::isnan(d))
    out += "NaN";
  else if (std::isinf(d))
    out += d > 0 ? "Infinity" : "-Infinity";
  else
    appendReal(out, d);
}

template <class Integer>
void appendInteger(std::string& out, Integer value) {
  // The longest 64-bit value has 20 characters with its sign, so the conversion cannot run out of
  // room and its result needs no check.
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void writeValue(std::string& out, const Json& v, Style style) {
  // Both canonical styles are compact and pure ASCII: {"a":1} instead of the protocol's {"a": 1}.
  const bool compact = style != Style::Protocol;
  switch (v.type()) {
    case Json::value_t::null: out += "null"; return;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return;
    case Json::value_t::number_integer: appendInteger(out, v.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: appendInteger(out, v.get<std::uint64_t>()); return;
    case Json::value_t::number_float: writeNumberWord(out, v.get<double>()); return;
    case Json::value_t::string: writeString(out, v.get_ref<const std::string&>(), compact); return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += compact ? "," : ", ";
        first = false;
        writeValue(out, item, style);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      const auto& members = v.get_ref<const Json::object_t&>();
      // Sorting pointers leaves the value untouched and copies no member. The keys compare byte by
      // byte, and as the style is passed down, nested objects are sorted too.
      std::vector<const Json::object_t::value_type*> order;
      order.reserve(members.size());
      for (const auto& m : members) order.push_back(&m);
      if (style == Style::CanonicalSorted)
        std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->first < b->first; });
      bool first = true;
      for (const auto* m : order) {
        if (!first) out += compact ? "," : ", ";
        first = false;
        writeString(out, m->first, compact);
        out += compact ? ":" : ": ";
        writeValue(out, m->second, style);
      }
      out += '}';
      return;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded: break;
  }
  // Only binary and discarded values get here; the text built so far stays in out.
  throw std::invalid_argument("value has no JSON form");
}

void writeIndentedValue(std::string& out, const Json& v, std::size_t depth) {
  const bool list = v.is_array();
  // Single values and empty containers stay on one line, so an empty list is [] and not a pair of
  // brackets with a break between.
  if ((!list && !v.is_object()) || v.empty()) {
    writeValue(out, v, Style::Protocol);
    return;
  }
  out += list ? '[' : '{';
  // Two spaces per level: members of the outermost container (depth 0) get 2, their own members 4.
  // The closing bracket goes back to 2 * depth.
  const std::string inner = "\n" + std::string(2 * (depth + 1), ' ');
  bool first = true;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!first) out += ',';
    first = false;
    out += inner;
    if (!list) {
      writeString(out, it.key(), false);
      out += ": ";
    }
    writeIndentedValue(out, it.value(), depth + 1);
  }
  out += '\n';
  out.append(2 * depth, ' ');
  out += list ? ']' : '}';
}

// The protocol text of a value in pieces, releasing every part of the value as
// soon as it is written.
class PieceWriter {
 public:
  // A size of 0 is raised to 1; either way a piece then ends after every item.
  explicit PieceWriter(std::size_t pieceSize) : pieceSize_(std::max<std::size_t>(pieceSize, 1)) { startPiece(); }

  // For a single use, as the pieces are moved out at the end. The result has at least one piece,
  // and the pieces joined in order are the same text that writeProtocol gives.
  std::vector<std::string> take(Json& value) {
    write(value);
    if (!piece_.empty() || pieces_.empty()) pieces_.push_back(std::move(piece_));
    return std::move(pieces_);
  }

 private:
  void startPiece() {
    piece_ = std::string();
    // The extra room is for the item that carries a piece past its size, so that the string seldom
    // has to grow.
    piece_.reserve(pieceSize_ + 256);
  }

  void endItem(Json& item) {
    // Frees the item as soon as its text exists, so a large value and its whole text are not in
    // memory together. The container keeps its number of entries, so the loops in write go on
    // undisturbed.
    item = nullptr;
    // A piece ends only between items and may be longer than pieceSize. With a size of 4, [1, 22,
    // 3] gives "[1, 22" and ", 3]".
    if (piece_.size() >= pieceSize_) {
      pieces_.push_back(std::move(piece_));
      startPiece();
    }
  }

  void write(Json& v) {
    if (v.is_array()) {
      piece_ += '[';
      bool first = true;
      for (auto& item : v.get_ref<Json::array_t&>()) {
        if (!first) piece_ += ", ";
        first = false;
        write(item);
        endItem(item);
      }
      piece_ += ']';
    } else if (v.is_object()) {
      piece_ += '{';
      bool first = true;
      for (auto& [key, item] : v.get_ref<Json::object_t&>()) {
        if (!first) piece_ += ", ";
        first = false;
        writeString(piece_, key, false);
        piece_ += ": ";
        write(item);
        endItem(item);
      }
      piece_ += '}';
    } else {
      writeValue(piece_, v, Style::Protocol);
    }
  }

  std::size_t pieceSize_;
  std::string piece_;
  std::vector<std::string> pieces_;
};

std::string reprText(const std::string& s) {
  // Double quotes only when the text has a single quote and no double one: it's becomes "it's".
  // With both kinds present, the single quotes are kept and those inside get a backslash.
  char quote = (s.find('\'') != std::string::npos && s.find('"') == std::string::npos) ? '"' : '\'';
  std::string out(1, quote);
  static const char* hex = "0123456789abcdef";
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (ch == quote || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      // Other control characters become \x and two digits, such as \x1b. Bytes from 0x80 on are
      // copied, so UTF-8 text stays readable.
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else {
      out += ch;
    }
  }
  out += quote;
  return out;
}

void appendText(std::string& out, const Json& v, bool nested) {
  switch (v.type()) {
    case Json::value_t::null: out += "None"; return;
    case Json::value_t::boolean: out += v.get<bool>() ? "True" : "False"; return;
    case Json::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); return;
    case Json::value_t::number_float: out += formatReal(v.get<double>()); return;
    case Json::value_t::string:
      // A string by itself is given bare, but inside a list or an object it is quoted: a stays a,
      // while a list of it is ['a'].
      out += nested ? reprText(v.get_ref<const std::string&>()) : v.get_ref<const std::string&>();
      return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ", ";
        first = false;
        appendText(out, item, true);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : v.items()) {
        if (!first) out += ", ";
        first = false;
        out += reprText(key);
        out += ": ";
        appendText(out, item, true);
      }
      out += '}';
      return;
    }
    default: out += "?";
  }
}

}  // namespace

Json parseJson(std::string_view text) { return Reader(text).readDocument(); }

std::string writeProtocol(const Json& value) {
  std::string out;
  writeValue(out, value, Style::Protocol);
  return out;
}

std::vector<std::string> writeProtocolPieces(Json&& value, std::size_t pieceSize) {
  // The value is moved into a local that PieceWriter empties, so whatever is left of it is freed
  // on return.
  Json taken = std::move(value);
  return PieceWriter(pieceSize).take(taken);
}

std::string writeCanonical(const Json& value, bool sortKeys) {
  std::string out;
  appendCanonical(out, value, sortKeys);
  return out;
}

void appendCanonical(std::string& out, const Json& value, bool sortKeys) {
  writeValue(out, value, sortKeys ? Style::CanonicalSorted : Style::Canonical);
}

// Writes a key just as writeValue does in the canonical styles, for a caller that puts an object's
// text together by itself.
void appendCanonicalKey(std::string& out, const std::string& key) { writeString(out, key, true); }

std::string writeIndented(const Json& value) {
  std::string out;
  writeIndentedValue(out, value, 0);
  out += '\n';
  return out;
}

std::string formatReal(double value) {
  std::string out;
  appendReal(out, value);
  return out;
}

// A finite number always shows that it is real, by a point or an exponent: 1 becomes 1.0. The
// digits are the shortest that read back to the same double.
void appendReal(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "inf" : "-inf";
    return;
  }
  // Zero is handled apart so that its sign is kept.
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  // The shortest digits in scientific form, "-1.2345e+17" or "5e-05", split into
  // sign, digits and exponent, then laid out again.
  char sci[64];
  const char* end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  const char* p = sci;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  // The shortest form of a double has at most 17 digits, so this is ample. For 1234.5 the text is
  // "1.2345e+03", which gives the digits 12345, count 5 and exponent 3.
  char digits[32];
  std::size_t count = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[count++] = *p;
  ++p;  // the 'e'
  const bool negative = *p == '-';
  // std::from_chars does not accept a plus, so the sign is stepped over and applied by hand.
  ++p;  // its sign
  int exponent = 0;
  std::from_chars(p, end, exponent);
  if (negative) exponent = -exponent;
  // Plain notation from 0.0001 up to, but not including, 1e16; outside that range an exponent is
  // written.
  if (exponent >= -4 && exponent < 16) {
    if (exponent >= 0) {
      const auto intLen = static_cast<std::size_t>(exponent) + 1;
      // All digits are in front of the point: 1500 has the digits 15 and intLen 4, so two zeros
      // are filled in, giving 1500.0. Otherwise the point falls between the digits, as in 1234.5.
      if (count <= intLen) {
        out.append(digits, count);
        out.append(intLen - count, '0');
        out += ".0";
      } else {
        out.append(digits, intLen);
        out += '.';
        out.append(digits + intLen, count - intLen);
      }
    } else {
      out += "0.";
      // The exponent counts the places to the first digit: 0.00025 is 2.5e-04, so three zeros and
      // then 25 follow the point.
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, count);
    }
    return;
  }
  out += digits[0];
  if (count > 1) {
    out += '.';
    out.append(digits + 1, count - 1);
  }
  out += negative ? "e-" : "e+";
  // The exponent has at least two digits, as in 1e-05 and 1e+16.
  if (-10 < exponent && exponent < 10) out += '0';
  char expText[8];
  char* expEnd = std::to_chars(expText, expText + sizeof expText, negative ? -exponent : exponent).ptr;
  out.append(expText, expEnd);
}

// The keys come in the order in which the object holds them; a value that is no object has none.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  if (object.is_object())
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

const Json& memberOrNull(const Json& object, std::string_view key) {
  // Static, so that the reference stays valid after the return. A found member is returned by
  // reference into object and lives only as long as that does. A missing key and a member that is
  // null look the same to the caller.
  static const Json none = nullptr;
  if (!object.is_object()) return none;
  auto it = object.find(key);
  return it == object.end() ? none : *it;
}

std::string textOf(const Json& value) {
  std::string out;
  appendText(out, value, false);
  return out;
}

std::string typeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean";
    // Whether a whole number is held signed or unsigned depends on its size and origin, so both
    // have one name.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer";
    case Json::value_t::number_float: return "number";
    case Json::value_t::string: return "string";
    case Json::value_t::array: return "array";
    case Json::value_t::object: return "object";
    default: return "unknown";
  }
}

}  // namespace base
