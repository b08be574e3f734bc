#pragma once
// The backend's fixed English job messages and solution warnings in the user's
// language; texts that are not recognised are shown as the backend wrote them.
#include <optional>
#include <string>
#include <vector>

#include "app/base/json_value.h"
#include "app/i18n/strings.h"

namespace app {

// The text to show for a job message ("Solution has been found", ...).
std::string coreMessage(const Strings& strings, const std::string& message);

// The warnings of a solution document, each translated by its code where the
// table knows it; a code list that does not match the warnings in length gives
// the English texts.
std::vector<std::string> coreWarnings(const Strings& strings, const JsonObject& solution);

}  // namespace app
