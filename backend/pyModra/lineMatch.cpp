/*
 * Finds elements, attributes and quoted sequences in a line by moving byte positions forward.
 * wordEnd, spaceEnd and quotedAt take a start and report where a run or value ends, and the three
 * public functions chain them. The results are views into the caller's line, so its buffer must
 * outlive them.
 */
#include "pyModra/lineMatch.h"

#include "base/utf8.h"
#include "pyModra/textTools.h"

namespace pyModra::lineMatch {

namespace {

// End of the run of word characters that starts at pos (pos when none).
std::size_t wordEnd(std::string_view s, std::size_t pos) {
  std::size_t len;
  while (pos < s.size() && text::isWordAt(s, pos, &len)) pos += len;
  return pos;
}

std::size_t spaceEnd(std::string_view s, std::size_t pos) {
  char32_t cp;
  std::size_t len;
  while (pos < s.size() && base::decodeUtf8(s, pos, &cp, &len) && text::isUnicodeSpace(cp)) pos += len;
  return pos;
}

// A double-quoted value at pos: its content and the position after it.
std::optional<std::pair<std::string_view, std::size_t>> quotedAt(std::string_view s, std::size_t pos) {
  // Callers may pass the end of the line, so the bound is tested before the character.
  if (pos >= s.size() || s[pos] != '"') return std::nullopt;
  const std::size_t close = s.find('"', pos + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return std::make_pair(s.substr(pos + 1, close - pos - 1), close + 1);
}

}  // namespace

std::optional<Element> findElement(std::string_view line) {
  for (std::size_t open = line.find('<'); open != std::string_view::npos; open = line.find('<', open + 1)) {
    const std::size_t nameEnd = wordEnd(line, open + 1);
    // An empty name, a line that ends inside the name, or a tag with attributes rules out this
    // "<", and the search moves to the next.
    if (nameEnd == open + 1 || nameEnd >= line.size() || line[nameEnd] != '>') continue;
    const std::string_view name = line.substr(open + 1, nameEnd - open - 1);
    const std::size_t textEnd = line.find('<', nameEnd + 1);
    // Without another "<" no later start can have a closing tag either, so the search ends.
    if (textEnd == std::string_view::npos) return std::nullopt;
    const std::string_view closing = line.substr(textEnd);
    // The 3 counts "</" and ">": the name "b" needs the four bytes of "</b>". The size test must
    // come first to keep the last index in range.
    if (closing.size() >= name.size() + 3 && closing.substr(0, 2) == "</" && closing.substr(2, name.size()) == name &&
        closing[name.size() + 2] == '>') {
      return Element{name, line.substr(nameEnd + 1, textEnd - nameEnd - 1)};
    }
  }
  return std::nullopt;
}

std::vector<std::pair<std::string_view, std::string_view>> findAttributes(std::string_view line) {
  std::vector<std::pair<std::string_view, std::string_view>> found;
  std::size_t pos = 0;
  std::size_t len;
  while (pos < line.size()) {
    if (!text::isWordAt(line, pos, &len)) {
      // Relies on isWordAt setting len for other characters too; a length of 0 would never leave
      // the loop.
      pos += len;
      continue;
    }
    const std::size_t nameEnd = wordEnd(line, pos);
    std::size_t i = spaceEnd(line, nameEnd);
    if (i < line.size() && line[i] == '=') {
      i = spaceEnd(line, i + 1);
      if (const auto value = quotedAt(line, i)) {
        found.emplace_back(line.substr(pos, nameEnd - pos), value->first);
        // Continues right behind the closing quote, so the next name needs no space before it.
        pos = value->second;
        continue;
      }
    }
    // No match can start inside this word: every start in it ends where it ends.
    pos = nameEnd;
  }
  return found;
}

std::optional<std::vector<std::string_view>> findQuotedSequence(std::string_view line,
                                                                const std::vector<std::string_view>& pieces) {
  if (pieces.empty()) return std::nullopt;
  for (std::size_t start = line.find(pieces.front()); start != std::string_view::npos;
       start = line.find(pieces.front(), start + 1)) {
    std::vector<std::string_view> values;
    std::size_t pos = start;
    for (const std::string_view piece : pieces) {
      // pos is at most the line's size, which substr accepts with an empty result.
      if (line.substr(pos, piece.size()) != piece) break;
      const auto value = quotedAt(line, pos + piece.size());
      if (!value) break;
      values.push_back(value->first);
      pos = value->second;
    }
    // A break leaves fewer values than pieces, so equal counts mean a full match.
    if (values.size() == pieces.size()) return values;
  }
  return std::nullopt;
}

}  // namespace pyModra::lineMatch
