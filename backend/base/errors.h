#pragma once
// The one base of every exception that carries an HTTP-like status.
#include <stdexcept>
#include <string>

namespace base {

class StatusError : public std::runtime_error {
 public:
  explicit StatusError(const std::string& message, int httpStatus = 400)
      : std::runtime_error(message), httpStatus_(httpStatus) {}
  int httpStatus() const noexcept { return httpStatus_; }

 private:
  int httpStatus_;
};

}  // namespace base
