#pragma once
// The credential store of the desktop: the Secret Service (GNOME Keyring, KWallet)
// through QtKeychain. There is no fallback to a file: without a service, reads
// find nothing, writes fail and available() turns false.
#include <QString>

#include "app/secret_store.h"

namespace app {

class KeychainSecretStore : public SecretStore {
 public:
  explicit KeychainSecretStore(QString service = QStringLiteral("CarvantaStudio"));
  bool available() const override { return available_; }
  Task<std::optional<std::string>> read(std::string name) override;
  Task<void> write(std::string name, std::string value) override;

 private:
  QString service_;
  bool available_ = true;  // until a job finds no service
};

}  // namespace app
