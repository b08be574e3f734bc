#pragma once
// The home screen until the main window's screen replaces it: a header with
// the window title, the document's name and problems and the last solve's status.
#include <QWidget>
#include <optional>
#include <string>

#include "app/app_state.h"

namespace app {

class HomeStandIn : public QWidget {
  Q_OBJECT

 public:
  HomeStandIn(AppState& state, QWidget* parent);
  // The lines the screen shows below its header, top to bottom.
  QStringList lines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppState& state_;
};

}  // namespace app
