#pragma once
// The exceptions of the backend core. A refusal that a client is to see is a
// CarvCoreException; its status classifies it (400 faulty data, 422 missing or
// invalid parts, 429/503 limits, 404 no solution, 500 solver failure, 504 time
// limit, or the status of a failed web request).
#include <string>

#include "base/errors.h"

namespace carvantaCore {

class CarvCoreException : public base::StatusError {
 public:
  explicit CarvCoreException(const std::string& message, int httpStatus = 400);
};

// A request refused because of a limit (a full queue, too many open jobs of one owner).
class CarvLimitException : public CarvCoreException {
 public:
  using CarvCoreException::CarvCoreException;
};

}  // namespace carvantaCore
