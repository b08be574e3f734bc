#pragma once
// Paints one solution table: every column as wide as its widest cell, spare
// width shared by the columns' shares (evenly when none are given), sideways
// scrolling when the table is wider than its place. Rows react to a tap with
// their own action; cells show their tooltips.
#include <QScrollArea>
#include <QWidget>
#include <vector>

#include "app/ui/solution_tab/solution_rows.h"

namespace app {

class SolutionTableCanvas;

class SolutionTableWidget : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 36;
  static constexpr int kTwoLineHeight = 52;
  static constexpr int kPadding = 8;

  explicit SolutionTableWidget(SolutionTable table, QWidget* parent = nullptr);

  const SolutionTable& table() const { return table_; }
  // Where a row lies in this widget's coordinates (for taps in tests).
  QRect rowRect(int row) const;
  // The widths the columns take for the current width.
  std::vector<int> columnWidths() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class SolutionTableCanvas;
  void measure_();
  void fitHeight_();
  int rowHeight_(int row) const;
  int rowTop_(int row) const;

  SolutionTable table_;
  SolutionTableCanvas* canvas_;
  std::vector<int> content_;  // the content width of each column
  int height_ = 0;
};

}  // namespace app
