#pragma once
// A new window of the studio: the running program started once more as a
// process of its own. Behind an interface so that tests count the windows.
#include <QString>
#include <QStringList>

#include "app/base/async.h"

namespace app {

class WindowLauncher {
 public:
  virtual ~WindowLauncher() = default;
  // Starts a new window; fails with the reason when it cannot be started.
  virtual Task<void> openNewWindow() = 0;
};

// Starts the program file of the running process again by its full path,
// without arguments, in that file's folder, detached (no pipes; the new window
// outlives this one).
class ProcessWindowLauncher : public WindowLauncher {
 public:
  ProcessWindowLauncher() = default;
  // Another program instead of this process's own (for tests of the start).
  explicit ProcessWindowLauncher(QString program) : program_(std::move(program)) {}
  Task<void> openNewWindow() override;

 private:
  QString program_;
};

}  // namespace app
