#pragma once
// The host's file logger, behind the logger interface of every backend component.
//
// A line reads "2024-05-01 14:03:09,123 - INFO - jobs - the message". Line breaks
// inside the module word or the message are written as the two characters \r and
// \n, so that no text can begin a line of its own in the file.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/logger.h"

namespace carvantaCore {

using base::Logger;

class LogHandler;

struct CoreLoggerOptions {
  std::filesystem::path logFile{};  // empty: lines are discarded
  bool isDebugging = false;
  std::size_t maxBytes = 5000000;
  int backupCount = 5;
  std::string name = "carvantaCore";
};

// Writes through the process-wide handler of its name: the first CoreLogger of a
// name decides the file; later ones of the same name write into that file too and
// their file settings are ignored. Logging never throws after construction; the
// constructor throws std::system_error when the log file cannot be opened.
class CoreLogger : public Logger {
 public:
  explicit CoreLogger(const CoreLoggerOptions& options = {});
  ~CoreLogger() override;

  void debug(std::string_view module, std::string_view message) override;
  void info(std::string_view module, std::string_view message) override;
  void warning(std::string_view module, std::string_view message) override;
  void error(std::string_view module, std::string_view message) override;

 private:
  void write(std::string_view level, std::string_view module, std::string_view message) noexcept;

  bool isDebugging_;
  std::shared_ptr<LogHandler> handler_;
};

// The text of one log line without its line end (exposed for tests).
std::string formatLogLine(std::string_view level, std::string_view module, std::string_view message);

}  // namespace carvantaCore
