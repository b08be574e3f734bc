#pragma once
// The solution tab of the data panel: status, message, stale note and
// warnings, the summary cards, the solution-part chooser, one detailed view
// chosen by the shape of the results (route, locations or flow table), the
// opened and closed nodes, the node uses, and the save, export and copy
// buttons. It keeps no state of the solution: every change of the state
// refreshes it, once per turn of the event loop, while it is shown. When only
// the rows of its tables differ, the tables take the new rows and the rest
// stays; else it is built anew.
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/solution_tab/solution_rows.h"

namespace app {

class AppState;
class PartChooser;
class RowTable;
class SummaryCardsRow;

class SolutionTab : public QScrollArea {
  Q_OBJECT

 public:
  SolutionTab(AppState& state, std::function<void()> onSave, std::function<void()> onExport, QWidget* parent = nullptr);

  // Builds the tab anew from the state (the state's notifications call it
  // through the event loop).
  void refresh();

  // What is on screen, for the owner's and the tests' look.
  QWidget* content() const { return widget(); }
  const std::vector<RowTable*>& tables() const { return tables_; }
  SummaryCardsRow* cards() const { return cards_; }
  QToolButton* wideToggle() const { return wideToggle_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* exportButton() const { return export_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* adoptButton() const { return adopt_; }
  QPushButton* suppliersButton() const { return suppliers_; }
  PartChooser* partChooser() const { return partChooser_; }
  const std::vector<QPushButton*>& nodeUseChips() const { return nodeUseChips_; }
  const std::string& nodeUseFilter() const { return nodeUseFilter_; }

  // One part of the tab, top to bottom: a table, or another widget made by
  // `make`. The key names what the part shows but a table's rows.
  struct Piece {
    std::string key;
    std::function<QWidget*(QWidget* parent)> make = {};
    std::optional<SolutionTable> table = std::nullopt;
    bool blue = false;
    std::string empty = {};
  };

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void schedule_();
  std::vector<Piece> pieces_();
  QWidget* table_(QWidget* parent, SolutionTable table, bool blue = false, const std::string& empty = "");

  AppState& state_;
  std::function<void()> onSave_, onExport_;
  bool pending_ = false;
  bool stale_ = false;  // changed while hidden
  std::string nodeUseFilter_ = "all";
  std::string shownKey_;  // the keys of the pieces on screen
  std::vector<RowTable*> tables_;
  SummaryCardsRow* cards_ = nullptr;
  QToolButton* wideToggle_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* adopt_ = nullptr;
  QPushButton* suppliers_ = nullptr;
  PartChooser* partChooser_ = nullptr;
  std::vector<QPushButton*> nodeUseChips_;
};

}  // namespace app
