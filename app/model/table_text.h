#pragma once
// The text layer of tables moved through the clipboard: cutting a pasted text
// into rows and cells (the separator found by itself, quoted cells, ragged rows
// evened out), numbers as people write them in cells, comparison keys of typed
// words, and tab-separated text that spreadsheets accept on paste.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/json_value.h"

namespace app {

using TableRow = std::vector<std::string>;
using Table = std::vector<TableRow>;

// Rows of equal width (the longest row's); no rows for a text of blank lines.
// The separator is a tab when the text holds one, else ";" when there are at
// least as many ";" as ",", else "," when there is one, else a tab.
Table parseTable(std::string_view text);

// The number a cell writes: an integer when the value is whole and the cleaned
// text has no decimal point, else a real; none when there is no number. A
// decimal comma (1,5) or point (1.5), groups of thousands (1.234,5 and 1,234.5),
// blanks and a unit behind ("12 kg", "7 %", "3 €") are understood; decimalComma
// says how a text with only one kind of mark is read.
std::optional<Json> parseNumber(std::string_view text, bool decimalComma = true);

// The comparison key of a word: lower case, common accents dropped, "ß" as
// "ss", then only a-z and 0-9 kept ("Länge (°)" gives "lange").
std::string normalize(std::string_view text);

// Cells joined by tabs, rows by line feeds, one line feed after the last row; a
// cell with a tab, a line break (a line feed or a carriage return) or a double
// quote is quoted.
std::string tableText(const Table& rows);

// The text without white space (the Unicode set and the byte-order mark) at
// either end.
std::string trimText(std::string_view text);

// The text with every run of white space (as trimText counts it) as one blank,
// and none at either end.
std::string collapseSpace(std::string_view text);

}  // namespace app
