#pragma once
// What the models log through: the four levels of the backend's loggers, each
// with a module word and a message. The solver process hands in its pipe
// logger; the models never own it.
#include <string_view>

namespace pyCarvanta {

class Logger {
 public:
  virtual ~Logger() = default;
  virtual void debug(std::string_view module, std::string_view message) = 0;
  virtual void info(std::string_view module, std::string_view message) = 0;
  virtual void warning(std::string_view module, std::string_view message) = 0;
  virtual void error(std::string_view module, std::string_view message) = 0;
};

}  // namespace pyCarvanta
