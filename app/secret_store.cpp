/*
 * Keeps secrets in a map as long as the store lives; an empty value erases its entry, so read()
 * gives a non-empty value or nullopt.
 */
#include "app/secret_store.h"

namespace app {

Task<std::optional<std::string>> MemorySecretStore::read(std::string name) {
  const auto found = values_.find(name);
  return ready(found == values_.end() ? std::optional<std::string>() : std::optional<std::string>(found->second));
}

Task<void> MemorySecretStore::write(std::string name, std::string value) {
  if (value.empty())
    values_.erase(name);
  else
    values_[name] = value;
  return ready();
}

}  // namespace app
