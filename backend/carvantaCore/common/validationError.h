#pragma once
// A request item or record that failed validation. The line server answers it
// with -32602 "invalid params" and {httpStatus: 422, errors}; the facade turns it
// into its own refusals where it validates whole documents.
#include <string>
#include <utility>

#include "base/errors.h"
#include "base/json.h"

namespace carvantaCore {

class ValidationError : public base::StatusError {
 public:
  // errors: a JSON list of {type, loc, msg, input[, ctx]}, in the order found.
  ValidationError(const std::string& message, base::Json errors)
      : base::StatusError(message, 422), errors_(std::move(errors)) {}
  const base::Json& errors() const noexcept { return errors_; }

 private:
  base::Json errors_;
};

}  // namespace carvantaCore
