#pragma once
// One entry of the messages file: an error or a warning, where it arose and what it says.
#include <string>
#include <vector>

namespace modra {

struct Message {
  std::string type;         // "error" or "warning"
  std::string module;       // the part of the program that reports it
  std::string location;     // "file:line", or the file alone
  std::string description;  // one line of text
};

inline Message errorMessage(std::string module, std::string location, std::string description) {
  return {"error", std::move(module), std::move(location), std::move(description)};
}

inline Message warningMessage(std::string module, std::string location, std::string description) {
  return {"warning", std::move(module), std::move(location), std::move(description)};
}

inline bool hasErrors(const std::vector<Message>& messages) {
  for (const Message& m : messages)
    if (m.type == "error") return true;
  return false;
}

}  // namespace modra
