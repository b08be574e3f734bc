#pragma once
// A text for the user that is still a translation key with its arguments; the
// screens translate it (Strings::message).
#include <string>

#include "app/base/json_text.h"
#include "app/base/json_value.h"

namespace app {

struct Message {
  std::string key;
  JsonObject args;

  // For logs only: the key alone, or the key, a blank and the arguments.
  std::string toString() const { return args.empty() ? key : key + " " + plainText(args); }
};

}  // namespace app
