#pragma once
// A1 cell addresses and rectangular ranges of a sheet ("B1", "A2:B9", "$A$2:$B$9").
#include <cstdint>
#include <string>
#include <string_view>

namespace pyModra::xlsx {

// The sheet grid of the xlsx format.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;  // XFD
// Larger ranges are refused: their values would not fit in memory anyway.
inline constexpr std::int64_t kMaxRangeCells = 10'000'000;

struct CellRange {
  int firstRow = 1;  // 1-based
  int firstCol = 1;  // 1-based
  int rows = 1;
  int cols = 1;
  int lastRow() const { return firstRow + rows - 1; }
  int lastCol() const { return firstCol + cols - 1; }
  std::int64_t cells() const { return static_cast<std::int64_t>(rows) * cols; }
  bool contains(int row, int col) const {
    return row >= firstRow && row <= lastRow() && col >= firstCol && col <= lastCol();
  }
};

// One cell or two corners joined by ":" (in either order), letters in any case,
// "$" before the column or the row allowed. XlsxError for anything else (names,
// whole columns or rows, cells outside the grid) and for ranges above
// kMaxRangeCells.
CellRange parseRange(std::string_view address);

// The 1-based row and column of a cell reference such as "B3"; false when the
// text is none (no "$" here: the form of the r attribute of cells).
bool parseCellRef(std::string_view ref, int* row, int* col);
// The 1-based column of the letters at the start of ref (0 when there are
// none or they lie beyond the grid); *length gets the number of letters.
int columnNumber(std::string_view ref, std::size_t* length);

std::string columnName(int col);
std::string cellName(int row, int col);
std::string rangeName(const CellRange& range);

}  // namespace pyModra::xlsx
