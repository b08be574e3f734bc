#include "carvantaCore/common/exception.h"

namespace carvantaCore {

CarvCoreException::CarvCoreException(const std::string& message, int httpStatus)
    : base::StatusError(message, httpStatus) {}

}  // namespace carvantaCore
