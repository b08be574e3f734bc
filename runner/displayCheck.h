#pragma once
// Whether the program can open its window. Qt aborts the process when the X
// display cannot be reached; the runner asks first and ends with a message.
#include <optional>
#include <string>

namespace runner {

// None when the window can be opened (or Qt was told to use another platform
// through QT_QPA_PLATFORM), else the one line that says why not.
std::optional<std::string> displayProblem();

}  // namespace runner
