#pragma once
// Where the lines of a named logger go: a size-rotated file, or nowhere.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace carvantaCore {

class LogHandler {
 public:
  virtual ~LogHandler() = default;
  // Writes one whole line (a line end is added); never throws.
  virtual void write(std::string_view line) noexcept = 0;
};

class NullLogHandler : public LogHandler {
 public:
  void write(std::string_view) noexcept override {}
};

// Appends lines to a file. Before a line is written that would make the file
// reach maxBytes, the file becomes name.1, name.1 becomes name.2 and so on up to
// name.<backupCount> (the oldest is dropped), and a new file is begun. An empty
// file is never rotated, so a single line longer than maxBytes is still written.
// Several processes may write the same file: a line always goes to the file that
// has the name at that moment, so one that another process has rotated away is
// neither written nor rotated again.
class RotatingFileHandler : public LogHandler {
 public:
  RotatingFileHandler(std::filesystem::path file, std::size_t maxBytes, int backupCount);
  ~RotatingFileHandler() override;
  void write(std::string_view line) noexcept override;

 private:
  bool holdsNamedFile() const;
  void rotate();
  void open();

  std::filesystem::path file_;
  std::size_t maxBytes_;
  int backupCount_;
  std::mutex mutex_;
  int fd_ = -1;
};

// The process-wide handler of a logger name; `make` creates it when the name has
// none yet (an exception of `make` leaves the name without a handler).
std::shared_ptr<LogHandler> namedHandler(const std::string& name,
                                         const std::function<std::shared_ptr<LogHandler>()>& make);

}  // namespace carvantaCore
