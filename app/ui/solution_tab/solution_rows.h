#pragma once
// The rows that every table of the solution tab is made of, and the texts of
// the values in them: one row builder, so that all solution tables look and
// react alike, and one text for values in the shown solution's unit.
#include <QRgb>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/base/json_value.h"

namespace app {

class AppState;
class Strings;

// A share bar drawn in a cell: the share (0..1) and its colour.
struct CellBar {
  double share = 0;
  QRgb color = 0;
};

struct SolutionCell {
  std::string text;
  std::string second{};   // a second, smaller line below the text
  std::string tooltip{};  // shown when the pointer rests on the cell
  std::optional<CellBar> bar{};
  std::optional<QRgb> color{};  // a text colour of its own
  bool bold = false;
};

struct SolutionRow {
  std::vector<SolutionCell> cells;
  int leftCells = 1;  // this many leading cells are left-aligned, the others right-aligned
  std::function<void()> onTap{};
  bool header = false;
  bool selected = false;
  std::vector<int> alsoLeft{};  // further left-aligned columns after the leading ones

  bool leftAligned(int column) const;
  std::vector<std::string> texts() const;
};

// One table: the header row first. `shares` gives per column the part of the
// spare width it takes (0: as wide as its content); empty for a wide table
// whose columns all take their content's width. A long table makes its rows
// when they are asked for: `rows` then holds the header, and `later` the
// `laterCount` rows after it, so that only the rows on screen (and those
// measured for the column widths) are computed.
struct SolutionTable {
  std::vector<SolutionRow> rows;
  std::vector<int> shares{};
  int laterCount = 0;
  std::function<SolutionRow(int)> later{};

  // The number of rows, the header included.
  std::size_t size() const { return rows.size() + static_cast<std::size_t>(laterCount); }
  // Row i (0 is the header).
  SolutionRow row(std::size_t i) const;
};

// The row builder of all solution tables. A header row is never selected.
SolutionRow solutionRow(std::vector<std::string> texts, int leftCells, std::function<void()> onTap, bool header = false,
                        bool selected = false);

// A value in the shown solution's value unit: a duration for a time unit, at
// most two decimals and the unit for another unit, two fixed decimals and " €"
// for "costs" or no unit.
std::string money(AppState& state, double value);

// Cell texts shared by the views.
namespace cells {
std::optional<double> numberOf(const Json& value);
// A share as value x 100 without decimals and " %"; empty for no number.
std::string percent(const Strings& strings, const Json& value);
// At most two decimals; `absent` when the value is no number.
std::string amount(const Strings& strings, const Json& value, const std::string& absent = "");
// A node id as the node's name (a found location's display name), the id
// itself when no node has it.
std::string nodeName(AppState& state, const Json& id);
// A value as its plain text ("N1", 3 -> "3"); empty for null.
std::string plain(const Json& value);
}  // namespace cells

}  // namespace app
