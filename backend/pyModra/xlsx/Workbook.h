#pragma once
// The workbook that a spreadsheet data description names, reached through the
// operations the client needs: the sheets in workbook order, adding a sheet,
// the size of a range, and reading or writing the values of a whole range in
// one access. Implemented on the xlsx file itself (XlsxWorkbook) and in memory
// for tests (MemoryWorkbook).
//
// Range values are JSON values: null (empty cell), a real number, a text or a
// truth value for one cell; a flat list in cell order for a single row or a
// single column; a list of rows, each a list of its values from left to right,
// for a block of several rows and columns.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "pyModra/xlsx/cellRange.h"

namespace pyModra::xlsx {

struct RangeSize {
  int rows = 0;
  int cols = 0;
};

class Workbook {
 public:
  virtual ~Workbook() = default;

  virtual std::vector<std::string> sheetNames() const = 0;
  // XlsxError for a name the format forbids (see checkNewSheetName).
  virtual void addSheet(const std::string& name) = 0;
  // The number of rows and columns of the range an address names.
  RangeSize rangeSize(const std::string& address) const;
  // XlsxError for an unknown sheet, a bad address or a cell that cannot be read.
  virtual base::Json readRange(const std::string& sheet, const std::string& address) = 0;
  // value: one value (put into every cell of the range), a flat list for a
  // single row (or column), or a list of row lists for a column or a block, matching the
  // range's size. XlsxError for an unknown sheet, a bad address or a value
  // that does not fit.
  virtual void writeRange(const std::string& sheet, const std::string& address, const base::Json& value) = 0;
  // Reading is over for now: what was kept to serve further reads (parsed
  // sheets) may go; a later read costs more but still works.
  virtual void doneReading() {}
  // Makes the written values and added sheets lasting. Nothing to do when
  // nothing was written.
  virtual void save() = 0;
};

using WorkbookOpener = std::function<std::unique_ptr<Workbook>(const std::string& path)>;

// The cells of a range, row by row, as the value that readRange gives.
base::Json rangeValue(std::vector<base::Json> cells, const CellRange& range);
// The value given to writeRange as the range's cells row by row (a single
// value repeated). XlsxError when the value does not fit the range, or holds a
// list or mapping where a cell value belongs.
std::vector<base::Json> rangeCells(const base::Json& value, const CellRange& range);
// XlsxError unless name can be the name of a new sheet beside existing: 1 to
// 31 characters, none of []:*?/\, not beginning or ending with "'", and no
// existing sheet of that name in any letter case.
void checkNewSheetName(const std::string& name, const std::vector<std::string>& existing);

}  // namespace pyModra::xlsx
