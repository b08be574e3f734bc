// The reader of the old X files: cells, header and row lines, the parsed file,
// the readings of options and cells, and files on disk.
#include "carvantaCore/convert/legacyReader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "carvantaCore/convert/convertTestSupport.h"

namespace carvantaCore::convertX {
namespace {

using base::Json;
using testing::outcome;
using testing::TempDir;

// Each token goes through value() and is checked for content and for JSON type. The table holds
// pairs that look alike but must differ: "3.0" stays a real because it was written with a point,
// while "3,0" and "1e3" become integers.
TEST(LegacyValue, TokensBecomeTextsIntegersRealsOrTheMark) {
  // Quotes shield a text from number reading but not from trimming: "\" M \"" ends as M, the same
  // text as the bare mark. A lower-case m is an ordinary text. One comma is a decimal sign, but
  // "1,234.5" has both signs and stays a text, as no thousands separators are read.
  const std::pair<const char*, Json> cases[] = {
      {" 12 ", 12},
      {"-0,5", -0.5},
      {"m", "m"},
      {"\"12\"", "12"},
      {"\" M \"", "M"},
      {"M", "M"},
      {"3", 3},
      {"3.0", 3.0},
      {"3,0", 3},  // a decimal comma is no "."
      {"2,5", 2.5},
      {"1e3", 1000},
      {"1.5e3", 1500.0},
      {"1,234.5", "1,234.5"},
      {".5", 0.5},
      {"5.", 5.0},
      {"+7", 7},
      {"-0", 0},
      {"", ""},
      {"12abc", "12abc"},
      // Integers beyond 64 bits stay reals; JSON has no infinity, so an overflow stays a text.
      {"99999999999999999999", 1e20},
      {"1e300", 1e300},
      {"1e400", "1e400"},
      {"1e-400", 0},  // 0.0 is integral
      {"inf", "inf"},
      {"nan", "nan"},
      {"Infinity", "Infinity"},
      {"1_000", "1_000"},
  };
  for (const auto& [token, expected] : cases) {
    SCOPED_TRACE(token);
    const Json v = value(token);
    EXPECT_EQ(v, expected);
    // Json compares numbers across types, so 3 == 3.0 holds. Without this check a real in place of
    // an integer would pass unnoticed.
    EXPECT_EQ(v.type(), expected.type());
  }
}

// Covers the three readings converters apply to parsed cells and options, first on hand-made
// values and then on options of a parsed text.
TEST(LegacyReadings, NumberIsTrueAndOption) {
  // number() goes through the text form even for cells that are numbers already. The real 3.0 must
  // come back as a real, so its text form has to keep the ".0"; null stays null and does not
  // become a text.
  const std::pair<Json, Json> numbers[] = {{nullptr, nullptr}, {"M", "M"}, {"abc", "abc"},  {"3,5", 3.5}, {7, 7},
                                           {2.5, 2.5},         {3.0, 3.0}, {" \"x\" ", "x"}};
  for (const auto& [v, expected] : numbers) {
    EXPECT_EQ(number(v), expected) << v.dump();
    EXPECT_EQ(number(v).type(), expected.type()) << v.dump();
  }
  for (const Json& v : {Json("Yes"), Json("J"), Json("TRUE"), Json(" 1 "), Json(1), Json("y")})
    EXPECT_TRUE(isTrue(v)) << v.dump();
  // The integer 1 is true but the real 1.0 is not, because its text form is "1.0" and only the
  // exact form "1" counts. Likewise "j" is accepted and "ja" is not.
  for (const Json& v : {Json("no"), Json("ja"), Json("on"), Json(""), Json(nullptr), Json(1.0), Json(0)})
    EXPECT_FALSE(isTrue(v)) << v.dump();

  // A occurs twice, so its texts are gathered in file order and option() yields the first. B has a
  // tab with nothing behind it, which makes it present with an empty text.
  const Json data = parse("X\nOPTIONS\nA\tfirst\nA\tsecond\nB\t\n", "x");
  EXPECT_EQ(data["options"]["A"], Json::array({"first", "second"}));
  EXPECT_EQ(option(data, "A"), "first");
  EXPECT_EQ(option(data, "B", "default"), "");  // the empty text, not the default
  EXPECT_EQ(option(data, "C", "default"), "default");
  EXPECT_EQ(option(data, "a"), nullptr);  // names are compared exactly
  // An empty option is neither null nor 0 after number(): it stays the empty text, which callers
  // must expect beside numbers.
  EXPECT_EQ(number(option(data, "B")), "");
  EXPECT_FALSE(isTrue(option(data, "B")));
}

// Column names may hold single blanks, so only a tab or at least two blanks end a name: "Name x"
// is one column, "Name    x" two.
TEST(LegacyHeaderTokens, TabsAndRunsOfBlanksSeparateNames) {
  // The two tabs between b and c separate once and give no empty name, whereas "##" loses all its
  // signs and leaves an empty name that still takes up a column.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"Name    x", {"Name", "x"}},
      {"#ID\tStart TW\t##", {"ID", "Start TW", ""}},
      {" a  b \t\tc ", {"a", "b", "c"}},
      {"Name x", {"Name x"}},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(headerTokens(line), expected) << line;
}

// Rows split at tabs only, unlike header lines, so "a b c" is a single cell and the other two
// columns are filled with empty texts.
TEST(LegacyRowTokens, FieldsAreTrimmedPaddedAndChecked) {
  struct Case {
    const char* line;
    std::size_t columns;
    std::string expected;  // the cells, or the error
  };
  // Gives either the dumped cells or the failure text, so good and bad rows share one table. The
  // dump keeps the number 1 and the text "1" apart.
  auto run = [](const Case& c) {
    std::string out;
    std::string failure = outcome([&] { out = Json(rowTokens(c.line, c.columns, "x.TPPX SOURCES row 1")).dump(); });
    return failure == "ok" ? out : failure;
  };
  // Empty fields are dropped only when a row has too many. Seven fields for six columns lose one:
  // in the fourth case the empty second field stays and the one before 7 goes. With five columns,
  // dropping the only empty field still leaves six values, hence the error.
  const Case cases[] = {
      {"a b c", 3, R"(["a b c","",""])"},
      {"1\t2\t3\t4\t5\t\t7", 5, "ValueError: x.TPPX SOURCES row 1: 6 values, 5 columns expected"},
      {"1\t2\t3\t4\t5\t\t7", 6, "[1,2,3,4,5,7]"},
      {"1\t\t3\t4\t5\t\t7", 6, R"([1,"",3,4,5,7])"},
      {"\"Text A\"\t\t3", 2, R"(["Text A",3])"},
      {"1\t2\t\t \t", 2, "[1,2]"},
      {"", 2, R"(["",""])"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c), c.expected) << c.line;
}

TEST(LegacyParse, HeaderAndDescription) {
  struct Case {
    const char* text;
    const char* type;
    const char* version;
    const char* description;
  };
  const Case cases[] = {
      {"TPPX\n", "TPPX", "", ""},
      {"TPPX 3.1 extra\n", "TPPX", "3.1", ""},
      {"TPPX\t3.1\n", "TPPX", "", ""},
      {"TPPX 1\nDEMO\n", "TPPX", "1", ""},
      {"TPPX 1\nDemo file\tmore\tfields\n", "TPPX", "1", "Demo file"},
      {"  TPPX   2  \n  \n", "TPPX", "2", ""},
      {"\xEF\xBB\xBFTPPX 1\n", "\xEF\xBB\xBFTPPX", "1", ""},
  };
  for (const Case& c : cases) {
    const Json data = parse(c.text, "x");
    EXPECT_EQ(data["type"], c.type) << c.text;
    EXPECT_EQ(data["version"], c.version) << c.text;
    EXPECT_EQ(data["description"], c.description) << c.text;
    // The keys are there even for a file without sections, and comparing them as a list fixes
    // their order too.
    const std::vector<std::string> keys = base::keysOf(data);
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "version", "description", "options", "tables", "matrices"}));
  }
}

TEST(LegacyParse, TablesMatricesAndOptions) {
  struct Case {
    const char* why;
    const char* text;  // after the header line "X 1"
    const char* part;  // "options", "tables" or "matrices"
    const char* expected;
  };
  // A section ends at a line made of capitals alone, so "ABC\tcapitals" is still an option and
  // "SOURCES\t3" still a matrix row. Inside the counted rows a blank line is data, while in a
  // matrix it is the end. The last literal is cut into pieces because A, B and C are hex digits
  // and would otherwise be swallowed by the escape before them.
  const Case cases[] = {
      {"line 2 opens a table", "SOURCES\n1\nName\tx\nA\t1\n", "tables", R"({"SOURCES":[{"Name":"A","x":1}]})"},
      {"a blank line among the rows is a row", "NODES\n2\nID\tx\n\nB\t2\n", "tables",
       R"({"NODES":[{"ID":"","x":""},{"ID":"B","x":2}]})"},
      {"a count of 2.9 reads two rows", "NODES\n2.9\nID\nA\nB\nC\n", "tables", R"({"NODES":[{"ID":"A"},{"ID":"B"}]})"},
      {"a count of 0 reads none", "NODES\n0\tignored\nID\n", "tables", R"({"NODES":[]})"},
      {"the section name repeated after the header line", "EDGES\nEDGES\n1\nFrom\nA\n", "tables",
       R"({"EDGES":[{"From":"A"}]})"},
      {"a table twice keeps its second rows", "NODES\n1\nID\nA\nNODES\n1\nID\nB\n", "tables",
       R"({"NODES":[{"ID":"B"}]})"},
      {"a column name twice: first place, last value", "NODES\n1\nID\tx\tID\nA\t1\tB\n", "tables",
       R"({"NODES":[{"ID":"B","x":1}]})"},
      {"lines after the rows are ignored", "NODES\n1\nID\nA\nB\nC\n", "tables", R"({"NODES":[{"ID":"A"}]})"},
      {"option lines", "OPTIONS\nno tab here\n\tempty name\nOpt\t 12 \t\t 34 \nABC\tcapitals\nNone\t\n", "options",
       R"({"Opt":["12 34"],"ABC":["capitals"],"None":[""]})"},
      {"options of two sections are gathered", "OPTIONS\nA\t1\nNODES\n0\nID\nOPTIONS\nA\t2\n", "options",
       R"({"A":["1","2"]})"},
      {"a lone M ends a matrix", "COSTS\n1\t2\nM\n3\t4\n", "matrices", R"({"COSTS":[[1,2]]})"},
      {"a blank line ends a matrix", "COSTS\n1\t\t2\n\n3\n", "matrices", R"({"COSTS":[[1,2]]})"},
      {"a section name with fields is a matrix row", "TIMES\nSOURCES\t3\n1\n", "matrices",
       R"({"TIMES":[["SOURCES",3],[1]]})"},
      {"a table header ends a matrix and opens the table", "COSTS\n1\nNODES\n1\nID\nA\n", "tables",
       R"({"NODES":[{"ID":"A"}]})"},
      {"an empty matrix", "COSTS\nCAPACITIES\n5\n", "matrices", R"({"COSTS":[],"CAPACITIES":[[5]]})"},
      {"EEE and unknown capitals change nothing", "EEE\nCOSTS x\nOTHER\nNODES\n0\nID\n", "tables", R"({"NODES":[]})"},
      {"every line break of the old program",
       "NODES\r\n3\rID\x0b"
       "A\x0c"
       "B\xe2\x80\xa8"
       "C\xc2\x85",
       "tables", R"({"NODES":[{"ID":"A"},{"ID":"B"},{"ID":"C"}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Json data;
    ASSERT_EQ(outcome([&] { data = parse(std::string("X 1\n") + c.text, "x"); }), "ok");
    EXPECT_EQ(data[c.part].dump(), c.expected);
  }
}

// A header of `columns` names of `nameLength` characters over `rows` blank lines:
// short rows are filled up with empty cells.
std::string wideTable(int columns, std::size_t nameLength, int rows) {
  std::string text = "TPPX\nSOURCES\n" + std::to_string(rows) + "\n";
  // The column number in front keeps the names distinct, so each row would need its own entry for
  // every column.
  for (int c = 0; c < columns; ++c) text += (c ? "\t" : "") + std::to_string(c) + std::string(nameLength, 'c');
  return text + "\n" + std::string(static_cast<std::size_t>(rows), '\n');
}

// Each message is compared in full, as it must name the file, the table and, where known, the row
// or the numbers of rows announced and found.
TEST(LegacyParse, BrokenTextsFailWithFileTableAndRows) {
  // About 12 kB of text that would unfold into 2,000,000 cells.
  const std::string manyColumns = wideTable(2000, 1, 1000);
  // Only 1200 cells, but the names come to 262,148 bytes and a copy per row makes about 78.6
  // million, above the 64 MiB floor.
  const std::string longNames = wideTable(4, 65536, 300);
  std::string oneName = "TPPX\nSOURCES\n300\na";
  for (int c = 1; c < 4000; ++c) oneName += "\ta";
  oneName += "\n" + std::string(300, '\n');
  // The found rows are counted up to the next section header, blank lines included: A and the
  // empty line before DESTINATIONS make 2. A count must use a decimal point, so "2,5" fails
  // although value() would read it as 2.5. The NUL case passes its length explicitly, since a
  // plain literal would end at the first NUL; the byte position counts from 0.
  const std::pair<std::string, std::string> cases[] = {
      {"", "SkipFile: x.TPPX: empty file"},
      {"\n", "StructureError: x.TPPX: line 1 holds no file type"},
      {" \tTPPX\n", "StructureError: x.TPPX: line 1 holds no file type"},
      {"TPPX\nSOURCES", "StructureError: x.TPPX SOURCES: the row count is missing"},
      {"TPPX\nSOURCES\n2", "StructureError: x.TPPX SOURCES: the column header line is missing"},
      {"TPPX\nSOURCES\n2\nName\tx\ty\nA\t1\t2\n", "StructureError: x.TPPX SOURCES: 2 rows announced, 1 row found"},
      {"TPPX\nSOURCES\n3\nName\nA\n\nDESTINATIONS\n0\nName\n",
       "StructureError: x.TPPX SOURCES: 3 rows announced, 2 rows found"},
      {"TPPX\nSOURCES\n-1\nName\nA\n", "StructureError: x.TPPX SOURCES: the row count -1 is negative (1 row found)"},
      // No memory is reserved by count: these fail before any row is read.
      {"TPPX\nSOURCES\n1e15\nName\n", "StructureError: x.TPPX SOURCES: 1e15 rows announced, 0 rows found"},
      {"TPPX\nSOURCES\n1e300\nName\n", "StructureError: x.TPPX SOURCES: 1e300 rows announced, 0 rows found"},
      {"TPPX\nSOURCES\n2,5\nName\nA\nB\n",
       "ValueError: x.TPPX SOURCES: the row count '2,5' is not a number (2 rows found)"},
      {"TPPX\nSOURCES\n\t2\nName\n", "ValueError: x.TPPX SOURCES: the row count '' is not a number (0 rows found)"},
      {"TPPX\nSOURCES\ninf\nName\n", "ValueError: x.TPPX SOURCES: the row count 'inf' is not a number (0 rows found)"},
      {"TPPX\nSOURCES\nnan\nName\n", "ValueError: x.TPPX SOURCES: the row count 'nan' is not a number (0 rows found)"},
      {"TPPX\nSOURCES\n1\nA\tB\n1\t2\t3\n", "ValueError: x.TPPX SOURCES row 1: 3 values, 2 columns expected"},
      {std::string("T\0P\0P\0X\0\n\0", 10),
       "ValueError: x.TPPX: unknown encoding - NUL character at byte 1 (UTF-16 or a binary file?)"},
      // Rows made of empty cells and copies of column names, far beyond what the text holds.
      {manyColumns,
       "StructureError: x.TPPX SOURCES: 1000 rows of 2000 columns are out of all proportion to a file of " +
           std::to_string(manyColumns.size()) + " bytes"},
      {longNames, "StructureError: x.TPPX SOURCES: 300 rows of 4 columns are out of all proportion to a file of " +
                      std::to_string(longNames.size()) + " bytes"},
      // One key per row, but every one of the columns is read and filled up.
      {oneName, "StructureError: x.TPPX SOURCES: 300 rows of 4000 columns are out of all proportion to a file of " +
                    std::to_string(oneName.size()) + " bytes"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(outcome([&] { parse(text, "x.TPPX"); }), expected) << text.substr(0, 200);
}

// Decoding comes before parsing, which shows in the UTF-16 case: the NUL is byte 3 on disk, but
// the two leading bytes take two bytes each once read as Latin-1, so the message says byte 5.
TEST(LegacyRead, FilesAreUtf8OrLatin1AndParsedUnderTheirBareName) {
  TempDir tmp;
  // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
  // before read() opens the path. Binary mode keeps line ends as given.
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(tmp.path() / name, std::ios::binary) << bytes;
    return tmp.path() / name;
  };
  // A lone 0xFC is not valid UTF-8, so the file is read as Latin-1 and the letter becomes the two
  // bytes C3 BC. The next file holds these bytes already and must not be converted again.
  EXPECT_EQ(read(write("a.TPPX", "TPPX 1\nM\xfcller\n"))["description"], "M\xc3\xbcller");
  EXPECT_EQ(read(write("b.TPPX", "TPPX 1\nM\xc3\xbcller\n"))["description"], "M\xc3\xbcller");
  EXPECT_EQ(outcome([&] { read(write("c.TPPX", "")); }), "SkipFile: c.TPPX: empty file");
  // UTF-16 is not taken for Latin-1: its NUL bytes make it an encoding error.
  EXPECT_EQ(outcome([&] { read(write("d.TPPX", std::string("\xff\xfeT\0P\0P\0X\0\n\0", 12))); }),
            "ValueError: d.TPPX: unknown encoding - NUL character at byte 5 (UTF-16 or a binary file?)");
  // Failures to read give the whole path, whereas parse errors give the bare name. A directory
  // fails in the same way as a missing file.
  EXPECT_EQ(outcome([&] { read(tmp.path() / "missing.TPPX"); }),
            "FileError: cannot read " + (tmp.path() / "missing.TPPX").string());
  EXPECT_EQ(outcome([&] { read(tmp.path()); }), "FileError: cannot read " + tmp.path().string());
}

}  // namespace
}  // namespace carvantaCore::convertX
