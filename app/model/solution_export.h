#pragma once
// The workbook of the shown solution: which sheets each kind of solution has,
// their names, columns, rows, units and number forms, all in the user's
// language. The spreadsheet writer turns them into the file; the table copy
// into text.
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/model/xlsx.h"

namespace app {

// How the sheets write times of day: in whole minutes, as the workbook shows
// them, or with their seconds when they have any.
enum class SheetTimes { wholeMinutes, withSeconds };

// The sheets for the chosen problem's stored solution; none without a solution
// or a module.
std::vector<XlsxSheet> solutionSheets(AppState& state, SheetTimes times = SheetTimes::wholeMinutes);
// The workbook's bytes.
std::string solutionXlsx(AppState& state, const WallClock& clock = {});

}  // namespace app
