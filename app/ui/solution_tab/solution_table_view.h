#pragma once
// Solution tables on the shared row tables: the first row of a solution table
// gives the headings, the column shares and the alignment, the others are the
// rows. Tables without shares are wide tables (columns as wide as their
// content, scrolling sideways).
#include "app/ui/row_table.h"
#include "app/ui/solution_tab/solution_rows.h"

namespace app {

RowTable::Rows rowsOf(SolutionTable table, std::string empty = "");

RowTable* solutionTable(SolutionTable table, RowTable::Look look = RowTable::Look::orange(), std::string empty = "",
                        QWidget* parent = nullptr);

}  // namespace app
