#pragma once
// How the shown solution uses each node: filter chips (all, not fully served
// per role, several partners, transit, full) and a table with target, actual
// quantity, a share bar and the partners.
#include <string>
#include <vector>

#include "app/ui/solution_tab/solution_rows.h"

namespace app {

class SolutionAnalysis;
struct NodeUse;

struct NodeUseChip {
  std::string key;
  std::string label;  // the text, two blanks and the count
  int count = 0;
  bool selected = false;
};

struct NodeUsesView {
  std::vector<NodeUseChip> chips;
  std::string filter;     // the filter in force: "all" when the asked one is not offered
  SolutionTable table;    // the header and the rows of the uses that pass
  std::string emptyText;  // shown instead of rows when no use passes
};

// Whether a use passes a filter key ("all", "multiple", "through", "full",
// "notFull:<role>").
bool passesFilter(const NodeUse& use, const std::string& filter);

NodeUsesView nodeUsesView(AppState& state, const SolutionAnalysis& analysis, const std::string& filter);

}  // namespace app
