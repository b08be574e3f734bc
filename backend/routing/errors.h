#pragma once
// The one exception of the routing engine: a model or a call that the engine
// cannot accept (a bad index, an unknown dimension, inconsistent sizes).
#include <string>

#include "base/errors.h"

namespace routing {

class RoutingError : public base::StatusError {
 public:
  explicit RoutingError(const std::string& message) : base::StatusError(message, 400) {}
};

}  // namespace routing
