/*
 * Serves workbook reads and writes from maps of cells, one map per sheet, keyed by row and column.
 * sheetCells is the common way to a sheet and refuses unknown names. readRange and writeRange log
 * their accesses, while set, setRow, setRows and get bypass the logs, so that a test's own
 * preparation does not show up in them.
 */
#include "pyModra/xlsx/MemoryWorkbook.h"

#include "pyModra/xlsx/XlsxError.h"

namespace pyModra::xlsx {

namespace {

// Cells hold numbers as reals.
base::Json asCell(base::Json v) {
  // An integer 3 is kept as 3.0; other values pass unchanged.
  if (v.is_number_integer()) return v.get<double>();
  return v;
}

}  // namespace

MemoryWorkbook::MemoryWorkbook(std::vector<std::string> sheets) : order_(std::move(sheets)) {
  // The subscript creates an empty cell map, without which sheetCells would refuse a sheet that
  // has no cells yet.
  for (const auto& name : order_) sheets_[name];
}

void MemoryWorkbook::addSheet(const std::string& name) {
  // The check comes before any change, so a refused name leaves order_, sheets_ and added_ in
  // step.
  checkNewSheetName(name, order_);
  order_.push_back(name);
  sheets_[name];
  added_.push_back(name);
}

MemoryWorkbook::Cells& MemoryWorkbook::sheetCells(const std::string& sheet) {
  const auto it = sheets_.find(sheet);
  if (it == sheets_.end()) throw XlsxError("the workbook has no sheet <" + sheet + ">");
  return it->second;
}

base::Json MemoryWorkbook::readRange(const std::string& sheet, const std::string& address) {
  Cells& cells = sheetCells(sheet);
  const CellRange range = parseRange(address);
  // Logged after the sheet and address have been accepted; a refused read leaves no entry.
  reads_.push_back({sheet, address});
  std::vector<base::Json> values;
  values.reserve(static_cast<std::size_t>(range.cells()));
  for (int r = range.firstRow; r <= range.lastRow(); ++r) {
    for (int c = range.firstCol; c <= range.lastCol(); ++c) {
      const auto it = cells.find({r, c});
      values.push_back(it == cells.end() ? base::Json() : it->second);
    }
  }
  return rangeValue(std::move(values), range);
}

void MemoryWorkbook::writeRange(const std::string& sheet, const std::string& address, const base::Json& value) {
  Cells& cells = sheetCells(sheet);
  const CellRange range = parseRange(address);
  // rangeCells throws on a value that does not fit, before the write is logged or a cell is
  // changed.
  const std::vector<base::Json> values = rangeCells(value, range);
  writes_.push_back({sheet, address});
  std::size_t i = 0;
  for (int r = range.firstRow; r <= range.lastRow(); ++r) {
    for (int c = range.firstCol; c <= range.lastCol(); ++c) cells[{r, c}] = values[i++];
  }
}

void MemoryWorkbook::set(const std::string& sheet, const std::string& cell, base::Json value) {
  const CellRange range = parseRange(cell);
  // Given a larger range, just its top left cell is set.
  sheetCells(sheet)[{range.firstRow, range.firstCol}] = asCell(std::move(value));
}

void MemoryWorkbook::setRow(const std::string& sheet, const std::string& corner, const base::Json& values) {
  const CellRange start = parseRange(corner);
  int col = start.firstCol;
  // From corner "B3" three values go to B3, C3 and D3.
  for (const auto& v : values) sheetCells(sheet)[{start.firstRow, col++}] = asCell(v);
}

void MemoryWorkbook::setRows(const std::string& sheet, const std::string& corner, const base::Json& rows) {
  const CellRange start = parseRange(corner);
  int row = start.firstRow;
  // Every row starts again at the corner's column, and rows may differ in length.
  for (const auto& values : rows) setRow(sheet, cellName(row++, start.firstCol), values);
}

base::Json MemoryWorkbook::get(const std::string& sheet, const std::string& cell) const {
  const CellRange range = parseRange(cell);
  // An unknown sheet gives std::out_of_range here, not XlsxError.
  const auto& cells = sheets_.at(sheet);
  const auto it = cells.find({range.firstRow, range.firstCol});
  return it == cells.end() ? base::Json() : it->second;
}

}  // namespace pyModra::xlsx
