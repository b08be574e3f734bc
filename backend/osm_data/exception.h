#pragma once
// The one exception type of the web-service client: a message and an HTTP-like
// status (500 unless the raiser names another).
#include <string>

#include "base/errors.h"

namespace osm_data {

class OsmException : public base::StatusError {
 public:
  explicit OsmException(const std::string& message, int statusCode = 500) : base::StatusError(message, statusCode) {}
  int statusCode() const noexcept { return httpStatus(); }
};

}  // namespace osm_data
