/*
 * Scans UTF-8 text for validation, line splitting, trimming and escaping, with no state kept
 * between calls. Character decoding goes through base::decodeUtf8, which reports the length of a
 * character through an out-parameter; the scanning loops step by that length, or by one byte where
 * decoding fails. boundaryAt serves splitLines, and spaceAt serves trim and splitAtSpace.
 * splitLines and trim return views into the caller's text, which must outlive them, while the
 * functions returning strings give copies.
 */
#include "pyModra/textTools.h"

#include "base/utf8.h"

namespace pyModra::text {

std::size_t firstInvalidUtf8(std::string_view s) {
  char32_t cp;
  std::size_t len;
  for (std::size_t i = 0; i < s.size(); i += len) {
    // Result and model files are ASCII nearly throughout.
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      // The loop step adds len even after continue, so it has to be set here.
      len = 1;
      continue;
    }
    if (!base::decodeUtf8(s, i, &cp, &len)) return i;
  }
  return std::string_view::npos;
}

bool isValidUtf8(std::string_view s) { return firstInvalidUtf8(s) == std::string_view::npos; }

std::string toValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char32_t cp;
  std::size_t len;
  for (std::size_t i = 0; i < s.size();) {
    if (base::decodeUtf8(s, i, &cp, &len)) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      base::appendUtf8(out, 0xFFFD);
      // Just one byte is skipped, so decoding resumes at the very next one: the bytes C0 AF become
      // two U+FFFD, and a good character after a bad byte survives.
      ++i;
    }
  }
  return out;
}

std::size_t codePointCount(std::string_view s) {
  std::size_t count = 0;
  for (const char c : s) {
    // Continuation bytes look like 10xxxxxx and are left out, so "Köln" with its 5 bytes counts 4.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

bool isUnicodeSpace(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

namespace {

// Length of the line boundary at s[pos], 0 when there is none.
std::size_t boundaryAt(std::string_view s, std::size_t pos) {
  const unsigned char b = static_cast<unsigned char>(s[pos]);
  // CR LF has to be taken as one boundary of length 2, or it would yield an extra empty line.
  if (b == '\r') return pos + 1 < s.size() && s[pos + 1] == '\n' ? 2 : 1;
  if (b == '\n' || b == 0x0B || b == 0x0C || (b >= 0x1C && b <= 0x1E)) return 1;
  // U+0085 is C2 85 in UTF-8, and U+2028 and U+2029 are E2 80 A8 and E2 80 A9. None of the first
  // bytes tested here can occur inside another character of valid text, which lets splitLines step
  // bytewise.
  if (b == 0xC2 && pos + 1 < s.size() && static_cast<unsigned char>(s[pos + 1]) == 0x85) return 2;
  if (b == 0xE2 && pos + 2 < s.size() && static_cast<unsigned char>(s[pos + 1]) == 0x80) {
    const unsigned char b2 = static_cast<unsigned char>(s[pos + 2]);
    if (b2 == 0xA8 || b2 == 0xA9) return 3;
  }
  return 0;
}

// A byte that cannot be decoded counts as content of length 1, so callers keep it and still move
// on.
bool spaceAt(std::string_view s, std::size_t pos, std::size_t* length) {
  char32_t cp;
  if (!base::decodeUtf8(s, pos, &cp, length)) {
    *length = 1;
    return false;
  }
  return isUnicodeSpace(cp);
}

}  // namespace

std::vector<std::string_view> splitLines(std::string_view s) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t boundary = boundaryAt(s, pos);
    if (boundary == 0) {
      ++pos;
      continue;
    }
    lines.push_back(s.substr(start, pos - start));
    pos += boundary;
    start = pos;
  }
  // Text after the last boundary is a line of its own. When the text ends in a boundary, start
  // equals the size and nothing is added, so "\n\n" gives two empty lines, not three.
  if (start < s.size()) lines.push_back(s.substr(start));
  return lines;
}

std::string normaliseLineEnds(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string_view trim(std::string_view s) {
  std::size_t begin = 0;
  std::size_t len;
  while (begin < s.size() && spaceAt(s, begin, &len)) begin += len;
  std::size_t end = begin;
  // The end is found by scanning forward, since characters differ in length. lastContent stays
  // behind the last character that is no space: for " a b " begin is 1 and lastContent 4, which
  // gives the 3 bytes "a b".
  std::size_t lastContent = begin;
  while (end < s.size()) {
    const bool space = spaceAt(s, end, &len);
    end += len;
    if (!space) lastContent = end;
  }
  return s.substr(begin, lastContent - begin);
}

std::vector<std::string> splitAtSpace(std::string_view s) {
  std::vector<std::string> pieces;
  std::string current;
  std::size_t len;
  for (std::size_t i = 0; i < s.size(); i += len) {
    if (spaceAt(s, i, &len)) {
      if (!current.empty()) pieces.push_back(std::move(current));
      // A moved-from string has an unspecified value; clear makes it empty for the next piece.
      current.clear();
    } else {
      current.append(s.substr(i, len));
    }
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

std::string lastPathComponent(std::string_view s) {
  // The drive goes before the search, because "D:x.modra" has no separator to cut at.
  if (s.size() >= 2 && s[1] == ':') s.remove_prefix(2);
  const std::size_t sep = s.find_last_of("/\\");
  return std::string(sep == std::string_view::npos ? s : s.substr(sep + 1));
}

// pos must lie inside the text. length is set on every path, so a caller can advance by it
// whatever the answer.
bool isWordAt(std::string_view s, std::size_t pos, std::size_t* length) {
  const unsigned char b = static_cast<unsigned char>(s[pos]);
  if (b < 0x80) {
    *length = 1;
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_';
  }
  char32_t cp;
  if (!base::decodeUtf8(s, pos, &cp, length)) {
    *length = 1;
    return false;
  }
  return !isUnicodeSpace(cp);
}

std::string escapeMarkup(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Each source character is looked at once, so the ampersand of an escape already present is
  // escaped again.
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace pyModra::text
