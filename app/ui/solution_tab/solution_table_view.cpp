/*
 * Turns a solution table into the callbacks that the shared row tables draw from, and picks the
 * widget that shows it. rowsOf moves the table into shared ownership, and its callbacks hold that
 * one copy, so they stay valid after the function returns and build a row only when asked. Row 0
 * supplies the columns and the header tap, so row i of the widget is row i + 1 of the table.
 */
#include "app/ui/solution_tab/solution_table_view.h"

#include <memory>

namespace app {

namespace {

RowTable::Cell cellOf(const SolutionCell& c) {
  RowTable::Cell cell{.text = QString::fromStdString(c.text),
                      .second = QString::fromStdString(c.second),
                      .bold = c.bold,
                      .tooltip = QString::fromStdString(c.tooltip)};
  if (c.bar) {
    cell.bar = c.bar->share;
    cell.barColor = QColor::fromRgba(c.bar->color);
  }
  if (c.color) cell.color = QColor::fromRgba(*c.color);
  return cell;
}

}  // namespace

RowTable::Rows rowsOf(SolutionTable table, std::string empty) {
  auto shared = std::make_shared<const SolutionTable>(std::move(table));
  RowTable::Rows rows;
  rows.empty = QString::fromStdString(empty);
  // A table without even a heading row yields only the empty text; columns and callbacks stay
  // unset.
  if (shared->rows.empty()) return rows;
  const SolutionRow& header = shared->rows.front();
  for (std::size_t c = 0; c < header.cells.size(); ++c)
    rows.columns.push_back({.heading = QString::fromStdString(header.cells[c].text),
                            .flex = c < shared->shares.size() ? shared->shares[c] : 0,
                            .right = !header.leftAligned(static_cast<int>(c))});
  // The heading is not counted: a size of 4 gives 3 rows, asked for as 0 to 2.
  rows.count = static_cast<int>(shared->size()) - 1;
  rows.row = [shared](int i) {
    const SolutionRow r = shared->row(static_cast<std::size_t>(i) + 1);
    RowTable::Row row{.selected = r.selected, .header = r.header};
    for (const SolutionCell& c : r.cells) row.cells.push_back(cellOf(c));
    return row;
  };
  rows.onTap = [shared](int i) {
    // The action may rebuild the screen: it runs on a copy.
    const auto tap = shared->row(static_cast<std::size_t>(i) + 1).onTap;
    if (tap) tap();
  };
  rows.onHeaderTap = [shared] {
    const auto tap = shared->rows.front().onTap;
    if (tap) tap();
  };
  return rows;
}

RowTable* solutionTable(SolutionTable table, RowTable::Look look, std::string empty, QWidget* parent) {
  // Must be read before the move below, which empties the table.
  const bool wide = table.shares.empty();
  RowTable::Rows rows = rowsOf(std::move(table), std::move(empty));
  if (wide) return new WideTable(std::move(rows), look, parent);
  return new RowTable(std::move(rows), look, RowTable::Height::rows, parent);
}

}  // namespace app
