#pragma once
#include <QWidget>

#include "app/app_state.h"
#include "app/ui/data_panel/keyed.h"

namespace app {

class ParametersTab : public QWidget {
  Q_OBJECT

 public:
  explicit ParametersTab(AppState& state, QWidget* parent = nullptr);
  void refresh();

 private:
  AppState& state_;
  KeyedChildren keyed_;
};

}  // namespace app
