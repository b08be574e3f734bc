#pragma once
// Opening a web address in the desktop's browser, behind an interface so that
// tests see the addresses instead of a browser.
#include <string>

namespace app {

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // Opens the address in a new browser window or tab; false when the desktop
  // could not hand it to a browser.
  virtual bool openUrl(const std::string& address) = 0;
};

// The desktop's own handler of the address's scheme.
class DesktopUrlLauncher : public UrlLauncher {
 public:
  bool openUrl(const std::string& address) override;
};

}  // namespace app
