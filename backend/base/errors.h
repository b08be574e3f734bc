#pragma once
// The one base of every exception that carries an HTTP-like status.
#include <stdexcept>
#include <string>

namespace base {

class StatusError : public std::runtime_error {
 public:
  explicit StatusError(const std::string& message, int httpStatus = 400)
      : std::runtime_error(message), message_(message), httpStatus_(httpStatus) {}
  int httpStatus() const noexcept { return httpStatus_; }
  // The whole message: what() ends at the first NUL character, which request
  // texts (a job id, a name) may hold.
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
  int httpStatus_;
};

}  // namespace base
