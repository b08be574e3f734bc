// Workbook files made from their parts: cell types, broken packages, and what a
// save writes into the package.
#include "pyModra/xlsx/XlsxWorkbook.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "pyModra/ModraException.h"
#include "pyModra/testSupport.h"
#include "pyModra/xlsx/XlsxError.h"
#include "pyModra/xlsx/testWorkbooks.h"
#include "pyModra/xlsx/zipPackage.h"

namespace pyModra::xlsx {
namespace {

using base::Json;
using pyModra::testing::TempDir;
using testing::Parts;
using testing::SheetSpec;

// Returns the message of the exception, or a fixed text when none came, so that a missing refusal
// shows up as a plain difference between strings.
std::string failure(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(accepted)";
}

class XlsxFile : public ::testing::Test {
 protected:
  TempDir dir;
  // path is initialised from dir, so dir has to stay declared before it.
  std::string path = (dir / "book.xlsx").string();

  void make(const Parts& parts) { testing::writeZip(path, parts); }
  // Goes through XlsxWorkbook::open, since that is where an XlsxError is turned into a
  // ModraException naming the file.
  std::string openFailure() {
    try {
      XlsxWorkbook::open(path);
    } catch (const ModraException& e) {
      return e.msg();
    }
    return "(opened)";
  }
  // The "ERROR: " in front is not in the text that open passes on; msg() supplies it.
  std::string refusalText(const std::string& reason) const {
    return "ERROR: Excel file <" + path + "> cannot be read as an xlsx or xlsm workbook: " + reason +
           ". Open it in a spreadsheet program and save it as .xlsx.";
  }
};

// One row holds a cell of every type that can be read, and a second row leaves out cell names, so
// that positions must be worked out from what came before.
TEST_F(XlsxFile, CellTypes) {
  Parts parts = testing::workbookParts(
      {{"Zahlen",
        // Row 2 and its cells carry no r: they follow row 1 and cell A2.
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>)"
        R"(<c r="D1"><v>2.5</v></c><c r="E1" t="n"><v>-1E-3</v></c><c r="F1" t="b"><v>1</v></c>)"
        R"(<c r="G1" t="b"><v>0</v></c><c r="H1" s="3"/><c r="I1" t="str"><f>A1&amp;"x"</f><v>Köln x</v></c>)"
        R"(<c r="J1" t="inlineStr"><is><r><t>in</t></r><r><rPr><b/></rPr><t xml:space="preserve">line </t></r></is></c>)"
        R"(<c r="K1"><f>1+1</f><v>2</v></c></row>)"
        R"(<row><c><v>10</v></c><c><v>11</v></c><c r="D2"><v>13</v></c></row>)"},
       {"Leer", ""}},
      {});
  // Cells of type s name these entries by index, from 0. Entry 1 joins its two runs to "München"
  // and leaves out the phonetic text. In entry 2, _x000D_ stands for a carriage return and _x005F_
  // for an underscore, so the rest reads as the literal text _x0041_ and is not decoded a second
  // time.
  parts["xl/sharedStrings.xml"] =
      R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<si><t>Köln</t></si><si><r><t>Mün</t></r><r><t>chen</t></r><rPh sb="0" eb="1"><t>ミュン</t></rPh></si>)"
      R"(<si><t>a_x000D_b_x005F_x0041_</t></si></sst>)";
  // The target begins with a slash, so it counts from the root of the package and not from the
  // folder of the workbook part.
  parts["xl/_rels/workbook.xml.rels"].insert(
      parts["xl/_rels/workbook.xml.rels"].find("</Relationships>"),
      R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/sharedStrings.xml"/>)");
  make(parts);
  auto book = XlsxWorkbook::open(path);
  EXPECT_EQ(book->sheetNames(), (std::vector<std::string>{"Zahlen", "Leer"}));
  const Json row = book->readRange("Zahlen", "A1:K1");
  // H1 has a style but no value and reads as null. I1 and K1 give the stored results of their
  // formulas, and J1 joins its runs with the blank at the end kept.
  EXPECT_EQ(row, Json::array(
                     {"Köln", "München", "a\rb_x0041_", 2.5, -0.001, true, false, nullptr, "Köln x", "inline ", 2.0}));
  EXPECT_TRUE(row[3].is_number_float());
  // The dollar signs make no difference. The unnamed cells are A2 and B2; the next one names
  // itself D2, which leaves C2 null.
  EXPECT_EQ(book->readRange("Zahlen", "$A$2:$D$2"), Json::array({10.0, 11.0, nullptr, 13.0}));
  EXPECT_EQ(book->readRange("Zahlen", "A1:B2"),
            Json::array({Json::array({"Köln", "München"}), Json::array({10.0, 11.0})}));
  EXPECT_EQ(book->readRange("Zahlen", "D1"), 2.5);
  // Rows 3 and 4 do not occur in the sheet, yet the list has the full length of the range.
  EXPECT_EQ(book->readRange("Zahlen", "B2:B4"), Json::array({11.0, nullptr, nullptr}));
  EXPECT_EQ(book->readRange("Leer", "A1:A2"), Json::array({nullptr, nullptr}));
  EXPECT_EQ(book->rangeSize("B2:D9").rows, 8);
  EXPECT_EQ(book->rangeSize("B2:D9").cols, 3);
}

// The strict variant of the format uses other namespaces and relationship types. The test rewrites
// them in ordinary parts, so the reader has to accept both.
TEST_F(XlsxFile, StrictOpenXml) {
  const std::string strictMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";
  const std::string strictRels = "http://purl.oclc.org/ooxml/officeDocument/relationships";
  Parts parts = testing::workbookParts({{"Strikt", R"(<row r="1"><c r="A1"><v>7</v></c></row>)"}});
  for (auto& [name, text] : parts) {
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"http://schemas.openxmlformats.org/spreadsheetml/2006/main", strictMain},
          {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", strictRels}}) {
      // The search goes on behind the inserted text. The relationships address is also the
      // beginning of longer type names, which are changed along with it.
      for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
      }
    }
  }
  make(parts);
  auto book = XlsxWorkbook::open(path);
  EXPECT_EQ(book->sheetNames(), (std::vector<std::string>{"Strikt"}));
  EXPECT_EQ(book->readRange("Strikt", "A1"), 7.0);
}

// Opening succeeds although five cells are bad, because a cell is judged when a range containing
// it is read. Each message names the sheet and the cell.
TEST_F(XlsxFile, CellsThatCannotBeRead) {
  make(testing::workbookParts(
      {{"S", R"(<row r="1"><c r="A1" t="e"><v>#DIV/0!</v></c><c r="B1" t="s"><v>7</v></c><c r="C1"><v>zwölf</v></c>)"
             R"(<c r="D1" t="b"><v>yes</v></c><c r="E1" t="x"><v>1</v></c></row>)"}},
      {"one", "two"}));
  auto book = XlsxWorkbook::open(path);
  EXPECT_EQ(failure([&] { book->readRange("S", "A1"); }), "the cell <S!A1> holds the error value #DIV/0!");
  // With two shared strings just the indexes 0 and 1 exist.
  EXPECT_EQ(failure([&] { book->readRange("S", "B1"); }),
            "the cell <S!B1> names the shared string 7, but the workbook has 2");
  EXPECT_EQ(failure([&] { book->readRange("S", "C1"); }), "the cell <S!C1> holds no number: <zwölf>");
  EXPECT_EQ(failure([&] { book->readRange("S", "D1"); }), "the cell <S!D1> holds the truth value <yes>");
  EXPECT_EQ(failure([&] { book->readRange("S", "E1"); }), "the cell <S!E1> has the unknown type <x>");
  EXPECT_EQ(failure([&] { book->readRange("T", "A1"); }), "the workbook has no sheet <T>");
  // 26 columns times 1000000 rows make 26000000 cells, above the cap.
  EXPECT_EQ(failure([&] { book->readRange("S", "A1:Z1000000"); }),
            "the range <A1:Z1000000> has 26000000 cells, more than the 10000000 that are served");
  // Cells beside the bad ones still read normally after all the refusals.
  EXPECT_EQ(book->readRange("S", "F1:G1"), Json::array({nullptr, nullptr}));
}

TEST_F(XlsxFile, FilesThatAreNoWorkbook) {
  pyModra::testing::writeFile(path, "plain text");
  EXPECT_EQ(openFailure(), refusalText("it is no zip package (Not a zip archive)"));
  // Only the first eight bytes decide the answer; the zeros fill the file up to 512 bytes.
  pyModra::testing::writeFile(path, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
  EXPECT_EQ(openFailure(), refusalText("it is an .xls workbook of an older format"));
  // This is a proper zip package, so it gets past the zip check and is recognised by its mimetype
  // entry.
  make({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<office:document/>"}});
  EXPECT_EQ(openFailure(), refusalText("it is an OpenDocument file (.ods)"));

  // The cases below start from a fresh copy of this set and spoil one thing each, so a refusal can
  // be traced to a single cause.
  const Parts good = testing::workbookParts({{"A", ""}, {"B", ""}});
  Parts parts = good;
  parts.erase("xl/worksheets/sheet2.xml");
  make(parts);
  // The missing part is noticed on opening, before any range of sheet B is read.
  EXPECT_EQ(openFailure(), refusalText("the part of its sheet <B> is missing"));
  parts = good;
  parts.erase("xl/workbook.xml");
  make(parts);
  EXPECT_EQ(openFailure(), refusalText("it has no workbook part"));
  parts = good;
  parts["xl/workbook.xml"] =
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets/></workbook>)";
  make(parts);
  EXPECT_EQ(openFailure(), refusalText("it has no sheets"));
  parts = good;
  // The DOCTYPE takes the place of the first 55 characters of the good part, so that it stands at
  // the very front.
  parts["xl/workbook.xml"] = "<!DOCTYPE workbook [<!ENTITY a \"aaaa\">]>" + good.at("xl/workbook.xml").substr(55);
  make(parts);
  EXPECT_EQ(openFailure(), refusalText("the part <xl/workbook.xml> has a DOCTYPE, which is refused"));
  parts = good;
  parts["xl/workbook.xml"] = "<workbook><sheets>";
  make(parts);
  // Just the fixed wording is searched for, as the message may carry more detail about the parse
  // error.
  EXPECT_NE(openFailure().find("the part <xl/workbook.xml> is no well-formed XML"), std::string::npos);

  // A file cut short loses its central directory.
  make(good);
  const std::string whole = pyModra::testing::readFile(path);
  pyModra::testing::writeFile(path, whole.substr(0, whole.size() / 2));
  EXPECT_EQ(openFailure(), refusalText("it is no zip package (Not a zip archive)"));
}

// A run of 1048576 equal letters packs very small, so the cap of 65536 bytes must be measured on
// the inflated size.
TEST_F(XlsxFile, PartsInflateUnderACap) {
  make({{"big.xml", std::string(1 << 20, 'a')}});
  ZipPackage zip(path, ZipPackage::Mode::read);
  EXPECT_EQ(failure([&] { zip.read("big.xml", 1 << 16); }), "the part <big.xml> inflates to more than 65536 bytes");
  // The refusal leaves the package usable, and without an explicit limit the whole part is served.
  EXPECT_EQ(zip.read("big.xml").size(), std::size_t{1} << 20);
  // Only the beginning is compared; what follows it is left open.
  EXPECT_EQ(failure([&] { zip.read("none.xml"); }).rfind("the part <none.xml> cannot be opened", 0), 0u);
}

// --- writing ------------------------------------------------------------------

class XlsxWrite : public XlsxFile {
 protected:
  void SetUp() override {
    // Data has gaps on purpose: rows 1, 3 and 4 and cell B2 do not exist, so writes must insert
    // them in the right order. A2 and C2 carry styles that have to survive. D5 holds a formula
    // that D6 shares through si="0", so overwriting D5 affects D6 as well.
    Parts parts = testing::workbookParts(
        {{"Data",
          R"(<row r="2" spans="1:3"><c r="A2" s="5"><v>1</v></c><c r="C2" s="6" t="s"><v>0</v></c></row>)"
          R"(<row r="5"><c r="B5"><f>A2*2</f><v>2</v></c><c r="D5"><f t="shared" ref="D5:D6" si="0">A2</f><v>1</v></c></row>)"
          R"(<row r="6"><c r="D6"><f t="shared" si="0"/><v>0</v></c></row>)"},
         {"Other", R"(<row r="1"><c r="A1"><v>42</v></c></row>)"}},
        {"text"});
    // The calculation chain shows up in three places: the part itself, a relationship and a
    // content type. Dropping it has to clear all three.
    parts["xl/calcChain.xml"] =
        R"(<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="B5" i="1"/></calcChain>)";
    auto& rels = parts["xl/_rels/workbook.xml.rels"];
    rels.insert(
        rels.find("</Relationships>"),
        R"(<Relationship Id="rIdC" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/>)");
    auto& types = parts["[Content_Types].xml"];
    types.insert(
        types.find("</Types>"),
        R"(<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>)");
    // No write touches this part, which makes it the probe for entries that must be copied as they
    // are.
    parts["docProps/app.xml"] = "<Properties>kept as it is</Properties>";
    auto& sheet = parts["xl/worksheets/sheet1.xml"];
    // The dimension goes before sheetData, as the order of elements in a sheet demands.
    sheet.insert(sheet.find("<sheetData>"), R"(<dimension ref="A2:D6"/>)");
    make(parts);
  }
  // The archive is closed before the result is returned, so callers use just its plain numbers,
  // the checksum and the packed size.
  static zip_stat_t stat(const std::string& file, const std::string& entry) {
    int code = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &code);
    zip_stat_t st;
    zip_stat_init(&st);
    if (z != nullptr) {
      zip_stat(z, entry.c_str(), 0, &st);
      zip_close(z);
    }
    return st;
  }
};

TEST_F(XlsxWrite, ValuesInPlaceWithStylesKept) {
  // Taken before the workbook is opened for writing, to compare with the entries after the save.
  const zip_stat_t appBefore = stat(path, "docProps/app.xml");
  const zip_stat_t otherBefore = stat(path, "xl/worksheets/sheet2.xml");
  {
    auto book = XlsxWorkbook::open(path);
    // B2 and D2 are new cells beside existing ones. C2 changes from a shared string to a number,
    // so its type must go while its style stays.
    book->writeRange("Data", "A2:D2", Json::array({0.1, "  two ", 3, true}));
    // The null in B4 makes an empty cell. The text for C4 contains a carriage return and something
    // that looks like an escape, and both must come back unchanged.
    book->writeRange("Data", "B3:C4", Json::array({Json::array({1e100, -0.0}), Json::array({nullptr, "a\rb_x0041_"})}));
    // A numeric cell cannot hold NaN or infinity, so these are expected as the texts NaN, inf and
    // -inf.
    book->writeRange("Data", "A1", std::numeric_limits<double>::quiet_NaN());
    book->writeRange("Data", "E1:E2",
                     Json::array({std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}));
    // Nothing reaches the file before the save.
    EXPECT_EQ(XlsxWorkbook::open(path)->readRange("Data", "A2"), 1.0);
    book->save();
    // save loads the file again, so the same object now serves the new value; before the save it
    // would still have given 1.
    EXPECT_EQ(book->readRange("Data", "A2"), 0.1);  // the saved file is read from now on
  }
  const Parts parts = testing::readZip(path);
  const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
  // The writes reach up to row 1 and right to column E, so A2:D6 grows to A1:E6. The lower edge
  // stays at row 6.
  EXPECT_NE(sheet.find(R"(<dimension ref="A1:E6"/>)"), std::string::npos) << sheet;
  EXPECT_NE(
      sheet.find(
          R"(<row r="1"><c r="A1" t="inlineStr"><is><t>NaN</t></is></c><c r="E1" t="inlineStr"><is><t>inf</t></is></c></row>)"),
      std::string::npos)
      << sheet;
  // The text with blanks at both ends needs xml:space="preserve", or a reader may drop them. A2
  // and C2 keep styles 5 and 6.
  EXPECT_NE(
      sheet.find(
          R"(<row r="2"><c r="A2" s="5"><v>0.1</v></c><c r="B2" t="inlineStr"><is><t xml:space="preserve">  two </t></is></c>)"
          R"(<c r="C2" s="6"><v>3</v></c><c r="D2" t="b"><v>1</v></c><c r="E2" t="inlineStr"><is><t>-inf</t></is></c></row>)"),
      std::string::npos)
      << sheet;
  // Rows 3 and 4 are inserted between rows 2 and 5. The underscore of the literal _x0041_ is
  // written as _x005F_, since it would otherwise be read back as the letter A.
  EXPECT_NE(
      sheet.find(R"(<row r="3"><c r="B3"><v>1e+100</v></c><c r="C3"><v>-0</v></c></row>)"
                 R"(<row r="4"><c r="B4"/><c r="C4" t="inlineStr"><is><t>a_x000D_b_x005F_x0041_</t></is></c></row>)"
                 R"(<row r="5">)"),
      std::string::npos)
      << sheet;
  // No formula was overwritten: the calculation chain stays; a full calculation is asked for.
  EXPECT_EQ(parts.count("xl/calcChain.xml"), 1u);
  EXPECT_NE(parts.at("xl/workbook.xml").find(R"(<calcPr fullCalcOnLoad="1"/>)"), std::string::npos);
  // Untouched entries are copied as they were, compressed bytes and all.
  const zip_stat_t appAfter = stat(path, "docProps/app.xml");
  const zip_stat_t otherAfter = stat(path, "xl/worksheets/sheet2.xml");
  // An equal checksum shows the same content; an equal packed size goes with it not having been
  // compressed anew.
  EXPECT_EQ(appAfter.crc, appBefore.crc);
  EXPECT_EQ(appAfter.comp_size, appBefore.comp_size);
  EXPECT_EQ(otherAfter.crc, otherBefore.crc);
  EXPECT_EQ(otherAfter.comp_size, otherBefore.comp_size);

  auto again = XlsxWorkbook::open(path);
  // The integer 3 comes back as 3.0, because cells hold reals.
  EXPECT_EQ(again->readRange("Data", "A2:D2"), Json::array({0.1, "  two ", 3.0, true}));
  EXPECT_EQ(again->readRange("Data", "B3:C4"),
            Json::array({Json::array({1e100, -0.0}), Json::array({nullptr, "a\rb_x0041_"})}));
}

TEST_F(XlsxWrite, OverwrittenFormulasDropTheCalculationChain) {
  {
    auto book = XlsxWorkbook::open(path);
    // B5 has a formula of its own, and D5 is the cell that defines the formula shared with D6.
    book->writeRange("Data", "B5:D5", Json::array({7, 8, 9}));
    book->save();
  }
  const Parts parts = testing::readZip(path);
  EXPECT_EQ(parts.count("xl/calcChain.xml"), 0u);
  EXPECT_EQ(parts.at("xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
  EXPECT_EQ(parts.at("[Content_Types].xml").find("calcChain"), std::string::npos);
  const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
  EXPECT_EQ(sheet.find("<f"), std::string::npos) << sheet;  // D6 shared D5's formula: it keeps its value
  // D6 still reads as 0, the result stored before. B6 and C6 were never there and give null.
  EXPECT_EQ(XlsxWorkbook::open(path)->readRange("Data", "B5:D6"),
            Json::array({Json::array({7.0, 8.0, 9.0}), Json::array({nullptr, nullptr, 0.0})}));
}

TEST_F(XlsxWrite, AddedSheets) {
  {
    auto book = XlsxWorkbook::open(path);
    book->addSheet("Übersicht");
    EXPECT_EQ(book->sheetNames(), (std::vector<std::string>{"Data", "Other", "Übersicht"}));
    // The sheet exists only in the queue at this point, so its cells are null.
    EXPECT_EQ(book->readRange("Übersicht", "A1:A2"), Json::array({nullptr, nullptr}));
    // A new sheet can be written before any save; the queue keeps the adding ahead of the write.
    book->writeRange("Übersicht", "B2:C2", Json::array({"x", 2}));
    // Each name breaks one rule. "DATA" differs from an existing sheet just in letter case, and
    // the last name has 26 + 6 = 32 characters, one too many.
    for (const char* bad :
         {"", "a[1]", "a:b", "a*", "a?", "a/b", "a\\b", "'quoted'", "DATA", "abcdefghijklmnopqrstuvwxyz012345"}) {
      EXPECT_THROW(book->addSheet(bad), XlsxError) << bad;
    }
    EXPECT_NO_THROW(book->addSheet("abcdefghijklmnopqrstuvwxyzäöü12"));  // 31 characters
    book->save();
  }
  const Parts parts = testing::readZip(path);
  // The first new sheet follows the two existing ones, so it takes sheetId 3, rId3 and the part
  // sheet3.xml.
  EXPECT_NE(parts.at("xl/workbook.xml").find(R"(<sheet name="Übersicht" sheetId="3" r:id="rId3"/>)"), std::string::npos)
      << parts.at("xl/workbook.xml");
  EXPECT_NE(
      parts.at("xl/_rels/workbook.xml.rels")
          .find(
              R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet3.xml"/>)"),
      std::string::npos);
  EXPECT_NE(
      parts.at("[Content_Types].xml")
          .find(
              R"(<Override PartName="/xl/worksheets/sheet3.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"),
      std::string::npos);
  // The second sheet added gets the next part although nothing was written to it.
  EXPECT_EQ(parts.count("xl/worksheets/sheet4.xml"), 1u);
  auto again = XlsxWorkbook::open(path);
  EXPECT_EQ(again->sheetNames().size(), 4u);
  EXPECT_EQ(again->readRange("Übersicht", "B2:C2"), Json::array({"x", 2.0}));
}

TEST_F(XlsxWrite, TheSaveKeepsEditsMadeMeanwhile) {
  auto book = XlsxWorkbook::open(path);
  // This write is queued against the file as first opened, before the other save changes it.
  book->writeRange("Data", "A2", 5);
  {
    // Someone else saves the workbook in the meantime.
    auto other = XlsxWorkbook::open(path);
    other->writeRange("Other", "B1", "theirs");
    // This cell lies in the same sheet as the queued write, so replacing the whole sheet with an
    // older copy would lose it.
    other->writeRange("Data", "A3", "theirs too");
    other->save();
  }
  book->save();
  auto again = XlsxWorkbook::open(path);
  // Both changes to the sheet are there, as save applied the queued cell to the sheet found on
  // disk.
  EXPECT_EQ(again->readRange("Data", "A2:A3"), Json::array({5.0, "theirs too"}));
  EXPECT_EQ(again->readRange("Other", "A1:B1"), Json::array({42.0, "theirs"}));
}

TEST_F(XlsxWrite, ValuesThatDoNotFit) {
  auto book = XlsxWorkbook::open(path);
  // Neither side of a 2 x 2 range is 1, so the three items are taken as rows and the message
  // counts rows.
  EXPECT_EQ(failure([&] {
              book->writeRange("Data", "A1:B2", Json::array({1, 2, 3}));
            }),
            "3 rows of values do not fit the range of 2 x 2 cells");
  EXPECT_EQ(failure([&] {
              book->writeRange("Data", "A1:C1", Json::array({1, 2}));
            }),
            "a list of 2 values does not fit the range of 1 x 3 cells");
  // The number of rows is right here, but the first row has one value where two are needed.
  EXPECT_EQ(failure([&] {
              book->writeRange("Data", "A1:B2", Json::array({Json::array({1}), Json::array({2})}));
            }),
            "a row [1] does not fit the range of 2 x 2 cells");
  // A mapping is no list, so it is treated as a single cell value and refused as such.
  EXPECT_EQ(failure([&] {
              book->writeRange("Data", "A1", Json::object({{"k", 1}}));
            }),
            "a cell cannot take the value {'k': 1}");
  EXPECT_EQ(failure([&] { book->writeRange("Nope", "A1", 1); }), "the workbook has no sheet <Nope>");
  // One value goes into every cell of the range.
  book->writeRange("Other", "A2:B3", "same");
  // The refused writes above have queued nothing, so the save carries out just the last one.
  book->save();
  EXPECT_EQ(book->readRange("Other", "A2:B3"),
            Json::array({Json::array({"same", "same"}), Json::array({"same", "same"})}));
}

}  // namespace
}  // namespace pyModra::xlsx
