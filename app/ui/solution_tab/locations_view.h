#pragma once
// The locations view of a location problem's solution: the locations with
// their state and use, the assignments of receivers (and the receivers no
// location serves), and the two actions that carry the result into the scenario.
#include <string>

#include "app/ui/solution_tab/solution_rows.h"

namespace app {

struct LocationsView {
  SolutionTable locations;
  SolutionTable assignments;
  bool adopt = false;        // there are found locations to adopt as candidates
  bool toSuppliers = false;  // some listed location is open
  std::string uncovered;     // the note on unserved receivers; empty when all are served
};

LocationsView locationsView(AppState& state);

// Makes the open locations suppliers; the note that tells how many it changed.
std::string makeSuppliers(AppState& state);

}  // namespace app
