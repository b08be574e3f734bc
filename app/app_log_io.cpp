/*
 * Appends timestamped lines to a log through one descriptor, opened on the first write and kept
 * until the object is destroyed. Each write first runs the preparation, which returns at once when
 * the descriptor is open and otherwise gets the folder, creates it, and opens and checks the file.
 * A failed preparation leaves the descriptor at -1, so the next write starts over.
 */
#include "app/app_log_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "base/paths.h"

namespace app {

namespace {

// Local time in ISO 8601 without a zone: milliseconds always, microseconds when
// they are not zero.
std::string localTimestamp() {
  auto now = std::chrono::system_clock::now();
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
  long long fraction = micros % 1000000;
  // Division truncates toward zero, so a clock before 1970 leaves a negative remainder: -1
  // microsecond gives second 0 and -1, corrected to second -1 and 999999.
  if (fraction < 0) {
    fraction += 1000000;
    --seconds;
  }
  std::tm tm{};
  localtime_r(&seconds, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03lld", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, fraction / 1000);
  std::string out = buf;
  if (fraction % 1000 != 0) {
    std::snprintf(buf, sizeof buf, "%03lld", fraction % 1000);
    out += buf;
  }
  return out;
}

}  // namespace

AppLog::AppLog(std::function<std::filesystem::path()> folder) : folder_(std::move(folder)) {}

AppLog::~AppLog() {
  if (fd_ >= 0) ::close(fd_);
}

bool AppLog::prepare() noexcept {
  if (fd_ >= 0) return true;
  try {
    std::filesystem::path dir = folder_();
    std::filesystem::create_directories(dir);
    std::string path = (dir / "app.log").string();
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st {};
    // Checking the open descriptor rather than the path ties the answer to the very file that will
    // be written.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return false;
    }
    // A log that grew too large starts anew (emptied in place, so that other
    // windows appending to it go on writing to the same file).
    if (::fchmod(fd, 0600) != 0 || (st.st_size > kMaxSize && ::ftruncate(fd, 0) != 0)) {
      ::close(fd);
      return false;
    }
    // Stored only after the checks passed, because later calls skip them once this is set.
    fd_ = fd;
    return true;
  } catch (...) {
    return false;
  }
}

void AppLog::write(std::string_view text) noexcept {
  try {
    if (!prepare()) return;
    std::string line = localTimestamp() + " " + std::string(text) + "\n";
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
      // A write may take only part of the line; the loop resumes at the first byte left.
      ssize_t n = ::write(fd_, p, left);
      if (n <= 0) return;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  } catch (...) {
  }
}

void appLog(std::string_view text) noexcept {
  static AppLog log([] { return base::privateDir(); });
  log.write(text);
}

}  // namespace app
