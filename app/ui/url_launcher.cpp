/*
 * Hands an address to the desktop's handler, refusing what QUrl's strict parsing rejects.
 */
#include "app/ui/url_launcher.h"

#include <QDesktopServices>
#include <QUrl>

namespace app {

bool DesktopUrlLauncher::openUrl(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace app
