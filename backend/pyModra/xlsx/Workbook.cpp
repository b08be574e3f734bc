/*
 * Holds the rules that workbook implementations share: how cell values map to and from the JSON
 * shape of a range, and which names a new sheet may take. rangeValue turns cells listed row by row
 * into one value, a flat list or a list of rows, and rangeCells goes the other way and checks the
 * fit. Both count on the row-by-row order. Refusals are raised as XlsxError.
 */
#include "pyModra/xlsx/Workbook.h"

#include <cctype>

#include "pyModra/textTools.h"
#include "pyModra/xlsx/XlsxError.h"

namespace pyModra::xlsx {

namespace {

bool isCellValue(const base::Json& v) { return v.is_null() || v.is_number() || v.is_string() || v.is_boolean(); }

std::string fold(const std::string& s) {
  std::string out = s;
  // The cast matters: std::tolower is undefined for negative values, which a plain char can have
  // beyond ASCII.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void requireCell(const base::Json& v) {
  if (!isCellValue(v)) throw XlsxError("a cell cannot take the value " + base::textOf(v));
}

}  // namespace

RangeSize Workbook::rangeSize(const std::string& address) const {
  const CellRange range = parseRange(address);
  return {range.rows, range.cols};
}

// cells must hold rows times cols values, row by row.
base::Json rangeValue(std::vector<base::Json> cells, const CellRange& range) {
  if (range.rows == 1 && range.cols == 1) return std::move(cells.front());
  base::Json out = base::Json::array();
  if (range.rows == 1 || range.cols == 1) {
    // The whole vector is moved in as the list, so no cell is copied.
    out.get_ref<base::Json::array_t&>() = std::move(cells);
    return out;
  }
  auto& rows = out.get_ref<base::Json::array_t&>();
  rows.reserve(static_cast<std::size_t>(range.rows));
  const auto cols = static_cast<std::size_t>(range.cols);
  for (std::size_t r = 0; r < static_cast<std::size_t>(range.rows); ++r) {
    base::Json row = base::Json::array();
    auto& items = row.get_ref<base::Json::array_t&>();
    items.reserve(cols);
    // In a range of 2 x 3 cells, row 1 and column 2 (counted from 0) is cell 1 * 3 + 2 = 5.
    for (std::size_t c = 0; c < cols; ++c) items.push_back(std::move(cells[r * cols + c]));
    rows.push_back(std::move(row));
  }
  return out;
}

std::vector<base::Json> rangeCells(const base::Json& value, const CellRange& range) {
  const auto total = static_cast<std::size_t>(range.cells());
  const std::string size = std::to_string(range.rows) + " x " + std::to_string(range.cols);
  if (!value.is_array()) {
    requireCell(value);
    return std::vector<base::Json>(total, value);
  }
  std::vector<base::Json> cells;
  cells.reserve(total);
  // The first item decides the shape. A column may come flat as [1, 2] or as rows [[1], [2]]; the
  // latter falls through to the row check below, as does an empty list, which then fails on its
  // row count.
  if ((range.rows == 1 || range.cols == 1) && !value.empty() && !value.front().is_array()) {
    if (value.size() != total) {
      throw XlsxError("a list of " + std::to_string(value.size()) + " values does not fit the range of " + size +
                      " cells");
    }
    for (const auto& v : value) {
      // A list further on in a flat list is refused here, since just the first item was looked at
      // above.
      requireCell(v);
      cells.push_back(v);
    }
    return cells;
  }
  if (value.size() != static_cast<std::size_t>(range.rows)) {
    throw XlsxError(std::to_string(value.size()) + " rows of values do not fit the range of " + size + " cells");
  }
  for (const auto& row : value) {
    if (!row.is_array() || row.size() != static_cast<std::size_t>(range.cols)) {
      throw XlsxError("a row " + base::textOf(row) + " does not fit the range of " + size + " cells");
    }
    for (const auto& v : row) {
      requireCell(v);
      cells.push_back(v);
    }
  }
  return cells;
}

void checkNewSheetName(const std::string& name, const std::vector<std::string>& existing) {
  const std::string quoted = "the sheet name <" + name + "> ";
  // The limit counts characters, not bytes: 31 characters with three umlauts among them take 34
  // bytes and still pass.
  const std::size_t length = text::codePointCount(name);
  if (length == 0 || length > 31) throw XlsxError(quoted + "must have 1 to 31 characters");
  if (name.find_first_of("[]:*?/\\") != std::string::npos) {
    throw XlsxError(quoted + "must not contain any of [ ] : * ? / \\");
  }
  // front and back need a name that is not empty, which the length check above has ensured.
  if (name.front() == '\'' || name.back() == '\'') throw XlsxError(quoted + "must not begin or end with '");
  for (const auto& other : existing) {
    if (fold(other) == fold(name)) throw XlsxError(quoted + "is already taken by the sheet <" + other + ">");
  }
}

}  // namespace pyModra::xlsx
