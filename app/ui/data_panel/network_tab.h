#pragma once
// The network tab: which network the problem uses (or a new one), the
// network's direction, the edge actions, and the edge table over the form of
// the selected edge.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/ui/data_panel/data_panel.h"
#include "app/ui/data_panel/keyed.h"
#include "app/ui/data_panel/panel_widgets.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace app {

class ListAndMask;
class RowTable;

// The form of the selected edge: its ends, its own direction (modules whose
// edges may each have one) and the values of the module's edge fields.
class EdgeForm : public QWidget {
  Q_OBJECT

 public:
  EdgeForm(AppState& state, QWidget* parent = nullptr);
  void refresh();
  QComboBox* endChooser(bool from) const;

 private:
  void changeEnd_(bool from, const std::string& id);

  AppState& state_;
  QWidget* body_;  // inside the form's card
  KeyedChildren keyed_;
};

class NetworkTab : public QWidget {
  Q_OBJECT

 public:
  NetworkTab(AppState& state, TableActions tables, QWidget* parent = nullptr);
  void refresh();

  QComboBox* chooser() const { return chooser_; }
  RowTable* table() const { return table_; }
  QWidget* mask() const { return mask_.widget(); }
  // The dialog of a new network; the network is made when it is confirmed.
  void createNetwork();
  void addEdge();

 private:
  QWidget* chooserRow_();
  void refreshHeader_(const Network& network);
  void refreshTable_(const Network& network);

  AppState& state_;
  TableActions tables_;
  QWidget* chooserRow_w_;
  QComboBox* chooser_;
  QLabel* chooserLabel_;
  QLabel* chooserHelp_;
  QWidget* empty_;  // the chooser row alone, when the problem has no network
  QWidget* header_;
  QCheckBox* directed_;
  QPushButton* add_;
  QPushButton* draw_;
  QPushButton* all_;
  QPushButton* menuButton_;
  QMenu* menu_;
  QPushButton* delete_;
  QWidget* list_;
  RowTable* table_;
  ListAndMask* layout_;
  FormOrNote mask_;
};

}  // namespace app
