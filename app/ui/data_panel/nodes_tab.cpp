#include "app/ui/data_panel/nodes_tab.h"

namespace app {

NodesTab::NodesTab(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {}

void NodesTab::refresh() {}

}  // namespace app
