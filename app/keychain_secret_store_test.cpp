// The real credential store. With a Secret Service on the session bus (the test
// runs under dbus-run-session with an unlocked gnome-keyring), the key is kept;
// without one, the store says it is unavailable and the key reaches no file.
#include "app/keychain_secret_store.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "app/app_state.h"
#include "app/base/assets.h"
#include "app/base/async_testing.h"

namespace app {
namespace {

using testing::await;

// True when no file below `folder` holds `text`.
bool nowhereIn(const QString& folder, const QByteArray& text) {
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) return false;
  }
  return true;
}

TEST(Keychain, KeepsTheKeyOrSaysItCannot) {
  const bool session = std::getenv("CARV_TEST_SECRET_SERVICE") != nullptr;
  std::printf("Secret Service session: %s\n", session ? "yes" : "no");
  QTemporaryDir home;
  // The state of a new window on the desktop's credential store (under a
  // service name of its own, so that a run on a desktop leaves the user's key alone).
  const QString service = QStringLiteral("CarvantaStudioTest");
  auto create = [&] {
    return AppState::create({.preferencesFile = home.filePath(QStringLiteral("prefs.ini")),
                             .secrets = std::make_unique<KeychainSecretStore>(service)});
  };
  auto state = create();
  await(state->setBackendSettings(state->backendSettings().copyWith({.remote = true, .apiKey = "k-31415-secret"})));
  EXPECT_TRUE(nowhereIn(home.path(), "k-31415-secret"));
  KeychainSecretStore store(service);
  if (session) {
    EXPECT_EQ(await(store.read("backend.apiKey")), "k-31415-secret");
    EXPECT_TRUE(store.available());
    // A later window reads it from the store when it first needs the server.
    auto later = create();
    EXPECT_EQ(later->backendSettings().apiKey, "");
    await(later->loadApiKey());
    EXPECT_EQ(later->backendSettings().apiKey, "k-31415-secret");
    await(store.write("backend.apiKey", ""));
    EXPECT_EQ(await(store.read("backend.apiKey")), std::nullopt);
  } else {
    EXPECT_EQ(await(store.read("backend.apiKey")), std::nullopt);
    EXPECT_FALSE(store.available());
    // The key lives in memory until the app ends.
    await(state->loadApiKey());
    EXPECT_EQ(state->backendSettings().apiKey, "k-31415-secret");
  }
}

}  // namespace
}  // namespace app
