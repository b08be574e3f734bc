#pragma once
// The report of an exception for log lines: its type and text, and those of the
// exceptions nested in it, one per line, the outermost first.
#include <exception>
#include <string>

namespace carvantaCore {

std::string errorReport(std::exception_ptr error);

// The exception's text alone ("unknown error" for one that is no std::exception).
std::string errorText(std::exception_ptr error);

}  // namespace carvantaCore
