// The spreadsheet data description, reading sets and parameters from ranges and
// writing solution elements into ranges, against a workbook held in memory.
#include "pyModra/ModraXlsData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "pyModra/ElementFamily.h"
#include "pyModra/ModraException.h"
#include "pyModra/ModraParameter.h"
#include "pyModra/ModraSet.h"
#include "pyModra/ModraSolution.h"
#include "pyModra/testSupport.h"
#include "pyModra/xlsx/MemoryWorkbook.h"

namespace pyModra {
namespace {

using base::Json;
using testing::refusal;
using xlsx::MemoryWorkbook;

// Runs ModraXlsData on a description in a temporary folder, while the cells live in a
// MemoryWorkbook that is handed in through the opener. A test fills wb, builds an object from a
// description body, and compares records, values or messages.
class XlsData : public ::testing::Test {
 protected:
  // Has to be declared before xdatPath, whose initializer uses it.
  testing::TempDir dir;
  // Owns the workbook until make passes it on. A test that constructs a second time has to put a
  // new one here.
  std::unique_ptr<MemoryWorkbook> book = std::make_unique<MemoryWorkbook>(std::vector<std::string>{"Data", "Result"});
  // Remains usable after book has been moved from, because the move hands on the same workbook. It
  // is valid only as long as the ModraXlsData that took the workbook lives, and has to be set
  // again when a test replaces book and wants to look into it.
  MemoryWorkbook* wb = book.get();
  std::string xdatPath = (dir / "model.xdat").string();

  // The constructor asks for a regular file at this path before it calls the opener, so the file
  // has to exist although its content plays no part.
  void SetUp() override { testing::writeFile(dir / "book.xlsx", "not read: the workbook is in memory"); }

  // A description file with the source section first (two lines).
  std::string xdat(const std::string& body) {
    testing::writeFile(xdatPath, "@source\n%file < book.xlsx >\n" + body);
    return xdatPath;
  }
  std::unique_ptr<ModraXlsData> make(const std::optional<std::string>& path) {
    return std::make_unique<ModraXlsData>(path, nullptr, [this](const std::string&) {
      // Opening moves book away, so a second opening without a new workbook shows up as an
      // exception instead of a null pointer.
      if (!book) throw std::logic_error("the workbook is opened once");
      return std::unique_ptr<xlsx::Workbook>(std::move(book));
    });
  }
  std::unique_ptr<ModraXlsData> fromBody(const std::string& body) { return make(xdat(body)); }
  // What error() puts in front of its message, preceded by the "ERROR: " that the refused texts
  // begin with.
  std::string prefix(int line) const {
    return "ERROR: Error in ModraXlsData file <" + xdatPath + "> in line <" + std::to_string(line) + "> ";
  }
  // Runs call with standard output captured; returns what it printed.
  static std::string quietly(const std::function<void()>& call) {
    ::testing::internal::CaptureStdout();
    // googletest allows one capture of standard output at a time, so it has to be ended on both
    // ways out, or the next capture would abort the test program.
    try {
      call();
    } catch (...) {
      ::testing::internal::GetCapturedStdout();
      throw;
    }
    return ::testing::internal::GetCapturedStdout();
  }
  // The message of reading the data of a description (construction included).
  std::string readRefusal(const std::string& body) {
    // quietly sits inside refusal, so the capture is over before the exception becomes a text. The
    // object is gone when this returns, and the workbook with it, so wb must not be used after a
    // successful opening here.
    return refusal([&] { quietly([&] { fromBody(body)->readXlsData(); }); });
  }
  // Returns the object alive, so that its records, and the workbook behind wb, can still be looked
  // at.
  std::unique_ptr<ModraXlsData> readBody(const std::string& body) {
    auto data = fromBody(body);
    quietly([&] { data->readXlsData(); });
    return data;
  }
};

// --- the description ----------------------------------------------------------

TEST_F(XlsData, DescriptionErrorsNameTheLine) {
  // The refusals come from parsing, before the workbook is opened, so one book serves the whole
  // table.
  struct Case {
    const char* body;  // after the two lines of the source section
    int line;
    std::string message;
  };
  const Case cases[] = {
      {"@input\n%I set A2:A9\n", 4, "inclomplete entry imbedded in < and >  or [ and ]"},
      {"@input\n%I set > A2:A9 <\n", 4, "inclomplete entry imbedded in < and >  or [ and ]"},
      {"@input\n%I set[2 < A2:B9 >\n", 4, "inclomplete entry imbedded in < and >  or [ and ]"},
      {"@input\n%I set[] < A2:A9 >\n", 4, "wrong rank of the set"},
      {"@input\n%I set[x] < A2:A9 >\n", 4, "wrong rank of the set"},
      {"@input\n%I set[-1] < A2:A9 >\n", 4, "wrong rank of the set"},
      {"@input\n%I set[99999999999] < A2:A9 >\n", 4, "wrong rank of the set"},
      {"@input\n%I set < A2:A9 >\n%c[I,J] < B2:C9 >\n%J set < B1:C1 >\n", 5, " set <J> not defined  "},
      {"@input\n%c[] < B2 >\n", 4, " set <> not defined  "},
      {"@input\n%I set < A2:A9 >\n@output\n%x[I,K].activity < A1 >\n", 6, " set <K> not defined  "},
      {"@output\n%x.Activity < A1 >\n", 4, "wrong output type "},
      {"@output\n%x < A1 >\n", 4, "wrong output type "},
      {"@output\n%objname < A1 >\n", 4, "wrong output type "},
      {"@output\n%x.activity.y < A1 >\n", 4, "wrong output type "},
      {"@source\n%book < other.xlsx >\n", 4, "Unknown entry in meta section <book>"},
      {"@source\n% file < book.xlsx >\n", 4, "Unknown entry in meta section < file>"},
      // blank lines, notes and headers count
      {"\nnote\n  \n@input\n%I set A9\n", 7, "inclomplete entry imbedded in < and >  or [ and ]"},
      {"@input\r\n\r\n%I set A9\r\n", 5, "inclomplete entry imbedded in < and >  or [ and ]"},
      {"@input\r\r%I set A9\r", 5, "inclomplete entry imbedded in < and >  or [ and ]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal([&] { fromBody(c.body); }), prefix(c.line) + c.message) << c.body;
  }
  // The file entry is checked as it is parsed, so the message names its line. The path is the one
  // beside the description, because the working directory does not have the file either.
  const std::string missing = (dir / "missing.xlsx").string();
  EXPECT_EQ(refusal([&] { fromBody("%file < missing.xlsx >\n"); }),
            prefix(3) + "Can't find Excel file <" + missing + ">");
}

// No section is open above "@source", so the set leaves no record there. The second description
// shows that the split comes first: an entry without brackets is refused even where it would be
// ignored.
TEST_F(XlsData, EntriesBeforeAnyHeaderAreSplitAndIgnored) {
  testing::writeFile(xdatPath, "%I set < A1:A3 >\n%junk <x>\n@source\n%file < book.xlsx >\n");
  auto data = make(xdatPath);
  EXPECT_TRUE(data->inputSets().empty());
  // Construction leaves the counter at the last line it read.
  EXPECT_EQ(data->lineNr(), 4);
  testing::writeFile(xdatPath, "%no brackets\n@source\n%file < book.xlsx >\n");
  EXPECT_EQ(refusal([&] { make(xdatPath); }), prefix(1) + "inclomplete entry imbedded in < and >  or [ and ]");
}

TEST_F(XlsData, FileAndDescriptionProblems) {
  EXPECT_EQ(refusal([&] { make(std::nullopt); }), "ERROR: No ModraXlsData file has been specified");
  const std::string missing = (dir / "none.xdat").string();
  EXPECT_EQ(refusal([&] { make(missing); }), "ERROR: ModraXlsData file <" + missing + "> cannot be found");
  // A folder is no regular file and is reported like a path that does not exist.
  EXPECT_EQ(refusal([&] { make(dir.path().string()); }),
            "ERROR: ModraXlsData file <" + dir.path().string() + "> cannot be found");
  // The byte 0xFF cannot occur in UTF-8. The encoding is tested for the whole file before parsing,
  // so the message names no line.
  testing::writeFile(xdatPath, "@source\n%file < book\xff.xlsx >\n");
  EXPECT_EQ(refusal([&] { make(xdatPath); }), "ERROR: IO error for ModraXlsData file <" + xdatPath + ">");

  // A folder passes the reading but is no workbook.
  std::filesystem::create_directory(dir / "folder.xlsx");
  testing::writeFile(xdatPath, "@source\n%file < folder.xlsx >\n");
  EXPECT_EQ(refusal([&] { make(xdatPath); }),
            "ERROR: Excel file <" + (dir / "folder.xlsx").string() + "> cannot be found");
  // Nothing in this description is wrong by itself, so the refusal comes after parsing and names
  // no line.
  testing::writeFile(xdatPath, "@input\n");
  EXPECT_EQ(refusal([&] { make(xdatPath); }),
            "ERROR: ModraXlsData file <" + xdatPath +
                "> names no Excel file (an entry %file < ... > in the section @source)");
}

TEST_F(XlsData, RecordsOfTheEntries) {
  auto data = fromBody(
      "  @inputs and more\n"
      "\t%I set < A2:A9 >\n"
      "%T set[2] < Data ! A2:B9 >\n"
      "%Z set[0] < A1:A2 >\n"
      "%W set[007] < A1:G1 >\n"
      "%assets set < C1:C3 >\n"
      "%set < A1 >\n"
      "%c[I, T] < Costs!B2:C9 >\n"
      "%p < B1 > trailing text\n"
      "@output some note\n"
      "%x.y.activity < A1 >\n"
      "%objValue < Result!B1 >\n"
      "@source\n"
      "%sheet <Data> <Other>\n"
      "@output\n"
      "%x[I,T].marginal < B2:C9 >\n"
      "%z[I].name < Here!B2:C9 >\n");
  ASSERT_EQ(data->inputSets().size(), 5u);
  const auto& sets = data->inputSets();
  EXPECT_EQ(sets[0].name, "I");
  EXPECT_EQ(sets[0].rank, 1);
  EXPECT_FALSE(sets[0].sheet);
  EXPECT_EQ(sets[0].cellRange, "A2:A9");
  EXPECT_EQ(sets[0].lineNr, 4);
  EXPECT_EQ(sets[1].rank, 2);
  EXPECT_EQ(sets[1].sheet, "Data");
  // The blanks around the '!' in "Data ! A2:B9" are trimmed from both parts.
  EXPECT_EQ(sets[1].cellRange, "A2:B9");
  EXPECT_EQ(sets[2].rank, 0);
  // Leading zeros are read as a decimal number.
  EXPECT_EQ(sets[3].rank, 7);
  // The entry is cut at the blank before the second "set", so the "set" inside "assets" does no
  // harm.
  EXPECT_EQ(sets[4].name, "assets");

  const auto& params = data->inputParameters();
  ASSERT_EQ(params.size(), 3u);
  // "%set" has no blank before "set", which makes it a parameter of that name and not a set.
  EXPECT_EQ(params[0].name, "set");
  EXPECT_TRUE(params[0].sets.empty());
  EXPECT_EQ(params[1].name, "c");
  EXPECT_EQ(params[1].sets, (std::vector<std::string>{"I", "T"}));
  EXPECT_EQ(params[1].sheet, "Costs");
  EXPECT_EQ(params[1].cellRange, "B2:C9");
  EXPECT_EQ(params[2].name, "p");
  // The text behind the '>' is dropped.
  EXPECT_EQ(params[2].cellRange, "B1");

  const auto& out = data->solutionElements();
  ASSERT_EQ(out.size(), 4u);
  // Only the last dot separates the type, so the name keeps the first one.
  EXPECT_EQ(out[0].name, "x.y");
  EXPECT_EQ(out[0].outType, "activity");
  EXPECT_FALSE(out[0].sheet);  // above the first sheet entry
  EXPECT_EQ(out[1].name, "objValue");
  EXPECT_EQ(out[1].outType, "info");
  EXPECT_EQ(out[1].sheet, "Result");
  EXPECT_EQ(out[2].name, "x");
  EXPECT_EQ(out[2].sets, (std::vector<std::string>{"I", "T"}));
  EXPECT_EQ(out[2].sheet, "Other");  // the last bracket pair of the sheet line
  EXPECT_EQ(out[2].lineNr, 18);
  // The sheet in the entry's own value wins over the default "Other", which was in force on that
  // line.
  EXPECT_EQ(out[3].sheet, "Here");
  EXPECT_EQ(data->activeSheet(), "Other");
  EXPECT_EQ(data->lineNr(), 19);
  // The descriptions name "Costs", "Other" and "Here", which this workbook lacks. Construction
  // accepts that: a sheet is looked up only when data are read or written.
  EXPECT_EQ(data->sheetNames(), (std::vector<std::string>{"Data", "Result"}));
  EXPECT_EQ(*data->xlsFile(), (dir / "book.xlsx").string());
}

TEST_F(XlsData, ARepeatedSetKeepsItsFirstPlace) {
  auto data = fromBody("@input\n%I set < A1:A2 >\n%J set < B1:B2 >\n@input\n%I set[2] < C1:D2 >\n");
  ASSERT_EQ(data->inputSets().size(), 2u);
  EXPECT_EQ(data->inputSets()[0].name, "I");
  EXPECT_EQ(data->inputSets()[0].rank, 2);
  EXPECT_EQ(data->inputSets()[0].cellRange, "C1:D2");
  EXPECT_EQ(data->inputSets()[1].name, "J");
}

TEST_F(XlsData, WorkbookPaths) {
  // Beside the description first, then the working folder, else the joined form.
  const testing::TempDir cwd;
  const auto saved = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is saved before and put back at the
  // end for the tests that follow.
  std::filesystem::current_path(cwd.path());
  testing::writeFile(cwd / "book.xlsx", "");
  testing::writeFile(cwd / "only-here.xlsx", "");
  // Both folders hold a book.xlsx, and the one beside the description wins.
  EXPECT_EQ(*fromBody("")->xlsFile(), (dir / "book.xlsx").string());
  // The construction above has taken the workbook, so each further one needs a new book.
  book = std::make_unique<MemoryWorkbook>();
  // Found from the working directory only, so the name is kept as it was written.
  EXPECT_EQ(*fromBody("%file < only-here.xlsx >\n")->xlsFile(), "only-here.xlsx");
  book = std::make_unique<MemoryWorkbook>();
  const std::string absolute = (cwd / "only-here.xlsx").string();
  EXPECT_EQ(*fromBody("%file < " + absolute + " >\n")->xlsFile(), absolute);
  // Two file entries: each is checked, the second is used.
  book = std::make_unique<MemoryWorkbook>();
  testing::writeFile(dir / "second.xlsx", "");
  // xdat already writes an entry for book.xlsx, so this is the second one, and it replaces the
  // first.
  EXPECT_EQ(*fromBody("%file < second.xlsx >\n")->xlsFile(), (dir / "second.xlsx").string());
  std::filesystem::current_path(saved);
}

// --- reading --------------------------------------------------------------------

TEST_F(XlsData, SetsAndParametersFromRanges) {
  wb->setRow("Data", "A1", Json::array({"i1", "i2", "i3"}));
  wb->setRows("Data", "A3", Json::array({Json::array({1, 2}), Json::array({3, 4}), Json::array({5, 6})}));
  wb->setRow("Data", "A7", Json::array({1, 2, 3, 4, 5, 6}));
  wb->set("Data", "D1", 7);
  wb->setRows("Result", "A1", Json::array({Json::array({"a", 1}), Json::array({"b", 2})}));
  wb->set("Result", "D1", "j1");
  wb->set("Result", "D2", "j2");
  auto data = fromBody(
      "@input\n"
      "%I set < A1:C1 >\n"
      "%J set < Result!D1:D2 >\n"
      "%T set[2] < Result ! A1:B2 >\n"
      "%block[I,J] < A3:B5 >\n"
      "%row[I,J] < A7:F7 >\n"
      "%p < D1 >\n");
  ::testing::internal::CaptureStdout();
  // Captured here and not through quietly, because the two results are needed after the call.
  const auto [sets, params] = data->readXlsData();
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The messages show the order of the work: first the sets, then the parameters, each in the
  // order of the description.
  EXPECT_EQ(out, "MODRA: Reading data from Excel file <" + (dir / "book.xlsx").string() +
                     ">\n"
                     "     Set <I> has been read\n     Set <J> has been read\n     Set <T> has been read\n"
                     "     Parameter <block> has been read\n     Parameter <row> has been read\n"
                     "     Parameter <p> has been read\n");
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0]->values(), Json::array({"i1", "i2", "i3"}));
  EXPECT_EQ(sets[2]->type(), ModraSet::TUPLE_SET);
  // The integers written into the cells come back as reals.
  EXPECT_EQ(sets[2]->values(), Json::array({Json::array({"a", 1.0}), Json::array({"b", 2.0})}));
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[0]->values(), Json::array({Json::array({1, 2}), Json::array({3, 4}), Json::array({5, 6})}));
  EXPECT_TRUE(params[0]->values()[0][0].is_number_float());  // numbers come as reals
  EXPECT_EQ(params[1]->len(), 6);
  EXPECT_EQ(params[2]->value(), 7.0);
  EXPECT_EQ(data->activeSheet(), "Data");  // the first sheet by default
  EXPECT_EQ(wb->reads().size(), 6u);       // one access per set and parameter
}

TEST_F(XlsData, SetErrors) {
  // The 0 has to pass as an index, while the null leaves C1 blank; A1:B1 is accepted and A1:D1 is
  // refused.
  wb->setRow("Data", "A1", Json::array({"a", 0, nullptr, "d"}));
  wb->setRow("Data", "A2", Json::array({"a", "a b"}));
  wb->setRow("Data", "A3", Json::array({"a", "a\u00a0b"}));
  wb->setRow("Data", "A4", Json::array({"a", ""}));
  wb->setRows("Data", "F1", Json::array({Json::array({"w", "v"}), Json::array({"x", "y z"})}));
  wb->setRows("Data", "F5", Json::array({Json::array({"a", "b", "c"}), Json::array({"d", "e", "f"})}));
  struct Case {
    const char* entries;
    std::string message;
  };
  const std::string file = (dir / "book.xlsx").string();
  // Each read takes its workbook away, so the filled one is kept as a pattern and cloned for each
  // case.
  const auto proto = wb->clone();
  // Messages with the prefix come from the checks of ModraXlsData itself, which know the line of
  // the entry. The others arise in the calls it makes; those that were no ModraException carry the
  // text "Something went wrong". The last range has 26 columns, A to Z, by 1000000 rows, hence
  // 26000000 cells.
  const Case cases[] = {
      {"%I set < A1:B1 >\n", ""},
      {"%I set < A1:D1 >\n", prefix(4) + "set <I>: one of the indices are empty."},
      {"%I set < A4:B4 >\n", prefix(4) + "set <I>: one of the indices are empty."},
      {"%I set < A2:B2 >\n", prefix(4) + "set <I>: index <a b> contains whitespaces."},
      {"%I set < A3:B3 >\n", prefix(4) + "set <I>: index <a\u00a0b> contains whitespaces."},
      {"%T set[2] < F1:G2 >\n", prefix(4) + "set <T>: index <('x', 'y z')> contains whitespaces."},
      {"%T set[2] < F5:H6 >\n", "ERROR: Rank and number of indexing entries for set T : ['a', 'b', 'c'] don't match."},
      {"%T set[2] < F1:F2 >\n", "ERROR: incorrect definition of a tuple set T"},
      {"%I set < F1 >\n", "ERROR: unexpected values for set I : w is not a list"},
      {"%I set < Nowhere!A1:A2 >\n", prefix(4) + "Unknown sheet <Nowhere> in Excel file <" + file + ">"},
      {"%I set < A1:A >\n", "ERROR: Something went wrong while reading <" + file +
                                "> : <A1:A> is no cell or cell range such as B1 or A2:C9"},
      {"%I set < A1:Z1000000 >\n", "ERROR: Something went wrong while reading <" + file +
                                       "> : the range <A1:Z1000000> has 26000000 cells, more than the 10000000 "
                                       "that are served"},
  };
  for (const auto& c : cases) {
    book = proto->clone();
    wb = book.get();
    // An empty message in the table stands for success, for which refusal returns "(accepted)".
    EXPECT_EQ(readRefusal(std::string("@input\n") + c.entries), c.message.empty() ? "(accepted)" : c.message)
        << c.entries;
  }
}

TEST_F(XlsData, ParameterErrors) {
  wb->setRow("Data", "A1", Json::array({"i1", "i2", "i3"}));
  wb->setRow("Data", "A2", Json::array({1, 2}));
  const auto proto = wb->clone();
  struct Case {
    const char* entries;
    std::string message;
  };
  const Case cases[] = {
      {"%p < A2:B2 >\n", "ERROR: incompatible data for scalar parameter <p> : [1.0, 2.0]"},
      {"%p[I] < A2:B2 >\n", "ERROR: The dimension of the parameter <p> doesn't match the dimension of the set(s)."},
      {"%p[I] < A2 >\n", "ERROR: incompatible data for parameter array <p> : 1.0"},
      {"%p < Result!A1 >\n", "(accepted)"},  // an empty cell: a scalar without value
      {"%p < Other!A1 >\n", prefix(5) + "Unknown sheet <Other> in Excel file <" + (dir / "book.xlsx").string() + ">"},
  };
  for (const auto& c : cases) {
    book = proto->clone();
    wb = book.get();
    EXPECT_EQ(readRefusal(std::string("@input\n%I set < A1:C1 >\n") + c.entries), c.message) << c.entries;
  }
}

TEST_F(XlsData, DefaultSheet) {
  wb->setRow("Result", "A1", Json::array({"r1", "r2"}));
  auto data = readBody("@source\n%sheet < Result >\n@input\n%I set < A1:B1 >\n");
  EXPECT_EQ(data->activeSheet(), "Result");
  EXPECT_EQ(wb->reads().at(0).sheet, "Result");
  book = std::make_unique<MemoryWorkbook>(std::vector<std::string>{"Data"});
  EXPECT_EQ(readRefusal("@input\n@source\n%sheet < Missing >\n"),
            prefix(5) + "Unknown sheet <Missing> in Excel file <" + (dir / "book.xlsx").string() + ">");
}

TEST_F(XlsData, IndexCombinationsOfOutputElements) {
  // A set needs two cells or more: one cell gives one value, which is no list.
  wb->setRow("Data", "A1", Json::array({"i1", "i2"}));
  wb->setRow("Data", "A2", Json::array({"j1", "j2", "j3"}));
  // T has rank 2, so each row of this block becomes one tuple.
  wb->setRows("Data", "A3", Json::array({Json::array({"a", 1}), Json::array({"b", 2})}));
  wb->setRow("Data", "A5", Json::array({"x", "w"}));
  auto data = readBody(
      "@input\n%I set < A1:B1 >\n%J set < A2:C2 >\n%T set[2] < A3:B4 >\n%X set < A5:B5 >\n"
      "@output\n%x[I,J].activity < A1 >\n%y[T,X].activity < A1 >\n%z.activity < A1 >\n%objValue < A1 >\n");
  const auto& out = data->solutionElements();
  // The parameter type makes each inner pair of braces a JSON array of its own.
  const auto combos = [](std::initializer_list<Json> list) { return std::vector<Json>(list); };
  EXPECT_EQ(out[0].indices,
            combos({{"i1", "j1"}, {"i1", "j2"}, {"i1", "j3"}, {"i2", "j1"}, {"i2", "j2"}, {"i2", "j3"}}));
  // The tuples of T are spread out, so each key is one flat list of three indices and not a tuple
  // beside an index.
  EXPECT_EQ(out[1].indices, combos({{"a", 1.0, "x"}, {"a", 1.0, "w"}, {"b", 2.0, "x"}, {"b", 2.0, "w"}}));
  // Neither the scalar z nor the info element has sets, so no combinations are made.
  EXPECT_TRUE(out[2].indices.empty());
  EXPECT_TRUE(out[3].indices.empty());
  EXPECT_EQ(refusal([&] {
              // Copies the cells through wb, which still points to the workbook that data holds.
              book = std::make_unique<MemoryWorkbook>(*wb);
              readBody("@input\n%X set < A5 >\n");
            }),
            "ERROR: unexpected values for set X : x is not a list");
}

// --- writing --------------------------------------------------------------------

std::shared_ptr<ModraSolElement> solElement(const std::string& name, Json activity) {
  auto e = std::make_shared<ModraSolElement>();
  e->setName(name);
  e->setType("C");
  e->setActivity(std::move(activity));
  e->setLowerBound(0);
  // Infinite, so writing this field has to give the text "inf".
  e->setUpperBound(std::numeric_limits<double>::infinity());
  e->setMarginal(0.5);
  return e;
}

// x[i,j] = 10 * i + j over keys [i, j] (integers, as names of the solution give them).
std::shared_ptr<ElementFamily> family(int rows, int cols) {
  auto f = std::make_shared<ElementFamily>();
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= cols; ++j) {
      // The activity spells out the indices: 23 can only belong to x[2,3], so a value in a wrong
      // cell gives itself away.
      f->insert(Json::array({i, j}), solElement("x[" + std::to_string(i) + "," + std::to_string(j) + "]", 10 * i + j));
    }
  }
  return f;
}

// Adds the solutions of a stored result file and a workbook with numeric sets. A test describes
// its outputs, which also reads the sets and prepares the combinations, and then writes single
// elements and looks at the cells.
class XlsWrite : public XlsData {
 protected:
  ModraSolutions solutions{(testing::testdata() / "three_solutions.msol").string()};
  // Owns the workbook that wb points to, so resetting or replacing it ends the use of the old wb.
  std::unique_ptr<ModraXlsData> data;

  void SetUp() override {
    // An override replaces the base version, so the call is needed to create the workbook file.
    XlsData::SetUp();
    solutions.readSolution();
    wb->setRow("Data", "A1", Json::array({1, 2}));     // I, read as 1.0 and 2.0
    wb->setRow("Data", "A2", Json::array({1, 2, 3}));  // J
  }
  void describe(const std::string& outputs) {
    data = readBody("@input\n%I set < A1:B1 >\n%J set < A2:C2 >\n@output\n" + outputs);
  }
  std::string write(const SolElemData& element, std::size_t idx = 0) {
    // Gives "(accepted)" or the message of the refusal, and keeps the progress text off the
    // output.
    return refusal([&] { quietly([&] { data->writeSolElemToXls(element, idx, solutions); }); });
  }
  Json cell(const std::string& sheet, const std::string& name) const { return wb->get(sheet, name); }
};

TEST_F(XlsWrite, PlacementFollowsTheCombinations) {
  struct Case {
    const char* range;
    std::vector<std::pair<const char*, int>> cells;
  };
  // The same six values in four shapes. In the last, 3 rows by 2 columns, the rows of x do not
  // line up with those of the range: cells are filled strictly in order, so the third value, 13,
  // starts the second row at B6.
  const Case cases[] = {
      {"B5:D6", {{"B5", 11}, {"C5", 12}, {"D5", 13}, {"B6", 21}, {"C6", 22}, {"D6", 23}}},
      {"B5:G5", {{"B5", 11}, {"C5", 12}, {"D5", 13}, {"E5", 21}, {"F5", 22}, {"G5", 23}}},
      {"B5:B10", {{"B5", 11}, {"B6", 12}, {"B7", 13}, {"B8", 21}, {"B9", 22}, {"B10", 23}}},
      {"B5:C7", {{"B5", 11}, {"C5", 12}, {"B6", 13}, {"C6", 21}, {"B7", 22}, {"C7", 23}}},
  };
  const auto proto = wb->clone();
  for (const auto& c : cases) {
    // describe moves book into data, so each range starts from a fresh clone of the filled
    // workbook.
    book = proto->clone();
    wb = book.get();
    describe(std::string("%x[I,J].activity < Result!") + c.range + " >\n");
    EXPECT_EQ(write(family(2, 3)), "(accepted)") << c.range;
    for (const auto& [name, value] : c.cells) EXPECT_EQ(cell("Result", name), value) << c.range << " " << name;
    ASSERT_EQ(wb->writes().size(), 1u);  // one access to the whole range
  }
}

TEST_F(XlsWrite, DimensionAndKeyErrors) {
  describe(
      "%x[I,J].activity < B5:C6 >\n"    // line 7: 4 cells for 6 values
      "%z.activity < B1:C1 >\n"         // a single element over two cells
      "%x[I,J].activity < B5:D6 >\n");  // keys the data lack
  EXPECT_EQ(write(family(2, 3), 0),
            prefix(7) + "Wrong dimension of variable or constraint <x> in comparison to cellRange <B5:C6>");
  EXPECT_EQ(write(solElement("z", 1), 1),
            prefix(8) + "Wrong dimension of variable or constraint <z> in comparison to cellRange <B1:C1>");
  // The six keys [3,0] to [3,5] match the range in number, so the count test passes and the lookup
  // of the first combination fails.
  auto shifted = std::make_shared<ElementFamily>();
  for (int k = 0; k < 6; ++k) shifted->insert(Json::array({3, k}), solElement("x", k));
  EXPECT_EQ(write(shifted, 2),
            "ERROR: Internal error while accessing variable or constraint <x> : the solution has no element of the "
            "index [1.0, 1.0]");
  EXPECT_TRUE(wb->writes().empty());  // nothing of a failing element is written
}

TEST_F(XlsWrite, MoreOrFewerCombinationsThanCells) {
  // I = {1, 1}: six combinations, of which the three keys of the data cover all.
  wb->setRow("Data", "A3", Json::array({1, 1}));
  const auto proto = wb->clone();
  // Three values for three cells pass the count test. The first three combinations find their
  // places, and the fourth finds a key but has no cell left.
  data = readBody("@input\n%I set < A3:B3 >\n%J set < A2:C2 >\n@output\n%x[I,J].activity < B5:D5 >\n");
  EXPECT_EQ(write(family(1, 3)),
            "ERROR: Internal error while accessing variable or constraint <x> : the combination 4 [1.0, 1.0] lies "
            "beyond the 3 cells of the range");
  EXPECT_TRUE(wb->writes().empty());

  // Four combinations for six values: the last two cells keep 0.
  data.reset();
  book = proto->clone();
  wb = book.get();
  wb->setRow("Data", "A2", Json::array({1, 2}));
  // J now reads two cells only, which makes 2 by 2 combinations, while family and range both count
  // six.
  data = readBody("@input\n%I set < A1:B1 >\n%J set < A2:B2 >\n@output\n%x[I,J].activity < B5:D6 >\n");
  EXPECT_EQ(write(family(2, 3)), "(accepted)");
  // Values follow each other without regard to the rows of the range, so x[2,1] lands in D5, right
  // behind x[1,2].
  const std::pair<const char*, int> expected[] = {{"B5", 11}, {"C5", 12}, {"D5", 21}, {"B6", 22}, {"C6", 0}, {"D6", 0}};
  for (const auto& [name, value] : expected) EXPECT_EQ(cell("Data", name), value) << name;
}

// Two sets of 4000 elements give 16 million combinations, more than any range
// holds: reading counts them instead of making them (some gigabytes), a range of
// several cells refuses the element, and a single cell still takes its value.
TEST_F(XlsWrite, CombinationsBeyondAnyRangeAreCountedNotMade) {
  Json wide = Json::array();
  for (int k = 1; k <= 4000; ++k) wide.push_back(k);
  wb->setRow("Data", "A3", wide);
  wb->setRow("Data", "A4", wide);
  // EWV is column 4000 (5 * 676 + 23 * 26 + 22), so each range covers all the values written
  // above.
  data = readBody(
      "@input\n%K set < A3:EWV3 >\n%L set < A4:EWV4 >\n@output\n%x[K,L].activity < B5:C5 >\n"
      "%x[K,L].activity < B6 >\n");
  EXPECT_TRUE(data->solutionElements()[0].indices.empty());
  // Two values for two cells pass the count test, so it is the beyondAnyRange mark that refuses
  // the element.
  EXPECT_EQ(write(family(1, 2), 0),
            "ERROR: Internal error while accessing variable or constraint <x> : its sets give more index combinations "
            "than the 10000000 cells that a range can hold");
  EXPECT_TRUE(wb->writes().empty());
  // A single cell is served before that mark is looked at, as it needs no combination.
  EXPECT_EQ(write(family(1, 1), 1), "(accepted)");
  EXPECT_EQ(cell("Data", "B6"), 11);
}

TEST_F(XlsWrite, SingleCellsFieldsAndSpecialValues) {
  describe(
      "%z.activity < A10 >\n%x[I,J].activity < A11 >\n%y.lowerBound < A12 >\n%y.upperBound < A13 >\n"
      "%y.marginal < A14 >\n%y.name < A15 >\n%y.type < A16 >\n");
  auto one = std::make_shared<ElementFamily>();
  one->insert(Json::array({"far", "away"}), solElement("x[far,away]", 7));
  // One element serves the five outputs below. Its fields differ from each other, so a mix-up
  // would show; the upper bound stays infinite from solElement.
  auto y = solElement("y[3]", 1.5);
  y->setLowerBound(-std::numeric_limits<double>::infinity());
  y->setMarginal(std::nan(""));
  y->setType("I");
  EXPECT_EQ(write(solElement("z", 2.5), 0), "(accepted)");
  EXPECT_EQ(write(one, 1), "(accepted)");  // the one entry, whatever its index
  for (std::size_t i = 2; i <= 6; ++i) EXPECT_EQ(write(y, i), "(accepted)");
  EXPECT_EQ(cell("Data", "A10"), 2.5);
  EXPECT_EQ(cell("Data", "A11"), 7);
  EXPECT_EQ(cell("Data", "A12"), "-inf");
  EXPECT_EQ(cell("Data", "A13"), "inf");
  EXPECT_EQ(cell("Data", "A14"), "NaN");
  EXPECT_EQ(cell("Data", "A15"), "y[3]");
  EXPECT_EQ(cell("Data", "A16"), "I");

  // Over one set the keys are bare integers, matching the lookup for a combination of a single
  // index.
  auto nan = std::make_shared<ElementFamily>();
  nan->insert(1, solElement("x[1]", std::nan("")));
  nan->insert(2, solElement("x[2]", 3));
  // Cloned while data still lives: wb points into the workbook that data owns and would dangle
  // after the reset.
  book = wb->clone();
  data.reset();
  wb = book.get();
  data = readBody("@input\n%I set < A1:B1 >\n@output\n%x[I].activity < C1:D1 >\n");
  EXPECT_EQ(write(nan), "(accepted)");
  // The replacement by a text works cell by cell, so the ordinary number beside it stays a number.
  EXPECT_EQ(cell("Data", "C1"), "NaN");
  EXPECT_EQ(cell("Data", "D1"), 3);
}

TEST_F(XlsWrite, InfoElementsAndSheets) {
  describe(
      "%objValue < Report!B1 >\n%nrOfVars < Report!B2 >\n%objName < Report!B3 >\n%objStatus < Report!B4 >\n"
      "%objSense < Report!B5 >\n%nrOfCons < Report!B6 >\n%solver < Report!B7 >\n"
      "%solverMsg < B1 >\n%x[I,J].activity < Bad/Name!A1 >\n");
  const std::string out = quietly([&] {
    // An info element draws on the solutions only, so the empty variant is enough. The ninth
    // entry, index 8, is kept for the refusal below.
    for (std::size_t i = 0; i < 8; ++i) data->writeSolElemToXls(std::monostate{}, i, solutions);
  });
  const std::string head = "     <objValue.info> has been written\n     <nrOfVars.info> has been written\n";
  EXPECT_EQ(out.substr(0, head.size()), head);
  EXPECT_EQ(wb->added(), (std::vector<std::string>{"Report"}));  // added once
  const std::pair<const char*, Json> expected[] = {
      {"B1", 12.5},  // the first solution's value
      {"B2", 4},    {"B3", "cost & penalty"}, {"B4", solutions.solution()->status()}, {"B5", "minimize"},
      {"B6", 2},    {"B7", "highs"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(cell("Report", name), value) << name;
  EXPECT_EQ(cell("Data", "B1"), "optimal");  // no sheet of its own: the default sheet of reading
  // The sheet would have to be added before the range is filled, so a name the workbook refuses
  // stops the element before any value is placed.
  EXPECT_EQ(write(family(2, 3), 8), "ERROR: Something went wrong while writing <" + (dir / "book.xlsx").string() +
                                        "> : the sheet name <Bad/Name> must not contain any of [ ] : * ? / \\");
  // The refused name has left no sheet behind.
  EXPECT_EQ(wb->sheetNames(), (std::vector<std::string>{"Data", "Result", "Report"}));
}

TEST_F(XlsWrite, NumbersOfCellsFindIntegerKeys) {
  // I and J were read as reals 1.0, 2.0, 3.0; the solution's keys are integers.
  describe("%x[I,J].activity < B5:D6 >\n");
  EXPECT_TRUE(data->solutionElements()[0].indices[0][0].is_number_float());
  EXPECT_EQ(write(family(2, 3)), "(accepted)");
  // D6 is the last cell of the block, so its 23 shows that the lookups held up to x[2,3].
  EXPECT_EQ(cell("Data", "D6"), 23);
}

}  // namespace
}  // namespace pyModra
