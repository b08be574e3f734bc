#pragma once
// The matchers of the result-file readers. Each scans one line from left to
// right without backtracking, so a line of any length costs linear time.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace pyModra::lineMatch {

struct Element {
  std::string_view name;
  std::string_view text;
};

// The first "<NAME>TEXT</NAME>" in the line: NAME one or more word characters,
// TEXT any characters but "<".
std::optional<Element> findElement(std::string_view line);

// Every NAME = "VALUE" in the line, left to right: NAME word characters, white
// space allowed around "=", VALUE without a double quote.
std::vector<std::pair<std::string_view, std::string_view>> findAttributes(std::string_view line);

// The first place in the line where the pieces follow each other, each piece
// followed by a double-quoted value ("<solution idx=" "1" " status=" "x" ...).
// Returns the values, one per piece.
std::optional<std::vector<std::string_view>> findQuotedSequence(std::string_view line,
                                                                const std::vector<std::string_view>& pieces);

}  // namespace pyModra::lineMatch
