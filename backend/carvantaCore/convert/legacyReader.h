#pragma once
// The reader of the old X text files (TPPX, TSPX, CLPX, DLPX, NWFX, VRPX).
//
//   base::Json data = parse(text, "drogma.TPPX");   // SkipFile for an empty text
//   data["tables"]["SOURCES"][0]["Supply"]          // cells: texts, integers, reals, "M"
//
// The parsed file is a mapping of exactly six keys, in this order: type,
// version, description (texts), options (option name -> list of texts, one per
// option line), tables (table name -> rows, each a mapping of column name to
// cell) and matrices (matrix name -> rows, each a list of cells). Absent
// sections are absent keys; a table or matrix that occurs twice keeps its last
// rows. The reader knows nothing of the formats' meaning; it never returns a
// partial result.
//
// Fields are separated by tabs. After the header line (type and version) and an
// optional description, the file is a sequence of sections: OPTIONS (name, tab,
// text), EEE (ignored), the tables (a count line, a column header line and the
// counted rows) and the matrices (rows up to a blank line or a line of capitals).
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace carvantaCore::convertX {

inline constexpr std::array<std::string_view, 4> TABLES = {"SOURCES", "DESTINATIONS", "NODES", "EDGES"};
inline constexpr std::array<std::string_view, 6> MATRICES = {"COSTS",     "CAPACITIES", "FIXEDCOSTS",
                                                             "DISTANCES", "TIMES",      "PRENODES"};

// True for the twelve recognised section names: OPTIONS, EEE, TABLES, MATRICES.
bool isSectionName(std::string_view name);

// The parsed file of the file at path, parsed under its bare name. Bytes that are
// not UTF-8 are read as Latin-1; a byte-order mark stays. A file that cannot be
// read is a ConvertError of kind File.
base::Json read(const std::filesystem::path& path);

// The parsed file of a text; `name` (the file's name) is used in messages only.
// SkipFile "<name>: empty file" for an empty text. ConvertError otherwise: Value
// for a text holding NUL characters (UTF-16 or binary), a row of too many values
// or a count that is no number; Structure for a missing line, a negative or
// unusable count, one announcing more rows than follow before the next
// section header or the end of the text, or tables whose rows would take more
// than 128 times the text's length (at least 64 MiB): short rows are filled up
// with empty cells, so a wide header over blank lines must not grow without bound.
base::Json parse(std::string_view text, std::string_view name);

// One field as a cell: a quoted text loses its quotes ("12" stays the text 12),
// M stays the mark "M", a number (decimal point or comma, optional exponent)
// becomes an integer when it is integral, fits 64 bits and was written without
// ".", else a real; everything else (inf, nan, 1_000 included) is the trimmed text.
base::Json value(std::string_view token);

// A column header line to its column names: split at tabs and at runs of two or
// more blanks, leading "#" removed.
std::vector<std::string> headerTokens(std::string_view line);

// A row line to exactly nrOfColumns cells (missing ones are empty texts).
// ConvertError (Value) "<where>: <n> values, <nrOfColumns> columns expected".
std::vector<base::Json> rowTokens(std::string_view line, std::size_t nrOfColumns, std::string_view where);

// The first text of an option, or `fallback` when the file has none.
base::Json option(const base::Json& data, std::string_view name, const base::Json& fallback = nullptr);
// True exactly for the text forms true, y, yes, j and 1 (trimmed, any case).
bool isTrue(const base::Json& v);
// Nothing for nothing, else value() of the text form.
base::Json number(const base::Json& v);

}  // namespace carvantaCore::convertX
