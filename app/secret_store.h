#pragma once
// Where the remote server's API key lives: the platform's protected per-user
// credential store, never a readable file.
#include <map>
#include <optional>
#include <string>

#include "app/base/async.h"

namespace app {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // False when the platform has no credential store: a key then lives only
  // until the app ends.
  virtual bool available() const = 0;
  virtual Task<std::optional<std::string>> read(std::string name) = 0;
  virtual Task<void> write(std::string name, std::string value) = 0;  // "" removes the entry
};

// A store in memory, for tests and benchmarks (the state itself keeps a key in
// memory when the credential store is not available).
class MemorySecretStore : public SecretStore {
 public:
  explicit MemorySecretStore(bool available = true) : available_(available) {}
  bool available() const override { return available_; }
  Task<std::optional<std::string>> read(std::string name) override;
  Task<void> write(std::string name, std::string value) override;

 private:
  bool available_;
  std::map<std::string, std::string> values_;
};

}  // namespace app
