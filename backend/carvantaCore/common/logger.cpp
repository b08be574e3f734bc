/*
 * Turns a level, a module word and a message into one stamped line and hands it to the handler
 * that loggers of the same name share. The four public methods differ in their level word, and
 * debug also asks the logger's own flag. They end in the private write, which formats first and
 * then calls the handler obtained in the constructor.
 */
#include "carvantaCore/common/logger.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

#include "carvantaCore/common/logHandler.h"

namespace carvantaCore {

namespace {

void appendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
}

std::string timestamp() {
  struct timeval tv {};
  ::gettimeofday(&tv, nullptr);
  struct tm local {};
  ::localtime_r(&tv.tv_sec, &local);
  char text[40];
  // tm_year counts from 1900 and tm_mon from 0, hence the additions; the microseconds are cut, not
  // rounded, so 123999 gives 123.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d,%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 1000));
  return text;
}

}  // namespace

std::string formatLogLine(std::string_view level, std::string_view module, std::string_view message) {
  std::string line = timestamp();
  // The three separators take 9 of the 12 extra bytes; each escaped line break adds one byte, and
  // past the reserve the string simply grows.
  line.reserve(line.size() + level.size() + module.size() + message.size() + 12);
  line += " - ";
  line += level;
  line += " - ";
  appendEscaped(line, module);
  line += " - ";
  appendEscaped(line, message);
  return line;
}

CoreLogger::CoreLogger(const CoreLoggerOptions& options) : isDebugging_(options.isDebugging) {
  // The lambda runs only when the name has no handler yet, so the logFile of a later logger is
  // never tried.
  handler_ = namedHandler(options.name, [&options]() -> std::shared_ptr<LogHandler> {
    if (options.logFile.empty()) return std::make_shared<NullLogHandler>();
    return std::make_shared<RotatingFileHandler>(options.logFile, options.maxBytes, options.backupCount);
  });
}

CoreLogger::~CoreLogger() = default;

void CoreLogger::write(std::string_view level, std::string_view module, std::string_view message) noexcept {
  try {
    handler_->write(formatLogLine(level, module, message));
  } catch (...) {
    // Formatting can only fail for lack of memory; the line is lost.
  }
}

void CoreLogger::debug(std::string_view module, std::string_view message) {
  if (isDebugging_) write("DEBUG", module, message);
}

void CoreLogger::info(std::string_view module, std::string_view message) { write("INFO", module, message); }

void CoreLogger::warning(std::string_view module, std::string_view message) { write("WARNING", module, message); }

void CoreLogger::error(std::string_view module, std::string_view message) { write("ERROR", module, message); }

}  // namespace carvantaCore
