#pragma once
// The one exception of the model package: a message and nothing else. It has
// no HTTP-like status of its own; the problem handlers turn it into their core
// exception, which supplies the status.
#include <exception>
#include <stdexcept>
#include <string>

namespace pyCarvanta {

class CarvException : public std::runtime_error {
 public:
  explicit CarvException(const std::string& message) : std::runtime_error(message) {}
};

// "<kind>: <message>" of a caught failure, the kind being the exception's
// class name (without our namespace), e.g. "std::out_of_range: row 3 ...".
// Used where a model reports a failure of its solve.
std::string failureText(const std::exception& failure);

}  // namespace pyCarvanta
