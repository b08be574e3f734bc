#pragma once
// The logger of the tests that look at what a component logged: it keeps every
// line as "level|module|message" (one thread at a time).
#include <string>
#include <string_view>
#include <vector>

#include "base/logger.h"

namespace base::testing {

class RecordingLogger : public Logger {
 public:
  void debug(std::string_view module, std::string_view message) override { keep("debug", module, message); }
  void info(std::string_view module, std::string_view message) override { keep("info", module, message); }
  void warning(std::string_view module, std::string_view message) override { keep("warning", module, message); }
  void error(std::string_view module, std::string_view message) override { keep("error", module, message); }

  std::vector<std::string> lines;

 private:
  void keep(std::string_view level, std::string_view module, std::string_view message) {
    lines.push_back(std::string(level) + "|" + std::string(module) + "|" + std::string(message));
  }
};

}  // namespace base::testing
