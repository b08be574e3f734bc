/*
 * Tries the X display by opening and closing one connection, once the environment shows that one
 * is needed.
 */
#include "runner/displayCheck.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace runner {

std::optional<std::string> displayProblem() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // An empty value counts as unset; "offscreen" skips the check.
  if (platform && *platform && !std::string_view(platform).starts_with("xcb")) return std::nullopt;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return "CarvantaStudio: no display to open the window on: DISPLAY is not set";
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool failed = xcb_connection_has_error(connection) != 0;
  // Even a failed xcb_connect returns an object that has to be released.
  xcb_disconnect(connection);
  if (failed) return "CarvantaStudio: the display that DISPLAY names (" + std::string(display) + ") cannot be reached";
  return std::nullopt;
}

}  // namespace runner
