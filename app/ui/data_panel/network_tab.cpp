#include "app/ui/data_panel/network_tab.h"

namespace app {

NetworkTab::NetworkTab(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {}

void NetworkTab::refresh() {}

}  // namespace app
