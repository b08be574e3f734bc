/*
 * Converts A1-style addresses to 1-based row and column numbers and back. parseRange() splits an
 * address at the colon, reads the corners, puts them in order and limits the size, while
 * parseCellRef() takes one reference without "$". Both rely on columnNumber(), which also reports
 * how many letters it used, so the caller knows where the row digits begin.
 */
#include "pyModra/xlsx/cellRange.h"

#include <utility>

#include "pyModra/xlsx/XlsxError.h"

namespace pyModra::xlsx {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One corner with optional "$" signs; the whole text must be used.
bool parseCorner(std::string_view s, int* row, int* col) {
  std::size_t pos = 0;
  if (pos < s.size() && s[pos] == '$') ++pos;
  std::size_t letters = 0;
  *col = columnNumber(s.substr(pos), &letters);
  if (*col == 0) return false;
  pos += letters;
  if (pos < s.size() && s[pos] == '$') ++pos;
  // Refusing a leading zero keeps out row 0 as well as forms such as A01, so value ends up at
  // least 1.
  if (pos >= s.size() || s[pos] == '0') return false;
  long value = 0;
  for (; pos < s.size(); ++pos) {
    if (!isDigit(s[pos])) return false;
    value = value * 10 + (s[pos] - '0');
    // Checked after each digit, so a long run of digits is refused before value can overflow.
    if (value > kMaxRows) return false;
  }
  *row = static_cast<int>(value);
  return true;
}

}  // namespace

int columnNumber(std::string_view ref, std::size_t* length) {
  long col = 0;
  std::size_t i = 0;
  for (; i < ref.size() && isLetter(ref[i]); ++i) {
    const char upper = static_cast<char>(ref[i] & ~0x20);
    // Letters count as digits from 1 to 26 with no zero: AB gives 1 * 26 + 2 = 28.
    col = col * 26 + (upper - 'A' + 1);
    if (col > kMaxColumns) {
      *length = 0;
      return 0;
    }
  }
  *length = i;
  return static_cast<int>(col);
}

// *row is written only on success, but *col may already be changed when the result is false.
bool parseCellRef(std::string_view ref, int* row, int* col) {
  std::size_t letters = 0;
  *col = columnNumber(ref, &letters);
  if (*col == 0 || letters == ref.size() || ref[letters] == '0') return false;
  long value = 0;
  for (std::size_t i = letters; i < ref.size(); ++i) {
    if (!isDigit(ref[i])) return false;
    value = value * 10 + (ref[i] - '0');
    if (value > kMaxRows) return false;
  }
  *row = static_cast<int>(value);
  return true;
}

CellRange parseRange(std::string_view address) {
  // Only the first colon splits. A second one stays in the second corner and fails there, as it is
  // no digit.
  const std::size_t colon = address.find(':');
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  const bool ok = colon == std::string_view::npos ? parseCorner(address, &r1, &c1) && (r2 = r1, c2 = c1, true)
                                                  : parseCorner(address.substr(0, colon), &r1, &c1) &&
                                                        parseCorner(address.substr(colon + 1), &r2, &c2);
  if (!ok) throw XlsxError("<" + std::string(address) + "> is no cell or cell range such as B1 or A2:C9");
  // Rows and columns are swapped independently, so A9:B2 also becomes A2:B9 and both sizes are at
  // least 1.
  if (r2 < r1) std::swap(r1, r2);
  if (c2 < c1) std::swap(c1, c2);
  CellRange range{.firstRow = r1, .firstCol = c1, .rows = r2 - r1 + 1, .cols = c2 - c1 + 1};
  if (range.cells() > kMaxRangeCells) {
    throw XlsxError("the range <" + std::string(address) + "> has " + std::to_string(range.cells()) +
                    " cells, more than the " + std::to_string(kMaxRangeCells) + " that are served");
  }
  return range;
}

std::string columnName(int col) {
  std::string name;
  while (col > 0) {
    // Subtracting 1 makes up for the missing zero digit: 28 gives rest 1 (B) and leaves 1, which
    // gives A, so AB. A col below 1 gives an empty name.
    const int rest = (col - 1) % 26;
    name.insert(name.begin(), static_cast<char>('A' + rest));
    col = (col - 1) / 26;
  }
  return name;
}

std::string cellName(int row, int col) { return columnName(col) + std::to_string(row); }

std::string rangeName(const CellRange& range) {
  if (range.rows == 1 && range.cols == 1) return cellName(range.firstRow, range.firstCol);
  return cellName(range.firstRow, range.firstCol) + ":" + cellName(range.lastRow(), range.lastCol());
}

}  // namespace pyModra::xlsx
