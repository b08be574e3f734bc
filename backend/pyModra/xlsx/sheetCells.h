#pragma once
// The cells of one worksheet part: ranges read into values, and blocks of
// values written into the sheet XML with everything else of the sheet kept.
//
// Rows and cells that lack their r attribute get it (the next row or column);
// rows and cells out of order are put in ascending order, so that written rows
// and cells can be placed by their numbers.
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "pyModra/xlsx/cellRange.h"

namespace pyModra::xlsx {

class SheetCells {
 public:
  // doc: the parsed worksheet part. XlsxError when it is no worksheet.
  SheetCells(std::string sheetName, std::unique_ptr<pugi::xml_document> doc);
  // An empty worksheet of a sheet being added.
  explicit SheetCells(std::string sheetName);

  // The cells of the range row by row: null for an empty cell, a real for a
  // number, a text, a truth value. sharedStrings: the workbook's shared
  // strings. XlsxError for an error value, a bad number or a shared-string
  // index beyond the table, naming the sheet and the cell.
  std::vector<base::Json> read(const CellRange& range, const std::vector<std::string>& sharedStrings) const;
  // values: the range's cells row by row. Numbers become number cells (texts
  // "NaN", "inf", "-inf" for values that are not finite), texts inline
  // strings, truth values boolean cells, null an empty cell; each cell keeps
  // its style, and a formula in it is dropped.
  void write(const CellRange& range, const std::vector<base::Json>& values);
  // Whether a write has replaced a formula (the workbook's calculation chain is then stale).
  bool formulaOverwritten() const { return formulaOverwritten_; }
  std::string xml();

 private:
  void index();
  pugi::xml_node rowNode(int row);
  void setCell(pugi::xml_node cell, const base::Json& value);
  void extendDimension(const CellRange& range);

  std::string sheetName_;
  std::unique_ptr<pugi::xml_document> doc_;
  pugi::xml_node sheetData_;
  std::string prefix_;
  std::map<int, pugi::xml_node> rows_;
  bool formulaOverwritten_ = false;
  std::set<std::string> droppedSharedFormulas_;
};

}  // namespace pyModra::xlsx
