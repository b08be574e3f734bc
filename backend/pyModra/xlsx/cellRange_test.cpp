/*
 * Checks the address functions in both directions: accepted and refused addresses, the limits of
 * the grid and of the range size, and the names built from numbers.
 */
#include "pyModra/xlsx/cellRange.h"

#include <gtest/gtest.h>

#include "pyModra/xlsx/XlsxError.h"

namespace pyModra::xlsx {
namespace {

TEST(CellRange, AddressesAndTheirRanges) {
  struct Case {
    const char* address;
    CellRange range;
  };
  // The expected values are first row, first column, rows and columns, so B1 is {1, 2, 1, 1}.
  // XFD1048576 is the last cell of the grid.
  const Case cases[] = {
      {"B1", {1, 2, 1, 1}},
      {"A2:B9", {2, 1, 8, 2}},
      {"$A$2:$B$9", {2, 1, 8, 2}},
      {"a2:b9", {2, 1, 8, 2}},
      {"B9:A2", {2, 1, 8, 2}},
      {"AA10", {10, 27, 1, 1}},
      {"XFD1048576", {1048576, 16384, 1, 1}},
      {"A1:CV100000", {1, 1, 100000, 100}},  // 10 million cells
  };
  for (const auto& c : cases) {
    const CellRange r = parseRange(c.address);
    EXPECT_EQ(r.firstRow, c.range.firstRow) << c.address;
    EXPECT_EQ(r.firstCol, c.range.firstCol) << c.address;
    EXPECT_EQ(r.rows, c.range.rows) << c.address;
    EXPECT_EQ(r.cols, c.range.cols) << c.address;
  }
}

TEST(CellRange, RefusedAddresses) {
  // XFE1 and A1048577 lie one step outside the grid. In "A1$" the sign comes after the row, where
  // only digits may stand.
  for (const char* address : {"", "A", "1", "A0", "A01", "XFE1", "A1048577", "A:A", "1:1", "A1:", "A1:B2:C3", "Data!A1",
                              "A 1", "$$A1", "A1$", "name"}) {
    EXPECT_THROW(parseRange(address), XlsxError) << address;
  }
  try {
    // CV is column 3 * 26 + 22 = 100, so one row more than the largest accepted case gives 100001
    // * 100 = 10000100 cells.
    parseRange("A1:CV100001");
    FAIL();
  } catch (const XlsxError& e) {
    EXPECT_STREQ(e.what(), "the range <A1:CV100001> has 10000100 cells, more than the 10000000 that are served");
  }
}

TEST(CellRange, NamesOfCellsAndRanges) {
  EXPECT_EQ(columnName(1), "A");
  EXPECT_EQ(columnName(26), "Z");
  EXPECT_EQ(columnName(27), "AA");
  EXPECT_EQ(columnName(16384), "XFD");
  EXPECT_EQ(cellName(3, 2), "B3");
  EXPECT_EQ(rangeName(parseRange("$C$4")), "C4");
  // Lower-case letters and reversed corners come back in the normal form.
  EXPECT_EQ(rangeName(parseRange("b9:a2")), "A2:B9");
  int row = 0, col = 0;
  EXPECT_TRUE(parseCellRef("AB12", &row, &col));
  EXPECT_EQ(row, 12);
  EXPECT_EQ(col, 28);
  EXPECT_FALSE(parseCellRef("$A1", &row, &col));
  EXPECT_FALSE(parseCellRef("A", &row, &col));
}

}  // namespace
}  // namespace pyModra::xlsx
