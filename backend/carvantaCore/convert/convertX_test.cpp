// The conversion driver: goldens of every format, refused names, bad files,
// written files and folder trees.
#include "carvantaCore/convert/convertX.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "base/paths.h"
#include "carvantaCore/convert/convertTestSupport.h"

namespace carvantaCore::convertX {
namespace {

using base::Json;
using testing::fixtures;
using testing::outcome;
using testing::TempDir;
namespace fs = std::filesystem;

// The stream is a temporary and closes at the end of the statement, so the text is on disk before
// a test reads it. Binary mode keeps the line ends as given.
void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every fixture of tests/legacy converts to its committed scenario file, byte for
// byte. CARVANTA_UPDATE_GOLDENS=1 writes the scenario files instead (to be read
// and checked by hand before they are committed).
TEST(ConvertGoldens, EveryFixtureGivesItsScenarioFile) {
  // Only the presence of the variable counts, so setting it to 0 switches the update on as well.
  const bool update = std::getenv("CARVANTA_UPDATE_GOLDENS") != nullptr;
  // convertFile writes next to its input, so each fixture is copied here first and the fixture
  // folder stays untouched.
  TempDir tmp;
  int fixturesSeen = 0;
  for (const auto& entry : fs::directory_iterator(fixtures())) {
    const std::string name = entry.path().filename().string();
    // Without a dot, rfind gives npos and npos + 1 wraps to 0, so the whole name is compared, as
    // in the folder walk.
    const std::string extension = name.substr(name.rfind('.') + 1);
    if (std::find(FORMATS.begin(), FORMATS.end(), extension) == FORMATS.end()) continue;
    ++fixturesSeen;
    SCOPED_TRACE(name);
    fs::copy_file(entry.path(), tmp.path() / name);
    fs::path written;
    // Comparing the outcome text with "ok" shows the exception's type and message in the report
    // when a fixture fails.
    ASSERT_EQ(outcome([&] { written = convertFile(tmp.path() / name); }), "ok");
    EXPECT_EQ(written, tmp.path() / targetName(name));
    const fs::path golden = fixtures() / targetName(name);
    // Runs before the existence check, so a new fixture gets its scenario file in update mode. The
    // comparison after it then holds trivially, which is why the files need reading by hand.
    if (update) fs::copy_file(written, golden, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fs::exists(golden));
    EXPECT_EQ(base::readFile(written), base::readFile(golden));
    // The same text through convertText gives the same mapping (free.TSPX is
    // Latin-1, which only the file reader decodes).
    if (name != "free.TSPX") {
      // Compares parsed documents, not bytes. The bare name is passed, so id and source come out
      // the same as for the file.
      EXPECT_EQ(convertText(base::readFile(entry.path()), name), base::parseJson(base::readFile(golden)));
    }
  }
  // Guards against a loop that passes because it found few fixtures or none. Raise the number when
  // fixtures are added.
  EXPECT_GE(fixturesSeen, 17);
}

TEST(ConvertDriver, NamesFormatsAndTheirRefusals) {
  const std::string formats = "TPPX, TSPX, CLPX, DLPX, NWFX, VRPX";
  // A small complete file: type line, table name, row count, column header and one row. It is
  // valid, so the refusals below can come from the name alone.
  const std::string tsp = "TSPX 1\nNODES\n1\nID\tx\ty\nA\t8\t50\n";
  // The cases cover an older format in capitals and in lower case, a foreign extension, a name
  // without a dot and a name that ends in one. "dir/x." shows that convertText repeats the name as
  // given, folder included.
  const std::pair<const char*, std::string> refused[] = {
      {"route.TSP",
       "SkipFile: route.TSP: TSP is a format of Carvanta 4 (or older) with planar coordinates and own "
       "matrices - it cannot be converted, only " +
           formats},
      {"old.lop",
       "SkipFile: old.lop: LOP is a format of Carvanta 4 (or older) with planar coordinates and own "
       "matrices - it cannot be converted, only " +
           formats},
      {"notes.txt", "SkipFile: notes.txt: unknown format - known are " + formats},
      {"TSPX", "SkipFile: TSPX: unknown format - known are " + formats},
      {"dir/x.", "SkipFile: dir/x.: unknown format - known are " + formats},
  };
  for (const auto& [name, expected] : refused) EXPECT_EQ(outcome([&] { convertText(tsp, name); }), expected);
  // The format check comes before the text is read.
  EXPECT_EQ(outcome([&] { convertText("", "x.txt"); }), "SkipFile: x.txt: unknown format - known are " + formats);
  // With a known extension the empty text itself becomes the reason.
  EXPECT_EQ(outcome([&] { convertText("", "x.TPPX"); }), "SkipFile: x.TPPX: empty file");

  // The lower-case extension is accepted, and just the last dot separates it from the id.
  const Json lower = convertText(tsp, "a.b.tspx");
  EXPECT_EQ(lower["id"], "a.b");
  EXPECT_EQ(lower["source"], "a.b.tspx (TSPX 1)");
  EXPECT_EQ(targetName("a.b.tspx"), "a.b.tspx.crva");
  EXPECT_EQ(targetName("/old/drogma.CLPX"), "drogma.clpx.crva");
  EXPECT_EQ(targetName("C:\\old\\drogma.TSPX"), "drogma.tspx.crva");
  // What the scenario model refuses is a validation error, not a skip: a node name
  // that the reader took for a number, a fixed cost "M" on a connection.
  EXPECT_EQ(outcome([&] { convertText("TSPX 1\nNODES\n1\nID\tName\tx\ty\nA\t17\t8\t50\n", "n.TSPX"); }),
            "ValidationError: 1 validation error for Scenario: nodes.0.name: Input should be a valid string");
  // Two destinations make the fixed cost row "M 1" complete, so no entry is missing and the "M"
  // itself reaches the validation, as edge 0.
  EXPECT_EQ(outcome([&] {
              convertText(
                  "TPPX 1\nSOURCES\n1\nID\tx\ty\nS\t8\t50\nDESTINATIONS\n2\nID\tx\ty\nD\t9\t50\nE\t9\t51\n"
                  "FIXEDCOSTS\nM\t1\n",
                  "f.TPPX");
            }),
            "ValidationError: 1 validation error for Scenario: networks.connections.edges.0.fixedCost: Input should "
            "be a valid number");
  // Column y is the latitude, and 95 lies beyond 90 degrees.
  EXPECT_EQ(outcome([&] { convertText("TSPX 1\nNODES\n1\nID\tx\ty\nA\t8\t95\n", "far.TSPX"); }),
            "ValidationError: 1 validation error for Scenario: nodes.0: Value error, node A: coordinates [lat, lon] "
            "expected");
}

// Broken files end in a clear error that names the file, the table and the rows, never in a crash.
TEST(ConvertDriver, BadFilesFailWithAClearError) {
  // Added to cases whose fault lies in SOURCES, so that a missing DESTINATIONS table cannot be the
  // error reported.
  const std::string dest = "DESTINATIONS\n1\nName\tx\ty\nB\t8\t50\n";
  // Pairs of file text and expected outcome. The counts 1e15 and 1e300 must end in a message about
  // the rows found, not in an attempt to hold that many. The last text contains NUL characters, so
  // its length of 10 is given explicitly; its first NUL follows two mark bytes and the T, hence
  // byte 3 counted from 0.
  const std::pair<std::string, std::string> cases[] = {
      {"TPPX 1\nSOURCES\n3\nName\tx\ty\nA\t8\t50\n" + dest,
       "StructureError: t.TPPX SOURCES: 3 rows announced, 1 row found"},
      {"TPPX 1\n" + dest + "SOURCES\n3\nName\tx\ty\nA\t8\t50\n",
       "StructureError: t.TPPX SOURCES: 3 rows announced, 1 row found"},
      {"TPPX 1\nSOURCES\n-3\nName\tx\ty\n",
       "StructureError: t.TPPX SOURCES: the row count -3 is negative (0 rows found)"},
      {"TPPX 1\nSOURCES\n1e15\n", "StructureError: t.TPPX SOURCES: the column header line is missing"},
      {"TPPX 1\nSOURCES\n1e15\nName\n", "StructureError: t.TPPX SOURCES: 1e15 rows announced, 0 rows found"},
      {"TPPX 1\nSOURCES\n1e300\nName\n", "StructureError: t.TPPX SOURCES: 1e300 rows announced, 0 rows found"},
      {"TPPX 1\nSOURCES\n1,0\nName\tx\ty\nA\t8\t50\n",
       "ValueError: t.TPPX SOURCES: the row count '1,0' is not a number (1 row found)"},
      {"TPPX 1\nSOURCES\n", "StructureError: t.TPPX SOURCES: the row count is missing"},
      {"TPPX 1\nSOURCES\nName\tx\ty\n",
       "ValueError: t.TPPX SOURCES: the row count 'Name' is not a number (0 rows found)"},
      {"TPPX 1\nSOURCES\n1\nName\tx\ty\nA\t8\t50\t7\n",
       "ValueError: t.TPPX SOURCES row 1: 4 values, 3 columns expected"},
      {"TPPX 1\nSOURCES\n1\nName\tx\ty\nA\t8\n" + dest, "ValueError: t.TPPX SOURCES row 1: y '' is not a number"},
      {"TPPX 1\nSOURCES\n1\nName\tx\nA\t8\n" + dest, "LookupError: t.TPPX SOURCES row 1: no column y"},
      {"TPPX 1\n" + dest, "LookupError: t.TPPX: no table SOURCES"},
      {"\n\n", "StructureError: t.TPPX: line 1 holds no file type"},
      {std::string("\xff\xfeT\0P\0P\0X\0", 10),
       "ValueError: t.TPPX: unknown encoding - NUL character at byte 3 (UTF-16 or a binary file?)"},
  };
  // The text is added to the report because the cases share one file name.
  for (const auto& [text, expected] : cases) EXPECT_EQ(outcome([&] { convertText(text, "t.TPPX"); }), expected) << text;
  // The first two rows fit the five columns and the third has one value too many, so the message
  // must name row 3, counted from 1.
  EXPECT_EQ(outcome([&] {
              convertText(
                  "CLPX 1\nSOURCES\n3\nName\tx\ty\tCapacity\tCost\nA\t1\t2\t3\t4\nB\t1\t2\t3\t4\n"
                  "C\t1\t2\t3\t4\t5\n",
                  "drogma.CLPX");
            }),
            "ValueError: drogma.CLPX SOURCES row 3: 6 values, 5 columns expected");
}

// Goes through a write into missing folders, a target that is a folder and a target in a read-only
// folder, then counts the files left over.
TEST(ConvertFiles, WriteReplacesAFileOnlyWhenTheNewOneIsComplete) {
  TempDir tmp;
  // Neither "new" nor "deep" exists yet, so write has to create two levels.
  const fs::path target = tmp.path() / "new" / "deep" / "s.crva";
  write(Json{{"name", "Müller"}, {"n", 1.5}}, target);
  // Fixes the layout: two blanks of indent, keys in the order given, non-ASCII letters unescaped
  // and a line end after the last brace.
  EXPECT_EQ(base::readFile(target), "{\n  \"name\": \"Müller\",\n  \"n\": 1.5\n}\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // 0044 holds the read bits of group and others, and one of them is enough. A file left with
  // owner-only rights by the temporary step would fail here.
  EXPECT_NE(st.st_mode & 0044, 0u) << "a scenario file is the user's ordinary file";

  // A folder in the way of the file: the write fails and the old file stays as it was.
  fs::create_directories(tmp.path() / "blocked.crva");
  // rfind with position 0 tests for a prefix; the rest of the message depends on the path and the
  // system.
  EXPECT_EQ(outcome([&] { write(Json::object(), tmp.path() / "blocked.crva"); }).rfind("FileError: cannot write ", 0),
            0u);
  const fs::path kept = tmp.path() / "kept.crva";
  // With mode 0500 on the folder no new file can be made in it, so the temporary file already
  // fails. The rights are restored right after the call so that the folder can be removed later.
  writeText(kept, "old");
  ::chmod(tmp.path().c_str(), 0500);
  const std::string failure = outcome([&] { write(Json::object(), kept); });
  ::chmod(tmp.path().c_str(), 0700);
  // Root is not bound by these permission bits, so for root the write may succeed and the message
  // is not checked.
  if (::geteuid() != 0) {
    EXPECT_EQ(failure.rfind("FileError: cannot write ", 0), 0u) << failure;
  }
  // Whatever the user, a reported failure must leave the old content in place.
  if (failure != "ok") {
    EXPECT_EQ(base::readFile(kept), "old");
  }
  // No temporary file is left behind.
  std::size_t files = 0;
  // kept.crva is the one regular file at this level; "new" and "blocked.crva" are folders, and the
  // iterator does not descend.
  for (const auto& e : fs::directory_iterator(tmp.path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
}

TEST(ConvertFiles, ConvertFileWritesNextToTheFileOrToTheOutput) {
  TempDir tmp;
  writeText(tmp.path() / "old" / "tour.TSPX", "TSPX 1\nNODES\n1\nID\tx\ty\nA\t8\t50\n");
  EXPECT_EQ(convertFile(tmp.path() / "old" / "tour.TSPX"), tmp.path() / "old" / "tour.tspx.crva");
  const fs::path output = tmp.path() / "elsewhere" / "mine.json";
  // A given output is used as it stands: targetName plays no part, so even the ending .json is
  // kept, and the missing folder is created.
  EXPECT_EQ(convertFile(tmp.path() / "old" / "tour.TSPX", output), output);
  // source holds the bare file name, not the path, when the caller passes none.
  EXPECT_EQ(base::parseJson(base::readFile(output))["source"], "tour.TSPX (TSPX 1)");
  // A file that fails writes nothing.
  writeText(tmp.path() / "old" / "bad.TSPX", "TSPX 1\n");
  // The text has its type line but no table, so it fails inside the converter, before write is
  // reached.
  EXPECT_EQ(outcome([&] { convertFile(tmp.path() / "old" / "bad.TSPX"); }), "LookupError: bad.TSPX: no table NODES");
  EXPECT_FALSE(fs::exists(tmp.path() / "old" / "bad.tspx.crva"));
  // convert reads and parses before it looks at the name.
  writeText(tmp.path() / "notes.txt", "");
  // The extension is unknown too, yet the empty text is reported, the reverse of convertText,
  // which checks the name first.
  EXPECT_EQ(outcome([&] { convert(tmp.path() / "notes.txt"); }), "SkipFile: notes.txt: empty file");
  // The source text passed in replaces the file name in the document; convertDir uses this to
  // record relative paths.
  EXPECT_EQ(convert(tmp.path() / "old" / "tour.TSPX", "archive/tour.TSPX")["source"], "archive/tour.TSPX (TSPX 1)");
}

// Builds one tree with files to convert, to skip, to fail and to pass over, then checks the result
// lists and the written files.
TEST(ConvertDir, ATreeIsConvertedIntoTheSameSubfolders) {
  TempDir tmp;
  const fs::path source = tmp.path() / "old", target = tmp.path() / "new";
  const std::string tsp = "TSPX 1\nNODES\n1\nID\tx\ty\nA\t8\t50\n";
  writeText(source / "a.TSPX", tsp);
  writeText(source / "region" / "b.TSPX", tsp);
  writeText(source / "region" / "north" / "c.TSPX", tsp);
  // Reading this map option ends in a SkipFile, so the file belongs under skipped.
  writeText(source / "region" / "map.NWFX", "NWFX 1\nOPTIONS\nMap\tSimpleMap\n");
  // Zero rows in SOURCES are accepted by the reader; the failure comes from the missing
  // DESTINATIONS table.
  writeText(source / "region" / "broken.TPPX", "TPPX 1\nSOURCES\n0\nName\tx\ty\n");
  writeText(source / "lower.tppx", tsp);  // passed over: the extension is not in capitals
  writeText(source / "older.TSP", tsp);   // passed over: a format of the generation before
  writeText(source / "readme.txt", "hello");
  writeText(source / "TSPX", tsp);  // taken up, then refused by name
  writeText(tmp.path() / "outside" / "d.TSPX", tsp);
  // d.TSPX can be reached through this link alone, so a count of 4 below would mean that links are
  // followed.
  fs::create_directory_symlink(tmp.path() / "outside", source / "link");

  const DirResult result = convertDir(source, target);
  EXPECT_EQ(result.converted, 3u);
  // The top folder's own files come before those of "region". In the first entry the name appears
  // twice: once as the relative path, once at the start of the exception's text.
  EXPECT_EQ(result.skipped,
            (std::vector<std::string>{"TSPX: TSPX: unknown format - known are TPPX, TSPX, CLPX, DLPX, NWFX, VRPX",
                                      "region/map.NWFX: planar coordinates (Map SimpleMap)"}));
  // Here too the path appears twice, because convertDir passes it to convert as the source and the
  // converter starts its message with it.
  EXPECT_EQ(result.failed,
            (std::vector<std::string>{"region/broken.TPPX: LookupError region/broken.TPPX: no table DESTINATIONS"}));
  EXPECT_TRUE(fs::exists(target / "a.tspx.crva"));
  EXPECT_TRUE(fs::exists(target / "region" / "b.tspx.crva"));
  EXPECT_TRUE(fs::exists(target / "region" / "north" / "c.tspx.crva"));
  EXPECT_FALSE(fs::exists(target / "link"));
  EXPECT_FALSE(fs::exists(target / "lower.tppx.crva"));
  // The recorded source is relative to the root of the walk and includes the subfolder.
  EXPECT_EQ(base::parseJson(base::readFile(target / "region" / "b.tspx.crva"))["source"], "region/b.TSPX (TSPX 1)");

  // A folder that cannot be listed gives an empty result instead of an exception, and that holds
  // for the root too.
  const DirResult none = convertDir(tmp.path() / "missing", target);
  EXPECT_EQ(none.converted, 0u);
  EXPECT_TRUE(none.skipped.empty());
  EXPECT_TRUE(none.failed.empty());
}

}  // namespace
}  // namespace carvantaCore::convertX
