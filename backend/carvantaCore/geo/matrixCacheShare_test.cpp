// Several processes and connections on one cache file at the same time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "carvantaCore/geo/geoTestFakes.h"
#include "carvantaCore/geo/matrixCache.h"

// Puts one cache file under real concurrent use: four helper processes that write and read it
// together, a write that meets a lock held by a raw SQLite connection, and hits watched from a
// second connection while their decoder still runs. The helpers report through exit status and
// captured output; inside the test process a failed cache operation shows up as a warning in the
// recording logger.
extern char** environ;

namespace carvantaCore {
namespace {

using testing::RecordingLogger;
using testing::TempDir;

// Starts the helper on the file with its output in outFile; returns its process id.
pid_t startHelper(const std::string& file, const std::string& id, int iterations, const std::string& outFile) {
  std::vector<std::string> args = {MATRIX_CACHE_SHARE_HELPER, file, id, std::to_string(iterations)};
  // The pointers reach into the strings of args, so args must stay unchanged until posix_spawn has
  // returned. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Redirects standard output alone, which is where the helper prints its warnings and wrong
  // reads.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0);
  return pid;
}

TEST(MatrixCacheShare, ProcessesShareOneFileWithoutLockFailures) {
  TempDir dir;
  const std::string file = dir.file("matrixCache.sqlite");
  const int processes = 4, iterations = 120;
  std::vector<pid_t> pids;
  // All helpers start before the first wait, so that their runs can overlap.
  for (int p = 0; p < processes; ++p)
    pids.push_back(startHelper(file, "p" + std::to_string(p), iterations, dir.file("out" + std::to_string(p))));
  for (int p = 0; p < processes; ++p) {
    int status = 0;
    ASSERT_EQ(::waitpid(pids[static_cast<std::size_t>(p)], &status, 0), pids[static_cast<std::size_t>(p)]);
    std::ifstream out(dir.file("out" + std::to_string(p)));
    std::stringstream text;
    text << out.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << p << ":\n" << text.str();
    EXPECT_EQ(text.str().find("database is locked"), std::string::npos);
  }
  MatrixCache cache(file);
  // Each helper leaves 120 keys of its own, 480 together. Shared keys are written when i is a
  // multiple of 3, and i = 0, 3, 6, 9, 12, 15, 18 already gives every remainder of 7, hence 7
  // more. The sum of 487 stays below the default limit of 500, so trimming does not disturb the
  // count.
  EXPECT_EQ(cache.size(), processes * iterations + 7);
}

TEST(MatrixCacheShare, AWriteWaitsForTheLockOfAnotherConnection) {
  TempDir dir;
  const std::string file = dir.file("matrixCache.sqlite");
  RecordingLogger log;
  MatrixCacheOptions options;
  options.logger = &log;
  MatrixCache cache(file, options);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // Takes the write lock at once; a plain BEGIN would take none before its first statement, and
  // the put would have nothing to wait for.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread writer([&] { cache.put("k", 1); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the write is waiting meanwhile
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  writer.join();
  sqlite3_close(other);
  EXPECT_EQ(cache.get("k"), base::Json(1));
  EXPECT_TRUE(log.lines().empty());
}

// The lastUsed of an entry as another connection sees it; -1 when the entry is gone.
double lastUsedOf(const std::string& file, const std::string& key) {
  sqlite3* db = nullptr;
  double value = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT lastUsed FROM matrices WHERE key=?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

// Waits (up to five seconds) for the entry's lastUsed to become the value.
bool lastUsedBecomes(const std::string& file, const std::string& key, double value) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (lastUsedOf(file, key) != value) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A hit notes its use while the caller's decoder still runs; a decoder that then
// refuses the text still drops the entry, and a good hit keeps its new lastUsed.
TEST(MatrixCacheShare, AHitNotesItsUseWhileTheTextIsDecoded) {
  TempDir dir;
  const std::string file = dir.file("matrixCache.sqlite");
  RecordingLogger log;
  double clock = 1000;
  MatrixCacheOptions options;
  options.logger = &log;
  options.clock = [&clock] { return clock; };
  MatrixCache cache(file, options);
  cache.put("good", base::Json{{"v", 1}});
  cache.put("bad", base::Json{{"v", 2}});

  clock = 2000;
  bool seen = false;
  std::string text;
  // The decoder does not return until another connection sees the new lastUsed. If the update came
  // only after decoding, the polling would run out after five seconds and seen would be false.
  EXPECT_TRUE(cache.read("good", [&](std::string_view t) {
    seen = lastUsedBecomes(file, "good", 2000);
    text = t;
  }));
  EXPECT_TRUE(seen);
  EXPECT_EQ(text, "{\"v\":1}");
  EXPECT_EQ(lastUsedOf(file, "good"), 2000);

  clock = 3000;
  EXPECT_FALSE(cache.read("bad", [&](std::string_view) {
    seen = lastUsedBecomes(file, "bad", 3000);
    throw std::runtime_error("durations do not fit");
  }));
  EXPECT_TRUE(seen);
  // -1 means the row is gone: the lastUsed of 3000 written during decoding does not save an entry
  // whose decoder threw.
  EXPECT_EQ(lastUsedOf(file, "bad"), -1);
  EXPECT_EQ(cache.size(), 1);
  EXPECT_EQ(log.messages("warning"), (std::vector<std::string>{"matrixCache: read failed - durations do not fit"}));

  clock = 4000;
  EXPECT_EQ(cache.get("good"), (base::Json{{"v", 1}}));
  EXPECT_EQ(lastUsedOf(file, "good"), 4000);
}

}  // namespace
}  // namespace carvantaCore
