/*
 * Checks the cache from two sides: through its own methods, and through the sqlite3 shell, which
 * inspects or seeds the file without using the cache's code. The fixture owns a temporary folder,
 * a recording logger and a clock that stands still until a test moves it, and the caches it makes
 * share all three. Several tests damage, delete or replace the file between two calls to see that
 * requests go on. The last tests pin the key text and its hash.
 */
#include "carvantaCore/geo/matrixCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "carvantaCore/geo/geoTestFakes.h"

namespace carvantaCore {
namespace {

using testing::RecordingLogger;
using testing::runProgram;
using testing::TempDir;

// The sqlite3 shell, which reads and writes the cache file independently of our code.
std::string shell(const std::string& file, const std::string& sql) {
  auto [status, out] = runProgram({SQLITE3_SHELL, file, sql});
  EXPECT_EQ(status, 0) << sql;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // Without the trailing newlines a one-row result compares directly with a plain string.
  return out;
}

// Fixture for caches on one file. The caches hold a pointer to log and a clock function that
// refers to the fixture, so they must not outlive it.
class MatrixCacheTest : public ::testing::Test {
 protected:
  MatrixCache make(double maxAgeDays = 180, std::int64_t maxEntries = 500) {
    MatrixCacheOptions options;
    options.maxAgeDays = maxAgeDays;
    options.maxEntries = maxEntries;
    options.logger = &log;
    // Reads the member at each call, so changing clock also moves time for caches that already
    // exist.
    options.clock = [this] { return clock; };
    return MatrixCache(file, options);
  }
  // Lists the keys through the shell, because a get would renew lastUsed or delete an expired
  // entry and so change what is being checked.
  std::vector<std::string> keys() { return split(shell(file, "SELECT key FROM matrices ORDER BY key")); }
  static std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Empty text gives an empty list, and a final newline adds no empty piece. For "a\nc" the
    // pieces start at 0 and 2; start then becomes 4, past the size of 3, and the loop ends.
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }

  // Must stay declared before file, whose initialiser calls it.
  TempDir dir;
  // Neither logs nor logs/sub exists at first, so the constructor has to create nested folders.
  std::string file = dir.file("logs/sub/matrixCache.sqlite");
  RecordingLogger log;
  double clock = 1000;
};

TEST_F(MatrixCacheTest, CreatesFolderFileAndTableInWalMode) {
  MatrixCache cache = make();
  EXPECT_EQ(shell(file, ".schema"),
            "CREATE TABLE matrices (key TEXT PRIMARY KEY, created REAL, lastUsed REAL, data BLOB);");
  EXPECT_EQ(shell(file, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(cache.size(), 0);
  // The option is in days, the accessor in seconds: 180 days are 15552000 s.
  EXPECT_EQ(cache.maxAge(), 180 * 86400);
}

TEST_F(MatrixCacheTest, StoresTheCompactJsonTextAsAZlibStream) {
  MatrixCache cache = make();
  base::Json value = {{"distances", {{0, 1.5}}}, {"name", "Zürich"}, {"osmDate", nullptr}};
  cache.put("k1", value);
  // The stored text has no spaces, and the non-ASCII letter is written as an escape, so its length
  // in characters is also its length in bytes.
  const std::string text = "{\"distances\":[[0,1.5]],\"name\":\"Z\\u00fcrich\",\"osmDate\":null}";
  // 78 9C is the usual zlib header for a 32 KB window and the default compression level. Both
  // times are the fixture's clock, 1000.
  EXPECT_EQ(shell(file, "SELECT key, created, lastUsed, hex(substr(data, 1, 2)) FROM matrices"),
            "k1|1000.0|1000.0|789C");
  // The shell function must be told the length of the original text, which a zlib stream does not
  // record.
  EXPECT_EQ(
      shell(file, "SELECT CAST(sqlar_uncompress(data, " + std::to_string(text.size()) + ") AS TEXT) FROM matrices"),
      text);
  EXPECT_EQ(cache.get("k1"), value);
  EXPECT_TRUE(log.lines().empty());
}

// The stream does not say how long its text is: texts of any ratio come back whole.
TEST_F(MatrixCacheTest, ReadsTextsOfEveryCompressionRatio) {
  MatrixCache cache = make();
  // The extremes matter: "[]" becomes longer when compressed, while three million equal letters
  // shrink to about a thousandth, so no fixed multiple of the stored size would do as a buffer.
  const base::Json values[] = {base::Json::array(), base::Json(std::string(3000000, 'a')),
                               base::Json(std::string(70000, 'b'))};
  for (std::size_t i = 0; i < std::size(values); ++i) cache.put("k" + std::to_string(i), values[i]);
  for (std::size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(cache.get("k" + std::to_string(i)), values[i]) << i;
  EXPECT_TRUE(log.messages("warning").empty());
}

TEST_F(MatrixCacheTest, ReadsAnEntrySeededByTheShellAndUpdatesItsLastUse) {
  MatrixCache cache = make();
  // sqlar_compress of the shell writes a zlib stream (when that is shorter than the text).
  const std::string text = "{\"a\":[1,2.5,1,2.5,1,2.5,1,2.5,1,2.5,1,2.5,1,2.5,1,2.5,1,2.5],\"b\":null}";
  shell(file, "INSERT INTO matrices VALUES ('seeded', 900, 900, sqlar_compress(CAST('" + text + "' AS BLOB)))");
  EXPECT_EQ(shell(file, "SELECT hex(substr(data, 1, 1)) FROM matrices"), "78");
  clock = 1234.5;
  std::optional<base::Json> value = cache.get("seeded");
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, base::parseJson(text));
  // A hit moves lastUsed only. created keeps its 900, since the age of an entry is counted from
  // there.
  EXPECT_EQ(shell(file, "SELECT created, lastUsed FROM matrices WHERE key='seeded'"), "900.0|1234.5");
  EXPECT_FALSE(cache.get("other"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(MatrixCacheTest, AnEntryOlderThanTheMaximumAgeIsDeletedByItsRead) {
  MatrixCache cache = make(1);
  cache.put("k", {{"v", 1}});
  clock += 86400;  // exactly the maximum age: still alive, however often it was read
  EXPECT_TRUE(cache.get("k"));
  EXPECT_TRUE(cache.get("k"));
  // The age is now 86400.5 s against a limit of 86400. lastUsed is just half a second old, so this
  // miss shows that reads do not prolong an entry's life.
  clock += 0.5;
  EXPECT_FALSE(cache.get("k"));
  EXPECT_EQ(cache.size(), 0);
}

TEST_F(MatrixCacheTest, WritingAnExistingKeyReplacesItWithANewCreationTime) {
  MatrixCache cache = make(1);
  cache.put("k", {{"v", 1}});
  clock += 80000;
  cache.put("k", {{"v", 2}});
  clock += 80000;  // 160000 s after the first write, 80000 s after the second
  // Had the first creation time been kept, the age of 160000 s would exceed the limit of 86400 s
  // and this would be a miss.
  EXPECT_EQ(cache.get("k"), (base::Json{{"v", 2}}));
  EXPECT_EQ(cache.size(), 1);
}

TEST_F(MatrixCacheTest, AWriteTrimsExpiredEntriesAndTheLeastRecentlyUsed) {
  MatrixCache cache = make(1, 3);
  cache.put("a", 1);
  clock += 1;
  cache.put("b", 2);
  clock += 1;
  cache.put("c", 3);
  clock += 1;
  EXPECT_TRUE(cache.get("a"));  // a: oldest created, but now the most recently used
  clock += 1;
  cache.put("d", 4);
  // The last uses are b 1001, c 1002, a 1003 and d 1004. With a limit of 3 the write of d pushes
  // out b, although a was created earlier.
  EXPECT_EQ(keys(), (std::vector<std::string>{"a", "c", "d"}));

  // The clock goes to 87402.5, so entries created before 1002.5 have expired: a (1000) and c
  // (1002) go, whatever their last use. d (1004) has an age of 86398.5 s and stays.
  clock += 86400 - 1.5;  // a, c and d were created more than a day before the next write
  cache.put("e", 5);
  EXPECT_EQ(keys(), (std::vector<std::string>{"d", "e"}));
}

TEST_F(MatrixCacheTest, ZeroEntriesKeepsNothingAndANegativeLimitKeepsAll) {
  // With a limit of 0 the trim at the end of put removes even the entry just written.
  MatrixCache none = make(180, 0);
  none.put("a", 1);
  EXPECT_EQ(none.size(), 0);
  // Works on the same file as the cache above: the limit belongs to the object, not to the file.
  MatrixCache all = make(180, -1);
  for (int i = 0; i < 5; ++i) all.put("k" + std::to_string(i), i);
  EXPECT_EQ(all.size(), 5);
}

TEST_F(MatrixCacheTest, ACorruptEntryIsDroppedWithAWarning) {
  MatrixCache cache = make();
  // The two rows fail at different stages. The first does not begin with a zlib header, so
  // decompression fails; the second decompresses, but its JSON array is never closed. The 120
  // spaces, made from the hex digits of 60 zero bytes, let the shell store it compressed.
  shell(file,
        "INSERT INTO matrices VALUES ('bytes', 1000, 1000, X'00112233'), "
        "('text', 1000, 1000, sqlar_compress(CAST('{\"a\": [1, 2' || replace(hex(zeroblob(60)), '0', ' ') AS BLOB)))");
  EXPECT_FALSE(cache.get("bytes"));
  EXPECT_FALSE(cache.get("text"));
  std::vector<std::string> warnings = log.messages("warning");
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "matrixCache: read failed - Error -3 while decompressing data: incorrect header check");
  // rfind with position 0 tests for a prefix. The rest of this message comes from the JSON parser
  // and is left open.
  EXPECT_EQ(warnings[1].rfind("matrixCache: read failed - ", 0), 0u) << warnings[1];
  EXPECT_EQ(cache.size(), 0);
}

TEST_F(MatrixCacheTest, ADecoderThatRefusesTheTextDropsTheEntry) {
  MatrixCache cache = make();
  cache.put("k", {{"v", 1}});
  // The stored text is intact here; the exception of the decoder alone marks the entry as corrupt.
  // It does not reach the caller, and its text becomes the warning.
  EXPECT_FALSE(cache.read("k", [](std::string_view) { throw std::runtime_error("distances do not fit"); }));
  EXPECT_EQ(log.messages("warning"), (std::vector<std::string>{"matrixCache: read failed - distances do not fit"}));
  EXPECT_EQ(cache.size(), 0);
}

TEST_F(MatrixCacheTest, KeepsWorkingWhenTheFileIsDeletedWhileRunning) {
  MatrixCache cache = make();
  cache.put("k", 1);
  // Possible between two calls because no connection stays open. The next read has to be a plain
  // miss without a warning, and the write after it has to find a usable file and table again.
  std::filesystem::remove_all(dir.path() / "logs");
  EXPECT_FALSE(cache.get("k"));
  cache.put("k", 2);
  EXPECT_EQ(cache.get("k"), base::Json(2));
  EXPECT_EQ(shell(file, ".schema"),
            "CREATE TABLE matrices (key TEXT PRIMARY KEY, created REAL, lastUsed REAL, data BLOB);");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(MatrixCacheTest, AFileReplacedByAnotherDatabaseGetsItsTableAgain) {
  MatrixCache cache = make();
  cache.put("k", 1);
  std::string other = dir.file("other.sqlite");
  shell(other, "CREATE TABLE unrelated (x)");
  // The new file is a valid database without the matrices table, so creating the table in the
  // constructor alone would not be enough.
  std::filesystem::rename(other, file);
  cache.put("k", 2);
  EXPECT_EQ(cache.get("k"), base::Json(2));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(MatrixCacheTest, AFileThatIsNoDatabaseMakesMissesWithWarnings) {
  MatrixCache cache = make();
  std::filesystem::remove(file);
  // The temporary stream is closed at the end of this statement, so the whole text is on disk
  // before the cache opens the file.
  std::ofstream(file) << "this is not a database, it is a plain text file of some length........";
  EXPECT_FALSE(cache.get("k"));
  cache.put("k", 1);
  EXPECT_EQ(log.messages("warning"), (std::vector<std::string>{"matrixCache: read failed - file is not a database",
                                                               "matrixCache: write failed - file is not a database"}));
}

TEST_F(MatrixCacheTest, ConfigureOpensTheFileTheConfigurationNames) {
  base::Json conf = {{"matrixCacheFile", file}, {"matrixCacheMaxAge", 2}, {"matrixCacheMaxEntries", 7}};
  std::shared_ptr<MatrixCache> cache = openConfiguredCache(conf, &log);
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->fileName(), file);
  EXPECT_EQ(cache->maxAge(), 2 * 86400);
  EXPECT_EQ(cache->maxEntries(), 7);
  std::shared_ptr<MatrixCache> defaults = openConfiguredCache({{"matrixCacheFile", file}}, &log);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->maxAge(), 180 * 86400);
  EXPECT_EQ(defaults->maxEntries(), 500);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(MatrixCacheTest, ConfigureWithoutCacheLeavesNoneAndLogsNothing) {
  EXPECT_FALSE(openConfiguredCache({{"matrixCache", false}, {"matrixCacheFile", file}}, &log));
  EXPECT_FALSE(openConfiguredCache({{"matrixCacheFile", ""}}, &log));
  EXPECT_FALSE(openConfiguredCache(base::Json::object(), &log));
  // Even the first call, which names this file, must not create it while the cache is switched
  // off.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(MatrixCacheTest, ConfigureReportsACacheThatCannotBeOpened) {
  std::string plain = dir.file("plain");
  std::ofstream(plain) << "a file, not a folder";
  // A path below a plain file: its folder cannot be created, so setting up fails before any
  // database is opened. The second case gets further and fails on the content of the file.
  std::string below = plain + "/matrixCache.sqlite";
  EXPECT_FALSE(openConfiguredCache({{"matrixCacheFile", below}}, &log));
  std::string notDb = dir.file("notDb.sqlite");
  std::ofstream(notDb) << "this is not a database, it is a plain text file of some length........";
  EXPECT_FALSE(openConfiguredCache({{"matrixCacheFile", notDb}}, &log));
  std::vector<std::string> warnings = log.messages("warning");
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].rfind("matrixCache: cache " + below + " not available - ", 0), 0u) << warnings[0];
  EXPECT_EQ(warnings[1], "matrixCache: cache " + notDb + " not available - file is not a database");
}

TEST(CacheKey, TheWorkedExample) {
  std::vector<LatLon> points = {{52.5200081, 13.404954}, {48.1371543, 11.5761247}};
  // Coordinates are rounded to the nearest sixth place, not cut off: 11.5761247 becomes 11.576125,
  // while 52.5200081 becomes 52.520008.
  EXPECT_EQ(cacheKeyText(points, "car", {0, 1}, {0, 1}, std::nullopt),
            "{\"coordinates\":[[52.520008,13.404954],[48.137154,11.576125]],\"travelmode\":\"car\","
            "\"sources\":[0,1],\"destinations\":[0,1],\"graphDate\":null}");
  // Pins the hash itself: any change to the key text, even in spacing or member order, would turn
  // the entries of existing cache files into misses.
  EXPECT_EQ(cacheKey(points, "car", {0, 1}, {0, 1}, std::nullopt),
            "ad37302e9c4c11d6814c4486b1539456810f13ad4360829a5da81c31a75c11dc");
  EXPECT_EQ(cacheKeyText(points, "foot", {1}, {0, 1}, "2024-01-01,2024-02-01"),
            "{\"coordinates\":[[52.520008,13.404954],[48.137154,11.576125]],\"travelmode\":\"foot\","
            "\"sources\":[1],\"destinations\":[0,1],\"graphDate\":\"2024-01-01,2024-02-01\"}");
}

TEST(CacheKey, DependsOnEverythingThatChangesTheRawMatrixAndNothingElse) {
  const std::vector<LatLon> a = {{52.5200081, 13.404954}, {48.1371543, 11.5761247}};
  // Differs from a only beyond the sixth place; 48.13715351, for example, rounds up to the same
  // 48.137154 as 48.1371543.
  const std::vector<LatLon> aRounded = {{52.52000849, 13.4049541}, {48.13715351, 11.57612471}};
  const std::vector<LatLon> swapped = {a[1], a[0]};
  const std::string key = cacheKey(a, "car", {0, 1}, {0, 1}, std::nullopt);
  EXPECT_EQ(cacheKey(aRounded, "car", {0, 1}, {0, 1}, std::nullopt), key);
  EXPECT_NE(cacheKey(swapped, "car", {0, 1}, {0, 1}, std::nullopt), key);
  // The order of the sources counts, not just which ones are listed.
  EXPECT_NE(cacheKey(a, "car", {1, 0}, {0, 1}, std::nullopt), key);
  EXPECT_NE(cacheKey(a, "car", {0, 1}, {1}, std::nullopt), key);
  EXPECT_NE(cacheKey(a, "foot", {0, 1}, {0, 1}, std::nullopt), key);
  EXPECT_NE(cacheKey(a, "car", {0, 1}, {0, 1}, "2024"), key);

  // A tiny negative value rounds to zero but keeps its sign in the text, as -0.0. The keys
  // compared next therefore differ, although both latitudes round to zero.
  EXPECT_EQ(cacheKeyText({{-0.0000004, 0.0000004}}, "car", {0}, {0}, std::nullopt).substr(0, 30),
            "{\"coordinates\":[[-0.0,0.0]],\"t");
  EXPECT_NE(cacheKey({{-0.0000004, 0}}, "car", {0}, {0}, std::nullopt),
            cacheKey({{0.0000004, 0}}, "car", {0}, {0}, std::nullopt));
}

}  // namespace
}  // namespace carvantaCore
