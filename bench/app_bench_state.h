#pragma once
// An application state of a benchmark's own: preferences in a temporary file,
// secrets in memory, the built-in translations of one language.
#include <QSettings>
#include <QTemporaryDir>
#include <string_view>

#include "app/app_state.h"
#include "app/base/assets.h"

namespace bench {

struct AppBenchState {
  explicit AppBenchState(std::string_view language = "en")
      : state(app::Strings::load(app::resourceAssets(), language), prefs, secrets) {}

  QTemporaryDir dir;
  QSettings prefs{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
  app::MemorySecretStore secrets;
  app::AppState state;
};

}  // namespace bench
