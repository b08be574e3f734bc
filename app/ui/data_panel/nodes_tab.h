#pragma once
// The nodes tab: a header (title, count, add and delete, the node filter, the
// table menu) over the node table and the form of the selected node.
#include <QPointer>
#include <QWidget>

#include "app/app_state.h"
#include "app/ui/data_panel/data_panel.h"
#include "app/ui/data_panel/panel_widgets.h"

class QLabel;
class QMenu;
class QPushButton;

namespace app {

class ListAndMask;
class PartChooser;
class RowTable;

class NodesTab : public QWidget {
  Q_OBJECT

 public:
  NodesTab(AppState& state, TableActions tables, QWidget* parent = nullptr);
  void refresh();

  RowTable* table() const { return table_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* deleteButton() const { return delete_; }
  QMenu* menu() const { return menu_; }
  QLabel* countLine() const { return count_; }
  QWidget* mask() const { return mask_.widget(); }

  // Deletes the selected node, asking first when other data refers to it.
  void deleteNode();

 private:
  void addNode_();
  void refreshHeader_();
  void refreshMenu_(bool any);
  void refreshFilters_();
  void refreshTable_();

  AppState& state_;
  TableActions tables_;
  ListAndMask* layout_;
  QWidget* header_;
  QLabel* title_;
  QLabel* count_;
  QPushButton* add_;
  QPushButton* delete_;
  QWidget* filters_;
  QPushButton* menuButton_;
  QMenu* menu_;
  PartChooser* parts_;
  QWidget* list_;
  RowTable* table_;
  FormOrNote mask_;
  QString menuKey_;                                                    // what the table menu was made for
  std::vector<std::pair<std::optional<std::string>, QString>> chips_;  // the filter chips shown
  std::vector<Node> listed_;
};

}  // namespace app
