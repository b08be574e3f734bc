#pragma once
// What the node table shows, without a window: its value columns (chosen by the
// problem's module and the node filter), the headings and widths, and the cell
// texts of one node. Rows are asked for one at a time, so that only the rows on
// screen cost anything.
#include <string>
#include <vector>

#include "app/app_state.h"

namespace app {

struct NodeColumn {
  const FieldSpec* field = nullptr;  // none: a role mark, or the extra time-window column
  std::string label;                 // translated, before the unit is cut off
  std::string role;                  // the empty text: the extra time-window column
};

struct TableHeading {
  std::string text;
  int flex = 2;
  bool right = false;
};

// The value columns of the current problem under the current node filter.
std::vector<NodeColumn> nodeColumns(const AppState& state);
// Name, roles (only without value columns), the value columns and coordinates.
std::vector<TableHeading> nodeHeadings(const AppState& state, const std::vector<NodeColumn>& columns);
// One text per heading for `node`.
std::vector<std::string> nodeCells(const AppState& state, const Node& node, const std::vector<NodeColumn>& columns);
// "52.5000 / 13.4000" in the language's notation.
std::string coordinatesText(const Strings& strings, GeoPoint position, int decimals);
// A heading without a trailing unit in parentheses: "Demand (t)" gives "Demand".
std::string withoutUnit(const std::string& label);

}  // namespace app
