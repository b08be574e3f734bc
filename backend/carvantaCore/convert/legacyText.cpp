/*
 * Text helpers for the X converters, free of locale and shared state. White space is decided by
 * code point in isSpace; two local helpers apply it to UTF-8 from either end, and trimming and
 * word splitting build on them. The trimmed and split results are views into the caller's text,
 * which must outlive them. The remaining functions change ASCII case or judge and print JSON
 * values.
 */
#include "carvantaCore/convert/legacyText.h"

#include "base/utf8.h"

namespace carvantaCore::convertX {

// Includes the separators 0x1C to 0x1F and the no-break spaces, which the C library's isspace
// leaves out in the "C" locale. U+200B and U+FEFF do not count, so a byte-order mark survives
// trimming.
bool isSpace(char32_t c) {
  if (c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F)) return true;
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// Length of the white-space character that starts at s[i], else 0.
std::size_t spaceAt(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return isSpace(b) ? 1 : 0;
  char32_t c = 0;
  std::size_t n = 0;
  // Malformed bytes count as text, so trimming never removes them.
  if (!base::decodeUtf8(s, i, &c, &n)) return 0;
  return isSpace(c) ? n : 0;
}

// Length of the white-space character that ends at s[end - 1], else 0.
std::size_t spaceBefore(std::string_view s, std::size_t end) {
  const auto b = static_cast<unsigned char>(s[end - 1]);
  if (b < 0x80) return isSpace(b) ? 1 : 0;
  // A sequence of at most 4 bytes: find its lead byte.
  for (std::size_t n = 2; n <= 4 && n <= end; ++n) {
    const auto lead = static_cast<unsigned char>(s[end - n]);
    if ((lead & 0xC0) == 0x80) continue;
    char32_t c = 0;
    std::size_t len = 0;
    // The length must match too: the character has to end exactly at end. For E2 80 83 (U+2003)
    // the loop passes over 80 and accepts E2 at n = 3.
    if (base::decodeUtf8(s, end - n, &c, &len) && len == n && isSpace(c)) return n;
    return 0;
  }
  return 0;
}

}  // namespace

std::string_view trimRight(std::string_view s) {
  std::size_t end = s.size();
  // spaceBefore reads s[end - 1], so end must not be 0 there.
  while (end > 0) {
    std::size_t n = spaceBefore(s, end);
    if (n == 0) break;
    end -= n;
  }
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t n = spaceAt(s, begin);
    if (n == 0) break;
    begin += n;
  }
  return trimRight(s.substr(begin));
}

std::vector<std::string_view> splitWords(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0, start = std::string_view::npos;
  while (i < s.size()) {
    std::size_t n = spaceAt(s, i);
    if (n > 0) {
      if (start != std::string_view::npos) words.push_back(s.substr(start, i - start));
      start = std::string_view::npos;
      i += n;
    } else {
      if (start == std::string_view::npos) start = i;
      ++i;
    }
  }
  if (start != std::string_view::npos) words.push_back(s.substr(start));
  return words;
}

// Keeps empty fields, unlike splitWords: n tabs give n + 1 fields, and an empty text gives one
// empty field.
std::vector<std::string_view> splitTabs(std::string_view s) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = s.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(s.substr(start));
      return fields;
    }
    fields.push_back(s.substr(start, tab - start));
    start = tab + 1;
  }
}

// A single letter such as M qualifies; a digit, blank or tab anywhere does not.
bool isCapitals(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

// Bytes of multi-byte characters lie outside a to z and pass unchanged, so UTF-8 stays intact.
std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string textForm(const base::Json& v) { return base::textOf(v); }

// The text "0" is not falsy, only the empty one; arrays and objects are falsy when empty.
bool isFalsy(const base::Json& v) {
  switch (v.type()) {
    case base::Json::value_t::null: return true;
    case base::Json::value_t::boolean: return !v.get<bool>();
    case base::Json::value_t::number_integer: return v.get<std::int64_t>() == 0;
    case base::Json::value_t::number_unsigned: return v.get<std::uint64_t>() == 0;
    case base::Json::value_t::number_float: return v.get<double>() == 0;
    case base::Json::value_t::string: return v.get_ref<const std::string&>().empty();
    default: return v.empty();
  }
}

// Quotes inside the text are not escaped, so the result suits messages and not parsing.
std::string quoted(const base::Json& v) { return v.is_string() ? "'" + v.get<std::string>() + "'" : textForm(v); }

}  // namespace carvantaCore::convertX
