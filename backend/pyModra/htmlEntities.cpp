/*
 * Replaces character references in one pass. decodeHtml copies the stretches between ampersands
 * and picks numericReference or namedReference by the character after each "&". Both append what
 * they decode and return the bytes consumed; 0 means that nothing was appended, and decodeHtml
 * then writes the "&" itself. Decoded characters are not scanned again.
 */
#include "pyModra/htmlEntities.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/utf8.h"

namespace pyModra {

namespace {

struct NamedReference {
  std::string_view name;
  std::string_view characters;
};

// The entries must be sorted by the bytes of their names, since findNamed searches by halving.
// Names leave out the "&" but include the ";" where they have one.
constexpr NamedReference kNamed[] = {
#include "pyModra/htmlEntityTable.inc"
};

// Limits the lookups per "&". A table name longer than this could not be found.
constexpr std::size_t kLongestName = 32;

// The characters that HTML5 substitutes for the numeric references 0x80-0x9F
// (0 where the number stands for itself).
constexpr char32_t kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

const NamedReference* findNamed(std::string_view name) {
  const auto it = std::lower_bound(std::begin(kNamed), std::end(kNamed), name,
                                   [](const NamedReference& r, std::string_view n) { return r.name < n; });
  // lower_bound gives the first name that is not smaller, which may be a different one.
  return it != std::end(kNamed) && it->name == name ? it : nullptr;
}

bool isAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int digitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the numeric reference that starts with "&#" at text[pos]; returns the
// number of bytes consumed, 0 when there is no digit.
std::size_t numericReference(std::string_view text, std::size_t pos, std::string& out) {
  std::size_t i = pos + 2;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const std::size_t firstDigit = i;
  std::uint64_t value = 0;
  bool tooLarge = false;
  for (; i < text.size(); ++i) {
    const int d = digitValue(text[i], hex);
    if (d < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
    // Holding the value just above the limit keeps a long run of digits from overflowing, while
    // the flag remembers the excess.
    if (value > 0x10FFFF) tooLarge = true, value = 0x110000;
  }
  // Covers "&#;" and "&#x" without digits, before out is touched.
  if (i == firstDigit) return 0;
  if (i < text.size() && text[i] == ';') ++i;
  char32_t cp = static_cast<char32_t>(value);
  if (tooLarge || cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = 0xFFFD;
  } else if (cp >= 0x80 && cp <= 0x9F && kWindows1252[cp - 0x80] != 0) {
    // 0x80 takes the first slot and becomes 0x20AC; 0x81 has a 0 there and stays as it is.
    cp = kWindows1252[cp - 0x80];
  }
  base::appendUtf8(out, cp);
  return i - pos;
}

// Decodes the named reference after the "&" at text[pos]; returns the bytes
// consumed, 0 when no name of the list matches.
std::size_t namedReference(std::string_view text, std::size_t pos, std::string& out) {
  const std::string_view rest = text.substr(pos + 1, kLongestName);
  // Goes from long to short: for "&notit;" the lookups fail until "not" is left, and "it;" remains
  // as text.
  for (std::size_t len = rest.size(); len >= 2; --len) {
    if (const NamedReference* ref = findNamed(rest.substr(0, len))) {
      out.append(ref->characters);
      return len + 1;
    }
  }
  return 0;
}

}  // namespace

std::string decodeHtml(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, amp - pos));
    std::size_t used = 0;
    if (amp + 1 < text.size()) {
      if (text[amp + 1] == '#') {
        used = numericReference(text, amp, out);
      } else if (isAsciiAlnum(text[amp + 1])) {
        used = namedReference(text, amp, out);
      }
    }
    if (used == 0) {
      out += '&';
      // Steps over the "&" alone, so a reference right behind it is still decoded: "&&amp;" gives
      // "&&".
      pos = amp + 1;
    } else {
      pos = amp + used;
    }
  }
  return out;
}

}  // namespace pyModra
