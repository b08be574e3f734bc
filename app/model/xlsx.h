#pragma once
// A minimal spreadsheet writer (Office Open XML, SpreadsheetML): sheets of
// numbers and texts, bold rows, a two-decimal number format and column widths,
// nothing else. The parts are written as XML text and packed by zipArchive.
#include <cstddef>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/json_value.h"

namespace app {

// One worksheet. A cell is a number, a text, a truth value or null (no cell).
struct XlsxSheet {
  std::string name;  // made valid and unique only when written
  std::vector<std::vector<Json>> rows;
  std::set<std::size_t> boldRows;

  explicit XlsxSheet(std::string sheetName = {}) : name(std::move(sheetName)) {}
  void add(std::vector<Json> row, bool bold = false);
};

// The time the package's entries carry; the real clock unless a test fixes it.
using WallClock = std::function<std::time_t()>;

// The bytes of the package. Sheets without rows are left out; the others keep
// their order and are numbered from 1. No input is refused.
std::string encodeXlsx(const std::vector<XlsxSheet>& sheets, const WallClock& clock = {});

// The steps of the writer, open for tests.
namespace xlsx {
// Valid and unique (regardless of case) sheet names for the given ones.
std::vector<std::string> sheetNames(const std::vector<std::string>& names);
// The worksheet XML of one sheet.
std::string sheetXml(const XlsxSheet& sheet);
// The text of a number in a cell.
std::string numberText(const Json& value);
// Column letters of a 1-based column number: 1 = A, 27 = AA.
std::string columnLetters(std::size_t column);
// Text for XML: markup characters escaped, characters that XML cannot hold dropped.
std::string escape(std::string_view text);
}  // namespace xlsx

}  // namespace app
