#pragma once
// Small xlsx files made from their parts, for tests and benchmarks: the
// package relationships, the workbook with its sheets, shared strings and the
// sheet parts, each part replaceable to make a broken file.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pyModra::xlsx::testing {

using Parts = std::map<std::string, std::string>;

struct SheetSpec {
  std::string name;
  std::string rows;  // the content of <sheetData>: <row r="1"><c r="A1"><v>1</v></c></row>...
};

// The parts of a workbook with these sheets (xl/worksheets/sheet1.xml ...)
// and shared strings (xl/sharedStrings.xml, left out when there are none).
Parts workbookParts(const std::vector<SheetSpec>& sheets, const std::vector<std::string>& sharedStrings = {});
// The rows of a block of numbers: first row and column, rows x cols, values first, first + 1, ...
std::string numberRows(int firstRow, int firstCol, int rows, int cols, double first = 1);
void writeZip(const std::filesystem::path& path, const Parts& parts);
// Every entry of a zip file with its content.
Parts readZip(const std::filesystem::path& path);
// A workbook file with these sheets.
void writeWorkbook(const std::filesystem::path& path, const std::vector<SheetSpec>& sheets,
                   const std::vector<std::string>& sharedStrings = {});

}  // namespace pyModra::xlsx::testing
