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
  QSettings prefs(home.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
  KeychainSecretStore store(QStringLiteral("CarvantaStudioTest"));
  AppState state(Strings::load(resourceAssets(), "en"), prefs, store);
  await(state.setBackendSettings(state.backendSettings().copyWith({.apiKey = "k-31415-secret"})));
  prefs.sync();
  EXPECT_TRUE(nowhereIn(home.path(), "k-31415-secret"));
  if (session) {
    EXPECT_TRUE(store.available());
    EXPECT_EQ(await(store.read("backend.apiKey")), "k-31415-secret");
    await(store.write("backend.apiKey", ""));
    EXPECT_EQ(await(store.read("backend.apiKey")), std::nullopt);
  } else {
    EXPECT_FALSE(store.available());
    // The key lives in memory until the app ends.
    await(state.loadApiKey());
    EXPECT_EQ(state.backendSettings().apiKey, "k-31415-secret");
  }
}

}  // namespace
}  // namespace app
