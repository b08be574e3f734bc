#pragma once
// The flow table of the solution tab (every connection with its part, flow,
// rate, costs and utilisation) and the chips of opened and closed nodes.
#include <string>
#include <vector>

#include "app/ui/solution_tab/solution_rows.h"

namespace app {

SolutionTable flowTable(AppState& state);

struct OpenChip {
  std::string text;  // name, " · " and open or closed
  bool open = false;
};
// One chip per node the results flag as open or closed; none for location
// problems (their locations table shows it).
std::vector<OpenChip> openChips(AppState& state);

}  // namespace app
