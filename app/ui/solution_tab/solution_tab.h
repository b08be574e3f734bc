#pragma once
// The solution tab of the data panel: status, message, stale note and
// warnings, the summary cards, the solution-part chooser, one detailed view
// chosen by the shape of the results (route, locations or flow table), the
// opened and closed nodes, the node uses, and the save, export and copy
// buttons. It keeps no state of the solution: every change of the state
// refreshes it, once per turn of the event loop, while it is shown. When only
// the rows of its tables differ, the tables take the new rows and the rest
// stays; else it is built anew. Its tables (one per tour of a large route
// solution) are made as they come into view, so that a long tab costs what its
// visible part costs.
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/solution_tab/solution_rows.h"

class QVBoxLayout;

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
  // Every table of the tab, top to bottom. A table is made when it first comes
  // near the visible part of the tab (a placeholder of its height holds its
  // place until then); asking for the tables here makes them all.
  const std::vector<RowTable*>& tables();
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
    bool heading = false;   // a widget over the table that follows it: made with that table
    std::string name = {};  // of a heading: what the table below it is called (a tour's title)
  };

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A table of the tab: until it is made, its rows and a placeholder. The
  // placeholder takes the keyboard focus in the table's turn and bears its
  // name, so that keyboard users and assistive technology find the tables not
  // made yet; given the focus, it makes the table and hands the focus on to it.
  struct Slot {
    QWidget* holder = nullptr;  // the placeholder, then the table's section
    std::string name;           // the table's name, from the heading over it
    RowTable* table = nullptr;
    std::function<QWidget*(QWidget* parent)> heading;  // a widget over the table, made with it
    QWidget* headingWidget = nullptr;
    std::optional<SolutionTable> rows;
    bool blue = false;
    std::string empty;
    std::string kind;  // the table's headings: tables with the same ones look alike
    int sideways = 0;  // the sideways scroll position it takes when made
  };
  // How tall the tables of one kind were found so far, summed over them: their
  // rows, those rows' pixels, what their sections add to the rows and the
  // headings over them with the gap below.
  struct Measured {
    int tables = 0;
    long rows = 0, rowPixels = 0, extra = 0, headings = 0;
  };
  void schedule_();
  std::vector<Piece> pieces_();
  int expectedHeight_(const Slot& slot, int rows) const;
  void make_(Slot& slot);
  void settle_();
  // Makes the tables in or near the visible part, keeping what is shown in place.
  void makeShown_();

  AppState& state_;
  std::function<void()> onSave_, onExport_;
  bool pending_ = false;
  bool stale_ = false;  // changed while hidden
  std::string nodeUseFilter_ = "all";
  std::string shownKey_;  // the keys of the pieces on screen
  std::vector<Slot> slots_;
  int waiting_ = 0;  // slots whose table is not made yet
  bool making_ = false;
  std::vector<RowTable*> tables_;  // of tables()
  std::map<std::string, Measured> measured_;
  QVBoxLayout* column_ = nullptr;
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
