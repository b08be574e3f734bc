/*
 * Checks the log through the files it leaves on disk, each test in a temporary directory of its
 * own that is removed at its end. The tests pass a folder function to a local log, write, and read
 * the file back as raw text. The last one goes through appLog instead, whose log lasts for the
 * whole process, so it needs to be the first there to write through it.
 */
#include "app/app_log_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "base/paths.h"

namespace app {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path = base::makeTempDir("applog_test_");
  ~TempDir() { fs::remove_all(path); }
};

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AppLog, AppendsTimedLinesInCallOrder) {
  TempDir dir;
  {
    AppLog log([&] { return dir.path / "Carvanta"; });
    log.write("open files [a.crva]: no window");
    log.write("import old.TPPX: chosen");
  }
  std::string text = contents(dir.path / "Carvanta" / "app.log");
  std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})? )");
  std::istringstream lines(text);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_TRUE(std::regex_search(first, line)) << first;
  // The timestamp holds no space, so the first one ends it and the rest must equal the message.
  EXPECT_EQ(first.substr(first.find(' ') + 1), "open files [a.crva]: no window");
  EXPECT_EQ(second.substr(second.find(' ') + 1), "import old.TPPX: chosen");
  struct stat st {};
  ASSERT_EQ(::stat((dir.path / "Carvanta" / "app.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AppLog, ALogOverTheLimitStartsAnewAtTheFirstCall) {
  // The limit itself is still allowed: 1000000 bytes are kept, 1000001 are emptied.
  for (long long size : {AppLog::kMaxSize, AppLog::kMaxSize + 1}) {
    TempDir dir;
    { std::ofstream(dir.path / "app.log") << std::string(static_cast<std::size_t>(size), 'x'); }
    AppLog log([&] { return dir.path; });
    log.write("a");
    log.write("b");
    std::string text = contents(dir.path / "app.log");
    std::size_t kept = size == AppLog::kMaxSize ? static_cast<std::size_t>(size) : 0;
    // The first character that is not x begins the first timestamp, at 1000000 or at 0.
    EXPECT_EQ(text.find_first_not_of('x'), kept) << size;
    // At the exact limit the first write already pushes the file over it, yet the second still
    // appends, since the size is looked at only while preparing.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << size;
  }
}

TEST(AppLog, APlantedLinkIsNotFollowedAndFailuresStaySilent) {
  TempDir dir;
  fs::path target = dir.path / "target.txt";
  { std::ofstream(target) << "precious"; }
  fs::create_symlink(target, dir.path / "app.log");
  AppLog log([&] { return dir.path; });
  log.write("x");
  EXPECT_EQ(contents(target), "precious");

  // A folder that cannot be made: nothing reaches the caller, and the next call tries again.
  fs::path blocker = dir.path / "file";
  { std::ofstream(blocker) << "not a folder"; }
  int calls = 0;
  AppLog blocked([&] {
    ++calls;
    // A path below a regular file cannot become a directory, so create_directories throws inside
    // the preparation.
    return blocker / "sub";
  });
  blocked.write("one");
  blocked.write("two");
  EXPECT_EQ(calls, 2);
}

TEST(AppLog, TheAppsLogLivesInThePrivateFolder) {
  TempDir dir;
  fs::permissions(dir.path, fs::perms::owner_all, fs::perm_options::replace);
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may invalidate the text that getenv points to.
  std::string saved = old ? old : "";
  ::setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
  // Taken while the variable still names the temporary directory, as the file is read after it is
  // restored.
  fs::path folder = base::privateDir();
  appLog("import old.TPPX: opened");
  if (old)
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
  std::string text = contents(folder / "app.log");
  EXPECT_NE(text.find(" import old.TPPX: opened\n"), std::string::npos);
}

}  // namespace
}  // namespace app
