#pragma once
// The logger interface of every backend component: four levels, each line with
// a module word and a message. The program decides where the lines go (the
// host's log file, the solver process's pipe); the components never own it.
#include <string_view>

namespace base {

class Logger {
 public:
  virtual ~Logger() = default;
  virtual void debug(std::string_view module, std::string_view message) = 0;
  virtual void info(std::string_view module, std::string_view message) = 0;
  virtual void warning(std::string_view module, std::string_view message) = 0;
  virtual void error(std::string_view module, std::string_view message) = 0;
};

}  // namespace base
