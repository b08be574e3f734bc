#pragma once
// The right-hand pane of the main window: a row of four tabs (parameters, nodes,
// network, solution) over the content of the chosen one. It keeps no state of
// its own: the tab is AppState::tab, and the pane is built again, at most once
// per turn of the event loop, whenever the state changes.
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "app/app_state.h"
#include "app/model/table_io.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace app {

class ParametersTab;
class NodesTab;
class NetworkTab;

// The table actions of the nodes and network tabs (copy as a table, paste a
// table, geocode the listed nodes); an action not given is the shared dialog's.
struct TableActions {
  std::function<void(QWidget* context, AppState& state, TableKind kind)> copy;
  std::function<void(QWidget* context, AppState& state, TableKind kind)> paste;
  std::function<void(QWidget* context, AppState& state)> locateAll;
};

struct DataPanelCallbacks {
  std::function<void()> onSave;    // saves the shown solution as a file
  std::function<void()> onExport;  // exports it as a workbook
  TableActions tables = {};
  // The solution tab; none makes the SolutionTab with the two actions above.
  std::function<QWidget*(AppState& state, const DataPanelCallbacks& callbacks, QWidget* parent)> solutionTab;
};

class DataPanel : public QWidget {
  Q_OBJECT

 public:
  DataPanel(AppState& state, DataPanelCallbacks callbacks, QWidget* parent = nullptr);

  AppState& state() { return state_; }
  // The tab buttons in their order, and the content shown now.
  QPushButton* tabButton(DataTab tab) const { return tabs_[static_cast<std::size_t>(tab)]; }
  QWidget* content() const;
  // Builds the pane from the state now (normally run once after a change).
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void schedule_();

  AppState& state_;
  DataPanelCallbacks callbacks_;
  std::array<QPushButton*, 4> tabs_{};
  QStackedWidget* stack_;
  QLabel* note_;
  ParametersTab* parameters_;
  NodesTab* nodes_;
  NetworkTab* network_;
  QWidget* solution_;
  bool pending_ = false;
};

}  // namespace app
