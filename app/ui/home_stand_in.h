#pragma once
// The home screen until the main window's screen replaces it: a header with
// the window title, the document's name and problems, the last solve's status
// and the failure of the last opening.
#include <QWidget>
#include <optional>
#include <string>

#include "app/app_state.h"

namespace app {

class HomeStandIn : public QWidget {
  Q_OBJECT

 public:
  HomeStandIn(AppState& state, QWidget* parent);
  void showFailure(std::string text);
  // The lines the screen shows below its header, top to bottom.
  QStringList lines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppState& state_;
  std::optional<std::string> failure_;
};

// Reads the path as UTF-8 and opens it as a scenario; a file that cannot be read
// leaves the recent list and shows "ui.recent.missing", one that is no scenario
// "ui.error.open", both on the home stand-in when that is the context.
Task<void> openPathStandIn(QWidget* context, AppState& state, std::string path);

}  // namespace app
