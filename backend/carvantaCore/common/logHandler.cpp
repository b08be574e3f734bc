#include "carvantaCore/common/logHandler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <system_error>

namespace carvantaCore {

namespace {

bool writeAll(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

RotatingFileHandler::RotatingFileHandler(std::filesystem::path file, std::size_t maxBytes, int backupCount)
    : file_(std::move(file)), maxBytes_(maxBytes), backupCount_(backupCount) {
  open();
}

RotatingFileHandler::~RotatingFileHandler() {
  if (fd_ >= 0) ::close(fd_);
}

void RotatingFileHandler::open() {
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open log file " + file_.string());
}

bool RotatingFileHandler::holdsNamedFile() const {
  struct stat held {};
  struct stat named {};
  if (::fstat(fd_, &held) != 0) return true;  // nothing better to open
  return ::stat(file_.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

void RotatingFileHandler::rotate() {
  ::close(fd_);
  fd_ = -1;
  std::error_code ec;
  auto numbered = [this](int k) { return std::filesystem::path(file_.string() + "." + std::to_string(k)); };
  if (backupCount_ > 0) {
    std::filesystem::remove(numbered(backupCount_), ec);
    for (int k = backupCount_ - 1; k >= 1; --k) {
      if (std::filesystem::exists(numbered(k), ec)) std::filesystem::rename(numbered(k), numbered(k + 1), ec);
    }
    std::filesystem::rename(file_, numbered(1), ec);
  } else {
    std::filesystem::remove(file_, ec);
  }
  open();
}

void RotatingFileHandler::write(std::string_view line) noexcept {
  try {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) open();  // a rotation that could not reopen the file is retried here
    if (!holdsNamedFile()) {
      // Another host that logs into the same folder has rotated the file: the
      // line goes to the file of the name, and the rotated one is left alone.
      ::close(fd_);
      fd_ = -1;
      open();
    }
    struct stat st {};
    const std::size_t size = ::fstat(fd_, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
    if (maxBytes_ > 0 && size > 0 && size + line.size() + 1 >= maxBytes_) rotate();
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text += '\n';
    writeAll(fd_, text);
  } catch (...) {
    // A line that cannot be written is lost; the caller goes on.
  }
}

std::shared_ptr<LogHandler> namedHandler(const std::string& name,
                                         const std::function<std::shared_ptr<LogHandler>()>& make) {
  // Named handlers live as long as the process, like the loggers that use them.
  static std::mutex mutex;
  static auto* handlers = new std::map<std::string, std::shared_ptr<LogHandler>>();
  std::lock_guard lock(mutex);
  auto it = handlers->find(name);
  if (it != handlers->end()) return it->second;
  auto handler = make();
  handlers->emplace(name, handler);
  return handler;
}

}  // namespace carvantaCore
