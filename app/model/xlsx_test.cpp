/*
 * Checks the spreadsheet writer from single steps up to whole packages. The first tests compare
 * names and worksheet XML as exact strings, mostly from tables of cases. The later ones write
 * packages to a temporary folder and let unzip, zipinfo, xmllint and openpyxl read them. Those
 * skip themselves when a tool is missing, so a run without the tools covers the strings alone.
 */
#include "app/model/xlsx.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/testing/tools.h"

namespace app {
namespace {

using testing::runTool;

// The XML of one sheet of one row, without the parts every sheet has.
std::string rowXml(std::vector<Json> row, bool bold = false) {
  XlsxSheet sheet("S");
  sheet.add(std::move(row), bold);
  const std::string xml = xlsx::sheetXml(sheet);
  // 11 is the length of the opening tag, so the result starts at the row element.
  const auto begin = xml.find("<sheetData>") + 11;
  return xml.substr(begin, xml.find("</sheetData>") - begin);
}

// Case is ignored for comparing only, so "NODES" keeps its spelling and becomes "NODES 3". Each
// forbidden character turns into one blank, which is why "a: b/c" gets two blanks in a row. In the
// case of 30 letters and "'z", the cut at 31 leaves the apostrophe last, and it then goes too.
TEST(Xlsx, SheetNames) {
  using V = std::vector<std::string>;
  // Cut to 31 letters the first time; the second copy gives up two more for " 2" and keeps 29.
  const std::string forty(40, 'x');
  struct Case {
    V given;
    V written;
  } cases[] = {
      {{"a: b/c"}, {"a  b c"}},
      {{"Nodes", "nodes", "NODES"}, {"Nodes", "nodes 2", "NODES 3"}},
      {{forty, forty}, {std::string(31, 'x'), std::string(29, 'x') + " 2"}},
      {{" * ** "}, {"Sheet"}},
      {{"", "[]"}, {"Sheet", "Sheet 2"}},
      // Spreadsheet programs refuse names that begin or end with an apostrophe.
      {{"'Tours'", "O'Neil", "''"}, {"Tours", "O'Neil", "Sheet"}},
      {{std::string(30, 'y') + "'z"}, {std::string(30, 'y')}},
      {{"Übersicht", "übersicht"}, {"Übersicht", "übersicht 2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(xlsx::sheetNames(c.given), c.written) << c.given.at(0);
}

// Covers the choice of style and which cells are written at all. 2.0 is written as "2" without a
// style, while 1e15 is past the bound for whole numbers, keeps its ".0" and so gets style 2. The
// bell character leaves a cell with empty text, because emptiness is tested before escaping; the
// empty text and the null make no cell, and the references go from B1 to E1.
TEST(Xlsx, CellsStylesAndReferences) {
  struct Case {
    std::vector<Json> row;
    bool bold;
    const char* xml;
  } cases[] = {
      {{3, 2.0, 2.5},
       false,
       R"(<row r="1"><c r="A1"><v>3</v></c><c r="B1"><v>2</v></c><c r="C1" s="2"><v>2.5</v></c></row>)"},
      {{3, 2.5}, true, R"(<row r="1" s="1"><c r="A1" s="1"><v>3</v></c><c r="B1" s="3"><v>2.5</v></c></row>)"},
      {{1e15, 1e21, -4},
       false,
       R"(<row r="1"><c r="A1" s="2"><v>1000000000000000.0</v></c><c r="B1"><v>1e+21</v></c><c r="C1"><v>-4</v></c></row>)"},
      {{"a<b & c", "\x07", "", Json(), true},
       false,
       R"(<row r="1"><c r="A1" t="inlineStr"><is><t xml:space="preserve">a&lt;b &amp; c</t></is></c>)"
       R"(<c r="B1" t="inlineStr"><is><t xml:space="preserve"></t></is></c>)"
       R"(<c r="E1" t="inlineStr"><is><t xml:space="preserve">true</t></is></c></row>)"},
      {{"x"},
       true,
       R"(<row r="1" s="1"><c r="A1" s="1" t="inlineStr"><is><t xml:space="preserve">x</t></is></c></row>)"},
      {{std::nan(""), -INFINITY},
       false,
       R"(<row r="1"><c r="A1" t="inlineStr"><is><t xml:space="preserve">NaN</t></is></c>)"
       R"(<c r="B1" t="inlineStr"><is><t xml:space="preserve">-Infinity</t></is></c></row>)"},
      // Characters that XML cannot hold (text pasted from other programs) go:
      // U+FFFE, U+FFFF, an encoded surrogate, stray bytes; tab, LF and CR stay.
      {{"a\xEF\xBF\xBE"
        "b\xEF\xBF\xBF"
        "c\xED\xA0\x80"
        "d\xFF"
        "e\t\n\r\"'"},
       false,
       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">abcde\t\n\r&quot;'</t></is></c></row>"},
      {{}, false, R"(<row r="1"></row>)"},
  };
  for (const auto& c : cases) EXPECT_EQ(rowXml(c.row, c.bold), c.xml);

  // The numbers lie at the edges where a letter is added: 26 and 702 are the last with one and two
  // letters, 703 is the first with three.
  EXPECT_EQ(xlsx::columnLetters(1), "A");
  EXPECT_EQ(xlsx::columnLetters(26), "Z");
  EXPECT_EQ(xlsx::columnLetters(28), "AB");
  EXPECT_EQ(xlsx::columnLetters(702), "ZZ");
  EXPECT_EQ(xlsx::columnLetters(703), "AAA");
  XlsxSheet sheet("S");
  // Four empty rows and 27 null cells come before the text, so AB5 shows that references follow
  // the position and not the number of cells written.
  for (int i = 0; i < 4; ++i) sheet.add({});
  std::vector<Json> fifth(28);
  fifth[27] = "here";
  sheet.add(fifth);
  EXPECT_NE(xlsx::sheetXml(sheet).find(R"(<row r="5"><c r="AB5" t="inlineStr">)"), std::string::npos);
}

// Spreadsheet programs refuse texts of more than 32,767 UTF-16 code units in
// one cell (the file is reported as damaged): longer texts end in an ellipsis
// within the limit and no character is split.
TEST(Xlsx, TextsKeepWithinTheCellLimit) {
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::string truck = "\xF0\x9F\x9A\x9A";  // two code units
  // Lengths are chosen around the cut. 32,765 letters and the truck make exactly 32,767 units and
  // stay whole. One more letter forces a cut to 32,766 units, where the truck needs two and has
  // one, so it goes entirely. In the case with "&" the sign counts as one unit although five
  // characters are written for it.
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {std::string(32767, 'a'), std::string(32767, 'a')},
      {std::string(32768, 'a'), std::string(32766, 'a') + ellipsis},
      {std::string(32765, 'a') + truck, std::string(32765, 'a') + truck},
      {std::string(32765, 'a') + truck + "b", std::string(32765, 'a') + ellipsis},
      {std::string(32764, 'a') + "&" + truck + "b", std::string(32764, 'a') + "&amp;" + ellipsis},
      {std::string(40000, 'a') + "\n", std::string(32766, 'a') + ellipsis},
  };
  for (const auto& c : cases) {
    const std::string xml = rowXml({c.text});
    const std::string open = R"(<t xml:space="preserve">)";
    const auto begin = xml.find(open) + open.size();
    // A failure names the length of the input, not its thousands of letters.
    EXPECT_EQ(xml.substr(begin, xml.find("</t>") - begin), c.written) << c.text.size();
  }
}

// The widths are the longest line plus 2, held between 6 and 60: column A has 11 characters and
// gets 13, B has 1 and gets 6, C has 70 and gets 60.
TEST(Xlsx, ColumnWidths) {
  XlsxSheet sheet("S");
  sheet.add({Json(), "x", std::string(70, 'w')});
  sheet.add({"ab\ncdefgh", Json(), 12.5, Json(), ""});
  sheet.add(
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"
       "abcdefg"});  // 11 characters, 19 bytes
  const std::string xml = xlsx::sheetXml(sheet);
  // Ascending columns; all-empty columns (D, E) get none.
  EXPECT_NE(xml.find(R"(<cols><col min="1" max="1" width="13" customWidth="1"/>)"
                     R"(<col min="2" max="2" width="6" customWidth="1"/>)"
                     R"(<col min="3" max="3" width="60" customWidth="1"/></cols>)"),
            std::string::npos)
      << xml;
  // A sheet of its own, because in the first one the longer text in column A hides this cell. Its
  // longest line has 6 characters, so the width is 8; counting the whole text would give more.
  XlsxSheet lines("L");
  lines.add({"ab\ncdefgh"});
  EXPECT_NE(xlsx::sheetXml(lines).find(R"(width="8")"), std::string::npos);
  // With no width at all the cols element is left out, not written empty.
  XlsxSheet empty("E");
  empty.add({Json(), ""});
  EXPECT_EQ(xlsx::sheetXml(empty).find("<cols>"), std::string::npos);
}

// The entries of a package as zipinfo lists them.
std::string listing(const std::filesystem::path& file) { return runTool({"zipinfo", file.string()}).out; }

TEST(Xlsx, PackageOpensInOtherTools) {
  for (const char* tool : {"unzip", "zipinfo", "xmllint"})
    if (!testing::hasTool(tool)) GTEST_SKIP() << tool << " is not installed";
  // The sheet without rows stands first, so the numbering has to close the gap: the second sheet
  // given becomes sheet1. The other two names differ in case only.
  XlsxSheet empty("Empty"), first("Übersicht: 1"), second("übersicht: 1");
  first.add({"Problem", "tsp <1>"}, true);
  first.add({1.25, 3, "Zeile\nzwei"});
  second.add({"x"});
  const WallClock clock = [] { return std::time_t{1767225600}; };  // 2026-01-01
  const std::string bytes = encodeXlsx({empty, first, second}, clock);
  EXPECT_EQ(encodeXlsx({empty, first, second}, clock), bytes) << "one clock, one result";
  // The time is part of the bytes, so a clock one day later must give another package.
  EXPECT_NE(encodeXlsx({empty, first, second}, [] { return std::time_t{1767225600 + 3600 * 24}; }), bytes);

  testing::TempFolder folder;
  const auto file = folder.write("book.xlsx", bytes);
  const auto test = runTool({"unzip", "-t", file.string()});
  EXPECT_EQ(test.exitCode, 0) << test.out << test.err;
  EXPECT_NE(test.out.find("No errors detected"), std::string::npos);

  const std::vector<std::string> parts{"[Content_Types].xml",        "_rels/.rels",   "xl/workbook.xml",
                                       "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/worksheets/sheet1.xml",
                                       "xl/worksheets/sheet2.xml"};
  const std::string list = listing(file);
  std::size_t at = 0;
  for (const auto& part : parts) {
    // The search goes on from the last hit, so the parts must come in this order. The blank before
    // and the line feed behind make the text match a name at the end of a line.
    const auto line = list.find(" " + part + "\n", at);
    ASSERT_NE(line, std::string::npos) << part << " in order in\n" << list;
    // The part of the line in front of the name: rights, system, method and date, as zipinfo
    // prints them.
    const std::string entry = list.substr(list.rfind('\n', line) + 1, line - list.rfind('\n', line));
    EXPECT_EQ(entry.rfind("-rw-r--r--", 0), 0u) << entry;
    EXPECT_NE(entry.find(" unx "), std::string::npos) << entry;
    EXPECT_NE(entry.find(" defN "), std::string::npos) << entry;
    EXPECT_NE(entry.find(" 26-Jan-01 "), std::string::npos) << entry;
    at = line;
  }
  // Two sheets have rows; a third file would mean that the empty one was not left out.
  EXPECT_EQ(list.find("sheet3"), std::string::npos);
  for (const auto& part : parts) {
    // unzip reads entry names as patterns: the brackets are escaped.
    const std::string pattern = part[0] == '[' ? "\\" + part : part;
    const auto xml = runTool({"unzip", "-p", file.string(), pattern});
    // Position 0 is required, as an XML declaration may stand only at the very start.
    EXPECT_EQ(xml.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n", 0), 0u) << part;
    const auto lint = runTool({"xmllint", "--noout", "-"}, xml.out);
    EXPECT_EQ(lint.exitCode, 0) << part << ": " << lint.err;
  }
  const auto workbook = runTool({"unzip", "-p", file.string(), "xl/workbook.xml"}).out;
  EXPECT_NE(workbook.find(R"(<sheet name="Übersicht  1" sheetId="1" r:id="rId1"/>)"), std::string::npos) << workbook;
  EXPECT_NE(workbook.find(R"(<sheet name="übersicht  1 2" sheetId="2" r:id="rId2"/>)"), std::string::npos);
  const auto rels = runTool({"unzip", "-p", file.string(), "xl/_rels/workbook.xml.rels"}).out;
  EXPECT_NE(rels.find(R"(Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles")"),
            std::string::npos);

  // A workbook without sheets is still a package.
  const auto none = folder.write("none.xlsx", encodeXlsx({empty}, clock));
  EXPECT_EQ(runTool({"unzip", "-t", none.string()}).exitCode, 0);
  EXPECT_NE(runTool({"unzip", "-p", none.string(), "xl/workbook.xml"}).out.find("<sheets/>"), std::string::npos);
}

// What openpyxl, a reader we did not write, sees of bold rows, the number
// format and the widths.
TEST(Xlsx, StylesSeenByOpenpyxl) {
  // Trying the import covers both a missing Python and a missing package.
  if (runTool({testing::kPython, "-c", "import openpyxl"}).exitCode != 0) GTEST_SKIP() << "python3-openpyxl is missing";
  XlsxSheet sheet("Legs");
  // Bold rows around a plain one. The last row has a null in the middle and a whole number, which
  // stays without the two-decimal format even in bold.
  sheet.add({"from", "to", "value"}, true);
  sheet.add({"Berlin", "Potsdam", 1234.5});
  sheet.add({"sum", Json(), 7}, true);
  testing::TempFolder folder;
  const auto file = folder.write("s.xlsx", encodeXlsx({sheet}));
  // Prints one line per row with reference, value, bold as 0 or 1 and number format for each
  // filled cell, then a line with the column widths.
  const char* script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["Legs"]
for row in ws.iter_rows():
    print(" ".join("%s:%s:%s:%s" % (c.coordinate, c.value, int(bool(c.font.b)), c.number_format)
                   for c in row if c.value is not None))
print(" ".join("%s=%g" % (k, d.width) for k, d in sorted(ws.column_dimensions.items())))
)";
  const auto run = runTool({testing::kPython, "-c", script, file.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // B3 is missing because its cell was null. The widths come from "Berlin" (6 + 2), "Potsdam" (7 +
  // 2) and "1234.5" (6 + 2).
  EXPECT_EQ(run.out,
            "A1:from:1:General B1:to:1:General C1:value:1:General\n"
            "A2:Berlin:0:General B2:Potsdam:0:General C2:1234.5:0:#,##0.00\n"
            "A3:sum:1:General C3:7:1:General\n"
            "A=8 B=9 C=8\n");
}

}  // namespace
}  // namespace app
