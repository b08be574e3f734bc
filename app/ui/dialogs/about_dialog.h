#pragma once
// The about dialog: name, version, authors, the credits of the data, services
// and software this build uses, the source folders, thanks and the rights line;
// and the licence page, which lists every library the build links or ships with
// the licence text of its Debian copyright file (taken in at build time).
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/base/async.h"
#include "app/ui/url_launcher.h"

class QWidget;

namespace app {

inline constexpr const char* kProductName = "Carvanta Studio";
inline constexpr const char* kProductVersion = "1.0.9";

// One library of the licence page: its name, the Debian package whose copyright
// file the build read, and that file's text.
struct LicenseEntry {
  QString name;
  QString package;
  QString text;
};
// The libraries of this build, in the page's order.
std::vector<LicenseEntry> licenseEntries();

// One credit row: a translated label and the credited names, makers and licences.
struct Credit {
  std::string labelKey;
  std::string text;
};
// The credits of this build; the tile server is `tileBase` (none: no tiles).
std::vector<Credit> aboutCredits(const Strings& strings, const std::optional<QString>& tileBase);

struct AboutServices {
  std::shared_ptr<UrlLauncher> launcher = std::make_shared<DesktopUrlLauncher>();
  // The tile server's base address (the map's own setting by default).
  std::optional<std::optional<QString>> tileBase = std::nullopt;
};

// Shows the dialog when `context` is on screen; done when it is closed.
Task<void> showAbout(QPointer<QWidget> context, AppState& state, AboutServices services = {});
// The licence page above the dialogs of the window of `context`.
Task<void> showLicenses(QPointer<QWidget> context, const Strings& strings);

}  // namespace app
