// The state of a new window and the user's preferences: language and the
// shares of the split views.
#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/keychain_secret_store.h"

namespace app {
namespace {

bool knownLanguage(const std::string& language) {
  for (const char* known : {"de", "en", "es", "fr"})
    if (language == known) return true;
  return false;
}

}  // namespace

std::unique_ptr<AppState> AppState::create(AppSetup setup) {
  auto preferences = setup.preferencesFile
                         ? std::make_unique<QSettings>(*setup.preferencesFile, QSettings::IniFormat)
                         : std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                       QStringLiteral("Carvanta"), QStringLiteral("CarvantaStudio"));
  std::unique_ptr<SecretStore> secrets =
      setup.secrets ? std::move(setup.secrets) : std::make_unique<KeychainSecretStore>();
  // A stored language the app has no texts for (an edited file, a later
  // version's choice) counts as none, so that the app still starts.
  std::string language = preferences->value(QStringLiteral("language")).toString().toStdString();
  if (!knownLanguage(language)) language = systemLanguage();
  auto state = std::make_unique<AppState>(Strings::load(setup.assets, language), *preferences, *secrets, setup.timings);
  state->ownedPreferences_ = std::move(preferences);
  state->ownedSecrets_ = std::move(secrets);
  state->assets_ = std::move(setup.assets);
  return state;
}

void AppState::setLanguage(const std::string& language) {
  if (language == strings_.language() || !knownLanguage(language)) return;
  strings_ = Strings::load(assets_, language);
  preferences_.setValue(QStringLiteral("language"), QString::fromStdString(language));
  preferences_.sync();
  notify();
}

void AppState::setSplitRatio(double ratio, bool save) {
  if (!std::isfinite(ratio)) return;
  splitRatio = std::clamp(ratio, 0.25, 0.8);
  if (save) {
    preferences_.setValue(QStringLiteral("splitRatio"), splitRatio);
    preferences_.sync();
  }
  notify();
}

void AppState::setListRatio(double ratio, bool save) {
  if (!std::isfinite(ratio)) return;
  listRatio = std::clamp(ratio, 0.15, 0.85);
  if (save) {
    preferences_.setValue(QStringLiteral("listRatio"), listRatio);
    preferences_.sync();
  }
  notify();
}

}  // namespace app
