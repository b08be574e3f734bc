/*
 * Compares the MPS text of one small problem, which mixes row types and column types, with the
 * exact expected output, and then looks at single lines for the relaxation and for a column
 * without entries. It uses mpsText only, so no file is written.
 */
#include "modra/mpsWriter.h"

#include <gtest/gtest.h>

namespace modra {
namespace {

// max 3a + 2b - c  s.t.  r0: a + b <= 4 (upper), r1: 1 <= a - c <= 5 (range),
// free row f (b), r3: b = 2; a integer in [0, inf), b binary, c free.
Problem sample() {
  Problem p;
  p.maximize = true;
  p.columns = {{"a", 'I', 0, kInfinity, 3}, {"b", 'B', 0, 1, 2}, {"c", 'C', -kInfinity, kInfinity, -1}};
  p.rows = {{"r0", RowType::Upper, -kInfinity, 4},
            {"r1", RowType::Double, 1, 5},
            {"f", RowType::Free, -kInfinity, kInfinity},
            {"r3", RowType::Fixed, 2, 2}};
  // Column a owns entries 0 and 1, b entries 2 to 4, c entry 5. The middle entry of b lies in the
  // free row 2 and must not appear in the output.
  p.columnStart = {0, 2, 5, 6};
  p.rowIndex = {0, 1, 0, 2, 3, 1};
  p.value = {1, 1, 1, 1, 1, -1};
  return p;
}

TEST(MpsWriterTest, WritesFreeFormatWithNegatedMaximisation) {
  // The costs 3, 2 and -1 come out negated, and R2 is missing while R3 keeps its number.
  const std::string expected =
      "NAME PROBLEM FREE\n"
      "ROWS\n N OBJ\n L R0\n G R1\n E R3\n"
      "COLUMNS\n"
      " MARKER 'MARKER' 'INTORG'\n"
      " C0 OBJ -3\n C0 R0 1\n C0 R1 1\n"
      " C1 OBJ -2\n C1 R0 1\n C1 R3 1\n"
      " MARKER 'MARKER' 'INTEND'\n"
      " C2 OBJ 1\n C2 R1 -1\n"
      "RHS\n RHS R0 4\n RHS R1 1\n RHS R3 2\n"
      "RANGES\n RNG R1 4\n"
      "BOUNDS\n LO BND C0 0\n PL BND C0\n LO BND C1 0\n UP BND C1 1\n FR BND C2\n"
      "ENDATA\n";
  EXPECT_EQ(mpsText(sample(), false), expected);
}

TEST(MpsWriterTest, RelaxationHasNoIntegerMarkers) {
  std::string text = mpsText(sample(), true);
  EXPECT_EQ(text.find("MARKER"), std::string::npos);
  EXPECT_NE(text.find(" UP BND C1 1\n"), std::string::npos);
  // Once continuous, a has the default bounds 0 to infinity and needs no BOUNDS line.
  EXPECT_EQ(text.find(" PL BND C0"), std::string::npos);
}

TEST(MpsWriterTest, ColumnWithoutEntriesIsStillDeclared) {
  Problem p;
  p.columns = {{"x", 'C', 2, 2, 0}};
  p.columnStart = {0, 0};
  std::string text = mpsText(p, false);
  EXPECT_NE(text.find(" C0 OBJ 0\n"), std::string::npos);
  EXPECT_NE(text.find(" FX BND C0 2\n"), std::string::npos);
}

}  // namespace
}  // namespace modra
