#include "app/ui/data_panel/parameters_tab.h"

namespace app {

ParametersTab::ParametersTab(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {}

void ParametersTab::refresh() {}

}  // namespace app
