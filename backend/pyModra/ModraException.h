#pragma once
// The one error type of the modelling-language client.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"

namespace pyModra {

class ModraMsg;

// Its text always holds "ERROR:": a message without it gets "ERROR: " in front.
// The messages of a run, when given, follow one per line:
//   <type> in module <<module>> at location <<location>> <description>
// Making a new exception from the text of another gives the same text again.
class ModraException : public base::StatusError {
 public:
  using MessageList = std::vector<std::shared_ptr<ModraMsg>>;

  // msg is UTF-8; ill-formed bytes (an error output of the program) become U+FFFD.
  explicit ModraException(const std::string& msg, const std::optional<MessageList>& msgList = std::nullopt);

  const std::string& msg() const noexcept { return msgStr_; }

 private:
  ModraException(std::string text, int);
  std::string msgStr_;
};

// A result text that does not convert: a number field that holds no number of
// its kind, an integer activity that no whole number holds, bytes that are no
// UTF-8. Not a ModraException: it is no failed run of the program but an
// answer that cannot be read, and no caller may take it for a run without
// solution. The message says where (the result file and its line) and what.
class ConversionError : public base::StatusError {
 public:
  explicit ConversionError(const std::string& message) : base::StatusError(message, 500) {}
};

}  // namespace pyModra
